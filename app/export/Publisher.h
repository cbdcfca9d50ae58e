#pragma once
// Publishing writes a project below a target folder: one sub-folder per
// project folder, every object with a picture as name + ".bmp", ".jpg" or
// ".gif", every page as name + ".htm"; objects in no folder go into the
// target folder itself. Names that would lead anywhere else (containing "/",
// "\" or a control character, ".", ".." or empty) are refused like names the
// file system refuses, so nothing is ever written outside the target.
#include <QString>
#include <string>

#include "app/export/ImageWriters.h"
#include "platform/io/FileIO.h"

namespace qm {

class TProject;
class TqmObject;

// The location proposed for a project file: its folder, its name without
// the last four characters (".qm1"), and "/". Empty for an empty name.
QString proposedPublishLocation(const QString &projectFileName);

// The location with a "/" appended when it does not end in one.
QString publishTarget(const QString &location);

// Whether a project's folder or object name can name a file of its own
// directly inside a folder.
bool isPublishableName(const std::string &name);

// The file an object is published to (its picture's or page's extension).
QString publishedFileName(const TqmObject &object, const QString &target, ImageFileFormat format);

// A page's HTML text cut into lines at CR, LF and CR LF, each line ended by
// CR LF.
std::string publishedPageText(const std::string &html);

// One run of publishing a project into a target folder. Every file is
// replaced atomically and synced before it takes its name, and every folder
// the run made or wrote into is synced by finish(), so what a finished run
// wrote survives a power cut.
class PublishRun {
 public:
  // Creates `target` and a folder for each of the project's folders whose
  // name is publishable, one level each; a folder that exists already is
  // used as it is. The first folder that can be neither made nor found (a
  // missing parent, a file in its place) raises EFolderCreateError ("Cannot
  // create folder %s", control characters shown escaped), and no folder
  // after it is made. Temporary files that an earlier run left behind when
  // it was stopped are removed from every folder of the run.
  PublishRun(const TProject &project, const QString &target, ImageFileFormat format);

  // Writes one object; an object without picture or page text writes
  // nothing. Raises EFCreateError ("Cannot create file %s", control
  // characters shown escaped) for a name that is not publishable, a file
  // that cannot be created or is read-only, or a folder or file below the
  // target that is a symbolic link, and the writers' errors. Publishing as
  // GIF hands the object's own bitmap to the codec.
  void publish(TqmObject &object);

  // Syncs the folders the run made or wrote into; EWriteError when one
  // cannot be. Left undone, it happens when the run goes, unreported.
  void finish();

 private:
  QString target_;
  ImageFileFormat format_;
  FolderSyncs folders_;
};

}  // namespace qm
