#pragma once
// Stores chosen Q_PROPERTY values of objects as text values in one section of
// a key-value store and reads them back. The store is reached only through
// three hooks its user binds (read a value, write a value, erase a section);
// without hooks reading gives empty texts and writing does nothing.
//
// Text forms by property type: integers in decimal; bool and enumerations
// by name ("True", "taCenter"); flags as "[a,b]"; floating point in general
// format with "." (7 significant digits for float, 15 for double); QChar as
// itself; strings as they are; a QStringList in a section of its own
// (section + "." + key) holding "Count" and "Item0", "Item1", ...; a QObject
// pointer as the name of the object, preceded by its window's name and "."
// when that is not the storage's owner, or "(null)"; any other type by its
// QVariant text.
//
// An object the property owns (a TPersistent) keeps its own properties in
// the same section under prefix + property name + its property's name. A
// collection (a TCollection) also keeps "Name.Count" (Name the property's
// name) in the section and each item's properties in a section of their own
// (section + "." + key) under "Item0_", "Item1_", ...
#include <QMetaProperty>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qm {

class TPersistent;

// The properties of one object, found by name without case.
class TPropInfoList {
 public:
  explicit TPropInfoList(const QObject *object);
  int count() const { return int(props_.size()); }
  const QMetaProperty &get(int index) const { return props_[size_t(index)]; }
  // Null when there is none of that name.
  const QMetaProperty *find(std::string_view name) const;

 private:
  std::vector<QMetaProperty> props_;
};

// One entry of a stored-properties list: "Component.Property" and the
// component it names.
struct StoredProp {
  std::string text;
  QPointer<QObject> component;
};

class TPropsStorage {
 public:
  using ReadItem =
      std::function<std::string(const std::string &section, const std::string &key, const std::string &defaultValue)>;
  using WriteItem = std::function<void(const std::string &section, const std::string &key, const std::string &value)>;
  using ClearSection = std::function<void(const std::string &section)>;

  virtual ~TPropsStorage() = default;

  std::string section;
  std::string prefix;
  ReadItem onReadItem;
  WriteItem onWriteItem;
  ClearSection onClearSection;

  // Entries that do not split into two non-empty names at their first "."
  // or whose component is gone are removed; the others are renamed after
  // their component's current name. Saving raises what the hooks raise;
  // loading leaves a property that fails unchanged.
  void saveProps(QObject *owner, std::vector<StoredProp> &entries);
  void loadProps(QObject *owner, std::vector<StoredProp> &entries);

  // One property of `target` under prefix + its name.
  void storeProperty(QObject *target, const QMetaProperty &prop);
  void loadProperty(QObject *target, const QMetaProperty &prop);

 protected:
  virtual std::string readItem(const std::string &sect, const std::string &key, const std::string &dflt);
  virtual void writeItem(const std::string &sect, const std::string &key, const std::string &value);
  virtual void clearSection(const std::string &sect);
  virtual std::string itemName(const std::string &propName) const { return prefix + propName; }
  // A storage for nested values; the caller gives it the hooks.
  virtual std::unique_ptr<TPropsStorage> newStorage() const { return std::make_unique<TPropsStorage>(); }

 private:
  // One with this one's hooks and owner, on `sect` with the prefix `pre`.
  std::unique_ptr<TPropsStorage> nested(const std::string &sect, const std::string &pre) const;
  // The object's own properties (not QObject's), each under prefix + name.
  void storeObject(TPersistent *object);
  void loadObject(TPersistent *object);
  void run(QObject *owner, std::vector<StoredProp> &entries, bool saving);
  std::string valueText(QObject *target, const QMetaProperty &prop) const;
  void applyText(QObject *target, const QMetaProperty &prop, const std::string &text);

  QObject *owner_ = nullptr;
  // The objects being stored or loaded, outermost first.
  std::vector<const QObject *> path_;
};

// The text forms of single values, shared by saving and loading.
std::string floatText(double value, int significantDigits);

}  // namespace qm
