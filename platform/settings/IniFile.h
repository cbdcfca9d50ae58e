#pragma once
// An INI file on disk: read whole when opened, changed in memory, and written
// back atomically by updateFile(), only when its bytes changed.
#include <QString>

#include "platform/settings/IniDocument.h"

namespace qm {

// Larger INI files are refused rather than read in part and written back cut.
inline constexpr qint64 kMaxIniFileBytes = qint64(1) << 20;

// The folder for INI files named without a folder: the user's configuration
// folder ($XDG_CONFIG_HOME, else ~/.config), with a trailing '/'.
QString iniFolder();
// `fileName` itself when it names a folder, else inside iniFolder().
QString iniFilePath(const QString &fileName);

class IniFile : public IniDocument {
 public:
  // A missing file reads as empty. Raises EFOpenError when the file exists
  // but cannot be read, EIniFileError when it is too large.
  explicit IniFile(const QString &fileName);

  const QString &path() const { return path_; }

  // Writes the text when it differs from the file's (a file that did not
  // exist is created only to hold something), creating the folder if needed. Raises EFCreateError or EWriteError; the
  // old file then stays.
  void updateFile();

 private:
  QString path_;
  std::string onDisk_;
  bool exists_ = false;
};

}  // namespace qm
