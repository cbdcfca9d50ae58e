/*
 * Answers questions about folders on '/'-separated paths and runs the folder-choice loop.
 * foundName backs both the long and the short name lookups, and convertPath rebuilds a whole path
 * from those lookups one component at a time. selectDirectory keeps asking the seams' chooser
 * until the user cancels or picks a folder that either exists or may be accepted as a new one.
 */
#include "platform/ui/FolderUtils.h"

#include <QDir>
#include <QFileInfo>

#include "platform/base/Exceptions.h"
#include "platform/ui/Seams.h"

namespace qm {
namespace {

// An empty path gives an empty name without asking the file system.
QString foundName(const QString &path) {
  const QFileInfo info(path);
  if (path.isEmpty() || !info.exists()) return {};
  return info.fileName();
}

// Walks from the last '/' back to the first, each time passing the whole prefix to `convert` and
// keeping its result as one component. Example: "/a/b" calls convert("/a/b") and then
// convert("/a"), building "/b" and then "/a/b". The leftover text before the first '/' (here "")
// is put in front unchanged.
QString convertPath(const QString &path, QString (*convert)(const QString &)) {
  QString rest = path, result;
  qsizetype slash;
  while ((slash = rest.lastIndexOf(QLatin1Char('/'))) >= 0) {
    result = QLatin1Char('/') + convert(rest) + result;
    rest.truncate(slash);
  }
  return rest + result;
}

}  // namespace

bool folderExists(const QString &path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

QString stripTrailingBackslash(const QString &path) {
  // A lone "/" (size 1) is kept as it is; "a/" becomes "a".
  if (path.size() <= 1 || !path.endsWith(QLatin1Char('/'))) return path;
  const QChar first = path.at(0);
  const bool driveRoot = path.size() == 3 && path.at(1) == QLatin1Char(':') &&
                         ((first >= QLatin1Char('A') && first <= QLatin1Char('Z')) ||
                          (first >= QLatin1Char('a') && first <= QLatin1Char('z')));
  return driveRoot ? path : path.left(path.size() - 1);
}

QString longFileName(const QString &path) { return foundName(path); }
QString shortFileName(const QString &path) { return foundName(path); }
QString toLongPath(const QString &path) { return convertPath(path, &longFileName); }
QString toShortPath(const QString &path) { return convertPath(path, &shortFileName); }

bool selectDirectory(QString &directory, int options, QWidget *parent) {
  // The loop runs until a result is settled. A rejected name opens the chooser again at the
  // unchanged `directory`.
  for (;;) {
    const auto chosen = seams().chooseFolder(QString::fromLatin1(kSelectDirCaption), directory, parent);
    if (!chosen) return false;
    if (!folderExists(*chosen)) {
      if (!(options & sdAllowCreate)) continue;
      if ((options & sdPrompt) &&
          seams().messageBox(QString::fromLatin1(kCreateDirPrompt), QString::fromLatin1("Confirm"), MsgIcon::Question,
                             MsgButtons::YesNo) != MsgResult::Yes)
        continue;
      // Without sdPerformCreate, a folder that does not exist is still returned, and nothing is
      // created.
      if ((options & sdPerformCreate) && !QDir().mkpath(*chosen))
        throw Exception(QStringLiteral("Unable to create directory"));
    }
    directory = *chosen;
    return true;
  }
}

}  // namespace qm
