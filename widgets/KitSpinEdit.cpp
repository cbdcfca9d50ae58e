/*
 * Implements a line edit that holds one number. The value is stepped by increment_ through a
 * diagonal spin button or an up-down pair at the right edge, or by the arrow keys. Each step reads
 * the text with ReadValue, adds or subtracts, clamps with CheckValue and writes back with
 * WriteValue, which formats floats through FormatFloat. Typed characters, cut, paste and drops are
 * filtered, and change follows textChanged except while changing_ is set, so a step emits it at
 * most once.
 */
#include "widgets/KitSpinEdit.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QStyle>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/ui/ClassRegistry.h"
#include "platform/text/Convert.h"
#include "platform/base/Exceptions.h"
#include "widgets/KitBeep.h"
#include "widgets/KitSpinButton.h"

namespace qm {
namespace {

QChar decimalSeparator() {
  const QString point = QLocale().decimalPoint();
  // Takes the locale's decimal point, or '.' when that is empty.
  return point.isEmpty() ? QLatin1Char('.') : point.at(0);
}

// Restores a flag on every path out of a scope.
struct FlagScope {
  bool &flag;
  // Sets the flag on entry and clears it on exit, including an exit by exception.
  explicit FlagScope(bool &f) : flag(f) { flag = true; }
  ~FlagScope() { flag = false; }
};

}  // namespace

QString TKitSpinEdit::FormatFloat(long double x, int decimals, QChar separator) {
  // NaN and the infinities are written as words, with no decimals.
  if (std::isnan(x)) return QStringLiteral("NAN");
  if (std::isinf(x)) return x < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
  // The value as 18 significant decimal digits, then rounded half away from
  // zero to at most 15 of them and `decimals` places.
  char buf[64];
  // %.17Le gives one digit before the point and 17 after, 18 in all, plus an exponent. The sign is
  // dropped here and added back later.
  std::snprintf(buf, sizeof buf, "%.17Le", x < 0 ? -x : x);
  std::string digits;
  for (const char *c = buf; *c && *c != 'e'; ++c)
    if (*c >= '0' && *c <= '9') digits += *c;
  const char *e = std::strchr(buf, 'e');
  int exponent = e ? std::atoi(e + 1) : 0;
  const bool negative = x < 0;
  // Zero gets exponent 0.
  if (x == 0) exponent = 0;

  // keep counts digits from the first significant one down to the last wanted decimal place, at
  // most 15. For 1.25 with 1 decimal, the exponent is 0, so keep = 2.
  const int keep = std::min(15, exponent + 1 + decimals);
  std::string kept;
  if (x != 0 && keep >= 0) {
    kept = digits.substr(0, static_cast<size_t>(keep));
    // Rounds on the first dropped digit; carries ripple through nines, and a carry out of the top
    // adds a leading 1 and raises the exponent. 1.25 keeps "12", drops '5' and becomes "13"; 9.96
    // keeps "99" and becomes "100", exponent 1; 0.006 at 2 decimals has keep 0 and becomes "1",
    // exponent -2.
    if (digits[static_cast<size_t>(keep)] >= '5') {
      int i = keep - 1;
      while (i >= 0 && kept[static_cast<size_t>(i)] == '9') kept[static_cast<size_t>(i--)] = '0';
      if (i >= 0) {
        ++kept[static_cast<size_t>(i)];
      } else {
        kept.insert(kept.begin(), '1');
        ++exponent;
      }
    }
  }
  // Digits that are all zero mean the value rounded to zero, which prints with no minus sign:
  // -0.001 at 2 decimals gives "0.00".
  if (kept.find_first_not_of('0') == std::string::npos) kept.clear();
  if (kept.empty()) exponent = 0;

  // From 10^15 upward the result is one digit, the separator, 14 more digits, then E+ and a
  // three-digit exponent. With '.' as the separator, 1.5e20 gives "1.50000000000000E+020".
  if (exponent >= 15) {
    // More integer digits than the precision holds: scientific notation.
    kept.resize(15, '0');
    QString out = negative ? QStringLiteral("-") : QString();
    out += QLatin1Char(kept[0]);
    out += separator;
    out += QString::fromLatin1(kept.substr(1).c_str());
    return out + QStringLiteral("E+%1").arg(exponent, 3, 10, QLatin1Char('0'));
  }
  // The index counts from the leading kept digit, and positions beyond the kept digits read as
  // '0'.
  auto digitAt = [&](int power) {  // the digit of 10^power
    const int index = exponent - power;
    return index >= 0 && index < static_cast<int>(kept.size()) ? kept[static_cast<size_t>(index)] : '0';
  };
  QString out = negative && !kept.empty() ? QStringLiteral("-") : QString();
  // At least one integer digit is always written: 1.25 at 1 decimal gives "1", then the separator,
  // then digitAt(-1) = '3', making "1.3", and 0.5 gives "0.5".
  for (int power = std::max(exponent, 0); power >= 0; --power) out += QLatin1Char(digitAt(power));
  if (decimals > 0) {
    out += separator;
    for (int power = -1; power >= -decimals; --power) out += QLatin1Char(digitAt(power));
  }
  return out;
}

TKitSpinEdit::TKitSpinEdit(QWidget *parent) : QLineEdit(parent) {
  setText(QStringLiteral("0"));
  setAcceptDrops(true);
  setMinimumHeight(minimumEditHeight());
  connect(this, &QLineEdit::textChanged, this, [this] {
    // Direct edits emit change at once; steps set changing_ and emit it themselves.
    if (!changing_) emit change();
  });
  buildButton();
}

// Suppresses change for any text change during destruction.
TKitSpinEdit::~TKitSpinEdit() { changing_ = true; }

int TKitSpinEdit::defaultButtonWidth() const {
  // The style's scroll-bar width, capped at 15 pixels.
  return std::min(style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this), 15);
}

