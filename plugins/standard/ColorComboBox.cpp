/*
 * A colour combo box that lists sixteen named basic colours, paints each item as a framed swatch
 * with an optional name, and keeps the chosen colour in stored_. The list is built on first show,
 * and later writes select the matching item or, in an editable box, show a name or hex text. Typed
 * text is read back as an item name, a number or the last stored value, and every real change
 * emits change() unless the window is loading.
 */
#include "plugins/standard/ColorComboBox.h"

#include <QLineEdit>
#include <QPainter>
#include <QSignalBlocker>

#include "platform/ui/ClassRegistry.h"
#include "platform/text/Convert.h"
#include "platform/base/Exceptions.h"
#include "platform/ui/Layout.h"

namespace qm {

namespace {

struct NamedColor {
  TColor color;
  const char *name;
};

// The table's order is the list's order and item index; colours are 0x00BBGGRR, so clRed is
// 0x0000FF.
constexpr NamedColor kBasic[TColorComboBox::kColorCount] = {
    {0x000000, "clBlack"},  {0x000080, "clMaroon"},  {0x008000, "clGreen"}, {0x008080, "clOlive"},
    {0x800000, "clNavy"},   {0x800080, "clPurple"},  {0x808000, "clTeal"},  {0x808080, "clGray"},
    {0xC0C0C0, "clSilver"}, {0x0000FF, "clRed"},     {0x00FF00, "clLime"},  {0x00FFFF, "clYellow"},
    {0xFF0000, "clBlue"},   {0xFF00FF, "clFuchsia"}, {0xFFFF00, "clAqua"},  {0xFFFFFF, "clWhite"},
};

constexpr const char *kSystemNames[] = {
    "clScrollBar",    "clBackground",     "clActiveCaption", "clInactiveCaption", "clMenu",
    "clWindow",       "clWindowFrame",    "clMenuText",      "clWindowText",      "clCaptionText",
    "clActiveBorder", "clInactiveBorder", "clAppWorkSpace",  "clHighlight",       "clHighlightText",
    "clBtnFace",      "clBtnShadow",      "clGrayText",      "clBtnText",         "clInactiveCaptionText",
    "clBtnHighlight", "cl3DDkShadow",     "cl3DLight",       "clInfoText",        "clInfoBk",
};

constexpr TColor kColorNone = 0x1FFFFFFF;
constexpr TColor kColorDefault = 0x20000000;

// The item's frame and text follow the window-text system colour.
QColor windowTextColor(const QWidget &w) { return widgetColor(systemColor(kColorWindowText), w.palette()); }

}  // namespace

TColor TColorComboBox::basicColor(int index) { return kBasic[index].color; }

// Skipping two characters drops the "cl" prefix, so clNavy is shown as "Navy".
QString TColorComboBox::defaultColorName(int index) { return QString::fromLatin1(kBasic[index].name + 2); }

// Checks run in this order: basic names, then system colour names, then clNone and clDefault, then
// upper-case hex; 0x00123456 gives "$00123456".
QString TColorComboBox::colorToString(TColor color) {
  for (const NamedColor &c : kBasic)
    if (c.color == color) return QString::fromLatin1(c.name);
  if (isSystemColor(color) && (color & 0x00FFFFFFu) < std::size(kSystemNames))
    return QString::fromLatin1(kSystemNames[color & 0xFF]);
  if (color == kColorNone) return QStringLiteral("clNone");
  if (color == kColorDefault) return QStringLiteral("clDefault");
  return QStringLiteral("$%1").arg(color, 8, 16, QLatin1Char('0')).toUpper();
}

TColorComboBox::TColorComboBox(QWidget *parent) : TOwnerDrawComboBox(parent) {
  // activated fires only on a user's choice, so selections made in code never reach Click.
  connect(this, &QComboBox::activated, this, &TColorComboBox::Click);
}

void TColorComboBox::showEvent(QShowEvent *event) {
  if (!created_) CreateWnd();
  TOwnerDrawComboBox::showEvent(event);
}

// The first showing stands for the creation of the control's window: the list
// is filled with nothing selected, so writing the stored value selects its
// item and reports it.
void TColorComboBox::CreateWnd() {
  // created_ is set first, because WriteColorValue returns early until it is true.
  created_ = true;
  if (QLineEdit *edit = lineEdit())
    connect(edit, &QLineEdit::textEdited, this, &TColorComboBox::Change, Qt::UniqueConnection);
  PopulateList();
  {
    const QSignalBlocker block(this);
    setCurrentIndex(-1);
  }
  WriteColorValue(stored_);
}

void TColorComboBox::PopulateList() {
  const QSignalBlocker block(this);
  clear();
  for (int i = 0; i < kColorCount; ++i) {
    // Missing or empty custom names fall back to the default names, so a list of three names still
    // gives sixteen items.
    const QString given = i < colorNames_.size() ? colorNames_[i] : QString();
    addItem(given.isEmpty() ? defaultColorName(i) : given, QVariant::fromValue<uint>(kBasic[i].color));
  }
}

TColor TColorComboBox::ReadColorValue() const {
  // In a drop-down list, or while an item is selected, stored_ holds the value; otherwise the
  // typed text is matched case-insensitively against item texts, then parsed as a number, and on
  // failure stored_ is kept.
  if (comboStyle() == csDropDownList || currentIndex() >= 0) return stored_;
  const QString text = currentText();
  for (int i = 0; i < count(); ++i)
    if (itemText(i).compare(text, Qt::CaseInsensitive) == 0) return itemData(i).toUInt();
  try {
    return static_cast<TColor>(strToInt(text));
  } catch (const EConvertError &) {
    return stored_;
  }
}

void TColorComboBox::WriteColorValue(TColor value) {
  // The early return needs an item to be selected, so with nothing selected the same value is
  // still shown and reported.
  if (currentIndex() >= 0 && value == stored_) return;
  stored_ = value;
  if (!created_) return;  // no window yet: creation selects and reports it
  const int index = findData(QVariant::fromValue<uint>(value));
  if (index >= 0) {
    if (currentIndex() != index) {
      const QSignalBlocker block(this);
      setCurrentIndex(index);
    }
  } else if (comboStyle() == csDropDownList) {
    const QSignalBlocker block(this);
    setCurrentIndex(-1);
  } else {
    QString name = colorToString(value);
    // Only colours outside the list reach here, so a system name such as "clBtnFace" is shown as
    // "BtnFace" and hex text stays as it is.
    if (name.startsWith(QLatin1String("cl"))) name.remove(0, 2);
    const QSignalBlocker block(this);
    setCurrentIndex(-1);
    setEditText(name);
  }
  notifyChange();
}

void TColorComboBox::setColorNames(const QStringList &names) {
  colorNames_ = names;
  if (!created_) return;
  // The list is rebuilt as if the window were made anew.
  stored_ = ReadColorValue();
  CreateWnd();
}

void TColorComboBox::setDisplayNames(bool on) {
  if (on == displayNames_) return;
  displayNames_ = on;
  update();
}

void TColorComboBox::Click(int index) {
  // An index of -1 (no item) is ignored.
  if (index >= 0) WriteColorValue(itemData(index).toUInt());
}

// Typing leaves no item selected, as the edit no longer shows one.
void TColorComboBox::Change(const QString &typed) {
  // The text and cursor position are put back after deselecting, so the user's typing is not
  // disturbed.
  if (currentIndex() >= 0) {
    QLineEdit *edit = lineEdit();
    const int cursor = edit ? edit->cursorPosition() : 0;
    const QSignalBlocker block(this);
    setCurrentIndex(-1);
    setEditText(typed);
    if (edit) edit->setCursorPosition(cursor);
  }
  const TColor value = ReadColorValue();
  // Text that resolves to the value already stored reports nothing.
  if (value == stored_) return;
  stored_ = value;
  notifyChange();
}

void TColorComboBox::notifyChange() {
  // No change is reported while the window is loading its layout.
  if (isLoading(window())) return;
  emit change();
}

void TColorComboBox::DrawItem(QPainter &painter, int index, const QRect &rect) { PaintColorItem(painter, index, rect); }

void TColorComboBox::PaintColorItem(QPainter &painter, int index, const QRect &rect) {
  // Rectangles here are left, top, right, bottom with right and bottom
  // exclusive, so the frame is filled edge by edge.
  const int l = rect.x() + 2;
  const int t = rect.y() + 2;
  // For a 100 by 16 rectangle at the origin with names shown, the frame spans 2 to 24 by 2 to 14,
  // giving a 20 by 10 swatch inside a 22 by 12 frame.
  const int r = displayNames_ ? rect.x() + 24 : rect.x() + rect.width() - 3;
  const int b = rect.y() + rect.height() - 2;
  painter.save();
  painter.fillRect(rect, painter.brush());
  if (r > l && b > t) {
    const QColor frame = windowTextColor(*this);
    painter.fillRect(QRect(l, t, r - l, b - t), frame);
    if (r - l > 2 && b - t > 2)
      painter.fillRect(QRect(l + 1, t + 1, r - l - 2, b - t - 2), widgetColor(itemData(index).toUInt(), palette()));
  }
  if (displayNames_) {
    painter.setPen(painter.pen().color());
    // The name starts 28 pixels in, to the right of the swatch.
    painter.drawText(rect.adjusted(28, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     itemText(index));
  }
  painter.restore();
}

QM_REGISTER_CLASS(TColorComboBox);

}  // namespace qm
