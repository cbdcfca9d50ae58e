#pragma once
// The font, size, bold, italic, underline and colour controls the style
// chooser and the Styles Editor share: found by name in either form's layout.
#include <QString>
#include <cstdint>

#include "platform/picture/Color.h"

class QComboBox;
class QToolButton;
class QWidget;

namespace qm {

class StyleRecord;
class TBox;
class TFontComboBox;

class StyleControls {
 public:
  // Finds the controls among the children `form`'s layout built and dresses
  // them: the toggles in their own style, the spectrum with its cursor.
  void attach(QWidget *form);

  QString fontName() const;
  // Raises what strToInt raises for the size box's text.
  int32_t size() const;
  bool bold() const;
  bool italic() const;
  bool underline() const;

  // The colour the swatch shows, and showing another there.
  TColor swatchColor() const;
  void setSwatchColor(TColor color);

  // Shows `style`'s font, size and toggles. Only the font box reports the
  // change, through its own handler.
  void show(const StyleRecord &style);

 private:
  TFontComboBox *cbFName_ = nullptr;
  QComboBox *cbFSize_ = nullptr;
  QToolButton *btnBold_ = nullptr;
  QToolButton *btnItalic_ = nullptr;
  QToolButton *btnUnder_ = nullptr;
  TBox *plColor_ = nullptr;
};

}  // namespace qm
