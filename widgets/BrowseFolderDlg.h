#pragma once
// The folder browser as a component: FolderName goes in as the folder to
// start at and comes out as the folder chosen. Only an existing folder can
// be chosen. The tree starts at the file system's root, which stands for
// the desktop and for the computer's drives alike; there is no network
// neighbourhood to browse for computers.
#include <QObject>
#include <QString>

namespace qm {

class TBrowseFolderDlg : public QObject {
  Q_OBJECT
  Q_PROPERTY(TBrowseKind BrowseKind READ browseKind WRITE setBrowseKind)
  Q_PROPERTY(bool DesktopRoot READ desktopRoot WRITE setDesktopRoot)
  Q_PROPERTY(QString DialogText READ dialogText WRITE setDialogText)
  Q_PROPERTY(QString FolderName READ folderName WRITE setFolderName)
  Q_PROPERTY(int HelpContext READ helpContext WRITE setHelpContext)
  Q_PROPERTY(TDialogPosition Position READ position WRITE setPosition)

 public:
  enum TBrowseKind { bfFolders, bfComputers };
  Q_ENUM(TBrowseKind)
  enum TDialogPosition { dpDefault, dpScreenCenter };
  Q_ENUM(TDialogPosition)

  explicit TBrowseFolderDlg(QObject *owner = nullptr);

  TBrowseKind browseKind() const { return browseKind_; }
  void setBrowseKind(TBrowseKind kind) { browseKind_ = kind; }
  bool desktopRoot() const { return desktopRoot_; }
  void setDesktopRoot(bool on) { desktopRoot_ = on; }
  QString dialogText() const { return dialogText_; }
  void setDialogText(const QString &text) { dialogText_ = text; }
  QString folderName() const { return folderName_; }
  void setFolderName(const QString &name) { folderName_ = name; }
  int helpContext() const { return helpContext_; }
  void setHelpContext(int context) { helpContext_ = context; }
  TDialogPosition position() const { return position_; }
  void setPosition(TDialogPosition p) { position_ = p; }

  // The folder selected in the open browser ("" when the selection is no
  // folder); after a confirmed run, the folder chosen.
  QString selectionName() const { return selection_; }

  // Runs the browser modally; true with FolderName set when the user
  // confirmed. Browsing for computers raises Exception: there is no
  // network neighbourhood here.
  bool Execute();

 signals:
  void initialized();
  void selChanged();

 private:
  TBrowseKind browseKind_ = bfFolders;
  bool desktopRoot_ = true;
  QString dialogText_;
  QString folderName_;
  int helpContext_ = 0;
  TDialogPosition position_ = dpScreenCenter;
  QString selection_;
};

// Runs a folder browser with `text` above the tree on `folder`; true with
// the chosen folder in `folder` when the user confirmed.
bool ChooseFolder(QString &folder, const QString &text, int helpContext);

}  // namespace qm
