#pragma once
// A window placement that also stores chosen properties of the window's
// components in the same section: each entry of StoredProps names a
// component (by object name, the window itself included) and one of its
// Q_PROPERTYs, "Component.Property"; the value is kept under the key
// "Component_Property" (see PropsStorage.h for the text forms).
#include <QStringList>
#include <vector>

#include "platform/FormPlacement.h"
#include "platform/PropsStorage.h"

namespace qm {

class TFormStorage : public TFormPlacement {
  Q_OBJECT
  Q_PROPERTY(QStringList StoredProps READ storedPropsText WRITE setStoredPropsText)

 public:
  explicit TFormStorage(QWidget *form);

  // Entries whose component is not found under the window are dropped.
  void setStoredPropsText(const QStringList &entries);
  QStringList storedPropsText() const;
  std::vector<StoredProp> &storedProps() { return storedProps_; }

  void saveProperties();
  void restoreProperties();

 protected:
  void savePlacement() override;
  void restorePlacement() override;

 private:
  TPropsStorage boundStorage();

  std::vector<StoredProp> storedProps_;
};

}  // namespace qm
