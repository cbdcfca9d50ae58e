/*
 * Saving takes a list of "Component.Property" entries and looks up each property by name, ignoring
 * case. It turns the value into text through valueText, or recurses into owned TPersistent objects
 * and TCollection items through nested storages that share the hooks and the owner. Loading takes
 * the same path back: loadProperty reads with the current value's text as the default, and
 * applyText turns the text into a value. run() sets owner_ and prefix for each entry and restores
 * them when it ends. path_ follows the nesting, so an object met again through its own properties
 * is skipped.
 */
#include "platform/settings/PropsStorage.h"

#include <QApplication>
#include <QMetaEnum>
#include <QStringList>
#include <QWidget>
#include <algorithm>
#include <map>
#include <optional>

#include "platform/text/Ansi.h"
#include "platform/settings/IniDocument.h"
#include "platform/settings/Persistent.h"
#include "platform/text/StringList.h"
#include "platform/text/Words.h"

namespace qm {
namespace {

// How a property is stored. kindOf chooses it from the meta-type, and every switch in this file
// branches on it.
enum class Kind {
  // clang-format off
  Integer, Character, Enumeration, Boolean, Float, String, Set, StringList, Component, Object, Collection, Variant
  // clang-format on
};

// More items than this in a stored list or collection read as no number:
// the count comes from the file, and the file may be anything.
constexpr int kMaxStoredItems = 1 << 16;

Kind kindOf(const QMetaProperty &prop) {
  // Enumerations are tested before the type switch because they carry their own meta-types; flags
  // give Set.
  if (prop.isEnumType()) return prop.isFlagType() ? Kind::Set : Kind::Enumeration;
  const QMetaType type = prop.metaType();
  switch (type.id()) {
    case QMetaType::Bool: return Kind::Boolean;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar: return Kind::Integer;
    case QMetaType::Char:
    case QMetaType::QChar: return Kind::Character;
    case QMetaType::Float:
    case QMetaType::Double: return Kind::Float;
    case QMetaType::QString:
    case QMetaType::QByteArray: return Kind::String;
    case QMetaType::QStringList: return Kind::StringList;
    default: break;
  }
  // TCollection is tested before TPersistent because a collection is also a TPersistent. Pointers
  // to any other QObject class are references to components.
  if (type.flags() & QMetaType::PointerToQObject) {
    const QMetaObject *meta = type.metaObject();
    if (meta && meta->inherits(&TCollection::staticMetaObject)) return Kind::Collection;
    if (meta && meta->inherits(&TPersistent::staticMetaObject)) return Kind::Object;
    return Kind::Component;
  }
  return Kind::Variant;
}

// The window a component lies in, else its top-most parent; a window is its
// own owner.
QObject *ownerOf(QObject *component) {
  QObject *top = component;
  // The first QWidget found on the way up decides through window(), which is the widget itself for
  // a top-level one. With no widget, the last parent reached, the root, is returned.
  for (QObject *o = component; o; o = o->parent()) {
    if (auto *w = qobject_cast<QWidget *>(o)) return w->window();
    top = o;
  }
  return top;
}

std::string ownerName(QObject *owner) {
  if (!owner->objectName().isEmpty()) return toAnsi(owner->objectName());
  // Without an objectName, the class name is used without its namespace and without one leading
  // 'T'; "qm::TEditor" gives "Editor".
  std::string cls = owner->metaObject()->className();
  if (const size_t colons = cls.rfind("::"); colons != std::string::npos) cls = cls.substr(colons + 2);
  if (!cls.empty() && cls.front() == 'T') cls.erase(0, 1);
  return cls;
}

QObject *childNamed(QObject *parent, const std::string &name) {
  const QString wanted = fromAnsi(name);
  // findChildren searches all descendants. The first one whose name matches, ignoring case, wins.
  for (QObject *child : parent->findChildren<QObject *>()) {
    if (child->objectName().compare(wanted, Qt::CaseInsensitive) == 0) return child;
  }
  return nullptr;
}

QObject *windowNamed(const std::string &name) {
  const QString wanted = fromAnsi(name);
  // Only top-level widgets are candidates for the window part of a "Window.Child" reference.
  for (QWidget *w : QApplication::topLevelWidgets()) {
    if (w->objectName().compare(wanted, Qt::CaseInsensitive) == 0) return w;
  }
  return nullptr;
}

// Null when the pointer type has no QMetaObject; applyText then skips its class check.
const QMetaObject *pointeeMeta(const QMetaProperty &prop) { return prop.metaType().metaObject(); }

// A stored count of items; none when it is no number or beyond reason.
std::optional<int> itemCount(const std::string &text) {
  // Example: " 12 " gives 12. "-1", "70000" and "abc" give none.
  const auto n = parseIniInteger(std::string(trim(text)));
  if (!n || *n < 0 || *n > kMaxStoredItems) return std::nullopt;
  return int(*n);
}

}  // namespace

TPropInfoList::TPropInfoList(const QObject *object) {
  // A null object gives an empty list. Otherwise the list holds every property from index 0,
  // objectName included.
  if (!object) return;
  const QMetaObject *meta = object->metaObject();
  for (int i = 0; i < meta->propertyCount(); ++i) props_.push_back(meta->property(i));
}

const QMetaProperty *TPropInfoList::find(std::string_view name) const {
  // The first match wins.
  for (const auto &p : props_)
    if (sameText(p.name(), name)) return &p;
  return nullptr;
}

// Qt's 'G' format chooses fixed or exponent form by magnitude and drops trailing zeros. Only the
// exponent form is rewritten below.
std::string floatText(double value, int significantDigits) {
  std::string s = QString::number(value, 'G', significantDigits).toStdString();
  // "1E+20" -> "1E20", "1E-05" -> "1E-5".
  const size_t e = s.find('E');
  if (e == std::string::npos) return s;
  std::string mantissa = s.substr(0, e), exponent = s.substr(e + 1);
  std::string sign;
  if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
    if (exponent[0] == '-') sign = "-";
    exponent.erase(0, 1);
  }
  while (exponent.size() > 1 && exponent[0] == '0') exponent.erase(0, 1);
  return mantissa + "E" + sign + exponent;
}

