#pragma once
// Something kept together with a window's placement: told to save after each
// save of the placement and to load after each restore, while the
// placement's INI file is open, so that its readString() and writeString()
// reach the same file and section.
#include <QObject>

namespace qm {

class TFormPlacement;

class TPlacementLink : public QObject {
  Q_OBJECT

 public:
  explicit TPlacementLink(QObject *owner = nullptr);
  ~TPlacementLink() override;

  // Null once the placement is gone.
  TFormPlacement *placement() const { return placement_; }
  void setPlacement(TFormPlacement *placement);

 signals:
  void saveRequested();
  void loadRequested();

 private:
  friend class TFormPlacement;
  TFormPlacement *placement_ = nullptr;
};

}  // namespace qm
