/*
 * Finds the program's folder from the QUARTZMINT_HOME override, then the executable's link, then
 * the working folder, always ending in '/'.
 */
#include "platform/base/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qm {

QString programFolder() {
  QString dir = qEnvironmentVariable("QUARTZMINT_HOME");
  if (dir.isEmpty()) dir = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
  if (dir.isEmpty()) dir = QDir::currentPath();
  if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
  return dir;
}

}  // namespace qm
