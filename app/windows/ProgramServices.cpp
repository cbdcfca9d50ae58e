/*
 * Gives the project and main windows the program's one service object, which forwards plug-in
 * calls to the plug-in host and the other calls to the dialog, export and publish functions. The
 * two window factories build each window with that object.
 */
#include "app/windows/ProgramServices.h"

#include "app/dialogs/ClipArtDialog.h"
#include "app/dialogs/NewObjectDialog.h"
#include "app/export/ExportDialog.h"
#include "app/export/PublishWizard.h"
#include "app/windows/MainWindow.h"
#include "app/windows/ProjectWindow.h"
#include "platform/ui/ClassRegistry.h"

namespace qm {
namespace {

class ProgramServices final : public ProjectServices {
 public:
  // loadedPlugins() is asked on every call rather than held by the object.
  std::vector<std::string> GetNames(int kind) const override { return loadedPlugins().GetNames(kind); }
  void StartPlugin(int kind, const std::string &name, TqmObject &object,
                   const std::function<void()> &changed) override {
    loadedPlugins().StartPlugin(kind, name, object, changed);
  }
  std::unique_ptr<TqmObject> NewObject(int32_t kindCode) override { return qm::NewObject(kindCode, loadedPlugins()); }
  void ShowExport(const TBitmap &picture, ImageFileFormat format) override { qm::ShowExport(picture, format); }
  bool ButtonClipArt(TqmButton &button) override { return qm::ButtonClipArt(button); }
  void PublishProject(TProject &project) override { qm::PublishProject(project); }
};

}  // namespace

ProjectServices &programServices() {
  // A function-local static is built on first use and lives until program exit, so windows may
  // keep the reference.
  static ProgramServices services;
  return services;
}

QM_REGISTER_FACTORY("TfrmProject", [](QObject *owner) -> QObject * {
  auto *parent = qobject_cast<QWidget *>(owner);
  auto *window = new TfrmProject(programServices(), parent);
  // A non-widget owner gets the window through ownWidget; with no owner at all, the caller keeps
  // it.
  if (!parent && owner) ownWidget(owner, window);
  return window;
});
QM_REGISTER_FACTORY("TfrmQuartzMint", [](QObject *owner) -> QObject * {
  auto *parent = qobject_cast<QWidget *>(owner);
  auto *window = new TfrmQuartzMint(programServices(), parent);
  if (!parent && owner) ownWidget(owner, window);
  return window;
});

}  // namespace qm
