/*
 * Builds the frame from its layout, wires the menu merger and the idle check, and routes each
 * project command to the active MDI child. The active child is read from the MDI area on every
 * call, so commands follow whichever project window is current. Activation re-merges that child's
 * menus into the bar; closing succeeds only if every project window agrees.
 */
#include "app/windows/MainWindow.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>

#include "app/core/styles/StyleEditor.h"
#include "app/dialogs/AboutBox.h"
#include "app/model/Project.h"
#include "app/windows/MenuMerger.h"
#include "app/windows/ProjectWindow.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Layout.h"
#include "platform/base/ProgramFolder.h"
#include "platform/ui/ErrorHandler.h"
#include "widgets/KitSpeedButton.h"
#include "widgets/ToolWindowPlacements.h"

namespace qm {

QM_REGISTER_CLASS(QMdiArea);
QM_REGISTER_CLASS(QStatusBar);

namespace {
// A project still under this file name has no name of its own yet, so Save turns into Save As.
const char kNoName[] = "noname.qm1";

// The commands that need an active project window; the Save tool button is
// not among them.
const char *const kProjectCommands[] = {"miSave",         "miSaveAs",        "btnBMPExp", "btnGIFExp",
                                        "btnJPGExp",      "miExpBMP",        "miExpGIF",  "miExpJPEG",
                                        "btnCreateGroup", "btnCreateObject", "btnPublish"};
}  // namespace

// The layout is loaded before any child is looked up, and FormCreate needs the menu bar, tool
// buttons and MDI area it provides.
TfrmQuartzMint::TfrmQuartzMint(ProjectServices &services, QWidget *parent) : QMainWindow(parent), services_(services) {
  loadLayout(this, &QMainWindow::staticMetaObject);
  setMenuBar(layoutChild<QMenuBar>(this, QStringLiteral("smmMain")));
  setCentralWidget(layoutChild<QWidget>(this, QStringLiteral("pnlClient")));
  setStatusBar(layoutChild<QStatusBar>(this, QStringLiteral("sbMain")));
  mdiArea_ = layoutChild<QMdiArea>(this, QStringLiteral("MdiArea"));
  FormCreate();
}

TfrmQuartzMint::~TfrmQuartzMint() {
  // The MDI area reports a null activation while it is being destroyed.
  disconnect(idleConnection_);
  disconnect(activatedConnection_);
  // Tool windows keep their places in the settings file; the frame has none
  // of its own, so this writes nothing and leaves the file as it is.
  guarded([this] { SaveToolWindowPlacements(this, QStringLiteral("quartzmint.ini")); });
}

void TfrmQuartzMint::FormCreate() {
  mdiArea_->setBackground(palette().dark());
  layoutChild<TKitSpeedButton>(this, QStringLiteral("btnCreateObject"))
      ->setDropDownMenu(layoutChild<QMenu>(this, QStringLiteral("CreateMenu")));
  // Shown beside the item only; a second Ctrl+S shortcut would make the key
  // ambiguous, and it belongs to File > Save.
  auto *style = layoutChild<QAction>(this, QStringLiteral("miStyle"));
  // A tab in a menu text puts what follows in the shortcut column without binding the key.
  style->setText(style->text() + QStringLiteral("\tCtrl+S"));

  // Looked up once as plain objects, since the list mixes menu actions and tool buttons; AppIdle
  // tells them apart by type.
  for (const char *name : kProjectCommands)
    projectCommands_.push_back(requireChild(this, QString::fromLatin1(name), nullptr));
  // A merged menu goes before the first own menu of a higher group: group 0 to 99 lands between
  // Format and Help, 100 or more after Help.
  merger_ = std::make_unique<MenuMerger>(
      menuBar(), std::vector<GroupedMenu>{{layoutChild<QMenu>(this, QStringLiteral("mnFile")), 0},
                                          {layoutChild<QMenu>(this, QStringLiteral("mnFormat")), 0},
                                          {layoutChild<QMenu>(this, QStringLiteral("mnHelp")), 100}});
  // Each activation change, including to no window at all, re-merges or removes the project menus.
  activatedConnection_ = connect(mdiArea_, &QMdiArea::subWindowActivated, this, [this] { mergeActiveMenus(); });
  // aboutToBlock fires when the event loop has nothing left to do; without a dispatcher nothing is
  // connected and the commands keep their layout state.
  if (auto *dispatcher = QAbstractEventDispatcher::instance())
    idleConnection_ = connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &TfrmQuartzMint::AppIdle);

  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  // Leaves a 10-pixel margin left and right and 30 at the top, reaching the bottom edge: on
  // 1920x1080 the frame is 1900x1050 at (10,30).
  setGeometry(10, 30, screen.width() - 20, screen.height() - 30);
}

TfrmProject *TfrmQuartzMint::activeProject() const {
  QMdiSubWindow *sub = mdiArea_->currentSubWindow();
  return sub ? qobject_cast<TfrmProject *>(sub->widget()) : nullptr;
}

void TfrmQuartzMint::mergeActiveMenus() {
  TfrmProject *active = activeProject();
  if (!active) {
    merger_->unmerge();
    return;
  }
  std::vector<GroupedMenu> menus;
  for (const TfrmProject::MergeMenu &m : active->mergeMenus()) menus.push_back({m.menu, m.group});
  merger_->merge(menus);
}