std::string TPropsStorage::readItem(const std::string &sect, const std::string &key, const std::string &dflt) {
  // Without a read hook every key reads as empty, not as the default.
  return onReadItem ? onReadItem(sect, key, dflt) : std::string();
}

void TPropsStorage::writeItem(const std::string &sect, const std::string &key, const std::string &value) {
  if (onWriteItem) onWriteItem(sect, key, value);
}

void TPropsStorage::clearSection(const std::string &sect) {
  if (onClearSection) onClearSection(sect);
}

std::string TPropsStorage::valueText(QObject *target, const QMetaProperty &prop) const {
  const QVariant v = prop.read(target);
  switch (kindOf(prop)) {
    // Every integer width is written through toLongLong.
    case Kind::Integer: return std::to_string(v.toLongLong());
    // A character outside the 8-bit table is stored as '?'.
    case Kind::Character: return toAnsi(QString(v.toChar()));
    case Kind::Boolean: return v.toBool() ? "True" : "False";
    case Kind::Enumeration: {
      const char *key = prop.enumerator().valueToKey(v.toInt());
      // A value with no key is written as its number.
      return key ? key : std::to_string(v.toInt());
    }
    case Kind::Set: {
      const QMetaEnum e = prop.enumerator();
      const int bits = v.toInt();
      std::string out = "[";
      for (int i = 0; i < e.keyCount(); ++i) {
        const int value = e.value(i);
        // Keys with value 0, or with more than one bit set (combined masks), are left out.
        // Example: keys A=1, B=2, AB=3 and bits 3 give "[A,B]".
        if (value == 0 || (value & (value - 1)) != 0 || (bits & value) == 0) continue;  // single bits only
        if (out.size() > 1) out += ",";
        out += e.key(i);
      }
      return out + "]";
    }
    case Kind::Float: return floatText(v.toDouble(), prop.metaType().id() == QMetaType::Float ? 7 : 15);
    case Kind::String:
      // QByteArray bytes are written as they are; a QString goes through the 8-bit table.
      return prop.metaType().id() == QMetaType::QByteArray ? v.toByteArray().toStdString() : toAnsi(v.toString());
    case Kind::StringList:
    case Kind::Object:
    // storeProperty and loadProperty handle these kinds before calling valueText, so this empty
    // text is never written.
    case Kind::Collection: return {};
    case Kind::Component: {
      QObject *ref = v.value<QObject *>();
      if (!ref) return "(null)";
      QObject *owner = ownerOf(ref);
      const std::string name = toAnsi(ref->objectName());
      // A reference inside the owner, or to a window itself, is written as a bare name. Any other
      // gets "OwnerName.Name", which applyText resolves through windowNamed.
      if (owner == owner_ || owner == ref) return name;
      return ownerName(owner) + "." + name;
    }
    // A type QVariant cannot turn into a string gives empty text, which storeProperty then skips.
    case Kind::Variant: return toAnsi(v.toString());
  }
  return {};
}