int TKitSpinEdit::buttonWidth() const {
  if (upDown_) return upDown_->width();
  if (carrier_) return carrier_->width();
  return defaultButtonWidth();
}

// Font height plus 5: a 16-pixel font gives 21.
int TKitSpinEdit::minimumEditHeight() const { return fontMetrics().height() + 4 * 1 + 1; }

void TKitSpinEdit::buildButton() {
  // carrier_ owns button_, so button_ is only reset to null and not deleted.
  delete carrier_;  // also deletes the spin button inside it
  delete upDown_;
  carrier_ = nullptr;
  button_ = nullptr;
  upDown_ = nullptr;
  if (buttonKind_ == bkDiagonal) {
    carrier_ = new QWidget(this);  // owned by this edit
    carrier_->resize(height(), height());
    button_ = new TKitSpinButton(carrier_);  // owned by the carrier
    button_->setFocusControl(this);
    connect(button_, &TKitSpinButton::topClick, this, &TKitSpinEdit::UpClick);
    connect(button_, &TKitSpinButton::bottomClick, this, &TKitSpinEdit::DownClick);
    carrier_->show();
  } else {
    upDown_ = new TKitUpDown(this);  // owned by this edit
    connect(upDown_, &TKitUpDown::click, this, [this](bool up) {
      // Clicking an arrow first moves focus to the edit, since the arrows take no focus.
      if (focusPolicy() & Qt::TabFocus && isEnabled() && isVisible()) setFocus();
      if (up) UpClick();
      else DownClick();
    });
    upDown_->show();
  }
  placeButton();
}

void TKitSpinEdit::placeButton() {
  const int w = width(), h = height();
  if (upDown_) {
    const int frame = hasFrame() ? 2 : 0;
    const int bw = defaultButtonWidth();
    upDown_->setGeometry(w - frame - bw, frame, bw, std::max(0, h - 2 * frame));
  } else if (carrier_) {
    // Inside the frame: a square of side height - 3 that covers the top
    // pixel of the border, as the sunken edit draws it.
    const QRect square = hasFrame() ? QRect(w - h + 1, 1, h - 3, h - 3) : QRect(w - h, 0, h, h);
    // For a framed edit with w = 100 and h = 21, the square is at (80, 1) with side 18.
    carrier_->setGeometry(square);
    button_->setGeometry(carrier_->rect());
  }
  // The text stops two pixels short of the button.
  setTextMargins(0, 0, buttonWidth() + 2, 0);
}

void TKitSpinEdit::resizeEvent(QResizeEvent *event) {
  QLineEdit::resizeEvent(event);
  // A too-short edit is grown back. That resize sends another resizeEvent, which places the
  // button, so this call returns early.
  if (height() < minimumEditHeight()) {
    resize(width(), minimumEditHeight());
    return;
  }
  placeButton();
}

