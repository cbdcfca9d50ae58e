// A save is judged against the kernel: the same path opened to write
// (O_WRONLY | O_CREAT) by the same user, with the system's protections of
// sticky folders on and off. What the kernel refuses, the save refuses;
// what it writes, the save writes, and the folder's tree (contents, owners,
// modes, access lists and attributes) ends the same.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <optional>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "platform/base/Exceptions.h"
#include "platform/io/FileIO.h"
#include "platform/io/SystemProtections.h"
#include "support/AccessLists.h"
#include "support/ChildProcess.h"
#include "support/FileTrees.h"

namespace qm {
namespace {

struct stat statOf(mode_t mode, uid_t owner) {
  struct stat st {};
  st.st_mode = mode;
  st.st_uid = owner;
  return st;
}

TEST(SystemProtections, LinksAndFilesInStickyFoldersAreJudgedAsTheKernelJudgesThem) {
  constexpr uid_t me = 1000, other = 1001, folderOwner = 0;
  const SystemProtections on{1, 2}, regularOnlyWorldWritable{1, 1}, off{0, 0};
  const struct {
    const char *what;
    mode_t folder;
    uid_t owner;  // of the link or the file
    SystemProtections rules;
    bool allowed;
  } cases[] = {
      {"another's in a sticky folder anyone may write", S_IFDIR | 01777, other, on, false},
      {"one's own there", S_IFDIR | 01777, me, on, true},
      {"the folder owner's there", S_IFDIR | 01777, folderOwner, on, true},
      {"another's there, the protection off", S_IFDIR | 01777, other, off, true},
      {"another's in a folder anyone may write, not sticky", S_IFDIR | 0777, other, on, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const struct stat folder = statOf(c.folder, folderOwner);
    EXPECT_EQ(mayFollowLink(folder, statOf(S_IFLNK | 0777, c.owner), me, c.rules), c.allowed);
    EXPECT_EQ(mayOpenToCreate(folder, statOf(S_IFREG | 0666, c.owner), me, c.rules), c.allowed);
  }
  // Links are protected in sticky folders anyone may write; files also in
  // sticky folders a group may write, at the second level.
  const struct stat groupWritable = statOf(S_IFDIR | 01770, folderOwner);
  EXPECT_TRUE(mayFollowLink(groupWritable, statOf(S_IFLNK | 0777, other), me, on));
  EXPECT_FALSE(mayOpenToCreate(groupWritable, statOf(S_IFREG | 0666, other), me, on));
  EXPECT_TRUE(mayOpenToCreate(groupWritable, statOf(S_IFREG | 0666, other), me, regularOnlyWorldWritable));
}

// Users by number: no account is needed to become one.
struct User {
  const char *name;
  uid_t uid;
  gid_t gid;
  std::vector<gid_t> groups;
};
constexpr gid_t kShared = 61010;
const User kRoot{"root", 0, 0, {0}};
const User kAlice{"alice", 61001, 61001, {61001, kShared}};
const User kBob{"bob", 61002, 61002, {61002}};
const User kCarol{"carol", 61003, 61003, {61003}};
const User kDave{"dave", 61004, 61004, {61004}};
const User kErin{"erin", 61005, 61004, {61004}};  // in dave's group

// The scene, below a folder T anyone may pass through, made anew for each
// case (a folder ends in '/', a link's text starts with "->"; paths in
// link texts are below T):
//   tmp/      root 1777: bob's links to alice's file, to a file she does not
//             have yet and to her folder; alice's own link; root's link;
//             bob's 0666 file and alice's own
//   bobtmp/   bob 1777: bob's file and link
//   shared/   root:shared 1770 (alice is in shared): bob's 0666 file
//   open/     root 0777: bob's link
//   alice/    alice 0755: notes, a 0622, a 0466 and a 0444 file
//   dropbox/  root 0733; search/ root 0711 with root's link to the notes
//   chain40/, chain41/: chains of 40 and 41 links to a file
//   long/     a link whose text is 260 bytes
//   carol/    carol:dave's group 0775: p.ini that dave may write through
//             its access list, wo.ini that he may only write, both with an
//             attribute
//   app/, etc/: a settings file and the file a case mounts over it
class Scene {
 public:
  explicit Scene(const QByteArray &t) : t_(t) {}

  // False where the file system holds no access lists (those cases skip).
  bool make() {
    QDir(QFile::decodeName(t_)).removeRecursively();
    folder("", 0755, kRoot);
    folder("tmp", 01777, kRoot);
    folder("alice", 0755, kAlice);
    file("alice/notes.txt", "precious", 0644, kAlice);
    file("alice/wo.qm1", "write only", 0622, kAlice);
    file("alice/ro.qm1", "others write", 0466, kAlice);
    file("alice/locked.qm1", "locked", 0444, kAlice);
    link("tmp/proj.qm1", t_ + "alice/notes.txt", kBob);
    link("tmp/new.qm1", t_ + "alice/planted", kBob);
    link("tmp/dl", t_ + "alice", kBob);
    link("tmp/mine.qm1", t_ + "alice/notes.txt", kAlice);
    link("tmp/rootlink.qm1", t_ + "alice/notes.txt", kRoot);
    file("tmp/bobs.qm1", "bob's", 0666, kBob);
    file("tmp/own.qm1", "alice's", 0644, kAlice);
    folder("bobtmp", 01777, kBob);
    file("bobtmp/bobs.qm1", "bob's", 0666, kBob);
    link("bobtmp/link.qm1", t_ + "alice/notes.txt", kBob);
    folder("shared", 01770, kRoot, kShared);
    file("shared/bobs.qm1", "bob's", 0666, kBob, kShared);
    folder("open", 0777, kRoot);
    link("open/link.qm1", t_ + "alice/notes.txt", kBob);
    folder("dropbox", 0733, kRoot);
    folder("search", 0711, kRoot);
    link("search/l", "../alice/notes.txt", kRoot);
    for (const int length : {40, 41}) {
      const QByteArray chain = "chain" + QByteArray::number(length);
      folder(chain, 0755, kAlice);
      file(chain + "/target.qm1", "end of the chain", 0644, kAlice);
      for (int i = 1; i <= length; ++i)
        link(chain + "/l" + QByteArray::number(i), i < length ? "l" + QByteArray::number(i + 1) : "target.qm1", kAlice);
    }
    folder("long", 0755, kAlice);
    file("long/target.qm1", "far", 0644, kAlice);
    link("long/link.qm1", QByteArray("./").repeated(125) + "target.qm1", kAlice);
    folder("app", 0755, kAlice);
    file("app/settings.ini", "defaults", 0644, kAlice);
    folder("etc", 0755, kAlice);
    file("etc/real.ini", "real", 0644, kAlice);
    folder("carol", 0775, kCarol, kDave.gid);
    file("carol/p.ini", "carol's", 0640, kCarol);
    file("carol/wo.ini", "carol's", 0600, kCarol);
    using namespace test;
    return list("carol/p.ini", accessList({{kUserObj, 6, kNoId},
                                           {kUser, 6, kDave.uid},
                                           {kGroupObj, 4, kNoId},
                                           {kMask, 6, kNoId},
                                           {kOther, 0, kNoId}})) &&
           list("carol/wo.ini", accessList({{kUserObj, 6, kNoId},
                                            {kUser, 2, kDave.uid},
                                            {kGroupObj, 0, kNoId},
                                            {kMask, 2, kNoId},
                                            {kOther, 0, kNoId}})) &&
           note("carol/p.ini") && note("carol/wo.ini");
  }

  QByteArray operator/(const char *below) const { return t_ + below; }

 private:
  void folder(const QByteArray &below, mode_t mode, const User &owner, gid_t group = gid_t(-1)) {
    const QByteArray path = t_ + below;
    EXPECT_EQ(mkdir(path.constData(), 0700), 0) << below.constData();
    EXPECT_EQ(chown(path.constData(), owner.uid, group == gid_t(-1) ? owner.gid : group), 0);
    EXPECT_EQ(chmod(path.constData(), mode), 0);
  }
  void file(const QByteArray &below, const QByteArray &text, mode_t mode, const User &owner, gid_t group = gid_t(-1)) {
    const QByteArray path = t_ + below;
    const int fd = open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0) << below.constData();
    EXPECT_EQ(write(fd, text.constData(), size_t(text.size())), text.size());
    close(fd);
    EXPECT_EQ(chown(path.constData(), owner.uid, group == gid_t(-1) ? owner.gid : group), 0);
    EXPECT_EQ(chmod(path.constData(), mode), 0);
  }
  void link(const QByteArray &below, const QByteArray &text, const User &owner) {
    const QByteArray path = t_ + below;
    EXPECT_EQ(symlink(text.constData(), path.constData()), 0) << below.constData();
    EXPECT_EQ(lchown(path.constData(), owner.uid, owner.gid), 0);
  }
  bool list(const char *below, const QByteArray &entries) {
    return setxattr((t_ + below).constData(), "system.posix_acl_access", entries.constData(), size_t(entries.size()),
                    0) == 0;
  }
  bool note(const char *below) { return setxattr((t_ + below).constData(), "user.note", "keep", 4, 0) == 0; }

  QByteArray t_;
};

// In a child: a mount namespace of its own, where `over` shows `file`.
bool mountOver(const QByteArray &file, const QByteArray &over) {
  return test::ownMounts() && mount(file.constData(), over.constData(), nullptr, MS_BIND, nullptr) == 0;
}

// The system's two protections, set for a while and put back whatever
// happens to this process: a keeper process of its own session waits for
// this one to let go or to end, and restores them then.
class ProtectionSettings {
 public:
  ProtectionSettings() : symlinks_(read(kSymlinks)), regular_(read(kRegular)) {
    int ends[2];
    if (symlinks_.isEmpty() || regular_.isEmpty() || pipe2(ends, O_CLOEXEC) != 0) return;
    keeper_ = fork();
    if (keeper_ == 0) {
      setsid();
      close(ends[1]);
      char c;
      while (::read(ends[0], &c, 1) != 0 && errno == EINTR) {
      }
      write(kSymlinks, symlinks_);
      write(kRegular, regular_);
      _exit(0);
    }
    close(ends[0]);
    hold_ = ends[1];
  }
  ~ProtectionSettings() {
    if (hold_ >= 0) close(hold_);
    if (keeper_ > 0) waitpid(keeper_, nullptr, 0);
  }
  ProtectionSettings(const ProtectionSettings &) = delete;
  ProtectionSettings &operator=(const ProtectionSettings &) = delete;

