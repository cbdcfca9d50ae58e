#include "platform/ui/Layout.h"

#include <QAction>
#include <QColor>
#include <QComboBox>
#include <QListWidget>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFont>
#include <QIcon>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QMetaMethod>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <map>
#include <set>

#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ErrorHandler.h"

namespace qm {
namespace {

[[noreturn]] void fail(const QString &source, int line, const QString &what) {
  throw Exception(QStringLiteral("Layout %1, line %2: %3").arg(source).arg(line).arg(what));
}

// ---- parsing

struct Parser {
  QString source;
  QStringList lines;
  int index = 0;

  static bool isName(const QString &s) {
    if (s.isEmpty()) return false;
    for (QChar c : s)
      if (!(c.isLetterOrNumber() || c == QLatin1Char('_'))) return false;
    return !s[0].isDigit();
  }

  // Splits "a = b" into its two sides.
  static bool assignment(const QString &line, QString &left, QString &right) {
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
      if (line.isEmpty() || line.startsWith(QLatin1String("//"))) continue;
      if (line == QLatin1String("end")) return;
      if (line.startsWith(QLatin1String("object "))) {
        LayoutNode child = objectHeader(line, lineNo);
        body(child);
        node.children.push_back(std::move(child));
        continue;
      }
      QString left, right;
      if (!assignment(line, left, right))
        fail(source, lineNo, QStringLiteral("expected \"name = value\""));
      if (left.startsWith(QLatin1String("on "))) {
        QString signal = left.mid(3).trimmed();
        if (!isName(signal) || !isName(right))
          fail(source, lineNo, QStringLiteral("expected \"on signal = handler\""));
        node.events.push_back({signal, right, lineNo});
        continue;
      }
      if (!isName(left) || right.isEmpty())
        fail(source, lineNo, QStringLiteral("expected \"name = value\""));
      node.properties.push_back({left, right, lineNo});
    }
    fail(source, node.line, QStringLiteral("object %1 has no \"end\"").arg(node.name));
  }
};

// ---- values

// "text" with \" and \\ escapes; nullopt when not a well-formed quoted text.
std::optional<QString> unquote(const QString &v) {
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

// "a", "b", "c"
std::optional<QStringList> quotedList(const QString &v) {
  QStringList out;
  qsizetype i = 0;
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
    if (i == v.size()) return std::nullopt;
  }
  return out;
}

std::optional<std::vector<int>> integers(const QString &v, int count) {
  const QStringList parts = v.split(QLatin1Char(','));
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

QVariant convert(const QMetaProperty &p, const QString &v) {
  if (p.isEnumType() || p.isFlagType()) {
    bool ok = false;
    int value = p.enumerator().keysToValue(v.toLatin1().constData(), &ok);
    if (!ok) return {};
    return QVariant(value);
  }
  bool ok = false;
  switch (p.metaType().id()) {
    case QMetaType::Bool:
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
      const qsizetype comma = v.lastIndexOf(QLatin1Char('"'));
      auto family = unquote(v.left(comma + 1));
      if (!family) return {};
      QStringList rest = v.mid(comma + 1).split(QLatin1Char(','), Qt::SkipEmptyParts);
      QFont f(*family);
      if (!rest.isEmpty()) {
        int size = rest[0].trimmed().toInt(&ok);
        if (!ok || size <= 0) return {};
        f.setPointSize(size);
      }
      for (qsizetype i = 1; i < rest.size(); ++i) {
        QString style = rest[i].trimmed();
        if (style == QLatin1String("bold")) f.setBold(true);
        else if (style == QLatin1String("italic")) f.setItalic(true);
        else if (style == QLatin1String("underline")) f.setUnderline(true);
        else return {};
      }
      return f;
    }
    default:
      return {};
  }
}

// ---- loading flag

std::multiset<const QObject *> &loadingRoots() {
  static std::multiset<const QObject *> roots;
  return roots;
}

class LoadingScope {
 public:
  explicit LoadingScope(const QObject *root) : root_(root) { loadingRoots().insert(root); }
  ~LoadingScope() { loadingRoots().erase(loadingRoots().find(root_)); }
  LoadingScope(const LoadingScope &) = delete;
  LoadingScope &operator=(const LoadingScope &) = delete;

 private:
  const QObject *root_;
};

// ---- events

// Receives a child's signal and calls the root's handler inside the error
// guard, so a failing handler reaches the application's error box.
class EventRelay : public QObject {
 public:
  EventRelay(QObject *root, int slotIndex) : QObject(root), root_(root), slot_(slotIndex) {
    markInternal(this);
  }