void TKitSpinEdit::changeEvent(QEvent *event) {
  QLineEdit::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    setMinimumHeight(minimumEditHeight());
    if (height() < minimumEditHeight()) resize(width(), minimumEditHeight());
    else placeButton();
  }
}

long double TKitSpinEdit::CheckValue(long double x) const {
  // Equal bounds mean no limit.
  if (minValue_ == maxValue_) return x;
  if (x < minValue_) return minValue_;
  if (x > maxValue_) return maxValue_;
  return x;
}

long double TKitSpinEdit::ReadValue() const {
  const QString t = text().trimmed();
  if (valueType_ == vtInteger) {
    try {
      // Integer text that fails to parse reads as the minimum, truncated toward zero.
      return strToInt(t);
    } catch (const Exception &) {
      return std::trunc(minValue_);
    }
  }
  const QChar sep = decimalSeparator();
  QByteArray bytes;
  bool ok = !t.isEmpty();
  // The locale separator becomes '.', so "1,5" under a comma locale reads as 1.5. Any character
  // other than digits, signs, e, E or the separator fails the parse.
  for (QChar c : t) {
    if (c == sep) bytes += '.';
    else if (c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('+') || c == QLatin1Char('e') ||
             c == QLatin1Char('E'))
      bytes += static_cast<char>(c.unicode());
    else ok = false;
  }
  // std::from_chars rejects a leading '+', so one is removed.
  if (bytes.startsWith('+')) bytes.remove(0, 1);
  long double result = 0;
  if (ok) {
    const char *first = bytes.constData(), *last = first + bytes.size();
    const auto [end, err] = std::from_chars(first, last, result);
    // The whole text must be used up: "1-2" parses only as far as "1" and fails.
    ok = err == std::errc() && end == last;
  }
  // Empty or unparsable text reads as minValue_.
  return ok ? result : minValue_;
}

void TKitSpinEdit::WriteValue(long double x) {
  // Clamped first, so the text never shows an out-of-range value.
  x = CheckValue(x);
  if (valueType_ == vtFloat) {
    setText(FormatFloat(x, decimal_, decimalSeparator()));
    return;
  }
  // Rounded in long double and written as decimal text, so no size of
  // value overflows an integer conversion.
  const long double r = std::nearbyint(x);
  char buf[8192];
  // Zero, including a negative zero rounded from, for example, -0.4, prints as "0" rather than
  // "-0".
  std::snprintf(buf, sizeof buf, "%.0Lf", r == 0 ? 0.0L : r);
  setText(QString::fromLatin1(buf));
}

void TKitSpinEdit::UpClick() {
  // A read-only edit only beeps.
  if (isReadOnly()) {
    MessageBeep();
    return;
  }
  const QString old = text();
  {
    FlagScope quiet(changing_);
    WriteValue(ReadValue() + increment_);
  }
  // change fires only if the text differs, ignoring case. topClick fires either way, even at a
  // limit where nothing changed.
  if (text().compare(old, Qt::CaseInsensitive) != 0) {
    setModified(true);
    emit change();
  }
  emit topClick();
}

void TKitSpinEdit::DownClick() {
  if (isReadOnly()) {
    MessageBeep();
    return;
  }
  const QString old = text();
  {
    FlagScope quiet(changing_);
    // Same as UpClick, but stepping down and emitting bottomClick.
    WriteValue(ReadValue() - increment_);
  }
  if (text().compare(old, Qt::CaseInsensitive) != 0) {
    setModified(true);
    emit change();
  }
  emit bottomClick();
}

bool TKitSpinEdit::IsValidChar(QChar c) const {
  bool valid = c == QLatin1Char('+') || c == QLatin1Char('-') || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
  if (valueType_ == vtFloat) {
    const QChar sep = decimalSeparator();
    // The separator is allowed only while the text has none, and e or E only while neither is
    // present.
    if (c == sep && !text().contains(sep)) valid = true;
    if ((c == QLatin1Char('e') || c == QLatin1Char('E')) && !text().toUpper().contains(QLatin1Char('E'))) valid = true;
  }
  // Control characters (codes below 32) pass, so backspace and other editing keys still work.
  const bool accepted = valid || c.unicode() < 32;
  // With the editor off, every printable character and backspace is refused; other control
  // characters still pass.
  if (!editorEnabled_ && accepted && (c.unicode() >= 32 || c.unicode() == 8)) return false;
  return accepted;
}

