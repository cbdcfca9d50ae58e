/*
 * Tests that a text layout creates kit controls with their properties. kForm is parsed and read
 * into a plain widget, and each control is then found by name and its properties are checked. A
 * font combo box holds its FontName until its list first fills, which happens when the form is
 * shown. At that point a name that is installed is selected without a change signal. A name that
 * is not installed is cleared and reported with one change.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "platform/ui/Layout.h"
#include "support/WindowWaits.h"
#include "widgets/FontComboBox.h"
#include "widgets/KitSpeedButton.h"

namespace qm {
namespace {

// Each object block gives a child's name and class, followed by its property settings.
constexpr const char *kForm = R"(object Form: QWidget
  object cbFName: TFontComboBox
    geometry = 4, 4, 150, 22
    FontName = "Arial"
  end
  object cbGone: TFontComboBox
    geometry = 4, 30, 150, 22
    FontName = "No Such Family"
  end
  object cbPlain: TOwnerDrawComboBox
    geometry = 4, 56, 150, 22
    Style = csDropDown
  end
  object btnSelect: TKitSpeedButton
    geometry = 160, 4, 90, 25
    Caption = "Select Plugin"
    Flat = true
    Layout = blGlyphLeft
    NumGlyphs = 2
  end
end
)";

TEST(KitInLayouts, LayoutsCreateTheControlsAndSetTheirProperties) {
  QWidget form;
  readLayout(&form, parseLayout(QString::fromUtf8(kForm), QStringLiteral("Form")));
  auto *name = layoutChild<TFontComboBox>(&form, QStringLiteral("cbFName"));
  auto *gone = layoutChild<TFontComboBox>(&form, QStringLiteral("cbGone"));
  auto *plain = layoutChild<TOwnerDrawComboBox>(&form, QStringLiteral("cbPlain"));
  auto *button = layoutChild<TKitSpeedButton>(&form, QStringLiteral("btnSelect"));
  EXPECT_EQ(plain->comboStyle(), TOwnerDrawComboBox::csDropDown);
  EXPECT_TRUE(plain->isEditable());
  EXPECT_EQ(button->caption(), QStringLiteral("Select Plugin"));
  EXPECT_TRUE(button->flat());
  EXPECT_EQ(button->layout(), TKitButtonGlyph::blGlyphLeft);
  EXPECT_EQ(button->numGlyphs(), 2);

  // Names set by a layout wait for the list; the list's first filling
  // selects them, and reports only a name that is not installed.
  EXPECT_EQ(name->count(), 0);
  EXPECT_EQ(name->ReadFontName(), QStringLiteral("Arial"));
  QSignalSpy nameChanges(name, &TFontComboBox::change);
  QSignalSpy goneChanges(gone, &TFontComboBox::change);
  form.show();
  ASSERT_TRUE(test::exposed(&form));
  EXPECT_GT(name->count(), 0);
  EXPECT_EQ(name->ReadFontName(), QStringLiteral("Arial"));
  EXPECT_EQ(name->itemText(name->currentIndex()), QStringLiteral("Arial"));
  // Selecting the stored name during the first fill emits no change.
  EXPECT_EQ(nameChanges.count(), 0);
  EXPECT_EQ(gone->ReadFontName(), QString());
  // The uninstalled family leaves an empty name and one change signal.
  EXPECT_EQ(goneChanges.count(), 1);
}

}  // namespace
}  // namespace qm
