// Property values from their layout text.
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QKeySequence>
#include <QPixmap>
#include <QRect>
#include <map>
#include <vector>

#include "platform/ui/LayoutPrivate.h"

namespace qm::layout {
namespace {

// "text" with \" and \\ escapes; nullopt when not a well-formed quoted text.
std::optional<QString> unquote(const QString &v) {
  // Any character after a backslash is taken literally, so "a\"b" in quotes gives a"b, and \n
  // gives n. The closing quote must be the last character.
  if (v.size() < 2 || v.front() != QLatin1Char('"')) return std::nullopt;
  QString out;
  for (qsizetype i = 1; i < v.size(); ++i) {
    QChar c = v[i];
    if (c == QLatin1Char('\\')) {
      if (++i >= v.size()) return std::nullopt;
      out += v[i];
    } else if (c == QLatin1Char('"')) {
      if (i != v.size() - 1) return std::nullopt;
      return out;
    } else {
      out += c;
    }
  }
  return std::nullopt;
}

std::optional<std::vector<int>> integers(const QString &v, int count) {
  const QStringList parts = v.split(QLatin1Char(','));
  // The part count must match exactly, and base 0 accepts hex, so "0x10, 2" gives {16, 2}.
  if (parts.size() != count) return std::nullopt;
  std::vector<int> out;
  for (const QString &p : parts) {
    bool ok = false;
    int n = p.trimmed().toInt(&ok, 0);
    if (!ok) return std::nullopt;
    out.push_back(n);
  }
  return out;
}

}  // namespace

std::optional<QStringList> quotedList(const QString &v) {
  QStringList out;
  qsizetype i = 0;
  // An empty value gives an empty list, because the loop is never entered.
  while (i < v.size()) {
    if (v[i] != QLatin1Char('"')) return std::nullopt;
    qsizetype j = i + 1;
    while (j < v.size() && v[j] != QLatin1Char('"')) j += v[j] == QLatin1Char('\\') ? 2 : 1;
    if (j >= v.size()) return std::nullopt;
    auto item = unquote(v.mid(i, j - i + 1));
    if (!item) return std::nullopt;
    out << *item;
    i = j + 1;
    while (i < v.size() && v[i].isSpace()) ++i;
    if (i == v.size()) break;
    if (v[i] != QLatin1Char(',')) return std::nullopt;
    ++i;
    while (i < v.size() && v[i].isSpace()) ++i;
    // A trailing comma with no item after it fails. Example: "6", "8" gives ["6", "8"].
    if (i == v.size()) return std::nullopt;
  }
  return out;
}

QVariant convert(const QMetaProperty &p, const QString &v) {
  // Enum and flag properties take their key names, and keysToValue also combines keys joined by
  // '|'.
  if (p.isEnumType() || p.isFlagType()) {
    bool ok = false;
    int value = p.enumerator().keysToValue(v.toLatin1().constData(), &ok);
    if (!ok) return {};
    return QVariant(value);
  }
  bool ok = false;
  switch (p.metaType().id()) {
    case QMetaType::Bool:
      // Only the lower-case words are accepted.
      if (v == QLatin1String("true")) return true;
      if (v == QLatin1String("false")) return false;
      return {};
    case QMetaType::Int: {
      int n = v.toInt(&ok, 0);
      return ok ? QVariant(n) : QVariant();
    }
    case QMetaType::UInt: {
      uint n = v.toUInt(&ok, 0);
      return ok ? QVariant(n) : QVariant();
    }
    case QMetaType::Double: {
      double d = v.toDouble(&ok);
      return ok ? QVariant(d) : QVariant();
    }
    case QMetaType::QString:
      if (auto s = unquote(v)) return *s;
      return {};
    case QMetaType::QStringList:
      if (auto items = quotedList(v)) return *items;
      return {};
    case QMetaType::QRect:
      if (auto n = integers(v, 4)) return QRect((*n)[0], (*n)[1], (*n)[2], (*n)[3]);
      return {};
    case QMetaType::QSize:
      if (auto n = integers(v, 2)) return QSize((*n)[0], (*n)[1]);
      return {};
    case QMetaType::QPoint:
      if (auto n = integers(v, 2)) return QPoint((*n)[0], (*n)[1]);
      return {};
    case QMetaType::QColor: {
      QColor c = QColor::fromString(v);
      return c.isValid() ? QVariant(c) : QVariant();
    }
    case QMetaType::QKeySequence:
      if (auto s = unquote(v)) return QKeySequence(*s, QKeySequence::PortableText);
      return {};
    case QMetaType::QPixmap:
    case QMetaType::QIcon: {
      auto s = unquote(v);
      if (!s) return {};
      QPixmap pm(*s);
      if (pm.isNull()) return {};
      if (p.metaType().id() == QMetaType::QIcon) return QIcon(pm);
      return pm;
    }
    case QMetaType::QFont: {
      // Despite its name, `comma` is the last quote, which separates the quoted family from the
      // rest. Example: "Arial", 10, bold gives rest [" 10", " bold"].
      const qsizetype comma = v.lastIndexOf(QLatin1Char('"'));
      auto family = unquote(v.left(comma + 1));
      if (!family) return {};
      QStringList rest = v.mid(comma + 1).split(QLatin1Char(','), Qt::SkipEmptyParts);
      QFont f(*family);
      // The size must come first and be positive; styles are read only after it.
      if (!rest.isEmpty()) {
        int size = rest[0].trimmed().toInt(&ok);
        if (!ok || size <= 0) return {};
        f.setPointSize(size);
      }
      // Only bold, italic and underline are known; any other word makes the whole value invalid.
      for (qsizetype i = 1; i < rest.size(); ++i) {
        QString style = rest[i].trimmed();
        if (style == QLatin1String("bold")) f.setBold(true);
        else if (style == QLatin1String("italic")) f.setItalic(true);
        else if (style == QLatin1String("underline")) f.setUnderline(true);
        else return {};
      }
      return f;
    }
    default: return {};
  }
}

std::optional<Align> alignFromText(const QString &v) {
  static const std::map<QString, Align> names = {
      {QStringLiteral("none"), Align::None},     {QStringLiteral("top"), Align::Top},
      {QStringLiteral("bottom"), Align::Bottom}, {QStringLiteral("left"), Align::Left},
      {QStringLiteral("right"), Align::Right},   {QStringLiteral("client"), Align::Client}};
  // The keys are lower case and compared exactly.
  auto it = names.find(v);
  if (it == names.end()) return std::nullopt;
  return it->second;
}

}  // namespace qm::layout