  bool set(const SystemProtections &rules) {
    return keeper_ > 0 && write(kSymlinks, QByteArray::number(rules.symlinks)) &&
           write(kRegular, QByteArray::number(rules.regular)) &&
           SystemProtections::current().symlinks == rules.symlinks &&
           SystemProtections::current().regular == rules.regular;
  }

 private:
  static constexpr char kSymlinks[] = "/proc/sys/fs/protected_symlinks";
  static constexpr char kRegular[] = "/proc/sys/fs/protected_regular";

  static QByteArray read(const char *path) {
    QFile f(QString::fromLatin1(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray();
  }
  static bool write(const char *path, const QByteArray &value) {
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool written = ::write(fd, value.constData(), size_t(value.size())) == value.size();
    close(fd);
    return written;
  }

  QByteArray symlinks_, regular_;
  pid_t keeper_ = -1;
  int hold_ = -1;
};

enum Outcome { kWritten = 0, kRefused = 1, kWrongMessage = 2, kNoNamespace = 3, kNoUser = 4 };

struct Case {
  const char *what;
  const User &user;
  const char *path;               // below T
  bool refusedWhenProtected;      // by the kernel, with both protections on
  bool refusedOnPurpose = false;  // by the save alone, whatever the kernel does
  bool mountsOver = false;        // etc/real.ini over the path
  bool usesAccessLists = false;
  std::vector<std::pair<const User *, bool>> readers = {};  // may read the file afterwards
};

// The outcome of `write` run in a child as the case's user, umask 022.
int asUser(const Case &c, const Scene &t, const std::function<Outcome()> &write) {
  return test::exitCodeInChild([&] {
    if (c.mountsOver && !mountOver(t / "etc/real.ini", t / c.path)) return int(kNoNamespace);
    if (!test::becomeUser(c.user.uid, c.user.gid, c.user.groups)) return int(kNoUser);
    umask(022);
    return int(write());
  });
}

const QByteArray kBytes = "written by the case";

Outcome openedByTheKernel(const QByteArray &path) {
  const int fd = open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return kRefused;
  const bool written = write(fd, kBytes.constData(), size_t(kBytes.size())) == kBytes.size();
  return close(fd) == 0 && written ? kWritten : kWrongMessage;
}

Outcome saved(const QByteArray &path) {
  const QString shown = QFile::decodeName(path);
  try {
    saveFileAtomic(shown, std::span(reinterpret_cast<const uint8_t *>(kBytes.constData()), size_t(kBytes.size())));
    return kWritten;
  } catch (const EFCreateError &e) {
    return e.message() == "Cannot create file " + shown ? kRefused : kWrongMessage;
  } catch (...) {
    return kWrongMessage;
  }
}

bool mayRead(const User &user, const QByteArray &path) {
  return test::exitCodeInChild([&] {
           if (!test::becomeUser(user.uid, user.gid, user.groups)) return 2;
           const int fd = open(path.constData(), O_RDONLY | O_CLOEXEC);
           return fd >= 0 ? 0 : 1;
         }) == 0;
}

// The scene below a folder of its own, made as root; the system's
// protections as they were once the test ends.
class SaveRules : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "becoming other users and setting the system's protections take root";
    settings_.emplace();
    ASSERT_EQ(chmod(QFile::encodeName(dir_.path()).constData(), 0755), 0);
    accessLists_ = t.make();
  }

