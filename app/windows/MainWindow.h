#pragma once
// TfrmQuartzMint: the program's main window, the frame of the project
// windows. It holds the menu bar, the tool bar and the commands that are not
// tied to one project window; the commands that act on a project work on the
// active project window and do nothing when there is none.
#include <QMainWindow>
#include <QMetaObject>
#include <memory>
#include <vector>

#include "platform/ui/Seams.h"

class QMdiArea;

namespace qm {

class MenuMerger;
class ProjectServices;
class TfrmProject;

class TfrmQuartzMint : public QMainWindow {
  Q_OBJECT
 public:
  // The project windows get `services`, which outlives the window.
  explicit TfrmQuartzMint(ProjectServices &services, QWidget *parent = nullptr);
  ~TfrmQuartzMint() override;

  // The project window whose commands the frame runs, or null.
  TfrmProject *activeProject() const;
  QMdiArea *mdiArea() const { return mdiArea_; }

  // Run whenever the event queue has emptied: enables the commands that
  // need a project window, and merges the active one's menus.
  void AppIdle();

  // The open and save dialogs' settings.
  static FileDialogOptions projectDialogOptions(QWidget *parent);

  // File > Save and File > Save as for one project window: false when the
  // save dialog was cancelled.
  bool SaveProject(TfrmProject &window);
  bool SaveProjectAs(TfrmProject &window);

 public slots:
  void miCreateClick();
  void miOpenClick();
  void miSaveClick();
  void miSaveAsClick();
  void miExpGIFClick();
  void miExpJPEGClick();
  void miExpBMPClick();
  void btnGIFExportClick();
  void btnJPEGExportClick();
  void btnBMPExportClick();
  void miExitClick();
  void miStyleClick();
  void miContentsClick();
  void miAbontClick();
  void btnPublishClick();
  void btnCreateGroupClick();
  void miCreateButtonClick();
  void miCreateLabelClick();
  void miCreateImageClick();
  void miCreatePageClick();
  void miCreateBannerClick();

 protected:
  void closeEvent(QCloseEvent *event) override;

 private:
  void FormCreate();
  bool FormCloseQuery();
  void mergeActiveMenus();

  ProjectServices &services_;
  QMdiArea *mdiArea_ = nullptr;
  std::unique_ptr<MenuMerger> merger_;
  // What AppIdle enables, looked up once.
  std::vector<QObject *> projectCommands_;
  QMetaObject::Connection idleConnection_;
  QMetaObject::Connection activatedConnection_;
};

}  // namespace qm
