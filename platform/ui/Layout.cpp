/*
 * Turns parsed layouts into live objects. readLayoutChain walks a root's class chain down from
 * `base`. For each class it finds the layout text (added texts first, then resources), parses it
 * and hands it to readLayout. apply then recurses through the nodes: it reuses or creates each
 * child, sets its properties, binds its events, places new children and realigns widgets. A
 * per-root multiset counts nested reads, so the dialog border is applied only when the outermost
 * read ends. Events pass through EventRelay objects owned by the root.
 */
#include "platform/ui/Layout.h"

// The layout reader: creates and places a layout's objects, sets their
// properties and binds their events.
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMetaMethod>
#include <QPointer>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <map>
#include <set>

#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ErrorHandler.h"
#include "platform/ui/LayoutPrivate.h"

namespace qm {
namespace {

using layout::alignFromText;
using layout::convert;
using layout::fail;
using layout::quotedList;

// ---- loading flag

std::multiset<const QObject *> &loadingRoots() {
  // A multiset, because the same root is counted once for each enclosing read: readLayoutChain and
  // the readLayout calls it makes each open a scope.
  static std::multiset<const QObject *> roots;
  return roots;
}

class LoadingScope {
 public:
  explicit LoadingScope(const QObject *root) : root_(root) { loadingRoots().insert(root); }
  // Erasing through find removes a single entry, so enclosing scopes of the same root stay
  // counted.
  ~LoadingScope() { loadingRoots().erase(loadingRoots().find(root_)); }
  // No other read of the same root encloses this one.
  bool outermost() const { return loadingRoots().count(root_) == 1; }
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
  EventRelay(QObject *root, int slotIndex) : QObject(root), root_(root), slot_(slotIndex) { markInternal(this); }

  // The relay has no moc-generated table, so it handles calls itself. QObject::qt_metacall
  // subtracts QObject's method count, which makes id 0 the one index this relay answers.
  int qt_metacall(QMetaObject::Call call, int id, void **args) override {
    id = QObject::qt_metacall(call, id, args);
    if (id < 0 || call != QMetaObject::InvokeMetaMethod) return id;
    if (id == 0) {
      guarded([&] {
        // The signal's argument array is passed straight to the root's slot at index `slot_`;
        // bindEvent has already checked that the two signatures fit. If the root is gone, the
        // QPointer is null and the call is skipped.
        if (root_) root_->qt_metacall(QMetaObject::InvokeMetaMethod, slot_, args);
      });
    }
    // Consumes this relay's one method index for any class that might derive from it.
    return id - 1;
  }

 private:
  QPointer<QObject> root_;
  int slot_;
};

// Matches by name alone and binds the first signal and slot pair whose arguments fit, so overloads
// are tried in meta-object order. Each binding makes its own relay, owned by the root. The
// failures are reported in order: no such signal, then no such slot, then no pair that fits.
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
      // Index QObject::staticMetaObject.methodCount() is the one that qt_metacall reduces to 0. A
      // direct connection runs the handler synchronously in the emitting thread.
      QMetaObject::connect(sender, s, relay, QObject::staticMetaObject.methodCount(), Qt::DirectConnection, nullptr);
      return;
    }
  }
  if (!signalFound) fail(source, e.line, QStringLiteral("%1 has no event %2").arg(bareClassName(sm), e.signal));
  if (!slotFound) fail(source, e.line, QStringLiteral("%1 has no handler %2").arg(bareClassName(rm), e.slot));
  fail(source, e.line, QStringLiteral("handler %1 does not fit event %2").arg(e.slot, e.signal));
}

// ---- properties

void setProperty(QObject *o, const LayoutProperty &p, const QString &source) {
  // The pseudo-properties (align, items, left, top, width, height) apply only to widgets. Every
  // other name, and every name on a non-widget, goes to the Q_PROPERTY lookup below.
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
      // On a widget that is neither a combo box nor a list, "items" falls through to an ordinary
      // property lookup.
      if ((combo || list) && !items) fail(source, p.line, QStringLiteral("invalid value %1 for items").arg(p.value));
      if (combo) combo->addItems(*items);
      if (list) list->addItems(*items);
      if (combo || list) return;
    }
    static const QStringList box = {QStringLiteral("left"), QStringLiteral("top"), QStringLiteral("width"),
                                    QStringLiteral("height")};
    // left and top move the widget and keep its size; width and height resize it and keep its
    // top-left corner. Base 0 accepts hex, so "left = 0x10" gives 16.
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
  // indexOfProperty matches the name exactly, including case.
  int index = m->indexOfProperty(p.name.toLatin1().constData());
  if (index < 0) fail(source, p.line, QStringLiteral("%1 has no property %2").arg(bareClassName(m), p.name));
  QMetaProperty prop = m->property(index);
  if (!prop.isWritable()) fail(source, p.line, QStringLiteral("property %1 is read-only").arg(p.name));
  QVariant v = convert(prop, p.value);
  if (!v.isValid() || !prop.write(o, v))
    fail(source, p.line, QStringLiteral("invalid value %1 for %2").arg(p.value, p.name));
}

// Walks up the superclasses, so a reused child of a derived class still matches a layout that
// names its base class. Case is ignored.
bool classMatches(const QObject *o, const QString &className) {
  for (const QMetaObject *m = o->metaObject(); m; m = m->superClass())
    if (bareClassName(m).compare(className, Qt::CaseInsensitive) == 0) return true;
  return false;
}

