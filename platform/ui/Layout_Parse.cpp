// The layout text's grammar: objects, properties and events, line by line.
#include "platform/ui/LayoutPrivate.h"

namespace qm {

void layout::fail(const QString &source, int line, const QString &what) {
  // Every reading step reports through this one message form; line numbers count from 1.
  throw Exception(QStringLiteral("Layout %1, line %2: %3").arg(source).arg(line).arg(what));
}

namespace {

using layout::fail;

// `index` is a single cursor into `lines`, shared by body's recursive calls, so each nested object
// continues where its parent stopped.
struct Parser {
  QString source;
  QStringList lines;
  int index = 0;

  static bool isName(const QString &s) {
    if (s.isEmpty()) return false;
    for (QChar c : s)
      if (!(c.isLetterOrNumber() || c == QLatin1Char('_'))) return false;
    // Letters, digits and '_', not starting with a digit; QChar tests accept non-ASCII letters
    // too.
    return !s[0].isDigit();
  }

  // Splits "a = b" into its two sides.
  static bool assignment(const QString &line, QString &left, QString &right) {
    // Splits at the first '=', so the value itself may contain '='.
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0) return false;
    left = line.left(eq).trimmed();
    right = line.mid(eq + 1).trimmed();
    return true;
  }

  LayoutNode objectHeader(const QString &line, int lineNo) {
    // "object Name: Class"
    QString rest = line.mid(6).trimmed();
    const qsizetype colon = rest.indexOf(QLatin1Char(':'));
    if (colon < 0) fail(source, lineNo, QStringLiteral("expected \"object Name: Class\""));
    LayoutNode n;
    n.name = rest.left(colon).trimmed();
    n.className = rest.mid(colon + 1).trimmed();
    n.line = lineNo;
    n.source = source;
    if (!isName(n.name) || !isName(n.className))
      fail(source, lineNo, QStringLiteral("expected \"object Name: Class\""));
    return n;
  }

  // Reads the body of `node` up to its "end".
  void body(LayoutNode &node) {
    while (index < lines.size()) {
      int lineNo = index + 1;
      QString line = lines[index++].trimmed();
      // Only whole-line comments are recognised; "//" after a value stays part of that value.
      if (line.isEmpty() || line.startsWith(QLatin1String("//"))) continue;
      // "end" closes the innermost open object, because each nested object runs its own body call.
      if (line == QLatin1String("end")) return;
      if (line.startsWith(QLatin1String("object "))) {
        LayoutNode child = objectHeader(line, lineNo);
        body(child);
        node.children.push_back(std::move(child));
        continue;
      }
      QString left, right;
      if (!assignment(line, left, right)) fail(source, lineNo, QStringLiteral("expected \"name = value\""));
      // "on resized = ButtonViewResize" gives signal "resized" and handler "ButtonViewResize";
      // both must be plain names.
      if (left.startsWith(QLatin1String("on "))) {
        QString signal = left.mid(3).trimmed();
        if (!isName(signal) || !isName(right)) fail(source, lineNo, QStringLiteral("expected \"on signal = handler\""));
        node.events.push_back({signal, right, lineNo});
        continue;
      }
      // An empty value is rejected here, before any conversion.
      if (!isName(left) || right.isEmpty()) fail(source, lineNo, QStringLiteral("expected \"name = value\""));
      node.properties.push_back({left, right, lineNo});
    }
    // Reached when the text runs out before this object's "end"; the error points at the object's
    // own line.
    fail(source, node.line, QStringLiteral("object %1 has no \"end\"").arg(node.name));
  }
};

}  // namespace

LayoutNode parseLayout(const QString &text, const QString &source) {
  Parser p;
  p.source = source;
  // A '\r' before each '\n' is removed later by trimmed().
  p.lines = text.split(QLatin1Char('\n'));
  LayoutNode root;
  bool seen = false;
  while (p.index < p.lines.size()) {
    int lineNo = p.index + 1;
    QString line = p.lines[p.index++].trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1String("//"))) continue;
    // Exactly one top-level object is allowed; anything after its "end" other than blank or
    // comment lines fails.
    if (seen || !line.startsWith(QLatin1String("object ")))
      fail(source, lineNo, QStringLiteral("expected one \"object Name: Class\""));
    root = p.objectHeader(line, lineNo);
    p.body(root);
    seen = true;
  }
  if (!seen) fail(source, 1, QStringLiteral("no object"));
  return root;
}

}  // namespace qm