std::unique_ptr<TPropsStorage> TPropsStorage::nested(const std::string &sect, const std::string &pre) const {
  std::unique_ptr<TPropsStorage> s = newStorage();
  s->section = sect;
  s->prefix = pre;
  s->onReadItem = onReadItem;
  s->onWriteItem = onWriteItem;
  s->onClearSection = onClearSection;
  s->owner_ = owner_;
  // path_ is copied, so a nested storage still skips the objects being processed above it.
  s->path_ = path_;
  return s;
}

void TPropsStorage::storeObject(TPersistent *object) {
  // The object is pushed before its properties and popped after them, so a cycle through owned
  // objects ends instead of recursing forever.
  if (std::find(path_.begin(), path_.end(), object) != path_.end()) return;  // no loops
  path_.push_back(object);
  const QMetaObject *meta = object->metaObject();
  // Starting after QObject's own properties leaves out objectName.
  for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i)
    storeProperty(object, meta->property(i));
  path_.pop_back();
}

void TPropsStorage::loadObject(TPersistent *object) {
  if (std::find(path_.begin(), path_.end(), object) != path_.end()) return;
  path_.push_back(object);
  const QMetaObject *meta = object->metaObject();
  for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
    // Each property is tried on its own, so one failure does not stop the rest.
    try {
      loadProperty(object, meta->property(i));
    } catch (...) {
      // A value that cannot be loaded keeps its value.
    }
  }
  path_.pop_back();
}

void TPropsStorage::storeProperty(QObject *target, const QMetaProperty &prop) {
  const Kind kind = kindOf(prop);
  const std::string key = itemName(prop.name());
  if (kind == Kind::Object || kind == Kind::Collection) {
    auto *object = qobject_cast<TPersistent *>(prop.read(target).value<QObject *>());
    if (!object) return;
    // The item section is cleared before writing, so items beyond the current count from an
    // earlier save do not stay behind.
    if (auto *items = qobject_cast<TCollection *>(object)) {
      const std::string itemsSection = section + "." + key;
      clearSection(itemsSection);
      // The count key uses the bare property name, but the items' section uses the prefixed key.
      // Example: prefix "Form1_" and property "Items" give "Items.Count" in this section, and the
      // items go in section + ".Form1_Items" under "Item0_", "Item1_", and so on.
      writeItem(section, std::string(prop.name()) + ".Count", std::to_string(items->count()));
      for (int i = 0; i < items->count(); ++i)
        nested(itemsSection, "Item" + std::to_string(i) + "_")->storeObject(items->item(i));
    }
    // The object's own properties are stored with the prefixed key as their prefix, with no
    // separator. Example: prefix "Form1_", property "Font" and its property "Size" give the key
    // "Form1_FontSize".
    nested(section, key)->storeObject(object);
    return;
  }
  if (kind == Kind::StringList) {
    const QStringList lines = prop.read(target).toStringList();
    const std::string listSection = section + "." + key;
    clearSection(listSection);
    // An empty list leaves only the cleared section, with no Count.
    if (lines.isEmpty()) return;
    writeItem(listSection, "Count", std::to_string(lines.size()));
    for (qsizetype i = 0; i < lines.size(); ++i) writeItem(listSection, "Item" + std::to_string(i), toAnsi(lines[i]));
    return;
  }
  const std::string text = valueText(target, prop);
  // Empty text is still written for strings and characters, where empty is a real value; other
  // kinds with empty text write nothing.
  if (text.empty() && kind != Kind::String && kind != Kind::Character) return;
  // Surrounding spaces are trimmed, strings included.
  writeItem(section, key, std::string(trim(text)));
}

