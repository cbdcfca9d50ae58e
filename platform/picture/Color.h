#pragma once
// Colours as the program stores them: 0x00BBGGRR, red in the low byte. A value
// whose top byte is 0x80 names a system colour by the index in its low byte;
// it is stored unchanged and resolved only when something is drawn. Any other
// nonzero top byte is ignored and the low 24 bits are the colour.
#include <QColor>
#include <QPalette>
#include <cstdint>

namespace qm {

using TColor = uint32_t;

inline constexpr TColor kSystemColorFlag = 0x80000000u;

// The system colour indexes the program uses.
enum SystemColor : uint8_t {
  kColorScrollBar = 0,
  kColorBackground = 1,
  kColorActiveCaption = 2,
  kColorInactiveCaption = 3,
  kColorMenu = 4,
  kColorWindow = 5,
  kColorWindowFrame = 6,
  kColorMenuText = 7,
  kColorWindowText = 8,
  kColorCaptionText = 9,
  kColorActiveBorder = 10,
  kColorInactiveBorder = 11,
  kColorAppWorkspace = 12,
  kColorHighlight = 13,
  kColorHighlightText = 14,
  kColorBtnFace = 15,
  kColorBtnShadow = 16,
  kColorGrayText = 17,
  kColorBtnText = 18,
  kColorInactiveCaptionText = 19,
  kColorBtnHighlight = 20,
  kColor3DDkShadow = 21,
  kColor3DLight = 22,
  kColorInfoText = 23,
  kColorInfoBk = 24,
};

constexpr TColor systemColor(uint8_t index) { return kSystemColorFlag | index; }
constexpr bool isSystemColor(TColor c) { return (c >> 24) == 0x80; }
constexpr TColor rgbColor(uint8_t r, uint8_t g, uint8_t b) { return TColor(r) | (TColor(g) << 8) | (TColor(b) << 16); }

// For pixels drawn into object pictures, which must not depend on the
// desktop: system colours come from a fixed table of the classic scheme;
// unknown indexes are black.
QColor pictureColor(TColor c);

// For widgets: system colours come from the palette's matching role (the
// application palette unless one is given); indexes without a role fall back
// to the classic table.
QColor widgetColor(TColor c);
QColor widgetColor(TColor c, const QPalette &palette);

// The stored form of an opaque colour (alpha is dropped).
TColor colorRef(const QColor &color);

}  // namespace qm
