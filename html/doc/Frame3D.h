#pragma once
// The raised or sunken frame drawn about tables, their cells and other
// boxes of a document.
#include "html/host/ViewerHost.h"

namespace qm {

class TSectionList;

// Silver on a white background (or the window colour while that is white),
// the button highlight otherwise.
TColor frameLightColour(const TSectionList &document);

// Window pixels, both corners drawn. Left and top edges from (x1, y2)
// through (x1, y1) to (x2, y1), then right and bottom edges back to
// (x1, y2): light then shadow when raised, shadow then light when sunken.
void drawFrame3D(ViewerCanvas &canvas, const TSectionList &document, int x1, int y1, int x2, int y2, bool raised);

}  // namespace qm
