#pragma once
// A folder chooser of our own: unlike the desktop's, it accepts a folder that
// does not exist yet, so the caller can offer to create it.
#include <QDialog>
#include <QString>
#include <optional>

class QFileSystemModel;
class QLineEdit;
class QTreeView;

namespace qm {

class TFolderChooser : public QDialog {
  Q_OBJECT

 public:
  explicit TFolderChooser(QWidget *parent = nullptr);

  // Shows `text` above the tree and starts at `folder` (or its nearest
  // existing parent).
  void setup(const QString &text, const QString &folder);
  // The path field, without a trailing separator.
  QString folder() const;

  // Runs the chooser modally; nothing when cancelled or left empty.
  static std::optional<QString> choose(const QString &caption, const QString &initial,
                                       QWidget *parent);

 protected:
  void showEvent(QShowEvent *event) override;

 private:
  void treeSelected();

  QFileSystemModel *model_ = nullptr;
  QTreeView *tree_ = nullptr;
  QLineEdit *path_ = nullptr;
  bool centred_ = false;
};

}  // namespace qm
