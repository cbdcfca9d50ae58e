/*
 * Holds pointers to the shared controls of whichever form called attach, and attach must come
 * first because every pointer starts null. The getters read each widget's current state directly,
 * and show writes a record's fields back into the widgets.
 */
#include "app/core/styles/StyleControls.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QToolButton>

#include "app/core/containers/Box.h"
#include "app/core/model/StyleRecord.h"
#include "app/core/styles/SpectrumImage.h"
#include "platform/text/Ansi.h"
#include "platform/text/Convert.h"
#include "platform/ui/Layout.h"
#include "platform/ui/ScreenCursors.h"
#include "widgets/FontComboBox.h"

namespace qm {

namespace {

// Each of the bold, italic and underline toggles shows its own style.
void styleToggleGlyphs(QToolButton *bold, QToolButton *italic, QToolButton *underline) {
  // Each button starts from its own font, so only one attribute is added to it.
  QFont f = bold->font();
  f.setBold(true);
  bold->setFont(f);
  f = italic->font();
  f.setItalic(true);
  italic->setFont(f);
  f = underline->font();
  f.setUnderline(true);
  underline->setFont(f);
}

}  // namespace

void StyleControls::attach(QWidget *form) {
  cbFName_ = layoutChild<TFontComboBox>(form, "cbFName");
  cbFSize_ = layoutChild<QComboBox>(form, "cbFSize");
  btnBold_ = layoutChild<QToolButton>(form, "btnBold");
  btnItalic_ = layoutChild<QToolButton>(form, "btnItalic");
  btnUnder_ = layoutChild<QToolButton>(form, "btnUnder");
  plColor_ = layoutChild<TBox>(form, "plColor");
  // The spectrum is looked up only to set its cursor; no pointer to it is kept.
  layoutChild<SpectrumImage>(form, "Spectr")->setCursor(screenCursor(11));
  styleToggleGlyphs(btnBold_, btnItalic_, btnUnder_);
}

QString StyleControls::fontName() const { return cbFName_->ReadFontName(); }

// The size box's current text becomes the number, so the text "12" gives 12.
int32_t StyleControls::size() const { return strToInt(cbFSize_->currentText()); }

bool StyleControls::bold() const { return btnBold_->isChecked(); }

bool StyleControls::italic() const { return btnItalic_->isChecked(); }

bool StyleControls::underline() const { return btnUnder_->isChecked(); }

TColor StyleControls::swatchColor() const { return plColor_->color(); }

void StyleControls::setSwatchColor(TColor color) { plColor_->setColor(color); }

void StyleControls::show(const StyleRecord &style) {
  cbFName_->WriteFontName(fromAnsi(style.fontName()));
  {
    // Blocked so that showing a size, for example 12 as the text "12", emits no signal from the
    // size box.
    const QSignalBlocker block(cbFSize_);
    cbFSize_->setEditText(QString::number(style.size()));
  }
  // The toggles report clicks only, so setting them reports nothing.
  btnBold_->setChecked(style.bold());
  btnItalic_->setChecked(style.italic());
  btnUnder_->setChecked(style.underline());
}

}  // namespace qm
