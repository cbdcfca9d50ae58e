#pragma once
// A combo box of the sixteen basic colours, each drawn as a framed swatch with
// or without its name. Its value may also be a colour no item holds (set from
// a colour dialog, or typed in the editable style).
#include <QStringList>

#include "platform/picture/Color.h"
#include "widgets/OwnerDrawComboBox.h"

namespace qm {

class TColorComboBox : public TOwnerDrawComboBox {
  Q_OBJECT
  Q_PROPERTY(uint ColorValue READ colorValue WRITE setColorValue)
  Q_PROPERTY(QStringList ColorNames READ colorNames WRITE setColorNames)
  Q_PROPERTY(bool DisplayNames READ displayNames WRITE setDisplayNames)

 public:
  static constexpr int kColorCount = 16;
  // The sixteen items' colours and default names, in list order.
  static TColor basicColor(int index);
  static QString defaultColorName(int index);
  // The colour's identifier ("clNavy", "clWindowText", ...) or "$%.8X".
  static QString colorToString(TColor color);

  explicit TColorComboBox(QWidget *parent = nullptr);

  // Reads the value as the control shows it: in the editable style with no
  // item selected, the typed item name or number wins over the stored value.
  TColor ReadColorValue() const;
  void WriteColorValue(TColor value);
  TColor colorValue() const { return ReadColorValue(); }
  void setColorValue(uint value) { WriteColorValue(value); }

  QStringList colorNames() const { return colorNames_; }
  void setColorNames(const QStringList &names);
  bool displayNames() const { return displayNames_; }
  void setDisplayNames(bool on);

  // Empties the list and adds the sixteen colours.
  virtual void PopulateList();
  // Draws item `index` in `rect` with the painter's brush as background.
  void PaintColorItem(QPainter &painter, int index, const QRect &rect);
  void DrawItem(QPainter &painter, int index, const QRect &rect) override;

  // True once the control has been shown and filled.
  bool isCreated() const { return created_; }

 signals:
  // OnChange: the value changed (also once when the control is first shown).
  void change();

 protected:
  void showEvent(QShowEvent *event) override;

 private slots:
  void Change(const QString &typed);
  void Click(int index);

 private:
  void CreateWnd();
  void notifyChange();

  TColor stored_ = 0;
  QStringList colorNames_;
  bool displayNames_ = true;
  bool created_ = false;
};

}  // namespace qm