// Widgets under any other parent are already its children through createObject; only the container
// types listed here need an explicit add. Actions can go into any widget.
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
  // Depth-first, in child order. Internal helpers such as relays and aligners are skipped. A
  // nested layout root can itself be found by name, but the search does not descend into it.
  for (QObject *c : root->children()) {
    if (isInternal(c)) continue;
    if (c->objectName() == name && (!meta || meta->cast(c))) return c;
    if (c->property("qmLayoutRoot").toBool()) continue;
    if (QObject *found = findOwned(c, name, meta)) return found;
  }
  return nullptr;
}

void apply(QObject *root, QObject *target, const LayoutNode &node, const QString &source) {
  for (const LayoutProperty &p : node.properties)
    if (target != root || !layout::readFormBorder(root, p, source)) setProperty(target, p, source);
  for (const LayoutEvent &e : node.events) bindEvent(root, target, e, source);
  for (const LayoutNode &c : node.children) {
    // The search covers the whole root rather than only `target`, so a child made by an ancestor's
    // layout is reused wherever it sits.
    QObject *child = findOwned(root, c.name, nullptr);
    bool created = false;
    if (child) {
      if (!classMatches(child, c.className))
        fail(source, c.line, QStringLiteral("%1 is not a %2").arg(c.name, c.className));
    } else {
      if (!isClassRegistered(c.className)) fail(source, c.line, QStringLiteral("unknown class %1").arg(c.className));
      child = createObject(c.className, target);
      child->setObjectName(c.name);
      created = true;
    }
    // Applying before placing means properties such as windowTitle are already set when a tab
    // widget uses them as tab text.
    apply(root, child, c, source);
    // Only new children are placed; a reused child keeps its place.
    if (created) place(target, child);
  }
  // Runs after all children exist, so every docked child gets its position.
  if (auto *w = qobject_cast<QWidget *>(target)) realign(w);
}

// ---- layout store

std::map<QString, QString> &addedLayouts() {
  static std::map<QString, QString> added;
  return added;
}

// Upper-case class name -> resource path.
const std::map<QString, QString> &resourceLayouts() {
  // Built once, on first use. The key is the upper-case base name, so "TButtonView.layout" is
  // found as "TBUTTONVIEW".
  static const std::map<QString, QString> paths = [] {
    std::map<QString, QString> m;
    QDir dir(QStringLiteral(":/layouts"));
    for (const QFileInfo &fi : dir.entryInfoList(QDir::Files)) m[fi.completeBaseName().toUpper()] = fi.filePath();
    return m;
  }();
  return paths;
}

}  // namespace

std::optional<QString> findLayoutText(const QString &className) {
  const QString key = className.toUpper();
  // Added texts take precedence over shipped resources.
  if (auto it = addedLayouts().find(key); it != addedLayouts().end()) return it->second;
  auto it = resourceLayouts().find(key);
  if (it == resourceLayouts().end()) return std::nullopt;
  QFile f(it->second);
  // A resource that cannot be opened counts as no layout at all.
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  return QString::fromUtf8(f.readAll());
}

std::vector<QString> shippedLayouts() {
  std::vector<QString> names;
  // Returns the file names in their own case, ordered by their upper-case keys.
  for (const auto &[key, path] : resourceLayouts()) names.push_back(QFileInfo(path).completeBaseName());
  return names;
}

void addLayoutText(const QString &className, const QString &text) { addedLayouts()[className.toUpper()] = text; }

void removeLayoutText(const QString &className) { addedLayouts().erase(className.toUpper()); }

void readLayout(QObject *root, const LayoutNode &layout) {
  const QString &source = layout.source;
  LoadingScope loading(root);
  // An existing objectName is kept. The qmLayoutRoot flag stops an enclosing root's findOwned from
  // searching inside this object.
  if (root->objectName().isEmpty()) root->setObjectName(layout.name);
  root->setProperty("qmLayoutRoot", true);
  apply(root, root, layout, source);
  // Nested reads leave the border to the read that encloses them.
  if (loading.outermost()) layout::applyFormBorder(root);
}

bool readLayoutChain(QObject *root, const QMetaObject *base) {
  std::vector<const QMetaObject *> chain;
  // Collects classes from the most derived up to, but not including, `base`. Example: for
  // TMyDialog derived from TBaseDialog derived from QDialog, with base QDialog, the chain is
  // TMyDialog, TBaseDialog.
  for (const QMetaObject *m = root->metaObject(); m && m != base; m = m->superClass()) chain.push_back(m);
  bool found = false;
  // This scope encloses every readLayout below, so none of them is outermost and the border is
  // applied once, at the end.
  LoadingScope loading(root);
  // Ancestors are read first, so a derived layout's values override theirs on reused children.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const QString name = bareClassName(*it);
    auto text = findLayoutText(name);
    if (!text) continue;
    LayoutNode node = parseLayout(*text, name);
    // The layout's root class must name this class, ignoring case.
    if (node.className.compare(name, Qt::CaseInsensitive) != 0)
      fail(name, node.line, QStringLiteral("the root must be a %1").arg(name));
    readLayout(root, node);
    found = true;
  }
  if (loading.outermost()) layout::applyFormBorder(root);
  return found;
}

void loadLayout(QObject *root, const QMetaObject *base) {
  if (!readLayoutChain(root, base)) throw ELayoutNotFound(bareClassName(root->metaObject()));
}

bool isLoading(const QObject *root) { return loadingRoots().count(root) != 0; }

QObject *requireChild(const QObject *root, const QString &name, const QMetaObject *meta) {
  // `meta` filters with cast, so an object of a subclass also qualifies.
  if (QObject *c = findOwned(root, name, meta)) return c;
  throw Exception(QStringLiteral("%1 has no %2 %3").arg(bareClassName(root->metaObject()), bareClassName(meta), name));
}

}  // namespace qm