void TKitSpinEdit::keyPressEvent(QKeyEvent *event) {
  // When arrowKeys_ is on, Up and Down step the value instead of moving the cursor.
  if (arrowKeys_ && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
    if (event->key() == Qt::Key_Up) UpClick();
    else DownClick();
    event->accept();
    return;
  }
  if (event->matches(QKeySequence::Cut) || event->matches(QKeySequence::Paste)) {
    // Cut and paste keys are swallowed whenever canCutAndPaste() is false.
    if (!canCutAndPaste()) {
      event->accept();
      return;
    }
    QLineEdit::keyPressEvent(event);
    return;
  }
  // Characters only: Delete and the movement keys are not typed characters.
  const QString typed = event->text();
  // Only the first character of the key's text is checked.
  if (!typed.isEmpty() && event->key() != Qt::Key_Delete && !IsValidChar(typed.at(0))) {
    MessageBeep();
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void TKitSpinEdit::contextMenuEvent(QContextMenuEvent *event) {
  std::unique_ptr<QMenu> menu(createStandardContextMenu());
  // Qt names its standard cut and paste actions "edit-cut" and "edit-paste", so they are greyed
  // out by name.
  if (!canCutAndPaste()) {
    for (QAction *a : menu->actions())
      if (a->objectName() == QLatin1String("edit-cut") || a->objectName() == QLatin1String("edit-paste"))
        a->setEnabled(false);
  }
  menu->exec(event->globalPos());
}

void TKitSpinEdit::dragEnterEvent(QDragEnterEvent *event) {
  if (!canCutAndPaste()) {
    event->ignore();
    return;
  }
  QLineEdit::dragEnterEvent(event);
}

void TKitSpinEdit::dropEvent(QDropEvent *event) {
  if (!canCutAndPaste()) {
    event->ignore();
    return;
  }
  QLineEdit::dropEvent(event);
}

void TKitSpinEdit::focusInEvent(QFocusEvent *event) {
  QLineEdit::focusInEvent(event);
  // Skipped while the left button is held, so a click that places the cursor is not undone by
  // select-all.
  if (autoSelect_ && !(QGuiApplication::mouseButtons() & Qt::LeftButton)) selectAll();
}

void TKitSpinEdit::focusOutEvent(QFocusEvent *event) {
  QLineEdit::focusOutEvent(event);
  const long double v = ReadValue();
  // Only an out-of-range value is rewritten, clamped: with a maximum of 10, "15" becomes "10".
  // Text within range is left untouched.
  if (CheckValue(v) != v) WriteValue(v);
}

void TKitSpinEdit::setDecimal(int d) {
  // Negative counts are ignored, and any change reformats the text.
  if (d == decimal_ || d < 0) return;
  decimal_ = d;
  WriteValue(ReadValue());
}

void TKitSpinEdit::setEditorEnabled(bool on) { editorEnabled_ = on; }

void TKitSpinEdit::setValueType(TValueType type) {
  if (type == valueType_) return;
  valueType_ = type;
  WriteValue(ReadValue());
  if (type == vtInteger) {
    // In integer mode the increment is rounded, and 0 becomes 1: for example, 0.4 gives 1.
    increment_ = std::nearbyint(increment_);
    if (increment_ == 0) increment_ = 1;
  }
}

void TKitSpinEdit::setButtonKind(TSpinButtonKind kind) {
  if (kind == buttonKind_) return;
  buttonKind_ = kind;
  buildButton();
}

void TKitSpinEdit::setSpinAlignment(TKitButtonGlyph::TAlignment a) {
  alignment_ = a;
  // taLeftJustify and taRightJustify map to left and right; any other value centres.
  const Qt::Alignment h = a == TKitButtonGlyph::taLeftJustify    ? Qt::AlignLeft
                          : a == TKitButtonGlyph::taRightJustify ? Qt::AlignRight
                                                                 : Qt::AlignHCenter;
  setAlignment(h | Qt::AlignVCenter);
}

QM_REGISTER_CLASS(TKitSpinEdit);
QM_REGISTER_CLASS(TKitSpinButton);

}  // namespace qm
