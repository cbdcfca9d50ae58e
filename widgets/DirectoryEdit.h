#pragma once
// Edits that hold file or folder names: TFileDirEdit takes names dropped from
// the file manager and offers the text with long or short path forms;
// TDirectoryEdit's button opens the folder-choice dialog (dkVCL) or the
// folder browser (dkWin32) and puts the chosen folder into the text
// (appended after ";" with MultipleDirs).
#include "platform/ui/FolderUtils.h"
#include "widgets/ComboEdit.h"

namespace qm {

class TFileDirEdit : public TCustomComboEdit {
  Q_OBJECT
  Q_PROPERTY(bool AcceptFiles READ acceptFiles WRITE setAcceptFiles)
  Q_PROPERTY(bool MultipleDirs READ multipleDirs WRITE setMultipleDirs)

 public:
  explicit TFileDirEdit(QWidget *parent = nullptr);

  bool acceptFiles() const { return acceptFiles_; }
  void setAcceptFiles(bool on);
  bool multipleDirs() const { return multipleDirs_; }
  void setMultipleDirs(bool on) { multipleDirs_ = on; }

  // The text with every folder name in its long (short) form; with
  // MultipleDirs each ";"-separated piece on its own.
  virtual QString longPathText() const;
  virtual QString shortPathText() const;

  // Takes names as dropped, the first only unless MultipleDirs.
  void dropNames(const QStringList &names);

  // The shared folder picture of the button.
  static QImage folderGlyph();

 signals:
  // `name` and `action` may be changed by the receiver.
  void beforeDialog(QString &name, bool &action);
  void afterDialog(QString &name, bool &action);
  void dropFiles();

 protected:
  QImage defaultGlyphPicture() const override { return folderGlyph(); }
  virtual void takeDroppedName(const QString &name) = 0;
  virtual void clearDroppedNames() {}

  void dragEnterEvent(QDragEnterEvent *event) override;
  void dragMoveEvent(QDragMoveEvent *event) override;
  void dropEvent(QDropEvent *event) override;

 private:
  QString convertText(QString (*convert)(const QString &)) const;

  bool acceptFiles_ = false;
  bool multipleDirs_ = false;
};

class TDirectoryEdit : public TFileDirEdit {
  Q_OBJECT
  Q_PROPERTY(TDirDialogKind DialogKind READ dialogKind WRITE setDialogKind)
  Q_PROPERTY(QString DialogText READ dialogText WRITE setDialogText)
  Q_PROPERTY(TSelectDirOpts DialogOptions READ dialogOptions WRITE setDialogOptions)
  Q_PROPERTY(QString InitialDir READ initialDir WRITE setInitialDir)
  Q_PROPERTY(int HelpContext READ helpContext WRITE setHelpContext)

 public:
  enum TDirDialogKind { dkVCL, dkWin32 };
  Q_ENUM(TDirDialogKind)
  // The published flags repeat the folder utilities' names on purpose.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wshadow"
#endif
  enum TSelectDirOpt {
    sdAllowCreate = qm::sdAllowCreate,
    sdPerformCreate = qm::sdPerformCreate,
    sdPrompt = qm::sdPrompt
  };
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
  Q_DECLARE_FLAGS(TSelectDirOpts, TSelectDirOpt)
  Q_FLAG(TSelectDirOpts)

  explicit TDirectoryEdit(QWidget *parent = nullptr);

  TDirDialogKind dialogKind() const { return dialogKind_; }
  void setDialogKind(TDirDialogKind kind) { dialogKind_ = kind; }
  QString dialogText() const { return dialogText_; }
  void setDialogText(const QString &text) { dialogText_ = text; }
  TSelectDirOpts dialogOptions() const { return dialogOptions_; }
  void setDialogOptions(TSelectDirOpts options) { dialogOptions_ = options; }
  QString initialDir() const { return initialDir_; }
  void setInitialDir(const QString &dir) { initialDir_ = dir; }
  int helpContext() const { return helpContext_; }
  void setHelpContext(int context) { helpContext_ = context; }

  // Chooses a folder (see the class comment).
  void buttonAction() override;

 protected:
  void takeDroppedName(const QString &name) override;

 private:
  TDirDialogKind dialogKind_ = dkVCL;
  QString dialogText_;
  TSelectDirOpts dialogOptions_;
  QString initialDir_;
  int helpContext_ = 0;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TDirectoryEdit::TSelectDirOpts)

}  // namespace qm
