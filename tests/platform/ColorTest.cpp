/*
 * Checks how a stored 32-bit colour becomes a QColor. Plain and palette-relative values take red
 * from the low byte. System colours (high byte 0x80) come from a fixed classic table for pictures,
 * or from a QPalette's roles for widgets. It also checks colorRef, which packs a QColor back into
 * the stored form, and the helpers that build and recognise system colours.
 */
#include <gtest/gtest.h>

#include "platform/picture/Color.h"

namespace qm {
namespace {

struct Case {
  TColor stored;
  QColor expected;
};

TEST(Color, PicturesUseStoredRgbAndTheClassicScheme) {
  // High bytes 0x01 and 0xFF are read as plain RGB too: for example, 0x01FF0000 gives blue 255.
  const Case cases[] = {
      {0x00000000, QColor(0, 0, 0)},       {0x00123456, QColor(0x56, 0x34, 0x12)},  // red in the low byte
      {0x00FFFFFF, QColor(255, 255, 255)}, {0x02000080, QColor(0x80, 0, 0)},        // palette-relative: low 24 bits
      {0x01FF0000, QColor(0, 0, 255)},     {0xFF00FF00, QColor(0, 255, 0)},
      {0x80000005, QColor(255, 255, 255)},  // window
      {0x80000008, QColor(0, 0, 0)},        // window text
      {0x8000000F, QColor(192, 192, 192)},  // button face
      {0x80000010, QColor(128, 128, 128)},  // button shadow
      {0x8000000D, QColor(0, 0, 128)},      // highlight
      {0x80000014, QColor(255, 255, 255)},  // button highlight
      {0x80000018, QColor(255, 255, 225)},  // tooltip background
      {0x80000001, QColor(0, 128, 128)},    // desktop
      {0x80FFFF05, QColor(255, 255, 255)},  // index is the low byte only
      {0x80000019, QColor(0, 0, 0)},        // beyond the table
      {0x800000FF, QColor(0, 0, 0)},
  };
  // std::hex makes a failure name the stored value in hex.
  for (const auto &c : cases) EXPECT_EQ(pictureColor(c.stored), c.expected) << std::hex << c.stored;
}

TEST(Color, WidgetsTakeSystemColoursFromThePalette) {
  // A palette whose every role has its own colour shows which role is used.
  QPalette pal;
  // Each role gets red 1, 2, 3 and so on in order, so no two roles compare equal and a wrong role
  // shows.
  const QPalette::ColorRole roles[] = {
      QPalette::Base,       QPalette::Text,      QPalette::Button,      QPalette::Dark,
      QPalette::ButtonText, QPalette::Light,     QPalette::Highlight,   QPalette::HighlightedText,
      QPalette::Shadow,     QPalette::Midlight,  QPalette::ToolTipText, QPalette::ToolTipBase,
      QPalette::Window,     QPalette::WindowText};
  int n = 1;
  for (auto role : roles) pal.setColor(QPalette::Active, role, QColor(n++, 7, 9));
  // Grey text comes from the Disabled group's Text colour, which differs from every Active colour
  // set above.
  pal.setColor(QPalette::Disabled, QPalette::Text, QColor(200, 201, 202));

  struct RoleCase {
    uint8_t index;
    QColor expected;
  };
  // BtnShadow and AppWorkspace both map to Dark. ActiveCaption has no role and falls back to the
  // classic navy. Index 0x40 is beyond the table and gives black.
  const RoleCase cases[] = {
      {kColorWindow, pal.color(QPalette::Active, QPalette::Base)},
      {kColorWindowText, pal.color(QPalette::Active, QPalette::Text)},
      {kColorBtnFace, pal.color(QPalette::Active, QPalette::Button)},
      {kColorBtnShadow, pal.color(QPalette::Active, QPalette::Dark)},
      {kColorBtnText, pal.color(QPalette::Active, QPalette::ButtonText)},
      {kColorBtnHighlight, pal.color(QPalette::Active, QPalette::Light)},
      {kColorHighlight, pal.color(QPalette::Active, QPalette::Highlight)},
      {kColorHighlightText, pal.color(QPalette::Active, QPalette::HighlightedText)},
      {kColorAppWorkspace, pal.color(QPalette::Active, QPalette::Dark)},
      {kColor3DDkShadow, pal.color(QPalette::Active, QPalette::Shadow)},
      {kColor3DLight, pal.color(QPalette::Active, QPalette::Midlight)},
      {kColorInfoText, pal.color(QPalette::Active, QPalette::ToolTipText)},
      {kColorInfoBk, pal.color(QPalette::Active, QPalette::ToolTipBase)},
      {kColorGrayText, QColor(200, 201, 202)},
      {kColorActiveCaption, QColor(0, 0, 128)},  // no role: the classic colour
      {0x40, QColor(0, 0, 0)},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(widgetColor(systemColor(c.index), pal), c.expected) << int(c.index);
  }
  // Plain colours ignore the palette.
  EXPECT_EQ(widgetColor(0x00102030, pal), QColor(0x30, 0x20, 0x10));
  // Palette-relative values (high byte 0x02) also ignore the palette and use their low 24 bits.
  EXPECT_EQ(widgetColor(0x02102030, pal), QColor(0x30, 0x20, 0x10));
}

TEST(Color, StoredFormOfAQColor) {
  EXPECT_EQ(colorRef(QColor(0x56, 0x34, 0x12)), 0x00123456u);
  // Alpha is dropped and the channels are packed as 0x00BBGGRR, so (0, 0, 128, 10) gives
  // 0x00800000.
  EXPECT_EQ(colorRef(QColor(0, 0, 128, 10)), 0x00800000u);
  // A colour built as HSV still yields its red channel in the low byte: hue 0 at full saturation
  // and value is pure red.
  EXPECT_EQ(colorRef(QColor::fromHsv(0, 255, 255)), 0x000000FFu);
  EXPECT_EQ(systemColor(kColorWindowText), 0x80000008u);
  EXPECT_TRUE(isSystemColor(0x80000008));
  // Only the 0x80 high byte marks a system colour; 0x02 or 0x00 with the same low byte does not.
  EXPECT_FALSE(isSystemColor(0x02000008));
  EXPECT_FALSE(isSystemColor(0x00000008));
}

}  // namespace
}  // namespace qm
