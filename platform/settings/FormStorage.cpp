/*
 * Keeps chosen component properties in the same INI section as the window placement. Entries set
 * as text stay pending until storedProps() first runs, and then resolve to components by object
 * name. Saving or restoring the placement runs the properties' save or restore after its own,
 * through a TPropsStorage whose callbacks use the placement's INI file.
 */
#include "platform/settings/FormStorage.h"

#include "platform/text/Ansi.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/settings/IniFile.h"

namespace qm {

QM_REGISTER_CLASS(TFormStorage);

TFormStorage::TFormStorage(QObject *owner) : TFormPlacement(owner) {}

QObject *TFormStorage::componentNamed(const QString &name) const {
  if (!form()) return nullptr;
  // Names compare without case; the window itself is tried before its children, and the first
  // child found wins.
  if (form()->objectName().compare(name, Qt::CaseInsensitive) == 0) return form();
  for (QObject *child : form()->findChildren<QObject *>())
    if (child->objectName().compare(name, Qt::CaseInsensitive) == 0) return child;
  return nullptr;
}

void TFormStorage::setStoredPropsText(const QStringList &entries) {
  pendingEntries_ = entries;
  pending_ = true;
  storedProps_.clear();
}

std::vector<StoredProp> &TFormStorage::storedProps() {
  if (pending_) {
    pending_ = false;
    for (const QString &entry : pendingEntries_) {
      // Only the text before the first '.' names the component: "Edit1.Text" looks up Edit1. An
      // entry whose component is missing is dropped for good, since the pending list is cleared
      // below.
      QObject *component = componentNamed(entry.section(QLatin1Char('.'), 0, 0).trimmed());
      if (component) storedProps_.push_back({toAnsi(entry), component});
    }
    pendingEntries_.clear();
  }
  return storedProps_;
}

QStringList TFormStorage::storedPropsText() const {
  if (pending_) return pendingEntries_;
  QStringList out;
  for (const auto &p : storedProps_) out << fromAnsi(p.text);
  return out;
}

TPropsStorage TFormStorage::boundStorage() {
  TPropsStorage s;
  s.section = section();
  s.onReadItem = [this](const std::string &sect, const std::string &key, const std::string &dflt) {
    return ini().readString(sect, key, dflt);
  };
  s.onWriteItem = [this](const std::string &sect, const std::string &key, const std::string &value) {
    // Protected so that a value like 'abc', quotes included, survives the quote pair that reading
    // strips.
    ini().writeString(sect, key, IniDocument::protectQuotes(value));
  };
  s.onClearSection = [this](const std::string &sect) { ini().eraseSection(sect); };
  return s;
}

void TFormStorage::saveProperties() { boundStorage().saveProps(form(), storedProps()); }

void TFormStorage::restoreProperties() { boundStorage().loadProps(form(), storedProps()); }

void TFormStorage::savePlacement() {
  TFormPlacement::savePlacement();
  saveProperties();
}

void TFormStorage::restorePlacement() {
  TFormPlacement::restorePlacement();
  // saveFormPlacement writes only once this is set.
  restored_ = true;
  try {
    restoreProperties();
  } catch (...) {
    // Stored properties that cannot be read keep their values.
  }
}

}  // namespace qm
