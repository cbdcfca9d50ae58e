/*
 * Checks readWholeFileShared, which maps files of at least kMinMappedFileBytes where the file
 * system grants a read lease and reads other files into memory. mappedFileCount counts live
 * mappings, and each mapping goes when its SharedBytes does. The tests check that held bytes keep
 * their content while other programs write, truncate or replace the file. They also check that the
 * mapping table has bounded room, and that setCopyBeforeWriters(false) lets lost pages read as
 * zeros.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include "platform/io/FileIO.h"
#include "platform/io/FileMapping.h"

namespace qm {
namespace {

std::vector<uint8_t> patterned(size_t size, unsigned seed = 7) {
  std::vector<uint8_t> bytes(size);
  // The i / 4099 term shifts the pattern every 4099 bytes, so pages at different offsets differ
  // and a page read from the wrong place shows.
  for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(i * seed + i / 4099);
  return bytes;
}

bool same(const SharedBytes &held, const std::vector<uint8_t> &bytes) {
  // Lengths are compared first, because std::equal over the expected bytes alone would read past a
  // shorter held span.
  return held.size == bytes.size() && std::equal(bytes.begin(), bytes.end(), held.span().begin());
}

// Whether files in `dir` can be leased at all (not on some network or
// layered file systems); where they cannot, files are read, and the tests
// below that only make sense for a mapping are skipped.
bool leasesWorkIn(const QTemporaryDir &dir) {
  const QString path = dir.filePath("probe");
  saveFileAtomic(path, patterned(16));
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  // A file system that cannot grant a read lease fails here; the probe is closed at once, which
  // drops the lease.
  const bool works = fd >= 0 && fcntl(fd, F_SETLEASE, F_RDLCK) == 0;
  if (fd >= 0) ::close(fd);
  return works;
}

// Runs a shell command as another program would: empty when it ended well
// in time (a writer the lease held back for good would not), else why not.
QString runShell(const QString &command) {
  QProcess sh;
  sh.start("sh", {"-c", command});
  // The 20-second bound means a writer blocked for good fails the test instead of hanging it.
  if (!sh.waitForFinished(20000)) return "still running: " + command;
  if (sh.exitStatus() != QProcess::NormalExit || sh.exitCode() != 0)
    return QString::fromLocal8Bit(sh.readAllStandardError());
  return {};
}

// Twice the threshold plus 4097 bytes, so the file spans many pages with an odd tail and is mapped
// wherever leases work.
const size_t kLarge = size_t(kMinMappedFileBytes) * 2 + 4097;

TEST(FileMapping, LargeFilesAreMappedAndSmallOnesRead) {
  QTemporaryDir dir;
  const bool leases = leasesWorkIn(dir);
  const size_t min = size_t(kMinMappedFileBytes);
  // Sizes on both sides of the threshold: min - 1 is read, while min itself is mapped.
  for (const size_t size : {size_t(0), size_t(4096), min - 1, min, min + 1, kLarge}) {
    const QString path = dir.filePath(QString("f%1").arg(size));
    const std::vector<uint8_t> bytes = patterned(size);
    saveFileAtomic(path, bytes);
    const int before = mappedFileCount();
    {
      const SharedBytes held = readWholeFileShared(path);
      EXPECT_TRUE(same(held, bytes)) << size;
      // While held, a mapped size adds exactly one mapping; leaving the block releases it, and the
      // count returns to before.
      EXPECT_EQ(mappedFileCount() - before, leases && size >= min ? 1 : 0) << size;
    }
    EXPECT_EQ(mappedFileCount(), before) << size;
  }
}

TEST(FileMapping, HeldBytesStayWhenAnotherProgramWritesTheFile) {
  struct Case {
    const char *what;
    const char *command;  // %1 is the file
  };
  // Each command changes the file in another way: truncation to zero or to one page, a shorter
  // rewrite, zeroing the first three pages in place, and an append.
  const Case cases[] = {
      {"emptied", ": > '%1'"},
      {"shortened", "dd if=/dev/null of='%1' bs=4096 seek=1 status=none"},
      {"rewritten shorter", "printf 'other' > '%1'"},
      {"overwritten in place", "dd if=/dev/zero of='%1' bs=4096 count=3 conv=notrunc status=none"},
      {"appended to", "printf 'more' >> '%1'"},
  };
  QTemporaryDir dir;
  for (const Case &c : cases) {
    const QString path = dir.filePath("held");
    const std::vector<uint8_t> bytes = patterned(kLarge);
    saveFileAtomic(path, bytes);
    const SharedBytes held = readWholeFileShared(path);
    ASSERT_EQ(runShell(QString(c.command).arg(path)).toStdString(), "") << c.what;
    // This proves the writer really changed the file, so the check on the held bytes that follows
    // is not trivially true.
    EXPECT_NE(readWholeFile(path), bytes) << c.what << ": the writer changed nothing";
    EXPECT_TRUE(same(held, bytes)) << c.what;
  }
}

TEST(FileMapping, SavingOverTheFileKeepsHeldBytes) {
  QTemporaryDir dir;
  const QString path = dir.filePath("held");
  const std::vector<uint8_t> bytes = patterned(kLarge);
  saveFileAtomic(path, bytes);
  const SharedBytes held = readWholeFileShared(path);
  // The save replaces the file under its name, yet the held bytes still show the old content.
  saveFileAtomic(path, patterned(100, 3));
  EXPECT_TRUE(same(held, bytes));
  EXPECT_EQ(readWholeFile(path), patterned(100, 3));
}

TEST(FileMapping, FilesBeyondTheTableAreRead) {
  QTemporaryDir dir;
  const int before = mappedFileCount();
  std::vector<std::vector<uint8_t>> contents;
  std::vector<SharedBytes> held;
  // Eighty files of exactly the threshold size are held at once, more than the table holds, so the
  // later ones must be read instead of mapped.
  for (unsigned i = 0; i < 80; ++i) {
    const QString path = dir.filePath(QString("f%1").arg(i));
    contents.push_back(patterned(size_t(kMinMappedFileBytes), 2 * i + 1));
    saveFileAtomic(path, contents.back());
    held.push_back(readWholeFileShared(path));
  }
  // At most 64 mappings are live at a time; every held copy still matches, and clearing them all
  // returns the count to its start.
  EXPECT_LE(mappedFileCount(), 64);
  for (size_t i = 0; i < held.size(); ++i) EXPECT_TRUE(same(held[i], contents[i])) << i;
  held.clear();
  EXPECT_EQ(mappedFileCount(), before);
}

// Copying is off, so the truncation takes pages from under the mapping, as a
// pulled-out drive would.
TEST(FileMapping, PagesThatGoAwayReadAsZeros) {
  QTemporaryDir dir;
  if (!leasesWorkIn(dir)) GTEST_SKIP() << "files here cannot be leased, so they are read";
  const QString path = dir.filePath("held");
  const std::vector<uint8_t> bytes = patterned(kLarge);
  saveFileAtomic(path, bytes);
  const int before = mappedFileCount();
  const SharedBytes held = readWholeFileShared(path);
  ASSERT_EQ(mappedFileCount(), before + 1);
  // Copying is off only around the truncation and is turned back on before any assertion could end
  // the test.
  setCopyBeforeWriters(false);
  const QString truncated = runShell(QString("dd if=/dev/null of='%1' bs=4096 seek=1 status=none").arg(path));
  setCopyBeforeWriters(true);
  ASSERT_EQ(truncated.toStdString(), "");
  // Truncating to one page (seek=1 with bs=4096) keeps the first 4096 bytes; every byte after that
  // must read as zero in the held bytes.
  std::vector<uint8_t> expected(kLarge, 0);
  std::copy_n(bytes.begin(), 4096, expected.begin());
  EXPECT_TRUE(same(held, expected));
}

}  // namespace
}  // namespace qm
