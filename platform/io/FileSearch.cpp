/*
 * Reads the folder's entries, keeps names not starting with '.' whose full path stats as a regular
 * file, and returns them sorted by their encoded bytes.
 */
#include "platform/io/FileSearch.h"

#include <QFile>
#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>
#include <memory>
#include <string>
#include <vector>

namespace qm {

QStringList listFiles(const QString &folder) {
  const QByteArray dirName = QFile::encodeName(folder);
  std::unique_ptr<DIR, int (*)(DIR *)> dir(opendir(dirName.constData()), closedir);
  if (!dir) return {};
  std::vector<std::string> names;
  while (const dirent *e = readdir(dir.get())) {
    if (e->d_name[0] == '.') continue;
    const std::string path = dirName.toStdString() + "/" + e->d_name;
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file is listed and a broken link is
    // skipped.
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    names.emplace_back(e->d_name);
  }
  // Sorted before decoding, so the order is by raw bytes and not by QString comparison.
  std::sort(names.begin(), names.end());
  QStringList out;
  for (const auto &n : names) out << QFile::decodeName(QByteArray::fromStdString(n));
  return out;
}

}  // namespace qm
