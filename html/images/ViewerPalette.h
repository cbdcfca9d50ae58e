#pragma once
// The viewer's screen depth class and its 8-bit palette. Qt screens are deep
// (class 24), so the palette is built only when a depth of 8 is asked for.
#include <QRgb>
#include <array>
#include <optional>

namespace qm {

using ViewerPalette = std::array<QRgb, 256>;

// 4 for 4 bits per pixel or fewer, 24 above 8, else 8.
int depthClass(int bitsPerPixel);

// The 20 static colours of an 8-bit system palette: entries 0 to 9 and 246 to 255.
const std::array<QRgb, 20> &staticSystemColours();

// Entries 0 to 9 and 249 to 255 from the system palette; 10 to 224 the
// colour cube over 55, 115, 165, 205, 235, 255 without white (red slowest);
// 225 to 248 the greys 135 to 250.
ViewerPalette buildViewerPalette();

// The entry nearest a colour (squared distance; the lowest index on ties).
uint8_t nearestPaletteIndex(const ViewerPalette &palette, QRgb colour);

// The viewer's depth class: the primary screen's unless a test set one.
int viewerDepthClass();
void setViewerDepthClass(std::optional<int> depthClass);
// The viewer palette at depth class 8, else none.
const ViewerPalette *viewerPalette();

}  // namespace qm