  int qt_metacall(QMetaObject::Call call, int id, void **args) override {
    id = QObject::qt_metacall(call, id, args);
    if (id < 0 || call != QMetaObject::InvokeMetaMethod) return id;
    if (id == 0) {
      guarded([&] {
        if (root_) root_->qt_metacall(QMetaObject::InvokeMetaMethod, slot_, args);
      });
    }
    return id - 1;
  }

 private:
  QPointer<QObject> root_;
  int slot_;
};

void bindEvent(QObject *root, QObject *sender, const LayoutEvent &e, const QString &source) {
  const QMetaObject *rm = root->metaObject();
  const QMetaObject *sm = sender->metaObject();
  const QByteArray slotName = e.slot.toLatin1();
  const QByteArray signalName = e.signal.toLatin1();
  bool signalFound = false, slotFound = false;
  for (int s = 0; s < sm->methodCount(); ++s) {
    QMetaMethod signal = sm->method(s);
    if (signal.methodType() != QMetaMethod::Signal || signal.name() != signalName) continue;
    signalFound = true;
    for (int m = 0; m < rm->methodCount(); ++m) {
      QMetaMethod slot = rm->method(m);
      if (slot.methodType() != QMetaMethod::Slot || slot.name() != slotName) continue;
      slotFound = true;
      if (!QMetaObject::checkConnectArgs(signal, slot)) continue;
      auto *relay = new EventRelay(root, m);
      QMetaObject::connect(sender, s, relay, QObject::staticMetaObject.methodCount(),
                           Qt::DirectConnection, nullptr);
      return;
    }
  }
  if (!signalFound)
    fail(source, e.line,
         QStringLiteral("%1 has no event %2").arg(bareClassName(sm), e.signal));
  if (!slotFound)
    fail(source, e.line, QStringLiteral("%1 has no handler %2").arg(bareClassName(rm), e.slot));
  fail(source, e.line,
       QStringLiteral("handler %1 does not fit event %2").arg(e.slot, e.signal));
}

// ---- properties

std::optional<Align> alignFromText(const QString &v) {
  static const std::map<QString, Align> names = {
      {QStringLiteral("none"), Align::None},     {QStringLiteral("top"), Align::Top},
      {QStringLiteral("bottom"), Align::Bottom}, {QStringLiteral("left"), Align::Left},
      {QStringLiteral("right"), Align::Right},   {QStringLiteral("client"), Align::Client}};
  auto it = names.find(v);
  if (it == names.end()) return std::nullopt;
  return it->second;
}

void setProperty(QObject *o, const LayoutProperty &p, const QString &source) {
  auto *w = qobject_cast<QWidget *>(o);
  if (w) {
    if (p.name == QLatin1String("align")) {
      auto a = alignFromText(p.value);
      if (!a) fail(source, p.line, QStringLiteral("invalid value %1 for align").arg(p.value));
      setAlign(w, *a);
      return;
    }
    if (p.name == QLatin1String("items")) {
      auto *combo = qobject_cast<QComboBox *>(w);
      auto *list = qobject_cast<QListWidget *>(w);
      auto items = quotedList(p.value);
      if ((combo || list) && !items)
        fail(source, p.line, QStringLiteral("invalid value %1 for items").arg(p.value));
      if (combo) combo->addItems(*items);
      if (list) list->addItems(*items);
      if (combo || list) return;
    }
    static const QStringList box = {QStringLiteral("left"), QStringLiteral("top"),
                                    QStringLiteral("width"), QStringLiteral("height")};
    if (qsizetype k = box.indexOf(p.name); k >= 0) {
      bool ok = false;
      int n = p.value.toInt(&ok, 0);
      if (!ok) fail(source, p.line, QStringLiteral("invalid value %1 for %2").arg(p.value, p.name));
      QRect g = w->geometry();
      if (k == 0) g.moveLeft(n);
      if (k == 1) g.moveTop(n);
      if (k == 2) g.setWidth(n);
      if (k == 3) g.setHeight(n);
      w->setGeometry(g);
      return;
    }
  }
  const QMetaObject *m = o->metaObject();
  int index = m->indexOfProperty(p.name.toLatin1().constData());
  if (index < 0)
    fail(source, p.line, QStringLiteral("%1 has no property %2").arg(bareClassName(m), p.name));
  QMetaProperty prop = m->property(index);
  if (!prop.isWritable())
    fail(source, p.line, QStringLiteral("property %1 is read-only").arg(p.name));
  QVariant v = convert(prop, p.value);
  if (!v.isValid() || !prop.write(o, v))
    fail(source, p.line, QStringLiteral("invalid value %1 for %2").arg(p.value, p.name));
}

bool classMatches(const QObject *o, const QString &className) {
  for (const QMetaObject *m = o->metaObject(); m; m = m->superClass())
    if (bareClassName(m).compare(className, Qt::CaseInsensitive) == 0) return true;
  return false;
}

void place(QObject *parent, QObject *child) {
  if (auto *menu = qobject_cast<QMenu *>(child)) {
    if (auto *pm = qobject_cast<QMenu *>(parent)) pm->addMenu(menu);
    else if (auto *bar = qobject_cast<QMenuBar *>(parent)) bar->addMenu(menu);
    return;
  }
  if (auto *w = qobject_cast<QWidget *>(child)) {
    if (auto *s = qobject_cast<QSplitter *>(parent)) s->addWidget(w);
    else if (auto *st = qobject_cast<QStackedWidget *>(parent)) st->addWidget(w);
    else if (auto *tabs = qobject_cast<QTabWidget *>(parent)) tabs->addTab(w, w->windowTitle());
    else if (auto *sa = qobject_cast<QScrollArea *>(parent)) sa->setWidget(w);
    return;
  }
  if (auto *a = qobject_cast<QAction *>(child))
    if (auto *pw = qobject_cast<QWidget *>(parent)) pw->addAction(a);
}

// The objects a layout root owns: its descendants, but not those inside
// another layout root (a box keeps its own children).
QObject *findOwned(const QObject *root, const QString &name, const QMetaObject *meta) {
  for (QObject *c : root->children()) {
    if (isInternal(c)) continue;
    if (c->objectName() == name && (!meta || meta->cast(c))) return c;
    if (c->property("qmLayoutRoot").toBool()) continue;
    if (QObject *found = findOwned(c, name, meta)) return found;
  }
  return nullptr;
}

void apply(QObject *root, QObject *target, const LayoutNode &node, const QString &source) {
  for (const LayoutProperty &p : node.properties) setProperty(target, p, source);
  for (const LayoutEvent &e : node.events) bindEvent(root, target, e, source);
  for (const LayoutNode &c : node.children) {
    QObject *child = findOwned(root, c.name, nullptr);
    bool created = false;
    if (child) {
      if (!classMatches(child, c.className))
        fail(source, c.line, QStringLiteral("%1 is not a %2").arg(c.name, c.className));
    } else {
      if (!isClassRegistered(c.className))
        fail(source, c.line, QStringLiteral("unknown class %1").arg(c.className));
      child = createObject(c.className, target);
      child->setObjectName(c.name);
      created = true;
    }
    apply(root, child, c, source);
    if (created) place(target, child);
  }
  if (auto *w = qobject_cast<QWidget *>(target)) realign(w);
}

// ---- layout store

std::map<QString, QString> &addedLayouts() {
  static std::map<QString, QString> added;
  return added;
}

// Upper-case class name -> resource path.
const std::map<QString, QString> &resourceLayouts() {
  static const std::map<QString, QString> paths = [] {
    std::map<QString, QString> m;
    QDir dir(QStringLiteral(":/layouts"));
    for (const QFileInfo &fi : dir.entryInfoList(QDir::Files))
      m[fi.completeBaseName().toUpper()] = fi.filePath();
    return m;
  }();
  return paths;
}

// ---- alignment

class Aligner : public QObject {
 public:
  explicit Aligner(QWidget *parent) : QObject(parent) { markInternal(this); }
  bool eventFilter(QObject *watched, QEvent *event) override {
    switch (event->type()) {
      case QEvent::Resize:
      case QEvent::Show:
      case QEvent::Hide:
      case QEvent::ShowToParent:
      case QEvent::HideToParent: {
        auto *w = static_cast<QWidget *>(watched);
        realign(w == parent() ? w : w->parentWidget());
        break;
      }
      default:
        break;
    }
    return false;
  }
};

Aligner *alignerOf(QWidget *parent) {
  for (QObject *c : parent->children())
    if (auto *a = dynamic_cast<Aligner *>(c)) return a;
  auto *a = new Aligner(parent);
  parent->installEventFilter(a);
  return a;
}

}  // namespace

