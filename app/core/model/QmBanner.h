#pragma once
// A banner: a picture drawn by a banner plug-in.
#include "app/core/model/QmPictureObject.h"

namespace qm {

using TqmBanner = TqmPictureObject<kind::Banner>;

}  // namespace qm
