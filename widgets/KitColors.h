#pragma once
// The colour names and markers the kit draws with (see platform/Color.h for
// how stored colours resolve).
#include "platform/picture/Color.h"

namespace qm {

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clWindow = systemColor(kColorWindow);
inline constexpr TColor clWindowFrame = systemColor(kColorWindowFrame);
inline constexpr TColor clWindowText = systemColor(kColorWindowText);
inline constexpr TColor clHighlight = systemColor(kColorHighlight);
inline constexpr TColor clHighlightText = systemColor(kColorHighlightText);
inline constexpr TColor clBtnFace = systemColor(kColorBtnFace);
inline constexpr TColor clBtnShadow = systemColor(kColorBtnShadow);
inline constexpr TColor clGrayText = systemColor(kColorGrayText);
inline constexpr TColor clBtnText = systemColor(kColorBtnText);
inline constexpr TColor clBtnHighlight = systemColor(kColorBtnHighlight);

// Marks for transparent bitmap drawing.
inline constexpr TColor kNoTransparentColor = 0x1FFFFFFF;
inline constexpr TColor kBottomLeftColor = 0x20000000;

// The colour as plain RGB with 0x02000000 set (palette-relative RGB).
TColor PaletteRGB(TColor color);

}  // namespace qm
