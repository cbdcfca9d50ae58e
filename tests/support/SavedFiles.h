#pragma once
// What the tests of saving share: files written and read as text, the
// entries a folder holds, and the two ways a save makes its file.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "support/DiskCalls.h"

namespace qm::test {

inline void writeText(const QString &path, const QByteArray &text) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  f.write(text);
}

inline std::vector<uint8_t> bytesOf(const char *text) { return std::vector<uint8_t>(text, text + std::strlen(text)); }

// Every entry but "." and "..", hidden ones and sockets included.
inline QStringList entriesOf(const QString &folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// The two ways a save makes its file: unnamed, or under a hidden temporary
// name where the file system has no unnamed files (or /proc cannot name
// one).
struct Way {
  const char *what;
  bool hidden;
};
inline constexpr Way kWays[] = {{"unnamed", false}, {"under a hidden name", true}};

inline void makeFilesThe(const Way &way, DiskCallWatch &watch) {
  if (way.hidden) watch.fail(DiskCall::MakeUnnamed, DiskCallWatch::kEvery, EOPNOTSUPP);
}

// No file can be made beside the one a save replaces (as in a folder the
// user may not write): the save writes in place from the start.
inline void makeNoFileBeside(DiskCallWatch &watch) {
  watch.fail(DiskCall::MakeUnnamed, DiskCallWatch::kEvery, EACCES);
  watch.fail(DiskCall::MakeNamed, DiskCallWatch::kEvery, EACCES);
}

}  // namespace qm::test
