#pragma once
// Colours are 0x00BBGGRR (red in the low byte). A value with top byte 0x80 is
// a system colour (its low byte the index); it is stored unchanged and
// resolved only when drawn. Other values with a nonzero top byte use their
// low 24 bits.
#include <QColor>
#include <QPalette>
#include <cstdint>

namespace qm {

constexpr uint32_t clWindow = 0x80000005;
constexpr uint32_t clWindowText = 0x80000008;
constexpr uint32_t clBtnFace = 0x8000000F;
constexpr uint32_t clBtnShadow = 0x80000010;
constexpr uint32_t clBtnHighlight = 0x80000014;

bool isSystemColor(uint32_t c);
// The palette role that stands for system colour index `index`.
QPalette::ColorRole systemColorRole(uint32_t index);
// The colour a widget draws for `c`, system colours through `palette`.
QColor widgetColor(uint32_t c, const QPalette &palette);

}  // namespace qm
