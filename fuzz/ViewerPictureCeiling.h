#pragma once
// The viewer holds a GIF's frames and the screen they are composed on
// (32 bits a pixel) to a ceiling of its own whatever the file's size: a flat
// picture of millions of pixels, or one small frame placed far off its
// screen, is a few dozen bytes. Filling that much takes CPU time too.
#include <cstddef>

#include "fuzz/InputBudget.h"
#include "html/images/ViewerGIF.h"

namespace qm::fuzz {

inline constexpr FixedAllowance kViewerPictureCeiling{size_t(TViewerGIF::kMaxPicturePixels) * 4, 2.0};

}  // namespace qm::fuzz
