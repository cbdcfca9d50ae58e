#pragma once
// What a project window needs from the rest of the program, and nothing more:
// the plug-ins, the creation dialogs, the export dialogs, the button clip art
// and the publish wizard. The program hands every project window its real
// services (ProgramServices); tests hand it fakes.
#include <cstdint>
#include <memory>

#include "app/export/ImageWriters.h"
#include "app/plugins/PluginRunner.h"

namespace qm {

class TBitmap;
class TProject;
class TqmButton;
class TqmObject;

class ProjectServices : public PluginRunner {
 public:
  // The creation dialog of the kind: the new object, or null when cancelled.
  virtual std::unique_ptr<TqmObject> NewObject(int32_t kindCode) = 0;
  // The export dialog of the format on a copy of the picture.
  virtual void ShowExport(const TBitmap &picture, ImageFileFormat format) = 0;
  // The clip-art dialog on the button: true when OK changed it.
  virtual bool ButtonClipArt(TqmButton &button) = 0;
  // The publish wizard on the project.
  virtual void PublishProject(TProject &project) = 0;
};

}  // namespace qm
