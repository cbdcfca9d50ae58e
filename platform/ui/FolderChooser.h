#pragma once
// A folder chooser of our own: unlike the desktop's, it accepts a folder that
// does not exist yet, so the caller can offer to create it. As a folder
// browser it has no path field and takes only an existing folder.
#include <QDialog>
#include <QString>
#include <optional>

#include "platform/ui/Seams.h"

class QFileSystemModel;
class QLineEdit;
class QPushButton;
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

  // Makes this a folder browser (see FolderBrowseOptions).
  void setupBrowse(const FolderBrowseOptions &options);
  // The browser's selected folder; "" when the selection is no folder.
  QString selectionName() const { return selection_; }

  // Runs the chooser modally; nothing when cancelled or left empty.
  static std::optional<QString> choose(const QString &caption, const QString &initial, QWidget *parent);
  // Runs the browser modally; nothing when cancelled.
  static std::optional<QString> browse(const FolderBrowseOptions &options);

 protected:
  void showEvent(QShowEvent *event) override;

 private:
  void treeSelected();
  void browseSelected();
  void browserUp();

  QFileSystemModel *model_ = nullptr;
  QTreeView *tree_ = nullptr;
  QLineEdit *path_ = nullptr;
  QPushButton *ok_ = nullptr;
  bool shown_ = false;
  bool followCurrent_ = true;  // until the user scrolls or clicks in the tree
  bool browsing_ = false;
  FolderBrowseOptions browse_;
  QString selection_;
};

}  // namespace qm
