/*
 * Maps a project's groups and objects to paths under a target folder and writes them there. Names
 * are checked before any path built from them is used, and refused names raise errors that show
 * control characters escaped. A PublishRun makes the folders first, publish() then writes one
 * object at a time, and finish() syncs the folders the run touched.
 */
#include "app/export/Publisher.h"

#include <QDir>
#include <QFileInfo>
#include <span>

#include "app/core/model/QmPage.h"
#include "app/model/Project.h"
#include "platform/text/Ansi.h"
#include "platform/base/Exceptions.h"
#include "platform/io/FileIO.h"
#include "platform/text/StringList.h"

namespace qm {

namespace {

// A name as the user reads it; the file system stores it as UTF-8.
QString pathPart(const std::string &name) { return fromAnsi(name); }

}  // namespace

QString proposedPublishLocation(const QString &projectFileName) {
  if (projectFileName.isEmpty()) return {};
  const qsizetype slash = projectFileName.lastIndexOf(QLatin1Char('/'));
  const QString folder = projectFileName.left(slash + 1);
  const QString name = projectFileName.mid(slash + 1);
  // For "/a/b/proj.qm1", slash is 4, folder is "/a/b/", name is "proj.qm1", and the result is
  // "/a/b/proj/". A name of four characters or fewer adds nothing before the final "/".
  return folder + name.left(std::max<qsizetype>(0, name.size() - 4)) + QLatin1Char('/');
}

QString publishTarget(const QString &location) {
  if (location.endsWith(QLatin1Char('/'))) return location;
  return location + QLatin1Char('/');
}

bool isPublishableName(const std::string &name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (const QChar c : fromAnsi(name)) {
    // The check runs on the text after fromAnsi, the same decoding pathPart uses, so what is
    // tested is what would go into the path.
    if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control) return false;
  }
  return true;
}

namespace {

// The object's file name inside its folder.
QString leafName(const TqmObject &object, ImageFileFormat format) {
  // A page always gets ".htm" whatever format the run uses; every other object takes the format's
  // extension.
  const bool page = dynamic_cast<const TqmPage *>(&object) != nullptr;
  return pathPart(object.Name) + (page ? QStringLiteral(".htm") : imageFileExtension(format));
}

// A file name as an error message shows it: control characters escaped,
// so a refused name reads as what it holds.
QString shownFileName(const QString &path) {
  QString out;
  for (const QChar c : path) {
    if (c.category() != QChar::Other_Control) {
      out += c;
      continue;
    }
    switch (c.unicode()) {
      case '\t': out += QStringLiteral("\\t"); break;
      case '\n': out += QStringLiteral("\\n"); break;
      case '\r': out += QStringLiteral("\\r"); break;
      // Other control characters become upper-case hex of at least two digits, so U+0001 shows as
      // "\x01" and U+009F as "\x9F".
      default: out += QStringLiteral("\\x") + QString::number(c.unicode(), 16).toUpper().rightJustified(2, u'0');
    }
  }
  return out;
}

}  // namespace

QString publishedFileName(const TqmObject &object, const QString &target, ImageFileFormat format) {
  QString path = target;
  if (!object.Group.empty()) path += pathPart(object.Group) + QLatin1Char('/');
  return path + leafName(object, format);
}

std::string publishedPageText(const std::string &html) { return joinLines(splitLines(html)); }

namespace {

// Makes the folder unless there is one already. A folder made is synced
// with the folder that holds its name, as a written file is.
void makeFolder(const QString &path, FolderSyncs &folders) {
  // mkdir makes only the last level, so a missing parent fails here. The parent is recorded too,
  // because creating an entry changes it.
  if (QDir().mkdir(path)) {
    const QString made = QDir::cleanPath(path);
    folders.add(made);
    folders.add(QFileInfo(made).absolutePath());
    return;
  }
  // An existing folder is used without being recorded here.
  if (QFileInfo(path).isDir()) return;
  const QString shown = path.endsWith(QLatin1Char('/')) ? path.chopped(1) : path;
  throw EFolderCreateError(shownFileName(shown));
}

}  // namespace

PublishRun::PublishRun(const TProject &project, const QString &target, ImageFileFormat format)
    : target_(target), format_(format) {
  makeFolder(target_, folders_);
  // The target's own leftovers are cleared with an empty list of path parts, and each group's
  // leftovers with its one part.
  removeSaveTemporaries(target_, {});
  for (const std::string &group : project.groups()) {
    // Unpublishable group names get no folder; objects in such groups are refused later in
    // publish().
    if (!isPublishableName(group)) continue;
    makeFolder(target_ + pathPart(group), folders_);
    removeSaveTemporaries(target_, {pathPart(group)});
  }
}

void PublishRun::publish(TqmObject &object) {
  const QString fileName = publishedFileName(object, target_, format_);
  // Both names are checked before any bytes are produced, so a refused object converts nothing.
  if (!isPublishableName(object.Name) || (!object.Group.empty() && !isPublishableName(object.Group)))
    throw EFCreateError(shownFileName(fileName));
  std::vector<uint8_t> bytes;
  if (auto *page = dynamic_cast<TqmPage *>(&object)) {
    const std::string text = publishedPageText(page->HTML);
    bytes.assign(text.begin(), text.end());
  } else if (TBitmap *picture = object.picture()) {
    bytes = imageFileBytes(*picture, format_);
  } else {
    return;
  }
  QStringList names;
  if (!object.Group.empty()) names << pathPart(object.Group);
  names << leafName(object, format_);
  saveFileBelow(target_, names, bytes, fileName, &folders_);
}

void PublishRun::finish() { folders_.syncAll(); }

}  // namespace qm
