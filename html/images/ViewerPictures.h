#pragma once
// The viewer's start-up state: its own pictures for images that cannot be
// had or come later, and its screen cursors over links and text.
#include "platform/picture/Bitmap.h"

namespace qm {

constexpr int crViewerLink = 1;  // over links
constexpr int crViewerText = 2;  // over text

struct ViewerPictures {
  TBitmap error;      // a picture that cannot be had
  TBitmap errorMask;  // the error picture's mask, white = transparent
  TBitmap delayed;    // a picture the host delivers later
};

// Read from the program's resources on first use.
const ViewerPictures &viewerPictures();

// Screen cursors 1 and 2; done once at start-up.
void registerViewerCursors();

}  // namespace qm