// Runs at every idle moment, so it does only a pointer test and a loop over the eleven cached
// commands.
void TfrmQuartzMint::AppIdle() {
  const bool on = activeProject() != nullptr;
  for (QObject *command : projectCommands_) {
    if (auto *a = qobject_cast<QAction *>(command)) a->setEnabled(on);
    else if (auto *w = qobject_cast<QWidget *>(command)) w->setEnabled(on);
  }
}

FileDialogOptions TfrmQuartzMint::projectDialogOptions(QWidget *parent) {
  FileDialogOptions options;
  // Pairs of description and pattern separated by "|"; both project file formats are offered.
  options.filter = QStringLiteral("QuartzMint Files|*.qm1|Old QuartzMint Files (1.x)|*.tqm|All Files|*.*");
  options.defaultExt = QStringLiteral("qm1");
  options.parent = parent;
  return options;
}

// ---- File

void TfrmQuartzMint::miCreateClick() { TfrmProject::createIn(mdiArea_, services_)->NewProject(); }

void TfrmQuartzMint::miOpenClick() {
  std::optional<QString> name = seams().openFileName(projectDialogOptions(this));
  if (!name) return;
  TfrmProject::createIn(mdiArea_, services_)->OpenProject(*name);
}

bool TfrmQuartzMint::SaveProject(TfrmProject &window) {
  // A project whose file name is still noname.qm1 goes through the save dialog instead of being
  // written under that name.
  if (window.project().fileName() == QLatin1String(kNoName)) return SaveProjectAs(window);
  window.SaveProject();
  return true;
}

bool TfrmQuartzMint::SaveProjectAs(TfrmProject &window) {
  std::optional<QString> name = seams().saveFileName(projectDialogOptions(this));
  // Cancelling leaves the window's project untouched.
  if (!name) return false;
  window.SaveProjectAs(*name);
  return true;
}

void TfrmQuartzMint::miSaveClick() {
  if (TfrmProject *p = activeProject()) SaveProject(*p);
}

void TfrmQuartzMint::miSaveAsClick() {
  if (TfrmProject *p = activeProject()) SaveProjectAs(*p);
}

void TfrmQuartzMint::miExpGIFClick() {
  if (TfrmProject *p = activeProject()) p->ExportGIF();
}
void TfrmQuartzMint::miExpJPEGClick() {
  if (TfrmProject *p = activeProject()) p->ExportJPEG();
}
void TfrmQuartzMint::miExpBMPClick() {
  if (TfrmProject *p = activeProject()) p->ExportBMP();
}
// The tool buttons share the menu items' code, including the check for an active project.
void TfrmQuartzMint::btnGIFExportClick() { miExpGIFClick(); }
void TfrmQuartzMint::btnJPEGExportClick() { miExpJPEGClick(); }
void TfrmQuartzMint::btnBMPExportClick() { miExpBMPClick(); }

// close() goes through closeEvent, so the project windows are still asked before the frame closes.
void TfrmQuartzMint::miExitClick() { close(); }

// ---- Format, Help

void TfrmQuartzMint::miStyleClick() { layoutChild<TStyleEditor>(this, QStringLiteral("StyleEditor"))->Execute(); }

void TfrmQuartzMint::miContentsClick() {
  // What the shell makes of it is its own affair: no message either way.
  seams().shellOpen(programFolder() + QStringLiteral("DOCS/index.htm"));
}

void TfrmQuartzMint::miAbontClick() { ShowAboutBox(); }

// ---- tool bar and the create-object menu

void TfrmQuartzMint::btnPublishClick() {
  if (TfrmProject *p = activeProject()) p->Publish();
}
void TfrmQuartzMint::btnCreateGroupClick() {
  if (TfrmProject *p = activeProject()) p->miCreateNewGroupClick();
}
void TfrmQuartzMint::miCreateButtonClick() {
  if (TfrmProject *p = activeProject()) p->CreateButton();
}
void TfrmQuartzMint::miCreateLabelClick() {
  if (TfrmProject *p = activeProject()) p->CreateLabel();
}
void TfrmQuartzMint::miCreateImageClick() {
  if (TfrmProject *p = activeProject()) p->CreateImage();
}
void TfrmQuartzMint::miCreatePageClick() {
  if (TfrmProject *p = activeProject()) p->CreatePage();
}
void TfrmQuartzMint::miCreateBannerClick() {
  if (TfrmProject *p = activeProject()) p->CreateBanner();
}

// ---- shutdown

bool TfrmQuartzMint::FormCloseQuery() {
  // Every project window is asked, the topmost first; the first refusal
  // keeps them all open.
  const QList<QMdiSubWindow *> subs = mdiArea_->subWindowList(QMdiArea::StackingOrder);
  // Qt lists sub-windows bottom first, so walking backwards starts with the topmost.
  for (auto it = subs.rbegin(); it != subs.rend(); ++it)
    if (auto *p = qobject_cast<TfrmProject *>((*it)->widget()))
      if (!p->CloseQuery()) return false;
  return true;
}

void TfrmQuartzMint::closeEvent(QCloseEvent *event) {
  // Ignoring the event keeps the main window open.
  if (FormCloseQuery()) event->accept();
  else event->ignore();
}

}  // namespace qm
