/*
 * Converts stored TColor values to QColors and back. Plain colours split into red, green and blue
 * bytes. System colours resolve either through a fixed classic table (pictureColor) or through the
 * matching role of a QPalette (widgetColor), which falls back to that table for indexes without a
 * role.
 */
#include "platform/picture/Color.h"

#include <QGuiApplication>
#include <array>
#include <optional>

namespace qm {
namespace {

// Red is the low byte, green the next and blue the third; the top byte is ignored, so 0x00030201
// gives (1, 2, 3).
QColor fromRef(TColor c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

// The classic desktop scheme, indexed by system colour number.
constexpr std::array<TColor, 25> kClassic = {
    rgbColor(192, 192, 192),  // scroll bar
    rgbColor(0, 128, 128),    // desktop
    rgbColor(0, 0, 128),      // active caption
    rgbColor(128, 128, 128),  // inactive caption
    rgbColor(192, 192, 192),  // menu
    rgbColor(255, 255, 255),  // window
    rgbColor(0, 0, 0),        // window frame
    rgbColor(0, 0, 0),        // menu text
    rgbColor(0, 0, 0),        // window text
    rgbColor(255, 255, 255),  // caption text
    rgbColor(192, 192, 192),  // active border
    rgbColor(192, 192, 192),  // inactive border
    rgbColor(128, 128, 128),  // application workspace
    rgbColor(0, 0, 128),      // highlight
    rgbColor(255, 255, 255),  // highlight text
    rgbColor(192, 192, 192),  // button face
    rgbColor(128, 128, 128),  // button shadow
    rgbColor(128, 128, 128),  // grey text
    rgbColor(0, 0, 0),        // button text
    rgbColor(192, 192, 192),  // inactive caption text
    rgbColor(255, 255, 255),  // button highlight
    rgbColor(0, 0, 0),        // 3D dark shadow
    rgbColor(192, 192, 192),  // 3D light
    rgbColor(0, 0, 0),        // tooltip text
    rgbColor(255, 255, 225),  // tooltip background
};

struct RoleOf {
  QPalette::ColorGroup group;
  QPalette::ColorRole role;
};

// Background, caption, border and caption-text indexes have no role here and get nullopt.
std::optional<RoleOf> paletteRole(uint8_t index) {
  using P = QPalette;
  switch (index) {
    case kColorScrollBar: return RoleOf{P::Active, P::Button};
    case kColorMenu: return RoleOf{P::Active, P::Window};
    case kColorWindow: return RoleOf{P::Active, P::Base};
    case kColorWindowFrame: return RoleOf{P::Active, P::WindowText};
    case kColorMenuText: return RoleOf{P::Active, P::WindowText};
    case kColorWindowText: return RoleOf{P::Active, P::Text};
    case kColorAppWorkspace: return RoleOf{P::Active, P::Dark};
    case kColorHighlight: return RoleOf{P::Active, P::Highlight};
    case kColorHighlightText: return RoleOf{P::Active, P::HighlightedText};
    case kColorBtnFace: return RoleOf{P::Active, P::Button};
    case kColorBtnShadow: return RoleOf{P::Active, P::Dark};
    // Grey text is the disabled group's text colour; every other role comes from the active group.
    case kColorGrayText: return RoleOf{P::Disabled, P::Text};
    case kColorBtnText: return RoleOf{P::Active, P::ButtonText};
    case kColorBtnHighlight: return RoleOf{P::Active, P::Light};
    case kColor3DDkShadow: return RoleOf{P::Active, P::Shadow};
    case kColor3DLight: return RoleOf{P::Active, P::Midlight};
    case kColorInfoText: return RoleOf{P::Active, P::ToolTipText};
    case kColorInfoBk: return RoleOf{P::Active, P::ToolTipBase};
    default: return std::nullopt;
  }
}

}  // namespace

QColor pictureColor(TColor c) {
  if (!isSystemColor(c)) return fromRef(c);
  const uint8_t index = uint8_t(c & 0xFF);
  // Indexes 0 to 24 have a table entry and higher ones give black. Example:
  // systemColor(kColorInfoBk) is 0x80000018, index 24, which gives (255, 255, 225).
  return index < kClassic.size() ? fromRef(kClassic[index]) : QColor(0, 0, 0);
}

QColor widgetColor(TColor c) { return widgetColor(c, QGuiApplication::palette()); }

QColor widgetColor(TColor c, const QPalette &palette) {
  if (!isSystemColor(c)) return fromRef(c);
  // Only the low byte serves as the index; a role that is found wins over the classic table.
  if (const auto r = paletteRole(uint8_t(c & 0xFF))) return palette.color(r->group, r->role);
  return pictureColor(c);
}

TColor colorRef(const QColor &color) {
  // toRgb converts colours held in other specs (HSV, CMYK) before the channels are read; alpha is
  // not stored.
  const QColor rgb = color.toRgb();
  return rgbColor(uint8_t(rgb.red()), uint8_t(rgb.green()), uint8_t(rgb.blue()));
}

}  // namespace qm
