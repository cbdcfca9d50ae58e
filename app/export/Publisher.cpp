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
  return folder + name.left(std::max<qsizetype>(0, name.size() - 4)) + QLatin1Char('/');
}

QString publishTarget(const QString &location) {
  if (location.endsWith(QLatin1Char('/'))) return location;
  return location + QLatin1Char('/');
}

bool isPublishableName(const std::string &name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (const QChar c : fromAnsi(name)) {
    if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
      return false;
  }
  return true;
}

QString publishedFileName(const TqmObject &object, const QString &target, ImageFileFormat format) {
  QString path = target;
  if (!object.Group.empty()) path += pathPart(object.Group) + QLatin1Char('/');
  path += pathPart(object.Name);
  if (dynamic_cast<const TqmPage *>(&object)) return path + QStringLiteral(".htm");
  return path + imageFileExtension(format);
}

void createPublishFolders(const TProject &project, const QString &target) {
  QDir().mkdir(target);
  for (const std::string &group : project.groups()) {
    if (isPublishableName(group)) QDir().mkdir(target + pathPart(group));
  }
}

std::string publishedPageText(const std::string &html) { return joinLines(splitLines(html)); }

void publishObject(TqmObject &object, const QString &target, ImageFileFormat format) {
  const QString fileName = publishedFileName(object, target, format);
  if (!isPublishableName(object.Name) || (!object.Group.empty() && !isPublishableName(object.Group)))
    throw EFCreateError(fileName);
  if (auto *page = dynamic_cast<TqmPage *>(&object)) {
    const std::string text = publishedPageText(page->HTML);
    saveFileAtomic(fileName, std::span(reinterpret_cast<const uint8_t *>(text.data()), text.size()));
    return;
  }
  if (TBitmap *picture = object.picture()) SaveAsImageFile(*picture, fileName, format);
}

}  // namespace qm
