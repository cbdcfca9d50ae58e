#include "app/core/styles/StyleChange.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QToolButton>

#include "app/core/model/StyleFont.h"
#include "app/core/styles/SpectrumImage.h"
#include "app/core/styles/StyleEditor.h"
#include "app/core/styles/StyleControls.h"
#include "platform/Ansi.h"
#include "platform/ClassRegistry.h"
#include "platform/Convert.h"
#include "platform/Layout.h"
#include "platform/ScreenCursors.h"
#include "platform/Seams.h"
#include "widgets/FontComboBox.h"

namespace qm {

QM_REGISTER_BOX(TStyleChange);

void TStyleChange::layoutRead() {
  cbStyles_ = layoutChild<QComboBox>(this, "cbStyles");
  cbFName_ = layoutChild<TFontComboBox>(this, "cbFName");
  cbFSize_ = layoutChild<QComboBox>(this, "cbFSize");
  btnBold_ = layoutChild<QToolButton>(this, "btnBold");
  btnItalic_ = layoutChild<QToolButton>(this, "btnItalic");
  btnUnder_ = layoutChild<QToolButton>(this, "btnUnder");
  plColor_ = layoutChild<TBox>(this, "plColor");
  intStyleEditor_ = layoutChild<TStyleEditor>(this, "IntStyleEditor");
  layoutChild<SpectrumImage>(this, "Spectr")->setCursor(screenCursor(11));
  styleToggleGlyphs(btnBold_, btnItalic_, btnUnder_);
}

FontSpec TStyleChange::StyleFont() const { return styleFont(Current); }

TColor TStyleChange::swatchColor() const { return plColor_->color(); }

void TStyleChange::StyleViewCreate() {
  {
    const QSignalBlocker block(cbStyles_);
    cbStyles_->clear();
  }
  stlNormal_.loadFromFile(intStyleEditor_->fileName());
  const QSignalBlocker block(cbStyles_);
  for (const std::string &name : stlNormal_.names()) cbStyles_->addItem(fromAnsi(name));
  cbStyles_->setCurrentIndex(cbStyles_->count() > 0 ? 0 : -1);
}

void TStyleChange::cbStylesChange() {
  const int index = cbStyles_->currentIndex();
  if (index < 0) return;
  const StyleRecord style = stlNormal_.getStyle(index);
  // A different font name runs the font handler first, which reports a
  // change of its own before the record is replaced.
  cbFName_->WriteFontName(fromAnsi(style.fontName()));
  {
    const QSignalBlocker block(cbFSize_);
    cbFSize_->setEditText(QString::number(style.size()));
  }
  for (auto [button, on] : {std::pair{btnBold_, style.bold()}, std::pair{btnItalic_, style.italic()},
                            std::pair{btnUnder_, style.underline()}}) {
    const QSignalBlocker block(button);
    button->setChecked(on);
  }
  Current = style;
  Current.setUnchanged(true);
  emit changed();
}

void TStyleChange::handChanged() {
  Current.setUnchanged(false);
  emit changed();
}

void TStyleChange::cbFNameChange() {
  Current.setFontName(toAnsi(cbFName_->ReadFontName()));
  handChanged();
}

void TStyleChange::cbFSizeChange() {
  Current.setSize(strToInt(cbFSize_->currentText()));
  handChanged();
}

void TStyleChange::btnBoldClick() {
  Current.setBold(btnBold_->isChecked());
  handChanged();
}

void TStyleChange::btnItalicClick() {
  Current.setItalic(btnItalic_->isChecked());
  handChanged();
}

void TStyleChange::btnUnderClick() {
  Current.setUnderline(btnUnder_->isChecked());
  handChanged();
}

void TStyleChange::btnColorClick() {
  if (const auto c = seams().chooseColor(Current.color(), window())) {
    Current.setColor(*c);
    handChanged();
  }
}

void TStyleChange::SpectrMouseMove(TColor color) { plColor_->setColor(color); }

void TStyleChange::SpectrMouseUp(TColor color) {
  Current.setColor(color);
  handChanged();
}

void TStyleChange::btnStyleEditClick() {
  if (intStyleEditor_->Execute()) StyleViewCreate();
  emit changed();
}

}  // namespace qm
