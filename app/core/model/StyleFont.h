#pragma once
// The font a style record describes, for drawing its text.
#include "app/core/model/StyleRecord.h"
#include "platform/picture/PictureFont.h"

namespace qm {

// Font name, size and colour as stored; bold, italic and underline for each
// nonzero flag byte.
FontSpec styleFont(const StyleRecord &record);

}  // namespace qm
