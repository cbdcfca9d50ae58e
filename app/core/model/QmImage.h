#pragma once
// An image: a picture only.
#include "app/core/model/QmPictureObject.h"

namespace qm {

using TqmImage = TqmPictureObject<kind::Image>;

}  // namespace qm
