#pragma once
// A combo box whose items the class draws itself, one fixed item height
// computed from its font.
#include <QComboBox>

namespace qm {

class TOwnerDrawComboBox : public QComboBox {
  Q_OBJECT
  Q_PROPERTY(TOwnerDrawComboStyle Style READ comboStyle WRITE setComboStyle)

 public:
  enum TOwnerDrawComboStyle { csDropDown, csSimple, csDropDownList };
  Q_ENUM(TOwnerDrawComboStyle)

  explicit TOwnerDrawComboBox(QWidget *parent = nullptr);

  TOwnerDrawComboStyle comboStyle() const { return style_; }
  void setComboStyle(TOwnerDrawComboStyle style);

  // The font's character height plus 1, at least 9.
  virtual int GetItemHeight() const;
  // Draws item `index` in `rect`; the painter already carries the normal or
  // selected colours (pen: text, brush: background).
  virtual void DrawItem(QPainter &painter, int index, const QRect &rect);

 protected:
  void changeEvent(QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  // Re-applies the item height to the list.
  void ResetItemHeight();

 private:
  TOwnerDrawComboStyle style_ = csDropDownList;
};

}  // namespace qm