  bool protect(const SystemProtections &rules) { return settings_->set(rules); }
  std::map<QByteArray, QByteArray> tree() const { return test::treeBytes(t / "", test::TreeDetail::WithOwners); }

  std::optional<ProtectionSettings> settings_;
  QTemporaryDir dir_;
  Scene t{QFile::encodeName(dir_.path()) + "/T/"};
  bool accessLists_ = false;
};

TEST_F(SaveRules, ASaveRefusesAndWritesWhatOpeningThePathToWriteDoes) {
  if (!protect({1, 2})) GTEST_SKIP() << "the system's protections cannot be set here";
  const std::map<QByteArray, QByteArray> made = tree();
  const Case cases[] = {
      {"another's link to a file, in a sticky folder", kAlice, "tmp/proj.qm1", true},
      {"another's link to a file, in a sticky folder, by root", kRoot, "tmp/proj.qm1", true},
      {"another's link to a file not there yet", kAlice, "tmp/new.qm1", true},
      {"another's file in a sticky folder, by root", kRoot, "tmp/bobs.qm1", true},
      {"another's file in a sticky folder", kAlice, "tmp/bobs.qm1", true},
      {"one's own file in a sticky folder", kBob, "tmp/bobs.qm1", false},
      {"one's own file there, by another link", kAlice, "tmp/own.qm1", false},
      {"another's link to a folder on the way", kAlice, "tmp/dl/f.bmp", false},
      {"one's own link in a sticky folder", kAlice, "tmp/mine.qm1", false},
      {"the folder owner's link", kAlice, "tmp/rootlink.qm1", false},
      {"one's own link to a file one may not write", kBob, "tmp/proj.qm1", true},
      {"the folder owner's file in his sticky folder", kAlice, "bobtmp/bobs.qm1", false},
      {"the folder owner's link in his sticky folder", kAlice, "bobtmp/link.qm1", false},
      {"another's file in a sticky folder a group may write", kAlice, "shared/bobs.qm1", true},
      {"another's link in a folder anyone may write, not sticky", kRoot, "open/link.qm1", false},
      {"a folder one may write and search but not list", kAlice, "dropbox/new.qm1", false},
      {"a link in a folder one may only search", kAlice, "search/l", false},
      {"a file one may write but not read", kBob, "alice/wo.qm1", false},
      {"a file others may write but not its owner, by another", kBob, "alice/ro.qm1", false},
      {"a file others may write but not its owner, by its owner", kAlice, "alice/ro.qm1", true},
      {"a file no one may write, by root", kRoot, "alice/locked.qm1", false, true},
      {"a chain of 40 links", kAlice, "chain40/l1", false},
      {"a chain of 41 links", kAlice, "chain41/l1", true},
      {"a link whose text is longer than 256 bytes", kAlice, "long/link.qm1", false},
      {"another's file one may write by its access list",
       kDave,
       "carol/p.ini",
       false,
       false,
       false,
       true,
       {{&kCarol, true}, {&kDave, true}, {&kErin, false}}},
      {"another's file one may only write", kDave, "carol/wo.ini", false, false, false, true},
      {"one's own file with an access list", kCarol, "carol/p.ini", false, false, false, true},
      {"another's file with an access list, by root",
       kRoot,
       "carol/p.ini",
       false,
       false,
       false,
       true,
       {{&kCarol, true}, {&kErin, false}}},
      {"a file mounted over another", kAlice, "app/settings.ini", false, false, true},
      {"a new file in one's own folder", kAlice, "alice/new.qm1", false},
      {"a new file in another's folder", kBob, "alice/new.qm1", true},
      {"a missing folder", kAlice, "missing/f.qm1", true},
      {"a path that ends in a slash", kAlice, "alice/", true},
      {"a file on the way", kAlice, "alice/notes.txt/f", true},
  };
  for (const SystemProtections &rules : {SystemProtections{0, 0}, SystemProtections{1, 1}, SystemProtections{1, 2}}) {
    ASSERT_TRUE(protect(rules));
    const bool allOn = rules.symlinks == 1 && rules.regular == 2;
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(c.user.name) + ": " + c.what + ", protections " + std::to_string(rules.symlinks) + "/" +
                   std::to_string(rules.regular));
      if (c.usesAccessLists && !accessLists_) continue;
      ASSERT_TRUE(t.make() || !accessLists_);
      const int kernel = asUser(c, t, [&] { return openedByTheKernel(t / c.path); });
      if (kernel == kNoNamespace) continue;
      ASSERT_TRUE(kernel == kWritten || kernel == kRefused) << kernel;
      if (allOn) {
        EXPECT_EQ(kernel == kRefused, c.refusedWhenProtected) << "the scene is not what the case says";
      }
      const std::map<QByteArray, QByteArray> byTheKernel = tree();
      ASSERT_TRUE(t.make() || !accessLists_);
      const int save = asUser(c, t, [&] { return saved(t / c.path); });
      const std::map<QByteArray, QByteArray> bySave = tree();
      if (c.refusedOnPurpose) {
        EXPECT_EQ(kernel, kWritten);
        EXPECT_EQ(save, kRefused);
        EXPECT_EQ(bySave, made);
      } else {
        EXPECT_EQ(save, kernel);
        EXPECT_EQ(bySave, byTheKernel);
      }
      if (save == kRefused) {
        EXPECT_EQ(bySave, made) << "nothing written";
      }
      for (const auto &[reader, may] : c.readers) {
        EXPECT_EQ(mayRead(*reader, t / c.path), may) << reader->name;
      }
    }
  }
  if (!accessLists_) GTEST_SKIP() << "the test folder's file system holds no access lists: those cases were skipped";
}

