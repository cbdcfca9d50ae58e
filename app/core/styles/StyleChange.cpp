/*
 * Keeps one StyleRecord as the panel's result. Picking a named style copies that style whole and
 * marks it unchanged, while each control handler writes only its own field and clears the mark.
 * Every change emits changed. The named styles come from the file the embedded editor names,
 * loaded into the panel's list each time the combo is rebuilt.
 */
#include "app/core/styles/StyleChange.h"

#include <QComboBox>
#include <QSignalBlocker>

#include "app/core/model/StyleFont.h"
#include "app/core/styles/StyleEditor.h"
#include "platform/text/Ansi.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Seams.h"

namespace qm {

QM_REGISTER_BOX(TStyleChange);

void TStyleChange::layoutRead() {
  cbStyles_ = layoutChild<QComboBox>(this, "cbStyles");
  intStyleEditor_ = layoutChild<TStyleEditor>(this, "IntStyleEditor");
  stlNormal_ = layoutChild<TStyles>(this, "stlNormal");
  controls_.attach(this);
}

FontSpec TStyleChange::StyleFont() const { return styleFont(Current); }

TColor TStyleChange::swatchColor() const { return controls_.swatchColor(); }

void TStyleChange::StyleViewCreate() {
  {
    const QSignalBlocker block(cbStyles_);
    cbStyles_->clear();
  }
  stlNormal_->loadFromFile(intStyleEditor_->fileName());
  // This blocker lasts to the end of the method, so filling the combo and selecting row 0 never
  // run cbStylesChange, and Current keeps its value.
  const QSignalBlocker block(cbStyles_);
  for (const std::string &name : stlNormal_->names()) cbStyles_->addItem(fromAnsi(name));
  cbStyles_->setCurrentIndex(cbStyles_->count() > 0 ? 0 : -1);
}

void TStyleChange::cbStylesChange() {
  const int index = cbStyles_->currentIndex();
  // The index is -1 when the combo is empty, so nothing is applied.
  if (index < 0) return;
  const StyleRecord style = stlNormal_->getStyle(index);
  // A different font name runs the font handler first, which reports a
  // change of its own before the record is replaced.
  controls_.show(style);
  Current = style;
  Current.setUnchanged(true);
  emit changed();
}

void TStyleChange::handChanged() {
  Current.setUnchanged(false);
  emit changed();
}

void TStyleChange::cbFNameChange() {
  Current.setFontName(toAnsi(controls_.fontName()));
  handChanged();
}

void TStyleChange::cbFSizeChange() {
  // A size text that strToInt rejects raises here, before Current is touched.
  Current.setSize(controls_.size());
  handChanged();
}

void TStyleChange::btnBoldClick() {
  Current.setBold(controls_.bold());
  handChanged();
}

void TStyleChange::btnItalicClick() {
  Current.setItalic(controls_.italic());
  handChanged();
}

void TStyleChange::btnUnderClick() {
  Current.setUnderline(controls_.underline());
  handChanged();
}

void TStyleChange::btnColorClick() {
  // A cancelled dialog leaves the record as it is and emits nothing.
  if (const auto c = seams().chooseColor(Current.color(), window())) {
    Current.setColor(*c);
    handChanged();
  }
}

// Hovering only recolours the swatch; Current changes only on release.
void TStyleChange::SpectrMouseMove(TColor color) { controls_.setSwatchColor(color); }

void TStyleChange::SpectrMouseUp(TColor color) {
  Current.setColor(color);
  handChanged();
}

void TStyleChange::btnStyleEditClick() {
  // The list is rebuilt only when the editor closed with OK, but changed is emitted either way.
  if (intStyleEditor_->Execute()) StyleViewCreate();
  emit changed();
}

}  // namespace qm
