/*
 * Sorts screen depths into three classes and, at class 8, supplies a fixed 256-entry palette and a
 * nearest-entry search. viewerDepthClass takes a depth set through setViewerDepthClass when there
 * is one, and otherwise the primary screen's. viewerPalette gives the palette only at class 8, so
 * callers remap colours only then.
 */
#include "html/images/ViewerPalette.h"

#include <QGuiApplication>
#include <QScreen>

namespace qm {

namespace {
std::optional<int> &depthOverride() {
  // Empty until setViewerDepthClass stores a class; passing std::nullopt goes back to the screen's
  // depth.
  static std::optional<int> depth;
  return depth;
}
}  // namespace

// For example 1 or 4 bits give 4, 8 gives 8, and 16 or 32 give 24.
int depthClass(int bitsPerPixel) { return bitsPerPixel <= 4 ? 4 : bitsPerPixel > 8 ? 24 : 8; }

const std::array<QRgb, 20> &staticSystemColours() {
  static const std::array<QRgb, 20> colours = {
      qRgb(0, 0, 0),       qRgb(128, 0, 0),     qRgb(0, 128, 0),     qRgb(128, 128, 0),   qRgb(0, 0, 128),
      qRgb(128, 0, 128),   qRgb(0, 128, 128),   qRgb(192, 192, 192), qRgb(192, 220, 192), qRgb(166, 202, 240),
      qRgb(255, 251, 240), qRgb(160, 160, 164), qRgb(128, 128, 128), qRgb(255, 0, 0),     qRgb(0, 255, 0),
      qRgb(255, 255, 0),   qRgb(0, 0, 255),     qRgb(255, 0, 255),   qRgb(0, 255, 255),   qRgb(255, 255, 255)};
  return colours;
}

ViewerPalette buildViewerPalette() {
  ViewerPalette p{};
  const auto &system = staticSystemColours();
  for (size_t i = 0; i < 10; ++i) p[i] = system[i];
  // System entries 10 to 19 go to 246 to 255 first; the grey loop below then overwrites 246 to
  // 248, so it must stay after this loop.
  for (size_t i = 246; i < 256; ++i) p[i] = system[i - 236];
  static constexpr int kLevels[6] = {55, 115, 165, 205, 235, 255};
  size_t at = 10;
  // 6 levels cubed is 216 colours, less white, so 215 entries fill 10 to 224, with blue changing
  // fastest.
  for (int r : kLevels)
    for (int g : kLevels)
      for (int b : kLevels)
        if (r != 255 || g != 255 || b != 255) p[at++] = qRgb(r, g, b);
  // 135 to 250 in steps of 5 is 24 greys, filling 225 to 248.
  for (int grey = 135; grey <= 250; grey += 5) p[at++] = qRgb(grey, grey, grey);
  return p;
}

uint8_t nearestPaletteIndex(const ViewerPalette &palette, QRgb colour) {
  size_t best = 0;
  int bestDistance = INT32_MAX;
  for (size_t i = 0; i < palette.size(); ++i) {
    const int dr = qRed(palette[i]) - qRed(colour), dg = qGreen(palette[i]) - qGreen(colour),
              db = qBlue(palette[i]) - qBlue(colour);
    const int d = dr * dr + dg * dg + db * db;
    // The strict comparison keeps the first, lowest index on a tie. The largest distance, 3 ×
    // 255², fits easily in an int.
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return uint8_t(best);
}

int viewerDepthClass() {
  if (depthOverride()) return *depthOverride();
  const QScreen *screen =
      qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen() : nullptr;
  return depthClass(screen ? screen->depth() : 32);
}

void setViewerDepthClass(std::optional<int> depthClass) { depthOverride() = depthClass; }

const ViewerPalette *viewerPalette() {
  // Built once, on the first call, whatever the depth class.
  static const ViewerPalette palette = buildViewerPalette();
  return viewerDepthClass() == 8 ? &palette : nullptr;
}

}  // namespace qm
