#pragma once
// A window placement that also stores chosen properties of the window's
// components in the same section: each entry of StoredProps names a
// component (by object name, the window itself included) and one of its
// Q_PROPERTYs, "Component.Property"; the value is kept under the key
// "Component_Property" (see PropsStorage.h for the text forms).
#include <QStringList>
#include <vector>

#include "platform/settings/FormPlacement.h"
#include "platform/settings/PropsStorage.h"

namespace qm {

class TFormStorage : public TFormPlacement {
  Q_OBJECT
  Q_PROPERTY(QStringList StoredProps READ storedPropsText WRITE setStoredPropsText)

 public:
  explicit TFormStorage(QObject *owner);

  // Components are looked up by name in the window when the entries are
  // first used, so a layout may list them before it makes them; entries
  // whose component is not found are dropped then.
  void setStoredPropsText(const QStringList &entries);
  QStringList storedPropsText() const;
  std::vector<StoredProp> &storedProps();

  void saveProperties();
  void restoreProperties();

 protected:
  void savePlacement() override;
  void restorePlacement() override;

 private:
  TPropsStorage boundStorage();
  QObject *componentNamed(const QString &name) const;

  std::vector<StoredProp> storedProps_;
  QStringList pendingEntries_;
  bool pending_ = false;
};

}  // namespace qm
