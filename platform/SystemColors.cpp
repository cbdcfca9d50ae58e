#include "platform/SystemColors.h"

namespace qm {

bool isSystemColor(uint32_t c) { return (c >> 24) == 0x80; }

QPalette::ColorRole systemColorRole(uint32_t index) {
  switch (index) {
    case 1:   // desktop
    case 12:  // application workspace
    case 16:  // button shadow
      return QPalette::Dark;
    case 2:   // active caption
    case 13:  // highlight
      return QPalette::Highlight;
    case 3:  // inactive caption
      return QPalette::Mid;
    case 5:  // window
      return QPalette::Base;
    case 6:  // window frame
    case 21:  // dark 3-D shadow
      return QPalette::Shadow;
    case 7:   // menu text
    case 19:  // inactive caption text
      return QPalette::WindowText;
    case 8:  // window text
      return QPalette::Text;
    case 9:   // caption text
    case 14:  // highlight text
      return QPalette::HighlightedText;
    case 15:  // button face
    case 0:   // scroll bar
      return QPalette::Button;
    case 17:  // grey text
      return QPalette::PlaceholderText;
    case 18:  // button text
      return QPalette::ButtonText;
    case 20:  // button highlight
      return QPalette::Light;
    case 22:  // 3-D light
      return QPalette::Midlight;
    case 23:  // tool tip text
      return QPalette::ToolTipText;
    case 24:  // tool tip background
      return QPalette::ToolTipBase;
    default:  // menu, borders and anything newer
      return QPalette::Window;
  }
}

QColor widgetColor(uint32_t c, const QPalette &palette) {
  if (isSystemColor(c)) return palette.color(systemColorRole(c & 0xFF));
  return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

}  // namespace qm
