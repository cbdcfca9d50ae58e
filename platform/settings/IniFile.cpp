/*
 * Maps INI file names to paths and pairs an IniDocument with the bytes last read or written, so
 * updateFile writes only when the text changed.
 */
#include "platform/settings/IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "platform/io/FileIO.h"

namespace qm {

QString iniFolder() {
  QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  if (dir.isEmpty()) dir = QDir::homePath();
  if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
  return dir;
}

QString iniFilePath(const QString &fileName) {
  // Any '/' counts as a folder, so "sub/a.ini" is used as given, relative to the working
  // directory.
  if (fileName.contains(QLatin1Char('/'))) return fileName;
  return iniFolder() + fileName;
}

IniFile::IniFile(const QString &fileName) : path_(iniFilePath(fileName)) {
  const QFileInfo info(path_);
  if (!info.exists()) return;
  if (info.size() > kMaxIniFileBytes) throw EIniFileError(QStringLiteral("INI file %1 is too large").arg(path_));
  const std::vector<uint8_t> bytes = readWholeFile(path_);
  onDisk_.assign(bytes.begin(), bytes.end());
  exists_ = true;
  // Parsed from the kept bytes, so an untouched document compares equal to them.
  static_cast<IniDocument &>(*this) = IniDocument::parse(onDisk_);
}

void IniFile::updateFile() {
  const std::string now = bytes();
  // A file that did not exist is written only once its text is non-empty.
  if (exists_ ? now == onDisk_ : now.empty()) return;
  QDir().mkpath(QFileInfo(path_).absolutePath());
  saveFileAtomic(path_, {reinterpret_cast<const uint8_t *>(now.data()), now.size()});
  onDisk_ = now;
  exists_ = true;
}

}  // namespace qm
