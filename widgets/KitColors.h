#pragma once
// Colours as the kit stores them: 0x00BBGGRR, red in the low byte. A top byte
// of 0x80 names a system colour (its low byte the system index), resolved
// through the widget's palette; any other nonzero top byte (palette-relative
// 0x02...) uses the low 24 bits.
#include <QColor>
#include <QPalette>
#include <cstdint>

namespace qm {

using TColor = uint32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clWindow = 0x80000005;
inline constexpr TColor clWindowFrame = 0x80000006;
inline constexpr TColor clWindowText = 0x80000008;
inline constexpr TColor clHighlight = 0x8000000D;
inline constexpr TColor clHighlightText = 0x8000000E;
inline constexpr TColor clBtnFace = 0x8000000F;
inline constexpr TColor clBtnShadow = 0x80000010;
inline constexpr TColor clGrayText = 0x80000011;
inline constexpr TColor clBtnText = 0x80000012;
inline constexpr TColor clBtnHighlight = 0x80000014;

// Marks for transparent bitmap drawing.
inline constexpr TColor kNoTransparentColor = 0x1FFFFFFF;
inline constexpr TColor kBottomLeftColor = 0x20000000;

QColor toQColor(TColor color, const QPalette &palette);
// Through the application's palette.
QColor toQColor(TColor color);
// An opaque Qt colour as 0x00BBGGRR.
TColor fromQColor(const QColor &color);
// The colour as plain RGB with 0x02000000 set (palette-relative RGB).
TColor PaletteRGB(TColor color);

}  // namespace qm
