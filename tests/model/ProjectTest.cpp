/*
 * Checks how TProject keeps its groups and objects, and how it writes and reads project files in
 * the full and old record forms, against bytes built by hand with the RecordBytes helpers. Each
 * test builds a project through its public calls, then compares groups, objects as name@group, the
 * modified flag, the file name or the exact file bytes. Many tests save to a temporary directory
 * and load back, so a disagreement between reader and writer shows as a failed round trip. The
 * later tests fork other processes that change a file after it is opened, and check that saving
 * still writes the bytes that were opened.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <fcntl.h>
#include <functional>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/core/model/QmBanner.h"
#include "app/core/model/QmButton.h"
#include "app/core/model/QmImage.h"
#include "app/core/model/QmLabel.h"
#include "app/core/model/QmPage.h"
#include "app/model/Project.h"
#include "app/model/ProjectFile.h"
#include "model/RecordBytes.h"
#include "platform/base/Exceptions.h"
#include "platform/io/FileIO.h"
#include "support/FileOpenWatch.h"

namespace qm {
namespace {

using namespace qm::test;

// ASSERT_TRUE in a void helper returns only from this helper on failure. The bytes written are
// whatever the case supplies, including empty or cut-short files.
void writeFile(const QString &path, const Bytes &bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(reinterpret_cast<const char *>(bytes.data()), qint64(bytes.size()));
}

std::unique_ptr<TqmPage> page(const std::string &name, const std::string &html = "") {
  auto p = std::make_unique<TqmPage>();
  p->Name = name;
  p->HTML = html;
  return p;
}

// Renders each object as name@group, so an object with no group reads as "z@". The order follows
// objects(), so one vector checks both order and grouping.
std::vector<std::string> names(const TProject &p) {
  std::vector<std::string> n;
  for (const auto &o : p.objects()) n.push_back(o->Name + "@" + o->Group);
  return n;
}

// A full-form page record as the cases expect it: name, group, a 1024-byte reserved block, an
// empty reserved text, the HTML, then a 1024-byte tail, with every string carrying a 32-bit
// length. For ("P1", "B", "<b>") that is 6 + 5 + 1024 + 4 + 7 + 1024 = 2070 bytes.
Bytes pageRecord(const std::string &name, const std::string &group, const std::string &html) {
  return cat({str32(name), str32(group), zeros(1024), str32(""), str32(html), zeros(1024)});
}

TEST(Project, NewProjectIsUnnamedEmptyAndUnchanged) {
  TProject p;
  // A new project carries the default name noname.qm1 rather than an empty one.
  EXPECT_EQ(p.fileName(), "noname.qm1");
  EXPECT_TRUE(p.objects().empty());
  EXPECT_TRUE(p.groups().empty());
  EXPECT_FALSE(p.modified());
}

TEST(Project, EmptyProjectFileInEachForm) {
  QTemporaryDir dir;
  // Full form: a 4-byte length plus the 18-byte signature, an empty group text and a zero object
  // count, so 22 + 4 + 4 = 30 bytes. The old form has a one-byte length and no group text, so 19 +
  // 4 = 23.
  const Bytes full = cat({str32("QUARTZMINT STORAGE"), str32(""), le32(0)});
  const Bytes old = cat({str8("QUARTZMINT STORAGE"), le32(0)});
  ASSERT_EQ(full.size(), 30u);
  ASSERT_EQ(old.size(), 23u);
  struct Case {
    const char *name;
    const Bytes &bytes;
  };
  // Names without the .tqm extension, such as "b", get the full form; the old-form extension
  // matches in any letter case.
  const Case cases[] = {{"a.qm1", full}, {"b", full}, {"c.tqm", old}, {"d.TQM", old}, {"e.TqM", old}};
  for (const Case &c : cases) {
    TProject p;
    const QString path = dir.filePath(c.name);
    p.saveToFile(path);
    EXPECT_EQ(readWholeFile(path), c.bytes) << c.name;
    // Saving also takes the path as the project's file name.
    EXPECT_EQ(p.fileName(), path);
    TProject q;
    q.loadFromFile(path);
    EXPECT_TRUE(q.objects().empty());
    EXPECT_TRUE(q.groups().empty());
  }
}

TEST(Project, FormIsChosenByTheExtension) {
  struct Case {
    const char *name;
    RecordForm form;
  };
  // Only the last path component's extension decides. A .tqm folder, .tqm.bak, .tqmx or a bare
  // "tqm" all give the full form, while a name that is just ".tqm" counts as that extension.
  const Case cases[] = {
      {"x.tqm", RecordForm::Old},          {"x.TQM", RecordForm::Old},      {"x.TqM", RecordForm::Old},
      {"/a/b.c/x.tqm", RecordForm::Old},   {".tqm", RecordForm::Old},       {"x.qm1", RecordForm::Full},
      {"x.tqm.bak", RecordForm::Full},     {"x", RecordForm::Full},         {"tqm", RecordForm::Full},
      {"dir.tqm/x.qm1", RecordForm::Full}, {"dir.tqm/x", RecordForm::Full}, {"x.tqmx", RecordForm::Full},
      {"x.tq", RecordForm::Full},
  };
  for (const Case &c : cases) EXPECT_EQ(projectFormForName(c.name), c.form) << c.name;
}

TEST(Project, GroupTextSplitsAtEveryLineEnd) {
  using L = std::vector<std::string>;
  struct Case {
    std::string text;
    L lines;
  };
  // CR, LF and CRLF each end one line, so "\n\r" is two ends with an empty line between them. A
  // final line end adds no empty line, and empty text gives no lines.
  const Case cases[] = {
      {"A\r\nB\r\n", {"A", "B"}},
      {"A\r\nB", {"A", "B"}},
      {"A\nB\r", {"A", "B"}},
      {"A\n\rB", {"A", "", "B"}},
      {"", {}},
      {"\r\n", {""}},
      {"A\r\n\r\nB", {"A", "", "B"}},
      {"New Group\r\n", {"New Group"}},
  };
  for (const Case &c : cases) EXPECT_EQ(splitLines(c.text), c.lines) << c.text;
}

TEST(Project, GroupOperationsAndWhatTheyMarkChanged) {
  struct Case {
    const char *what;
    std::function<void(TProject &)> act;
    std::vector<std::string> groups;
    std::vector<std::string> objects;
    bool modified;
  };
  // Every case starts from groups [A, B] and objects x@A, y@B, z@(none),
  // unmodified.
  const Case cases[] = {
      {"add new",
       [](TProject &p) { EXPECT_TRUE(p.addGroup("New Group")); },
       {"A", "B", "New Group"},
       {"x@A", "y@B", "z@"},
       true},
      {"add existing", [](TProject &p) { EXPECT_FALSE(p.addGroup("A")); }, {"A", "B"}, {"x@A", "y@B", "z@"}, false},
      {"add other case",
       [](TProject &p) { EXPECT_TRUE(p.addGroup("a")); },
       {"A", "B", "a"},
       {"x@A", "y@B", "z@"},
       true},
      {"rename", [](TProject &p) { p.renameGroup("A", "C"); }, {"C", "B"}, {"x@C", "y@B", "z@"}, true},
      {"rename to same", [](TProject &p) { p.renameGroup("A", "A"); }, {"A", "B"}, {"x@A", "y@B", "z@"}, false},
      {"rename missing", [](TProject &p) { p.renameGroup("Q", "C"); }, {"A", "B"}, {"x@A", "y@B", "z@"}, false},
      {"rename onto other", [](TProject &p) { p.renameGroup("A", "B"); }, {"B", "B"}, {"x@B", "y@B", "z@"}, true},
      {"delete", [](TProject &p) { p.deleteGroup("A"); }, {"B"}, {"y@B", "z@"}, true},
      {"delete missing", [](TProject &p) { p.deleteGroup("Q"); }, {"A", "B"}, {"x@A", "y@B", "z@"}, false},
      {"delete of duplicates",
       [](TProject &p) {
         // Renaming A onto B leaves two entries named B. Clearing the flag before the delete shows
         // that the delete itself marks the change. The expected result keeps one B entry, while
         // both objects that were in B are gone.
         p.renameGroup("A", "B");
         p.setModified(false);
         p.deleteGroup("B");
       },
       {"B"},
       {"z@"},
       true},
      {"add object", [](TProject &p) { p.addObject("B", page("w")); }, {"A", "B"}, {"x@A", "y@B", "z@", "w@B"}, true},
      {"remove object",
       [](TProject &p) {
         // removeObject hands the object back to the caller; index 1 is y, the second object added
         // in the setup.
         auto taken = p.removeObject(p.objects()[1].get());
         ASSERT_TRUE(taken);
         EXPECT_EQ(taken->Name, "y");
       },
       {"A", "B"},
       {"x@A", "z@"},
       true},
      {"remove foreign object",
       [](TProject &p) {
         // This object was never added to the project, so removal gives nothing back and leaves
         // the flag unset.
         TqmPage other;
         EXPECT_FALSE(p.removeObject(&other));
       },
       {"A", "B"},
       {"x@A", "y@B", "z@"},
       false},
      {"rename object",
       [](TProject &p) { p.renameObject(*p.objects()[2], "v"); },
       {"A", "B"},
       {"x@A", "y@B", "v@"},
       true},
      {"rename object to same",
       [](TProject &p) { p.renameObject(*p.objects()[2], "z"); },
       {"A", "B"},
       {"x@A", "y@B", "z@"},
       false},
  };
  // Each case gets a fresh project built the same way, so no act sees another case's changes.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    TProject p;
    p.addGroup("A");
    p.addGroup("B");
    p.addObject("A", page("x"));
    p.addObject("B", page("y"));
    p.addObject("", page("z"));
    // Clearing the flag after setup makes the expected modified value reflect only the case's act.
    p.setModified(false);
    c.act(p);
    EXPECT_EQ(p.groups(), c.groups);
    EXPECT_EQ(names(p), c.objects);
    EXPECT_EQ(p.modified(), c.modified);
  }
}

TEST(Project, PagesAndGroupsInTheFullForm) {
  QTemporaryDir dir;
  TProject p;
  p.addGroup("A");
  p.addGroup("B");
  p.addObject("B", page("P1", "<b>"));
  p.addObject("", page("P2"));
  const QString path = dir.filePath("pages.qm1");
  p.saveToFile(path);
  EXPECT_FALSE(p.modified());
  // The group text is str32 of "A\r\nB\r\n", length 6, with each name followed by CR LF. Then come
  // the count 2 and each page, preceded by the 32-bit kind value 5 that the writer puts before it.
  const Bytes expected = cat({str32("QUARTZMINT STORAGE"), Bytes{6, 0, 0, 0, 'A', 13, 10, 'B', 13, 10}, le32(2),
                              le32(5), pageRecord("P1", "B", "<b>"), le32(5), pageRecord("P2", "", "")});
  const Bytes written = readWholeFile(path);
  EXPECT_EQ(written, expected);

  TProject q;
  // Set before loading, to show that a successful load clears the flag.
  q.setModified(true);
  q.loadFromFile(path);
  EXPECT_FALSE(q.modified());
  EXPECT_EQ(q.groups(), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(names(q), (std::vector<std::string>{"P1@B", "P2@"}));
  const QString again = dir.filePath("again.qm1");
  // Saving the loaded project must reproduce the first file byte for byte.
  q.saveToFile(again);
  EXPECT_EQ(readWholeFile(again), written);
}

TEST(Project, AFolderNameListedTwiceIsOneFolder) {
  // Group lines as a damaged or hand-made file may hold them: repeats of
  // every name, thousands of times over.
  std::string lines;
  // This makes 12,000 group lines holding only three distinct names. Loading keeps the first
  // appearance of each, giving the order B, A, C.
  for (int i = 0; i < 3000; ++i) lines += "B\r\nA\r\nB\r\nC\r\n";
  const Bytes file = cat({str32("QUARTZMINT STORAGE"), str32(lines), le32(2), le32(5), pageRecord("P1", "B", "<b>"),
                          le32(5), pageRecord("P2", "A", "")});
  TProject p;
  p.loadFromBytes(file, RecordForm::Full);
  EXPECT_EQ(p.groups(), (std::vector<std::string>{"B", "A", "C"}));
  EXPECT_EQ(names(p), (std::vector<std::string>{"P1@B", "P2@A"}));
  // Saving writes the deduplicated list, so the repeats do not carry into the next file.
  EXPECT_EQ(p.saveToBytes(RecordForm::Full),
            cat({str32("QUARTZMINT STORAGE"), str32("B\r\nA\r\nC\r\n"), le32(2), le32(5), pageRecord("P1", "B", "<b>"),
                 le32(5), pageRecord("P2", "A", "")}));
}

TEST(Project, OpeningDecodesNoPictureAndSavingWritesTheSameBytes) {
  QTemporaryDir dir;
  TProject p;
  // One picture per pixel format, so lazy loading is checked for each stored layout.
  for (PixelFormat format : {PixelFormat::Bit32, PixelFormat::Bit24, PixelFormat::Bit8}) {
    auto image = std::make_unique<TqmImage>();
    image->Bitmap = TBitmap(7, 5, format);
    // The 8-bit bitmap takes a small fill value instead of a 32-bit colour; the other two are
    // filled with the colour checked at the end.
    image->Bitmap.edit().fill(format == PixelFormat::Bit8 ? 3 : 0xFF336699);
    p.addObject("", std::move(image));
  }
  const QString path = dir.filePath("pictures.qm1"), again = dir.filePath("again.qm1");
  p.saveToFile(path);
  TProject q;
  q.loadFromFile(path);
  // The width is known from the stored bytes while the picture stays undecoded.
  for (const auto &o : q.objects()) {
    EXPECT_EQ(o->picture()->width(), 7);
    EXPECT_FALSE(o->picture()->isDecoded());
  }
  // Saving an undecoded picture writes its stored bytes back, so the second file matches the first
  // and object 0 stays undecoded after the save.
  q.saveToFile(again);
  EXPECT_EQ(readWholeFile(again), readWholeFile(path));
  EXPECT_FALSE(q.objects()[0]->picture()->isDecoded());
  // Asking for image() decodes at last. (6, 4) is the bottom-right pixel of the 7 by 5 picture of
  // object 0, the 32-bit one.
  EXPECT_EQ(q.objects()[0]->picture()->image().pixel(6, 4), 0xFF336699u);
}

// Saves three 32-bit pictures of 400 x 300, each of its own colour: a
// project file of more than 1 MB.
void saveLargeProject(const QString &path) {
  TProject p;
  for (int i = 0; i < 3; ++i) {
    auto image = std::make_unique<TqmImage>();
    image->Bitmap = TBitmap(400, 300, PixelFormat::Bit32);
    // For i = 0, 1, 2 the colours are 0x102030, 0x204060 and 0x306090 with full alpha. Each
    // picture holds 400 × 300 × 4 = 480,000 pixel bytes, so three exceed 1 MB.
    image->Bitmap.edit().fill(0xFF000000u | uint32_t(0x102030 * (i + 1)));
    p.addObject("", std::move(image));
  }
  p.saveToFile(path);
}

// Whether every picture shows the colour saveLargeProject gave it.
bool picturesAsMade(const TProject &p) {
  if (p.objects().size() != 3) return false;
  for (int i = 0; i < 3; ++i) {
    const QImage image = p.objects()[size_t(i)]->picture()->image();
    const QRgb colour = 0xFF000000u | uint32_t(0x102030 * (i + 1));
    // Two corners and the centre sample the start, middle and end of each picture's pixels.
    if (image.size() != QSize(400, 300) || image.pixel(0, 0) != colour || image.pixel(399, 299) != colour ||
        image.pixel(200, 150) != colour)
      return false;
  }
  return true;
}

// Runs `change` in a child process, as another program changing the file
// would; true when it succeeded there.
bool changedByAnotherProcess(const std::function<bool()> &change) {
  const pid_t child = fork();
  // _Exit leaves the child without running destructors or exit handlers; its exit status carries
  // the result.
  if (child == 0) std::_Exit(change() ? 0 : 1);
  int status = 0;
  // child > 0 rules out a failed fork (-1), and only a normal exit with status 0 counts as
  // success.
  return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool writeAllTo(int fd, const void *data, size_t size) {
  // Taking open's result directly makes a failed open (-1) fail here; a short write also counts as
  // failure.
  return fd >= 0 && ::write(fd, data, size) == ssize_t(size) && ::close(fd) == 0;
}

// The project holds the bytes it opened: whatever another program does to
// the file afterwards, saving writes exactly what was opened, and the
// pictures show what they showed. The file is large: a reader that kept
// large files only as a view of the disk would fail here.
TEST(Project, SavesWhatWasOpenedWhateverAnotherProgramDidToTheFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath("large.qm1");
  const QByteArray name = QFile::encodeName(path), other = QFile::encodeName(dir.filePath("other.qm1"));
  // 64 KiB of zeros for the in-place overwrite case.
  const std::vector<uint8_t> zeros(65536, 0);
  struct Case {
    const char *what;
    std::function<bool()> change;
  };
  // clang-format off
  const Case cases[] = {
      {"opened for reading with O_TRUNC", [&] { return ::close(::open(name.constData(), O_RDONLY | O_TRUNC)) == 0; }},
      {"cut short with ftruncate", [&] {
         const int fd = ::open(name.constData(), O_WRONLY);
         // Truncating to 4096 keeps only the head of a file larger than 1 MiB.
         return fd >= 0 && ::ftruncate(fd, 4096) == 0 && ::close(fd) == 0; }},
      {"written over in place", [&] {
         const int fd = ::open(name.constData(), O_WRONLY);
         // Overwrites 64 KiB at offset 500,000, inside the pixel data; the file keeps its size
         // because 500,000 + 65,536 lies within it.
         return fd >= 0 && ::pwrite(fd, zeros.data(), zeros.size(), 500000) == ssize_t(zeros.size()) &&
                ::close(fd) == 0; }},
      {"emptied and written anew", [&] {
         // Truncates the file, then writes 13 bytes of text.
         return writeAllTo(::open(name.constData(), O_WRONLY | O_TRUNC), "not a project", 13); }},
      {"replaced by a rename", [&] {
         // The new file is a separate file that rename puts in place under the project's path.
         return writeAllTo(::open(other.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644), "not a project", 13) &&
                ::rename(other.constData(), name.constData()) == 0; }},
      {"deleted", [&] { return ::unlink(name.constData()) == 0; }},
  };
  // clang-format on
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a freshly saved file, since the previous case left it changed or gone.
    saveLargeProject(path);
    const Bytes opened = readWholeFile(path);
    // Guards the test's premise that the file is at least 1 MiB (1 << 20 bytes).
    ASSERT_GE(opened.size(), size_t(1) << 20);
    TProject q;
    q.loadFromFile(path);
    ASSERT_TRUE(changedByAnotherProcess(c.change));
    // The change must really have altered or removed the file; otherwise the case would pass
    // without proving anything.
    ASSERT_FALSE(QFile::exists(path) && readWholeFile(path) == opened) << "the file did not change";
    EXPECT_TRUE(picturesAsMade(q));
    // Saving to the same path must write the opened bytes, not what the file holds now.
    q.saveToFile(path);
    EXPECT_EQ(readWholeFile(path), opened);
  }
}

// The same for a program that is stopped while another empties the file,
// then goes on and saves.
TEST(Project, SavesWhatWasOpenedAfterBeingStoppedWhileTheFileWasEmptied) {
  QTemporaryDir dir;
  const QString path = dir.filePath("large.qm1");
  const QByteArray saved = QFile::encodeName(dir.filePath("saved.qm1"));
  saveLargeProject(path);
  const Bytes opened = readWholeFile(path);
  // ready carries the child's word that it has loaded, and go tells it to save. A read on either
  // pipe blocks until the other side writes.
  int ready[2], go[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(go), 0);
  const pid_t opener = fork();
  if (opener == 0) {
    // The opener: opens, says so, waits for the word, then saves. It saves
    // with plain writes: a child of a threaded program keeps to those.
    char c = 0;
    try {
      TProject q;
      q.loadFromFile(path);
      // Exit code 2 means the pipe exchange failed. Later, 3 means a failed write or wrong
      // pictures, and 4 means an exception.
      if (::write(ready[1], "r", 1) != 1 || ::read(go[0], &c, 1) != 1) std::_Exit(2);
      const Bytes bytes = q.saveToBytes(RecordForm::Full);
      const bool written =
          writeAllTo(::open(saved.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644), bytes.data(), bytes.size());
      std::_Exit(written && picturesAsMade(q) ? 0 : 3);
    } catch (...) {
      std::_Exit(4);
    }
  }
  ASSERT_GT(opener, 0);
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  // Stopping the child only after it reports ready means the file is emptied after loading, while
  // the child cannot run.
  ASSERT_EQ(::kill(opener, SIGSTOP), 0);
  int status = 0;
  // With WUNTRACED, waitpid returns on the stop, so the truncation below happens only once the
  // child is really stopped.
  ASSERT_EQ(::waitpid(opener, &status, WUNTRACED), opener);
  ASSERT_TRUE(WIFSTOPPED(status));
  // Leaves a one-byte file in place of the project.
  EXPECT_TRUE(writeAllTo(::open(QFile::encodeName(path).constData(), O_WRONLY | O_TRUNC), "x", 1));
  ASSERT_EQ(::kill(opener, SIGCONT), 0);
  // Sent after SIGCONT; the child stays blocked in read until this byte arrives.
  ASSERT_EQ(::write(go[1], "g", 1), 1);
  ASSERT_EQ(::waitpid(opener, &status, 0), opener);
  for (int fd : {ready[0], ready[1], go[0], go[1]}) ::close(fd);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The child's output must equal the file as it was before the truncation.
  EXPECT_EQ(readWholeFile(QFile::decodeName(saved)), opened);
}

TEST(Project, OldFormLosesGroupsAndReadsBackWithout) {
  QTemporaryDir dir;
  TProject p;
  p.addGroup("A");
  p.addObject("A", page("P1", "<b>"));
  const QString path = dir.filePath("old.Tqm");
  p.saveToFile(path);
  // The old form has one-byte string lengths and no group text. After count 1 and kind 5 come the
  // name, an empty reserved text, the HTML and a 1024-byte tail; group A is written nowhere.
  const Bytes expected =
      cat({str8("QUARTZMINT STORAGE"), le32(1), le32(5), str8("P1"), str8(""), str8("<b>"), zeros(1024)});
  EXPECT_EQ(readWholeFile(path), expected);
  TProject q;
  q.loadFromFile(path);
  // Reading back gives no groups and P1 without its group.
  EXPECT_TRUE(q.groups().empty());
  EXPECT_EQ(names(q), (std::vector<std::string>{"P1@"}));
}

TEST(Project, SignatureDecidesWhetherAFileIsAProject) {
  // Object count 1 and kind 5 are shared by both page layouts; fullPage also starts with an empty
  // 32-bit group text, which oldPage lacks.
  const Bytes onePage = cat({le32(1), le32(5)});
  const Bytes oldPage = cat({onePage, str8("P"), str8(""), str8(""), zeros(1024)});
  const Bytes fullPage = cat({str32(""), onePage, pageRecord("P", "", "")});
  struct Case {
    const char *name;
    Bytes bytes;
    bool loads;
  };
  // A .qm1 name expects a signature with a 32-bit length, and .tqm one with an 8-bit length. An
  // 8-bit signature in a .qm1 file, or a 32-bit one in a .tqm file, is refused.
  const Case cases[] = {
      {"ok.qm1", cat({str32("QUARTZMINT STORAGE"), fullPage}), true},
      {"older.tqm", cat({str8("Quartz Mint Stream"), oldPage}), true},
      {"ours.tqm", cat({str8("QUARTZMINT STORAGE"), oldPage}), true},
      // A full-form signature of the older text switches the rest to the old form.
      {"switch.qm1", cat({str32("Quartz Mint Stream"), oldPage}), true},
      {"wrong.qm1", cat({str32("QUARTZMINT STORAGF"), fullPage}), false},
      {"lower.qm1", cat({str32("quartzmint storage"), fullPage}), false},
      {"short.qm1", Bytes{0x12, 0, 0}, false},
      {"empty.qm1", Bytes{}, false},
      {"older.qm1", cat({str8("Quartz Mint Stream"), oldPage}), false},
      {"full.tqm", cat({str32("QUARTZMINT STORAGE"), fullPage}), false},
  };
  QTemporaryDir dir;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = dir.filePath(c.name);
    writeFile(path, c.bytes);
    TProject p;
    // Set before the load, so a refused file can be seen to leave the flag as it was, while a
    // loaded one clears it.
    p.setModified(true);
    if (c.loads) {
      p.loadFromFile(path);
      EXPECT_EQ(names(p), (std::vector<std::string>{"P@"}));
      EXPECT_FALSE(p.modified());
    } else {
      try {
        p.loadFromFile(path);
        ADD_FAILURE() << "loaded";
      } catch (const EFormatError &e) {
        EXPECT_EQ(e.message(), "Error file format.");
      }
      EXPECT_TRUE(p.objects().empty());
      EXPECT_TRUE(p.modified());
    }
    // The file name is taken from the path whether or not loading succeeded.
    EXPECT_EQ(p.fileName(), path);
  }
}

TEST(Project, UnknownKindEndsTheLoadKeepingWhatWasRead) {
  // 0, 6 and -1 are kinds that no record reads; -1 is written as 0xFFFFFFFF.
  for (int32_t code : {0, 6, -1}) {
    // The count says 3, but reading stops with EFormatError at the second record's kind, and the
    // page read before it stays in the project.
    const Bytes bytes = cat({str32("QUARTZMINT STORAGE"), str32(""), le32(3), le32(5), pageRecord("P", "", ""),
                             le32(uint32_t(code)), pageRecord("Q", "", "")});
    TProject p;
    EXPECT_THROW(p.loadFromBytes(bytes, RecordForm::Full), EFormatError) << code;
    EXPECT_EQ(names(p), (std::vector<std::string>{"P@"}));
  }
}

TEST(Project, MissingFileCannotBeOpened) {
  QTemporaryDir dir;
  const QString path = dir.filePath("none.qm1");
  TProject p;
  try {
    p.loadFromFile(path);
    FAIL();
  } catch (const EFOpenError &e) {
    EXPECT_EQ(e.message(), "Cannot open file " + path);
  }
}

TEST(Project, ReadOnlyProjectOpens) {
  QTemporaryDir dir;
  const QString path = dir.filePath("ro.qm1");
  TProject p;
  p.addObject("", page("P"));
  p.saveToFile(path);
  // The permissions stop other users; the watch shows for root as well that
  // opening asks for no write access.
  ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
  test::FileOpenWatch watch(path);
  ASSERT_TRUE(watch.active());
  TProject q;
  q.loadFromFile(path);
  EXPECT_EQ(names(q), (std::vector<std::string>{"P@"}));
  const test::FileOpenWatch::Seen seen = watch.seen();
  // Loading opens the file exactly once, and closes it after reading but never after writing.
  EXPECT_EQ(seen.opened, 1);
  EXPECT_EQ(seen.closedAfterReading, 1);
  EXPECT_EQ(seen.closedAfterWriting, 0);
}

TEST(Project, FailedSaveKeepsTheOldFileAndName) {
  QTemporaryDir dir;
  const QString path = dir.filePath("keep.tqm");
  TProject p;
  p.addObject("", page("P", "short"));
  p.saveToFile(path);
  const Bytes before = readWholeFile(path);

  // 256 characters is one more than a one-byte length can state (0 to 255), so the old form cannot
  // hold this page.
  p.addObject("", page("Long", std::string(256, 'h')));
  const QString other = dir.filePath("other.tqm");
  try {
    p.saveToFile(other);
    FAIL();
  } catch (const ETextTooLong &e) {
    EXPECT_EQ(e.message(), "Text too long for the 1.x project format.");
  }
  // The refused save leaves no file at the new path.
  EXPECT_FALSE(QFile::exists(other));
  // Saving over the existing file is refused as well, and its bytes stay as they were.
  EXPECT_THROW(p.saveToFile(path), ETextTooLong);
  EXPECT_EQ(readWholeFile(path), before);
  EXPECT_EQ(p.fileName(), path);
  EXPECT_TRUE(p.modified());

  // A path under missing folders fails at creation with EFCreateError; the file name and flag stay
  // as before.
  const QString nowhere = dir.filePath("no/such/folder/x.qm1");
  try {
    p.saveToFile(nowhere);
    FAIL();
  } catch (const EFCreateError &e) {
    EXPECT_EQ(e.message(), "Cannot create file " + nowhere);
  }
  EXPECT_EQ(p.fileName(), path);
  EXPECT_TRUE(p.modified());
}

// A project too large for the reader is refused before anything is
// written: no save leaves a file that then never opens.
TEST(Project, NoSaveWritesAFileThatCannotBeOpenedAgain) {
  QTemporaryDir dir;
  TProject p;
  p.addGroup("G");
  // Four pages of 600 characters each make a full-form file well over 2000 bytes.
  for (int i = 0; i < 4; ++i) p.addObject("G", page("P" + std::to_string(i), std::string(600, 'h')));
  const size_t size = p.saveToBytes(RecordForm::Full).size();
  ASSERT_GT(size, 2000u);
  // At the limit it saves and opens again.
  const QString path = dir.filePath("fits.qm1");
  // The limit is inclusive: a file of exactly maxFileBytes saves and loads.
  p.setMaxFileBytes(size);
  p.saveToFile(path);
  TProject q;
  q.setMaxFileBytes(size);
  q.loadFromFile(path);
  EXPECT_EQ(names(q), names(p));
  // One byte less, and the reader refuses that file, so the writer refuses it.
  TProject r;
  r.setMaxFileBytes(size - 1);
  // EReadError from a reader one byte under the limit shows this file cannot be read under it.
  EXPECT_THROW(r.loadFromFile(path), EReadError);
  // Adding a page makes the project larger still, so any save under the lowered limit must be
  // refused.
  p.addObject("", page("New"));
  p.setMaxFileBytes(size - 1);
  const Bytes before = readWholeFile(path);
  const QString other = dir.filePath("other.qm1");
  for (const QString &target : {other, path}) {
    try {
      p.saveToFile(target);
      FAIL();
    } catch (const EProjectTooLarge &e) {
      // The limit appears with English digit grouping, such as 1,234.
      EXPECT_EQ(e.message(), "Cannot save " + target + ": a project file may hold at most " +
                                 QLocale(QLocale::English).toString(qlonglong(size - 1)) + " bytes");
    }
  }
  EXPECT_FALSE(QFile::exists(other));
  EXPECT_EQ(readWholeFile(path), before);
  EXPECT_EQ(p.fileName(), path);
  EXPECT_TRUE(p.modified());
  // Hidden is included so that a leftover temporary dot-file would show; only fits.qm1 may remain.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"fits.qm1"});
}

// The limit holds after the last object too: a project that only its last
// object carries past the limit, by a single byte, is refused, and the
// project's limit is the reader's.
TEST(Project, NoLastObjectCarriesAFilePastTheLimit) {
  // The project's default limit is the reader's kMaxFileBytes constant.
  EXPECT_EQ(TProject().maxFileBytes(), size_t(kMaxFileBytes));
  QTemporaryDir dir;
  TProject p;
  p.addGroup("G");
  for (int i = 0; i < 3; ++i) p.addObject("G", page("P" + std::to_string(i), std::string(600, 'h')));
  const size_t size = p.saveToBytes(RecordForm::Full).size();
  const QString path = dir.filePath("p.qm1");
  // With three pages, the saved size exceeds size - 1 by exactly one byte.
  p.setMaxFileBytes(size - 1);
  EXPECT_THROW(p.saveToFile(path), EProjectTooLarge);
  EXPECT_FALSE(QFile::exists(path));
  p.setMaxFileBytes(size);
  p.saveToFile(path);
  // The file written at the limit is exactly size bytes.
  EXPECT_EQ(QFileInfo(path).size(), qint64(size));
}

}  // namespace
}  // namespace qm
