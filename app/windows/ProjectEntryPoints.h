#pragma once
// The commands of the project window that other windows and dialogs carry
// out: the creation dialogs, the export dialogs, the button clip art, the
// main window's save, the publish wizard and the plug-in host. Each is
// assigned at start-up by the code that provides it; tests assign fakes.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qm {

class TBitmap;
class TfrmProject;
class TProject;
class TqmButton;
class TqmObject;

struct ProjectEntryPoints {
  // The creation dialog of a kind: the new object, or null when cancelled.
  using NewObject = std::function<std::unique_ptr<TqmObject>(TfrmProject &)>;
  NewObject NewButton, NewLabel, NewImage, NewBanner, NewPage;
  // The export dialogs, each on the picture of the selected object.
  std::function<void(const TBitmap &)> ShowGIFExport, ShowJPEGExport, ShowBMPExport;
  // The clip-art dialog on a button: true when the button was changed.
  std::function<bool(TqmButton &)> ButtonClipArt;
  // The main window's File > Save for this window's project: false when the
  // user cancelled. Unassigned, the window saves the same way itself.
  std::function<bool(TfrmProject &)> SaveProject;
  // The publish wizard.
  std::function<void(TProject &)> Publish;
  // The plug-in host; unassigned, the program's loaded plug-ins are used.
  std::function<std::vector<std::string>(int kind)> GetNames;
  std::function<void(int kind, const std::string &name, TqmObject &object,
                     const std::function<void()> &changed)>
      StartPlugin;
};

ProjectEntryPoints &projectEntryPoints();

}  // namespace qm