void TPropsStorage::loadProperty(QObject *target, const QMetaProperty &prop) {
  const Kind kind = kindOf(prop);
  const std::string key = itemName(prop.name());
  if (kind == Kind::Object || kind == Kind::Collection) {
    auto *object = qobject_cast<TPersistent *>(prop.read(target).value<QObject *>());
    if (!object) return;
    if (auto *items = qobject_cast<TCollection *>(object)) {
      const std::string itemsSection = section + "." + key;
      const std::optional<int> count =
          itemCount(readItem(section, std::string(prop.name()) + ".Count", std::to_string(items->count())));
      // Only a different count rebuilds the collection. All items are dropped and made again
      // through the factory, with one changed() at the end. With equal counts the existing items
      // stay and only their properties are loaded.
      if (count && *count != items->count()) {
        items->BeginUpdate();
        items->Clear();
        for (int i = 0; i < *count; ++i) items->Add();
        items->EndUpdate();
      }
      for (int i = 0; i < items->count(); ++i)
        nested(itemsSection, "Item" + std::to_string(i) + "_")->loadObject(items->item(i));
    }
    nested(section, key)->loadObject(object);
    return;
  }
  // Owned objects are loaded through their pointer even when the property has no setter; every
  // other kind needs one.
  if (!prop.isWritable()) return;
  if (kind == Kind::StringList) {
    const std::string listSection = section + "." + key;
    const std::optional<int> count = itemCount(readItem(listSection, "Count", "0"));
    // A missing or zero count leaves the current list unchanged rather than emptying it.
    if (!count || *count <= 0) return;
    QStringList lines;
    for (int i = 0; i < *count; ++i) lines << fromAnsi(readItem(listSection, "Item" + std::to_string(i), ""));
    prop.write(target, lines);
    return;
  }
  // The current value's text is the default, so a missing key writes back the same value.
  // Components get no default, so a missing key reads as empty and leaves the reference alone.
  const std::string dflt = kind == Kind::Component ? std::string() : valueText(target, prop);
  std::string text;
  // For other kinds whose current value gives no text, the store is not read and applyText gets an
  // empty text.
  if (!dflt.empty() || kind == Kind::String || kind == Kind::Character || kind == Kind::Component)
    text = std::string(trim(readItem(section, key, dflt)));
  applyText(target, prop, text);
}

void TPropsStorage::applyText(QObject *target, const QMetaProperty &prop, const std::string &text) {
  switch (kindOf(prop)) {
    case Kind::Integer: {
      bool ok = false;
      const qlonglong n = QByteArray::fromStdString(text).toLongLong(&ok, 10);
      // Text that is not a decimal integer writes 0, whereas Boolean, Enumeration and Float keep
      // their value on text they do not accept.
      prop.write(target, ok ? n : 0);
      return;
    }
    // Only the first byte is used; empty text writes a null QChar.
    case Kind::Character: prop.write(target, text.empty() ? QChar() : fromAnsi(text.substr(0, 1)).at(0)); return;
    case Kind::Boolean:
      // Any text other than True or False (any case) leaves the value unchanged.
      if (sameText(text, "True")) prop.write(target, true);
      else if (sameText(text, "False")) prop.write(target, false);
      return;
    case Kind::Enumeration: {
      const QMetaEnum e = prop.enumerator();
      for (int i = 0; i < e.keyCount(); ++i) {
        if (sameText(e.key(i), text)) {
          prop.write(target, e.value(i));
          return;
        }
      }
      return;
    }
    case Kind::Set: {
      const QMetaEnum e = prop.enumerator();
      const CharSet delims{' ', ',', '[', ']'};
      int bits = 0;
      // Words are split on spaces, commas and brackets, so "[a,b]" and "a b" read the same.
      // Unknown names are ignored, and every key whose name matches a word is ORed in.
      for (int n = 1; n <= countWords(text, delims); ++n) {
        const std::string word = nthWord(n, text, delims);
        for (int i = 0; i < e.keyCount(); ++i)
          if (sameText(e.key(i), word)) bits |= e.value(i);
      }
      prop.write(target, QVariant(prop.metaType(), &bits));
      return;
    }
    case Kind::Float: {
      bool ok = false;
      const double d = QString::fromStdString(text).toDouble(&ok);
      if (ok) prop.write(target, d);
      return;
    }
    case Kind::String:
      if (prop.metaType().id() == QMetaType::QByteArray) prop.write(target, QByteArray::fromStdString(text));
      else prop.write(target, fromAnsi(text));
      return;
    case Kind::StringList:
    case Kind::Object:
    case Kind::Collection: return;
    case Kind::Component: {
      // Empty text leaves the reference unchanged; "(null)" sets it to null.
      if (text.empty()) return;
      QObject *found = nullptr;
      if (!sameText(text, "(null)")) {
        const size_t dot = text.find('.');
        // With a dot, the window is found among top-level widgets and the child anywhere below it.
        // Without a dot, the name is looked up below the storage's owner. When nothing is found,
        // null is written.
        if (dot != std::string::npos) {
          if (QObject *owner = windowNamed(text.substr(0, dot))) found = childNamed(owner, text.substr(dot + 1));
        } else if (owner_) {
          found = childNamed(owner_, text);
        }
      }
      // A found object of the wrong class is dropped, so the property is set to null.
      if (found && pointeeMeta(prop) && !found->metaObject()->inherits(pointeeMeta(prop))) found = nullptr;
      QVariant value = QVariant::fromValue(found);
      // convert() turns the QObject* into the property's own pointer type; when that fails,
      // nothing is written.
      if (value.convert(prop.metaType())) prop.write(target, value);
      return;
    }
    // QMetaProperty::write converts the QString to the property's type when it can.
    case Kind::Variant: prop.write(target, QVariant(fromAnsi(text))); return;
  }
}

