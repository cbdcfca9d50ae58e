#pragma once
// Layouts name the classes of their children; this registry turns such a name
// into a new object owned by the given owner. Qt's standard widgets are
// registered here; other code registers its own classes with
// QM_REGISTER_CLASS(Type) or QM_REGISTER_FACTORY(Name, factory).
#include <QObject>
#include <QString>
#include <QWidget>
#include <functional>
#include <type_traits>

namespace qm {

// Returns a new object owned by `owner` (its Qt parent, or through
// ownWidget() when the owner is not a widget). Names compare without case.
using ClassFactory = std::function<QObject *(QObject *owner)>;

void registerClass(const QString &name, ClassFactory factory);
bool isClassRegistered(const QString &name);
// Raises Exception "Class %s not found" for an unknown name.
QObject *createObject(const QString &name, QObject *owner);

// A widget whose owner is not a widget has no parent; the owner deletes it
// when it is deleted itself.
void ownWidget(QObject *owner, QWidget *widget);

// Helper objects of the layout machinery (event relays, widget keepers,
// aligners) are marked so that enumerations of owned components skip them.
void markInternal(QObject *o);
bool isInternal(const QObject *o);

// The class name without its namespace ("qm::TBox" -> "TBox").
QString bareClassName(const QMetaObject *meta);

template <class T>
QObject *createOwned(QObject *owner) {
  if constexpr (std::is_base_of_v<QWidget, T>) {
    auto *parent = qobject_cast<QWidget *>(owner);
    auto *w = new T(parent);
    if (!parent && owner) ownWidget(owner, w);
    return w;
  } else {
    return new T(owner);
  }
}

struct ClassRegistrar {
  ClassRegistrar(const QString &name, ClassFactory factory) { registerClass(name, std::move(factory)); }
};

}  // namespace qm

#define QM_REGISTRAR_CONCAT2(a, b) a##b
#define QM_REGISTRAR_CONCAT(a, b) QM_REGISTRAR_CONCAT2(a, b)
// Registers a class constructed as T(parent) under its bare class name.
#define QM_REGISTER_CLASS(T)                                                          \
  static const ::qm::ClassRegistrar QM_REGISTRAR_CONCAT(qmClassRegistrar_, __LINE__)( \
      ::qm::bareClassName(&T::staticMetaObject), &::qm::createOwned<T>)
// Registers a class under `name` with its own factory (two-phase creation).
#define QM_REGISTER_FACTORY(name, factory) \
  static const ::qm::ClassRegistrar QM_REGISTRAR_CONCAT(qmClassRegistrar_, __LINE__)(QStringLiteral(name), factory)
