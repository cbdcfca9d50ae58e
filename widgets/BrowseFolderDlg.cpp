#include "widgets/BrowseFolderDlg.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QWidget>

#include "platform/base/Exceptions.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/FolderUtils.h"
#include "platform/ui/Seams.h"

namespace qm {

QM_REGISTER_CLASS(TBrowseFolderDlg);

TBrowseFolderDlg::TBrowseFolderDlg(QObject *owner) : QObject(owner) {}

bool TBrowseFolderDlg::Execute() {
  // 1. The root: the desktop and the drives are both the file system's root.
  if (browseKind_ == bfComputers) throw Exception(QStringLiteral("No network folder to browse"));
  FolderBrowseOptions options;
  options.root = QDir::rootPath();
  // 2. What the browser shows and whom it tells.
  options.text = dialogText_;
  options.folder = folderName_;
  options.centred = position_ == dpScreenCenter;
  options.helpContext = helpContext_;
  QPointer<QWidget> active = QApplication::activeWindow();
  options.parent = active;
  options.onInitialized = [this] { emit initialized(); };
  options.onSelChanged = [this](const QString &selection) {
    selection_ = selection;
    emit selChanged();
  };
  // 3. Modal; the window that was active is active again afterwards.
  const std::optional<QString> chosen = seams().browseFolder(options);
  if (active) active->activateWindow();
  // 4. The chosen folder, without a trailing separator.
  if (!chosen) return false;
  folderName_ = stripTrailingBackslash(*chosen);
  selection_ = folderName_;
  return true;
}

bool ChooseFolder(QString &folder, const QString &text, int helpContext) {
  TBrowseFolderDlg dialog;
  dialog.setDialogText(text);
  dialog.setFolderName(folder);
  dialog.setHelpContext(helpContext);
  if (!dialog.Execute()) return false;
  folder = dialog.folderName();
  return true;
}

}  // namespace qm