void TPropsStorage::run(QObject *owner, std::vector<StoredProp> &entries, bool saving) {
  // 1. Drop entries that name nothing; rename the rest after their component.
  for (size_t i = entries.size(); i-- > 0;) {
    StoredProp &e = entries[i];
    const size_t dot = e.text.find('.');
    // Both sides are trimmed, so " Edit1 . Text " splits into "Edit1" and "Text". The component
    // part is only checked for being non-empty, since it is replaced next by the component's
    // current objectName.
    const std::string_view comp = dot == std::string::npos ? "" : trim(std::string_view(e.text).substr(0, dot));
    const std::string_view prop = dot == std::string::npos ? "" : trim(std::string_view(e.text).substr(dot + 1));
    if (comp.empty() || prop.empty() || !e.component) {
      entries.erase(entries.begin() + ptrdiff_t(i));
      continue;
    }
    e.text = toAnsi(e.component->objectName()) + "." + std::string(prop);
  }
  // 2. The properties of each distinct component, by name.
  std::map<std::string, TPropInfoList> infos;
  for (const auto &e : entries) {
    const std::string name = e.text.substr(0, e.text.find('.'));
    // Each name is built once, so repeated entries for one component reuse its property list.
    if (!infos.count(name)) infos.emplace(name, TPropInfoList(e.component));
  }
  // 3. Each entry in turn; the owner is cleared and the prefix put back on
  // every path.
  struct Scope {
    // These refer to this storage's own members. savedPrefix is copied when the guard is made,
    // before the loop changes prefix.
    QObject *&owner;
    std::string &prefix;
    std::string savedPrefix;
    ~Scope() {
      owner = nullptr;
      prefix = savedPrefix;
    }
  } scope{owner_, prefix, prefix};
  owner_ = owner;
  for (const auto &e : entries) {
    const size_t dot = e.text.find('.');
    const std::string name = e.text.substr(0, dot);
    const std::string propName(trim(std::string_view(e.text).substr(dot + 1)));
    // Example: the entry "Edit1.Text" gives the prefix "Edit1_" and the key "Edit1_Text".
    prefix = name + "_";
    // at() finds every name, since step 2 added each entry left after step 1. A property name the
    // component lacks is skipped.
    const QMetaProperty *prop = infos.at(name).find(propName);
    if (prop) {
      if (saving) {
        // Exceptions from the hooks escape while saving; the guard still clears owner_ and puts
        // prefix back.
        storeProperty(e.component, *prop);
      } else {
        try {
          loadProperty(e.component, *prop);
        } catch (...) {
          // A property that cannot be loaded keeps its value.
        }
      }
    }
  }
}

void TPropsStorage::saveProps(QObject *owner, std::vector<StoredProp> &entries) { run(owner, entries, true); }

void TPropsStorage::loadProps(QObject *owner, std::vector<StoredProp> &entries) { run(owner, entries, false); }

}  // namespace qm
