/*
 * Tests how a styles list is written to and read from a .qms file: an 18-byte header of signature
 * and little-endian record count, then fixed 444-byte records. Fixture tests run in a program
 * folder, home, against which bare file names resolve, as the error messages show. Expected files
 * are built with recordBytes and stylesFile; the tests check that load then save keeps the bytes,
 * that bad headers give an empty list and short data a shorter one, and that failed opens and
 * saves name the full path and leave older files as they were.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/core/styles/Styles.h"
#include "platform/base/Exceptions.h"
#include "support/FileLimits.h"
#include "support/StylesFiles.h"

namespace qm {
namespace {

using test::Bytes;
using test::recordBytes;
using test::stylesFile;

class StylesFile : public test::ProgramFolderTest {};

TEST_F(StylesFile, EmptyListIsEighteenBytes) {
  TStyles styles;
  styles.saveToFile("quartzmint.qms");
  const Bytes expected = {0x0D, 0x51, 0x4D, 0x20, 0x53, 0x54, 0x59, 0x4C, 0x45,
                          0x53, 0x20, 0x31, 0x2E, 0x30, 0x00, 0x00, 0x00, 0x00};
  EXPECT_EQ(readFile("quartzmint.qms"), expected);
}

TEST_F(StylesFile, SavedRecordsFollowTheCountInListOrder) {
  TStyles styles;
  ASSERT_TRUE(styles.add("Head", "Arial", 14, 0x000000FF, true, false, true));
  ASSERT_TRUE(styles.add("Body", "Times New Roman", -12, 0x80000008, false, true, false));
  styles.saveToFile("s.qms");
  // The header is a length byte of 13, the thirteen signature characters, then the count as four
  // little-endian bytes; records follow sorted by name, so Body comes before Head although Head
  // was added first.
  Bytes expected = {13, 'Q', 'M', ' ', 'S', 'T', 'Y', 'L', 'E', 'S', ' ', '1', '.', '0', 2, 0, 0, 0};
  const Bytes body = recordBytes("Body", "Times New Roman", -12, 0x80000008, 0, 1, 0);
  const Bytes head = recordBytes("Head", "Arial", 14, 0x000000FF, 1, 0, 1);
  expected.insert(expected.end(), body.begin(), body.end());
  expected.insert(expected.end(), head.begin(), head.end());
  EXPECT_EQ(readFile("s.qms"), expected);
}

TEST_F(StylesFile, LoadThenSaveGivesTheSameBytes) {
  // Three bytes a plain add never writes: the unchanged flag at 143, a stray byte in the name
  // field past the name, and a name length of 200 though the field holds 80; all must load and
  // save back unaltered.
  Bytes odd = recordBytes("Odd", "Courier New", 0, 0x00FFFFFF, 1, 1, 1);
  odd[143] = 1;    // unchanged flag
  odd[10] = 0x7A;  // a byte after the name
  odd[0] = 200;    // a length byte beyond the field
  const Bytes file =
      stylesFile({recordBytes("Zed", "", 8, 0, 0, 0, 0), odd, recordBytes("Zed", "Arial", 72, 0x123456, 0, 0, 1)});
  writeFile("quartzmint.qms", file);
  TStyles styles;
  styles.loadFromFile("quartzmint.qms");
  ASSERT_EQ(styles.count(), 3);
  EXPECT_EQ(styles.getStyle(1).bytes()[0], 200);
  styles.saveToFile("copy.qms");
  EXPECT_EQ(readFile("copy.qms"), file);
}

TEST_F(StylesFile, SavingZeroesOnlyTheReservedBytes) {
  Bytes rec = recordBytes("R", "Arial", 10, 0x0000FF00, 0, 1, 0);
  // Fills reserved bytes 144 to 443 with the low byte of each offset: 200 at offset 200, and 300 &
  // 0xFF = 44 at offset 300.
  for (size_t i = 144; i < 444; ++i) rec[i] = static_cast<uint8_t>(i);
  writeFile("quartzmint.qms", stylesFile({rec}));
  TStyles styles;
  styles.loadFromFile("quartzmint.qms");
  EXPECT_EQ(styles.getStyle(0).bytes()[200], 200) << "held unchanged in memory";
  styles.saveToFile("quartzmint.qms");
  // On save only the reserved area turns to zeros; every other byte stays as loaded.
  std::fill(rec.begin() + 144, rec.end(), 0);
  EXPECT_EQ(readFile("quartzmint.qms"), stylesFile({rec}));
}

TEST_F(StylesFile, AnotherStartReadsAsAnEmptyList) {
  const Bytes good = stylesFile({recordBytes("A", "Arial", 10, 0, 0, 0, 0)});
  const auto changed = [&](size_t at, uint8_t value) {
    Bytes b = good;
    b[at] = value;
    return b;
  };
  // Each case must load without throwing and leave the list empty, dropping the "Old" style added
  // before: a changed last signature character at byte 13, a wrong length byte, a capital turned
  // small, a file cut before or inside the count, an empty file, and a zero or negative count.
  const struct {
    const char *what;
    Bytes bytes;
  } cases[] = {
      {"version 1.1", changed(13, '1')},
      {"first byte 12", changed(0, 12)},
      {"first byte 200", changed(0, 200)},
      {"lower case letter", changed(1, 'q')},
      {"13 bytes", Bytes(good.begin(), good.begin() + 13)},
      {"signature without count", Bytes(good.begin(), good.begin() + 14)},
      {"0 bytes", {}},
      {"count 0", stylesFile({}, 0)},
      {"count -1", stylesFile({recordBytes("A", "Arial", 10, 0, 0, 0, 0)}, -1)},
      {"count -2147483648", stylesFile({recordBytes("A", "Arial", 10, 0, 0, 0, 0)}, INT32_MIN)},
  };
  for (const auto &c : cases) {
    writeFile("quartzmint.qms", c.bytes);
    TStyles styles;
    ASSERT_TRUE(styles.add("Old", "Arial", 10, 0, false, false, false));
    EXPECT_NO_THROW(styles.loadFromFile("quartzmint.qms")) << c.what;
    EXPECT_EQ(styles.count(), 0) << c.what;
  }
}

TEST_F(StylesFile, CountBeyondTheDataReadsOnlyWhatIsThere) {
  const Bytes a = recordBytes("A", "Arial", 10, 0x11, 1, 0, 0);
  const Bytes b = recordBytes("B", "Arial", 12, 0x22, 0, 1, 0);
  // halfB is the first 222 bytes of b; a record cut short is still kept, padded with zeros to 444
  // bytes, which is bPadded.
  Bytes halfB(b.begin(), b.begin() + 222);
  Bytes bPadded = halfB;
  bPadded.resize(444, 0);
  // The records expected follow the data present: a huge count stops at the end of the file, a
  // count of 1 ignores a second record, and a single byte of value 1 becomes a record whose first
  // byte is 1 and the rest zero.
  const struct {
    const char *what;
    Bytes file;
    std::vector<Bytes> records;
  } cases[] = {
      {"count 3, one and a half records", stylesFile({a, halfB}, 3), {a, bPadded}},
      {"huge count, no records", stylesFile({}, INT32_MAX), {}},
      {"huge count, one record", stylesFile({a}, INT32_MAX), {a}},
      {"count 1, two records", stylesFile({a, b}, 1), {a}},
      {"count 1, one byte of a record", stylesFile({Bytes{1}}, 1), {Bytes(1, 1)}},
  };
  for (const auto &c : cases) {
    writeFile("quartzmint.qms", c.file);
    TStyles styles;
    styles.loadFromFile("quartzmint.qms");
    ASSERT_EQ(styles.count(), static_cast<int>(c.records.size())) << c.what;
    for (size_t i = 0; i < c.records.size(); ++i) {
      Bytes want = c.records[i];
      // Expected records are padded to 444 bytes the same way before comparing.
      want.resize(444, 0);
      const auto &got = styles.getStyle(static_cast<int>(i)).bytes();
      EXPECT_EQ(Bytes(got.begin(), got.end()), want) << c.what << " record " << i;
    }
  }
}

TEST_F(StylesFile, MissingFileReadsAsAnEmptyListSilently) {
  TStyles styles;
  ASSERT_TRUE(styles.add("Old", "Arial", 10, 0, false, false, false));
  EXPECT_NO_THROW(styles.loadFromFile("quartzmint.qms"));
  EXPECT_EQ(styles.count(), 0);
  // Loading a missing file empties the list with no error and does not create the file in home.
  EXPECT_FALSE(QFile::exists(home.filePath("quartzmint.qms"))) << "reading never creates it";
}

TEST_F(StylesFile, FileThatCannotBeOpenedNamesItsFullPath) {
  // A folder and a socket named like styles files both fail to open; the message carries home's
  // full path, and the list is emptied even though the load throws.
  ASSERT_TRUE(QDir(home.path()).mkdir("folder.qms"));
  // A socket exists and is no folder, but no one opens it as a file.
  test::SocketFile socket(home.filePath("socket.qms"));
  ASSERT_TRUE(socket.bound());
  for (const char *name : {"folder.qms", "socket.qms"}) {
    TStyles styles;
    ASSERT_TRUE(styles.add("Old", "Arial", 10, 0, false, false, false));
    try {
      styles.loadFromFile(name);
      ADD_FAILURE() << name << " opened";
    } catch (const EFOpenError &e) {
      EXPECT_EQ(e.message(), "Cannot open file " + home.path() + "/" + name);
    }
    EXPECT_EQ(styles.count(), 0) << name;
  }
}

TEST_F(StylesFile, FailedSaveNamesThePathAndKeepsTheOlderFile) {
  const Bytes old = stylesFile({recordBytes("Keep", "Arial", 10, 0, 0, 0, 0)});
  writeFile("quartzmint.qms", old);
  TStyles styles;
  try {
    // Saving into a folder that does not exist throws EFCreateError naming the full path, and the
    // quartzmint.qms already in home keeps its bytes.
    styles.saveToFile("missing/quartzmint.qms");
    ADD_FAILURE() << "saved into a missing folder";
  } catch (const EFCreateError &e) {
    EXPECT_EQ(e.message(), "Cannot create file " + home.path() + "/missing/quartzmint.qms");
  }
  EXPECT_EQ(readFile("quartzmint.qms"), old);
  // A disk that takes only part of the file.
  ASSERT_TRUE(styles.add("New", "Arial", 12, 0, false, false, false));
  {
    // With files limited to 100 bytes, the 18-byte header and the 444-byte record cannot both be
    // written, so the save fails partway with EStreamError; the older file must still hold its old
    // bytes afterwards.
    test::ScopedFileSizeLimit limit(100);
    ASSERT_TRUE(limit.active());
    EXPECT_THROW(styles.saveToFile("quartzmint.qms"), EStreamError);
  }
  EXPECT_EQ(readFile("quartzmint.qms"), old);
}

TEST(StylesDevice, LoadingReplacesTheListAndReadsNoFurtherThanNeeded) {
  const Bytes a = recordBytes("A", "Arial", 10, 0, 0, 0, 0);
  Bytes data = stylesFile({a}, 1);
  // 1000 bytes follow the one record; loading must replace the "Old" list and stop after the
  // header and that record, at position 18 + 444 = 462.
  data.resize(data.size() + 1000, 0xEE);
  QByteArray raw(reinterpret_cast<const char *>(data.data()), static_cast<qsizetype>(data.size()));
  QBuffer buffer(&raw);
  ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
  TStyles styles;
  ASSERT_TRUE(styles.add("Old", "Arial", 10, 0, false, false, false));
  styles.loadFromDevice(buffer);
  EXPECT_EQ(styles.names(), std::vector<std::string>{"A"});
  EXPECT_EQ(buffer.pos(), 18 + 444);
}

}  // namespace
}  // namespace qm
