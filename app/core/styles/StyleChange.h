#pragma once
// The style chooser panel: gives one piece of text a style, either a named
// style from the styles file or font, size, colour, bold, italic and
// underline set by hand. The result is the current record; the controls show
// it only after a named style was picked.
#include "app/core/containers/Box.h"
#include "app/core/model/StyleRecord.h"
#include "app/core/styles/StyleControls.h"
#include "app/core/styles/Styles.h"
#include "platform/picture/PictureFont.h"

class QComboBox;

namespace qm {

class TStyleEditor;

class TStyleChange : public TBox {
  Q_OBJECT
 public:
  using TBox::TBox;

  // All zero until the user changes something. Byte 143 is 1 exactly when
  // the last change picked a named style.
  StyleRecord Current;

  // The font the current record describes, with its colour.
  FontSpec StyleFont() const;

  TStyleEditor *styleEditor() const { return intStyleEditor_; }
  // The colour the swatch shows: the last one under the mouse.
  TColor swatchColor() const;

 signals:
  // OnChange: after every change of the current record made through the
  // controls, and after every run of the Styles Editor from the panel.
  void changed();

 public slots:
  void StyleViewCreate();
  void cbStylesChange();
  void cbFNameChange();
  void cbFSizeChange();
  void btnBoldClick();
  void btnItalicClick();
  void btnUnderClick();
  void btnColorClick();
  void SpectrMouseMove(qm::TColor color);
  void SpectrMouseUp(qm::TColor color);
  void btnStyleEditClick();

 protected:
  void layoutRead() override;

 private:
  // A hand-set change: the record no longer equals a named style.
  void handChanged();

  TStyles *stlNormal_ = nullptr;
  StyleControls controls_;
  QComboBox *cbStyles_ = nullptr;
  TStyleEditor *intStyleEditor_ = nullptr;
};

}  // namespace qm
