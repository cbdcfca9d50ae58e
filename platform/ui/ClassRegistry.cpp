/*
 * Maps class names, upper-cased so that lookups ignore case, to factories that create owned
 * objects; createObject looks a name up and calls its factory. WidgetKeeper ties a parentless
 * widget's lifetime to a non-widget owner, and the qmInternal property marks such helpers.
 */
#include "platform/ui/ClassRegistry.h"

#include <QPointer>
#include <map>

#include "platform/base/Exceptions.h"

namespace qm {
namespace {
std::map<QString, ClassFactory> &registry() {
  static std::map<QString, ClassFactory> r;
  return r;
}

// Child of a non-widget owner that deletes the widget with it.
class WidgetKeeper : public QObject {
 public:
  WidgetKeeper(QObject *owner, QWidget *w) : QObject(owner), widget_(w) { markInternal(this); }
  // Deleting through the QPointer does nothing if the widget is already gone.
  ~WidgetKeeper() override { delete widget_.data(); }

 private:
  QPointer<QWidget> widget_;
};
}  // namespace

// Registering a name again replaces its factory; "tbox" and "TBox" are one name.
void registerClass(const QString &name, ClassFactory factory) { registry()[name.toUpper()] = std::move(factory); }

bool isClassRegistered(const QString &name) { return registry().count(name.toUpper()) != 0; }

QObject *createObject(const QString &name, QObject *owner) {
  auto it = registry().find(name.toUpper());
  if (it == registry().end()) throw Exception(QStringLiteral("Class %1 not found").arg(name));
  return it->second(owner);
}

void ownWidget(QObject *owner, QWidget *widget) { new WidgetKeeper(owner, widget); }

void markInternal(QObject *o) { o->setProperty("qmInternal", true); }
bool isInternal(const QObject *o) { return o->property("qmInternal").toBool(); }

QString bareClassName(const QMetaObject *meta) {
  QString n = QString::fromLatin1(meta->className());
  const qsizetype i = n.lastIndexOf(QLatin1String("::"));
  return i < 0 ? n : n.mid(i + 2);
}

}  // namespace qm
