#pragma once
// The banner picture: a background, a white line over a coloured strip at the
// bottom, a centred main text above the strip and a title and a URL inside it.
#include <string>

#include "platform/picture/Bitmap.h"
#include "platform/picture/PictureFont.h"

namespace qm {

struct BannerSettings {
  TColor background = 0x000000;
  TColor line = 0x800000;
  std::string text, title, url;
  FontSpec textFont, titleFont, urlFont;
};

// Redraws the whole of `picture` at its size; a picture without pixels is
// left alone.
void DrawBanner(TBitmap &picture, const BannerSettings &settings);

}  // namespace qm