LayoutNode parseLayout(const QString &text, const QString &source) {
  Parser p;
  p.source = source;
  p.lines = text.split(QLatin1Char('\n'));
  LayoutNode root;
  bool seen = false;
  while (p.index < p.lines.size()) {
    int lineNo = p.index + 1;
    QString line = p.lines[p.index++].trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1String("//"))) continue;
    if (seen || !line.startsWith(QLatin1String("object ")))
      fail(source, lineNo, QStringLiteral("expected one \"object Name: Class\""));
    root = p.objectHeader(line, lineNo);
    p.body(root);
    seen = true;
  }
  if (!seen) fail(source, 1, QStringLiteral("no object"));
  return root;
}

std::optional<QString> findLayoutText(const QString &className) {
  const QString key = className.toUpper();
  if (auto it = addedLayouts().find(key); it != addedLayouts().end()) return it->second;
  auto it = resourceLayouts().find(key);
  if (it == resourceLayouts().end()) return std::nullopt;
  QFile f(it->second);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  return QString::fromUtf8(f.readAll());
}

std::vector<QString> shippedLayouts() {
  std::vector<QString> names;
  for (const auto &[key, path] : resourceLayouts()) names.push_back(QFileInfo(path).completeBaseName());
  return names;
}

void addLayoutText(const QString &className, const QString &text) {
  addedLayouts()[className.toUpper()] = text;
}