// Where the system's settings cannot be read (no /proc in a sandbox), a
// save takes the protections as on.
TEST_F(SaveRules, WithoutTheSettingsTheProtectionsAreTakenAsOn) {
  if (!protect({0, 0})) GTEST_SKIP() << "the system's protections cannot be set here";
  const std::map<QByteArray, QByteArray> made = tree();
  for (const Case &c : {Case{"another's link in a sticky folder", kAlice, "tmp/proj.qm1", true},
                        Case{"another's file in a sticky folder, by root", kRoot, "tmp/bobs.qm1", true}}) {
    SCOPED_TRACE(c.what);
    const int code = test::exitCodeInChild([&] {
      if (!test::ownMountsWithoutProc()) return int(kNoNamespace);
      if (!test::becomeUser(c.user.uid, c.user.gid, c.user.groups)) return int(kNoUser);
      return int(saved(t / c.path));
    });
    if (code == kNoNamespace) GTEST_SKIP() << "no mount namespace to be had here";
    EXPECT_EQ(code, kRefused);
    EXPECT_EQ(tree(), made);
  }
}

// A name right under the root folder is looked up there, also as a link's
// text, not in the current folder: in a child whose root is a test folder.
TEST(SavePaths, ANameUnderTheRootIsLookedUpThere) {
  if (geteuid() != 0) GTEST_SKIP() << "changing the root folder takes root";
  QTemporaryDir dir;
  const QByteArray root = QFile::encodeName(dir.path()) + '/';
  ASSERT_EQ(mkdir((root + "sub").constData(), 0755), 0);
  ASSERT_EQ(symlink("/y.qm1", (root + "sub/l.qm1").constData()), 0);
  const int code = test::exitCodeInChild([&] {
    if (chroot(root.constData()) != 0 || chdir("/sub") != 0) return 3;
    return saved("/x.qm1") == kWritten && saved("l.qm1") == kWritten ? 0 : 1;
  });
  ASSERT_NE(code, 3) << "no root folder of its own to be had";
  EXPECT_EQ(code, 0);
  std::map<QByteArray, QByteArray> expected{
      {"sub", "/"}, {"sub/l.qm1", "-> /y.qm1"}, {"x.qm1", kBytes}, {"y.qm1", kBytes}};
  EXPECT_EQ(test::treeBytes(root), expected);
}

}  // namespace
}  // namespace qm
