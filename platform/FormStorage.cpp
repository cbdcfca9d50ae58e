/*
 * Extends the stored window placement with the listed component properties. Saving and restoring
 * the placement also saves and restores those properties through a TPropsStorage bound to this
 * object's ini section.
 */
#include "platform/FormStorage.h"

#include "platform/Ansi.h"
#include "platform/IniFile.h"

namespace qm {

TFormStorage::TFormStorage(QWidget *form) : TFormPlacement(form) {}

void TFormStorage::setStoredPropsText(const QStringList &entries) {
  storedProps_.clear();
  for (const QString &entry : entries) {
    // The component name is the text before the first dot. It matches the window itself first,
    // then the first descendant with that object name, ignoring case.
    const QString name = entry.section(QLatin1Char('.'), 0, 0).trimmed();
    QObject *component = nullptr;
    if (form() && form()->objectName().compare(name, Qt::CaseInsensitive) == 0) {
      component = form();
    } else if (form()) {
      for (QObject *child : form()->findChildren<QObject *>()) {
        if (child->objectName().compare(name, Qt::CaseInsensitive) == 0) {
          component = child;
          break;
        }
      }
    }
    if (component) storedProps_.push_back({toAnsi(entry), component});
  }
}

QStringList TFormStorage::storedPropsText() const {
  QStringList out;
  for (const auto &p : storedProps_) out << fromAnsi(p.text);
  return out;
}

TPropsStorage TFormStorage::boundStorage() {
  TPropsStorage s;
  s.section = section();
  // These callbacks capture this, so the returned storage must not be used after this object is
  // gone.
  s.onReadItem = [this](const std::string &sect, const std::string &key, const std::string &dflt) {
    return ini().readString(sect, key, dflt);
  };
  s.onWriteItem = [this](const std::string &sect, const std::string &key, const std::string &value) {
    ini().writeString(sect, key, IniDocument::protectQuotes(value));
  };
  s.onClearSection = [this](const std::string &sect) { ini().eraseSection(sect); };
  return s;
}

void TFormStorage::saveProperties() { boundStorage().saveProps(form(), storedProps_); }

void TFormStorage::restoreProperties() { boundStorage().loadProps(form(), storedProps_); }

void TFormStorage::savePlacement() {
  TFormPlacement::savePlacement();
  saveProperties();
}

void TFormStorage::restorePlacement() {
  TFormPlacement::restorePlacement();
  // Set before the properties are read, so a failure there still counts as restored.
  restored_ = true;
  try {
    restoreProperties();
  } catch (...) {
    // Stored properties that cannot be read keep their values.
  }
}

}  // namespace qm