void removeLayoutText(const QString &className) { addedLayouts().erase(className.toUpper()); }

void readLayout(QObject *root, const LayoutNode &layout) {
  const QString &source = layout.source;
  LoadingScope loading(root);
  if (root->objectName().isEmpty()) root->setObjectName(layout.name);
  root->setProperty("qmLayoutRoot", true);
  apply(root, root, layout, source);
}

bool readLayoutChain(QObject *root, const QMetaObject *base) {
  std::vector<const QMetaObject *> chain;
  for (const QMetaObject *m = root->metaObject(); m && m != base; m = m->superClass())
    chain.push_back(m);
  bool found = false;
  LoadingScope loading(root);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const QString name = bareClassName(*it);
    auto text = findLayoutText(name);
    if (!text) continue;
    LayoutNode node = parseLayout(*text, name);
    if (node.className.compare(name, Qt::CaseInsensitive) != 0)
      fail(name, node.line, QStringLiteral("the root must be a %1").arg(name));
    readLayout(root, node);
    found = true;
  }
  return found;
}

void loadLayout(QObject *root, const QMetaObject *base) {
  if (!readLayoutChain(root, base)) throw ELayoutNotFound(bareClassName(root->metaObject()));
}

bool isLoading(const QObject *root) { return loadingRoots().count(root) != 0; }

void setAlign(QWidget *w, Align align) {
  w->setProperty("qmAlign", static_cast<int>(align));
  if (QWidget *parent = w->parentWidget()) {
    Aligner *a = alignerOf(parent);
    w->installEventFilter(a);
    realign(parent);
  }
}

Align alignOf(const QWidget *w) {
  return static_cast<Align>(w->property("qmAlign").toInt());
}

void realign(QWidget *parent) {
  if (!parent) return;
  static std::set<QWidget *> busy;
  if (busy.count(parent)) return;
  busy.insert(parent);
  QRect r = parent->contentsRect();
  for (Align kind : {Align::Top, Align::Bottom, Align::Left, Align::Right, Align::Client}) {
    for (QObject *c : parent->children()) {
      auto *w = qobject_cast<QWidget *>(c);
      if (!w || w->isWindow() || w->isHidden() || alignOf(w) != kind) continue;
      switch (kind) {
        case Align::Top:
          w->setGeometry(r.left(), r.top(), r.width(), w->height());
          r.setTop(r.top() + w->height());
          break;
        case Align::Bottom:
          w->setGeometry(r.left(), r.bottom() + 1 - w->height(), r.width(), w->height());
          r.setBottom(r.bottom() - w->height());
          break;
        case Align::Left:
          w->setGeometry(r.left(), r.top(), w->width(), r.height());
          r.setLeft(r.left() + w->width());
          break;
        case Align::Right:
          w->setGeometry(r.right() + 1 - w->width(), r.top(), w->width(), r.height());
          r.setRight(r.right() - w->width());
          break;
        case Align::Client:
          w->setGeometry(r.normalized().isValid() ? r : QRect(r.topLeft(), QSize(0, 0)));
          break;
        case Align::None:
          break;
      }
    }
  }
  busy.erase(parent);
}

QObject *requireChild(const QObject *root, const QString &name, const QMetaObject *meta) {
  if (QObject *c = findOwned(root, name, meta)) return c;
  throw Exception(QStringLiteral("%1 has no %2 %3")
                      .arg(bareClassName(root->metaObject()), bareClassName(meta), name));
}

}  // namespace qm
