// A save is judged against the kernel: the same path opened to write
// (O_WRONLY | O_CREAT) by the same user, with the system's protections of
// sticky folders on and off, also inside a user namespace (where owners it
// does not map all read as one id, which may be the user's own) and without
// /proc. What the kernel refuses, the save refuses; what it writes, the save
// writes, and the folder's tree (contents, owners, modes, access lists and
// attributes) ends the same. Another user's moves in the middle of a save
// are played at the very moment between two of its calls.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <fcntl.h>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <sys/mount.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/base/Exceptions.h"
#include "platform/io/FileIO.h"
#include "support/AccessLists.h"
#include "support/ChildProcess.h"
#include "support/FileTrees.h"
#include "support/DiskCalls.h"
#include "support/ProtectionSettings.h"
#include "support/SavedFiles.h"

namespace qm {
namespace {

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
//             have yet and to her folder; alice's own link, and her own
//             and root's to files she does not have yet; root's link;
//             bob's, root's and alice's own files (bob's and root's 0666);
//             alice's and root's dangling links to a name in tmp/, and
//             alice's to one in tmp/nest/ and in tmp2/ (both root 1777)
//   bobtmp/   bob 1777: bob's file and link
//   wx/       root 1703 (anyone may write it, but not its group): bob's link
//   shared/   root:shared 1770 (alice is in shared): bob's 0666 file
//   open/     root 0777: bob's link
//   alice/    alice 0755: notes, a 0622, a 0466, a 0444 and a 06766 file; her link
//             to bob's link in tmp/, and one whose text ends in '/'; bob's
//             0664 file of alice's group
//   dropbox/  root 0733; search/ root 0711 with root's link to the notes
//   chain40/, chain41/: chains of 40 and 41 links to a file
//   long/     a link whose text is 260 bytes
//   carol/    carol:dave's group 0775: p.ini that dave may write through
//             its access list, wo.ini that he may only write, both with an
//             attribute
//   setgid/   alice:bob's group 2775, which gives new files its group:
//             alice's file of her other group
//   dave/     dave 0755: root's 0666 file with a second link, and dave's
//             own 0660 file of group root
//   S/        bob 0755: bob's link cur to alice/; tmp/ holds root's link
//             through it to alice's notes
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
    file("alice/setid.qm1", "set ids", 06766, kAlice);
    file("alice/bobs.qm1", "bob's", 0664, kBob, kAlice.gid);
    link("tmp/proj.qm1", t_ + "alice/notes.txt", kBob);
    link("tmp/new.qm1", t_ + "alice/planted", kBob);
    link("tmp/dl", t_ + "alice", kBob);
    link("tmp/mine.qm1", t_ + "alice/notes.txt", kAlice);
    link("tmp/rootlink.qm1", t_ + "alice/notes.txt", kRoot);
    link("tmp/minenew.qm1", t_ + "alice/made.qm1", kAlice);
    link("tmp/rootnew.qm1", t_ + "alice/made.qm1", kRoot);
    link("alice/via.qm1", t_ + "tmp/proj.qm1", kAlice);
    link("alice/slash.qm1", "made.qm1/", kAlice);
    file("tmp/bobs.qm1", "bob's", 0666, kBob);
    file("tmp/roots.qm1", "root's", 0666, kRoot);
    file("tmp/own.qm1", "alice's", 0644, kAlice);
    folder("tmp/nest", 01777, kRoot);
    folder("tmp2", 01777, kRoot);
    link("tmp/minefresh.qm1", "fresh.qm1", kAlice);
    link("tmp/rootfresh.qm1", "fresh.qm1", kRoot);
    link("tmp/minenest.qm1", "nest/fresh.qm1", kAlice);
    link("tmp/mineother.qm1", t_ + "tmp2/fresh.qm1", kAlice);
    folder("bobtmp", 01777, kBob);
    file("bobtmp/bobs.qm1", "bob's", 0666, kBob);
    link("bobtmp/link.qm1", t_ + "alice/notes.txt", kBob);
    folder("wx", 01703, kRoot);
    link("wx/link.qm1", t_ + "alice/notes.txt", kBob);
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
    folder("setgid", 02775, kAlice, kBob.gid);
    file("setgid/p.qm1", "alice's", 0664, kAlice, kShared);
    folder("dave", 0755, kDave);
    file("dave/roots.qm1", "root's", 0666, kRoot);
    EXPECT_EQ(::link((t_ + "dave/roots.qm1").constData(), (t_ + "dave/roots.link").constData()), 0);
    file("dave/grp.qm1", "dave's", 0660, kDave, kRoot.gid);
    folder("S", 0755, kBob);
    link("S/cur", t_ + "alice", kBob);
    link("tmp/through.qm1", t_ + "S/cur/notes.txt", kRoot);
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

// Where a case's opening and save run: as the system is, inside a user
// namespace of the user's own (as `unshare -U -c` makes: only the user is
// mapped, every other owner reads as one id, the overflow id), inside one
// that maps the user to that very id (`unshare --map-user=65534
// --map-group=65534`, so that every owner it does not map reads as the
// user), inside one that maps the user so but the user's group to itself
// (`--map-user=65534 --map-group=GID`: another's file of that group then
// reads as the user's own), or without /proc.
enum class Room { Plain, UserNamespace, NobodyNamespace, NobodyWithOwnGroupNamespace, WithoutProc };

const char *shown(Room room) {
  switch (room) {
    case Room::Plain: return "";
    case Room::UserNamespace: return ", in a user namespace";
    case Room::NobodyNamespace: return ", in a user namespace that maps the user to nobody";
    case Room::NobodyWithOwnGroupNamespace:
      return ", in a user namespace that maps the user to nobody and the user's group to itself";
    case Room::WithoutProc: return ", without /proc";
  }
  return "";
}

bool inUserNamespace(Room room) {
  return room == Room::UserNamespace || room == Room::NobodyNamespace || room == Room::NobodyWithOwnGroupNamespace;
}

// In a child run as the user: a user namespace that maps only the user,
// as itself or as the overflow id, and the user's group.
bool ownUserNamespace(const User &user, Room room) {
  const auto write = [](const char *path, const QByteArray &text) {
    QFile f(QString::fromLatin1(path));
    return f.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && f.write(text) == text.size();
  };
  // A process that changed its user may not write its own maps otherwise.
  const QByteArray uid = QByteArray::number(user.uid), gid = QByteArray::number(user.gid);
  const bool nobody = room == Room::NobodyNamespace || room == Room::NobodyWithOwnGroupNamespace;
  const QByteArray uidInside = nobody ? QByteArray::number(test::kNobody) : uid;
  const QByteArray gidInside = room == Room::NobodyNamespace ? QByteArray::number(test::kNoGroup) : gid;
  return prctl(PR_SET_DUMPABLE, 1) == 0 && unshare(CLONE_NEWUSER) == 0 && write("/proc/self/setgroups", "deny") &&
         write("/proc/self/uid_map", uidInside + ' ' + uid + " 1") &&
         write("/proc/self/gid_map", gidInside + ' ' + gid + " 1");
}

// What the kernel does with a case's path, both protections on; the same
// inside a user namespace too, or not (root is not root over files there).
enum Judged { kWrites, kRefuses, kWritesInNamespaceToo, kRefusesInNamespaceToo };

bool refuses(Judged j) { return j == kRefuses || j == kRefusesInNamespaceToo; }
bool sameInNamespace(Judged j) { return j == kWritesInNamespaceToo || j == kRefusesInNamespaceToo; }

enum Outcome { kWritten = 0, kRefused = 1, kWrongMessage = 2, kNoNamespace = 3, kNoUser = 4 };

struct Case {
  const char *what;
  const User &user;
  const char *path;               // below T
  Judged judged;                  // by the kernel, with both protections on
  bool refusedOnPurpose = false;  // by the save alone, whatever the kernel does
  bool mountsOver = false;        // etc/real.ini over the path
  bool usesAccessLists = false;
  std::vector<std::pair<const User *, bool>> readers = {};  // may read the file afterwards
};

// The outcome of `write` run in a child as the case's user, umask 022.
int asUser(const Case &c, const Scene &t, Room room, const std::function<int()> &write) {
  return test::exitCodeInChild([&] {
    const bool mounts = room == Room::WithoutProc ? test::ownMountsWithoutProc() : !c.mountsOver || test::ownMounts();
    if (!mounts) return int(kNoNamespace);
    if (c.mountsOver &&
        mount((t / "etc/real.ini").constData(), (t / c.path).constData(), nullptr, MS_BIND, nullptr) != 0)
      return int(kNoNamespace);
    if (!test::becomeUser(c.user.uid, c.user.gid, c.user.groups)) return int(kNoUser);
    if (inUserNamespace(room) && !ownUserNamespace(c.user, room)) return int(kNoNamespace);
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

// A file's bytes, or "(none)" where it cannot be read.
QByteArray contentsOf(const QByteArray &path) {
  QFile f(QFile::decodeName(path));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
}

bool mayRead(const User &user, const QByteArray &path) {
  return test::readingAs(user.uid, user.gid, user.groups, path.constData()) == test::Reading::Opened;
}

// The scene below a folder of its own, made as root; the system's
// protections held for the test and put back as they were once it ends.
class SaveRules : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "becoming other users and setting the system's protections take root";
    settings_.emplace();
    if (!settings_->whyNot().empty()) GTEST_SKIP() << settings_->whyNot();
    ASSERT_EQ(chmod(QFile::encodeName(dir_.path()).constData(), 0755), 0);
    accessLists_ = t.make();
  }

  // Owners, modes, access lists, attributes and contents, as lines.
  std::string tree() const { return test::shownTree(test::treeBytes(t / "", test::TreeDetail::WithOwners)); }

  std::optional<test::ProtectionSettings> settings_;
  QTemporaryDir dir_;
  Scene t{QFile::encodeName(dir_.path()) + "/T/"};
  bool accessLists_ = false;
};

TEST_F(SaveRules, ASaveRefusesAndWritesWhatOpeningThePathToWriteDoes) {
  const std::string made = tree();
  const Case cases[] = {
      {"another's link to a file, in a sticky folder", kAlice, "tmp/proj.qm1", kRefusesInNamespaceToo},
      {"another's link to a file, in a sticky folder, by root", kRoot, "tmp/proj.qm1", kRefuses},
      {"another's link to a file not there yet", kAlice, "tmp/new.qm1", kRefusesInNamespaceToo},
      {"one's own link to another's link in a sticky folder", kAlice, "alice/via.qm1", kRefusesInNamespaceToo},
      {"another's file in a sticky folder, by root", kRoot, "tmp/bobs.qm1", kRefuses},
      {"another's file in a sticky folder", kAlice, "tmp/bobs.qm1", kRefusesInNamespaceToo},
      {"the folder owner's file in a sticky folder", kAlice, "tmp/roots.qm1", kWritesInNamespaceToo},
      {"one's own file in a sticky folder", kBob, "tmp/bobs.qm1", kWrites},
      {"one's own file there, by another link", kAlice, "tmp/own.qm1", kWrites},
      {"another's link to a folder on the way", kAlice, "tmp/dl/f.bmp", kWrites},
      {"one's own link in a sticky folder", kAlice, "tmp/mine.qm1", kWritesInNamespaceToo},
      {"one's own link to a file not there yet, in a sticky folder", kAlice, "tmp/minenew.qm1", kWritesInNamespaceToo},
      {"the folder owner's link", kAlice, "tmp/rootlink.qm1", kWritesInNamespaceToo},
      {"the folder owner's link to a file not there yet", kAlice, "tmp/rootnew.qm1", kWritesInNamespaceToo},
      {"one's own link to a file one may not write", kBob, "tmp/proj.qm1", kRefuses},
      {"the folder owner's file in his sticky folder", kAlice, "bobtmp/bobs.qm1", kWrites},
      {"the folder owner's link in his sticky folder", kAlice, "bobtmp/link.qm1", kWrites},
      {"another's link in a sticky folder anyone but its group may write", kAlice, "wx/link.qm1",
       kRefusesInNamespaceToo},
      {"another's file in a sticky folder a group may write", kAlice, "shared/bobs.qm1", kRefuses},
      {"another's link in a folder anyone may write, not sticky", kRoot, "open/link.qm1", kWrites},
      {"a folder one may write and search but not list", kAlice, "dropbox/new.qm1", kWrites},
      {"a link in a folder one may only search", kAlice, "search/l", kWrites},
      {"a file one may write but not read", kBob, "alice/wo.qm1", kWrites},
      {"a file others may write but not its owner, by another", kBob, "alice/ro.qm1", kWrites},
      {"a file others may write but not its owner, by its owner", kAlice, "alice/ro.qm1", kRefuses},
      {"a file no one may write, by root", kRoot, "alice/locked.qm1", kWrites, true},
      {"another's file with its set-ID bits", kBob, "alice/setid.qm1", kWrites},
      {"a chain of 40 links", kAlice, "chain40/l1", kWrites},
      {"a chain of 41 links", kAlice, "chain41/l1", kRefuses},
      {"a link whose text is longer than 256 bytes", kAlice, "long/link.qm1", kWrites},
      {"another's file one may write by its access list",
       kDave,
       "carol/p.ini",
       kWrites,
       false,
       false,
       true,
       {{&kCarol, true}, {&kDave, true}, {&kErin, false}}},
      {"another's file one may only write", kDave, "carol/wo.ini", kWrites, false, false, true},
      {"one's own file with an access list", kCarol, "carol/p.ini", kWrites, false, false, true},
      {"another's file with an access list, by root",
       kRoot,
       "carol/p.ini",
       kWrites,
       false,
       false,
       true,
       {{&kCarol, true}, {&kErin, false}}},
      {"one's own file of another group, in a folder that gives new files its group", kAlice, "setgid/p.qm1",
       kWritesInNamespaceToo},
      {"root's file with a second link, in one's own folder", kDave, "dave/roots.qm1", kWritesInNamespaceToo},
      {"another's file of one's own group, in one's own folder", kAlice, "alice/bobs.qm1", kWritesInNamespaceToo},
      {"one's own file of a group one is not in",
       kDave,
       "dave/grp.qm1",
       kWritesInNamespaceToo,
       false,
       false,
       false,
       {{&kDave, true}, {&kErin, false}}},
      {"a file mounted over another", kAlice, "app/settings.ini", kWrites, false, true},
      {"a new file in one's own folder", kAlice, "alice/new.qm1", kWrites},
      {"a new file in another's folder", kBob, "alice/new.qm1", kRefuses},
      {"a missing folder", kAlice, "missing/f.qm1", kRefuses},
      {"a path that ends in a slash", kAlice, "alice/", kRefuses},
      {"a new name that ends in a slash", kAlice, "alice/new.qm1/", kRefuses},
      {"a link whose text ends in a slash", kAlice, "alice/slash.qm1", kRefuses},
      {"a file on the way", kAlice, "alice/notes.txt/f", kRefuses},
  };
  const struct {
    test::Protections rules;
    Room room;
  } passes[] = {
      {{0, 0}, Room::Plain},         {{1, 1}, Room::Plain},           {{1, 2}, Room::Plain},
      {{1, 2}, Room::UserNamespace}, {{1, 2}, Room::NobodyNamespace}, {{1, 2}, Room::NobodyWithOwnGroupNamespace},
      {{1, 2}, Room::WithoutProc},   {{0, 0}, Room::WithoutProc},
  };
  std::vector<std::string> skipped;
  for (const auto &pass : passes) {
    const std::string name = "protections " + pass.rules.shown() + shown(pass.room);
    // A run never lowers the machine's protections, not even for a while.
    if (!settings_->found().allowsRaisingTo(pass.rules)) {
      skipped.push_back(name + ": below this machine's " + settings_->found().shown());
      continue;
    }
    ASSERT_TRUE(settings_->set(pass.rules)) << name;
    const bool allOn = pass.rules == test::Protections{1, 2};
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(c.user.name) + ": " + c.what + ", " + name);
      if (c.usesAccessLists && !accessLists_) continue;
      ASSERT_TRUE(t.make() || !accessLists_);
      const int kernel = asUser(c, t, pass.room, [&] { return openedByTheKernel(t / c.path); });
      if (kernel == kNoNamespace) {
        if (pass.room == Room::Plain) continue;
        skipped.push_back(name + ": no such namespace to be had here");
        break;
      }
      ASSERT_TRUE(kernel == kWritten || kernel == kRefused) << kernel;
      if (allOn && (!inUserNamespace(pass.room) || sameInNamespace(c.judged))) {
        EXPECT_EQ(kernel == kRefused, refuses(c.judged)) << "the scene is not what the case says";
      }
      const std::string byTheKernel = tree();
      ASSERT_TRUE(t.make() || !accessLists_);
      const int save = asUser(c, t, pass.room, [&] { return saved(t / c.path); });
      const std::string bySave = tree();
      if (c.refusedOnPurpose) {
        if (pass.room == Room::Plain) {
          EXPECT_EQ(kernel, kWritten);
        }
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
  for (const std::string &pass : skipped) std::cout << "[  SKIPPED ] " << pass << std::endl;
  if (!accessLists_) GTEST_SKIP() << "the test folder's file system holds no access lists: those cases were skipped";
}

// Another user's move, played at the very moment between two calls of a
// running save: just before or just after the first call of a kind, a call
// that names `at` (the link followed, the name given). A new name's Link
// is the naming of the file, which where files are made under a hidden
// name is a Rename.
struct Move {
  test::DiskCall call;
  bool after;
  QByteArray at;
  std::function<void()> play;
};

// Moves made by this process (root, outside the save's namespaces) when the
// save asks for one from the call it races, in whatever process the save
// runs; the save waits until the move is made. A move asked for at a call
// that names something else is not made, and each counts the times it was.
class MovesOnRequest {
 public:
  explicit MovesOnRequest(std::vector<Move> moves) : moves_(std::move(moves)), played_(moves_.size(), 0) {
    if (pipe2(asks_, O_CLOEXEC) != 0 || pipe2(dones_, O_CLOEXEC) != 0) return;
    server_ = std::thread([this] { serve(); });
  }
  ~MovesOnRequest() {
    close(asks_[1]);
    if (server_.joinable()) server_.join();
    for (const int fd : {asks_[0], dones_[0], dones_[1]}) close(fd);
  }
  MovesOnRequest(const MovesOnRequest &) = delete;
  MovesOnRequest &operator=(const MovesOnRequest &) = delete;

  void askAt(test::DiskCallWatch &watch, const test::Way &way) {
    for (size_t i = 0; i < moves_.size(); ++i) {
      const Move &m = moves_[i];
      const test::DiskCall call = way.hidden && m.call == test::DiskCall::Link ? test::DiskCall::Rename : m.call;
      const auto ask = [this, i](const test::DiskCallRecord &r) {
        Ask a{uint32_t(i), {}};
        qstrncpy(a.at, r.name.constData(), sizeof a.at);
        char done = 0;
        if (::write(asks_[1], &a, sizeof a) == ssize_t(sizeof a)) (void)!::read(dones_[0], &done, 1);
      };
      if (m.after) watch.after(call, 1, ask);
      else watch.before(call, 1, ask);
    }
  }

  std::vector<int> played() {
    const std::lock_guard hold(lock_);
    return played_;
  }

 private:
  // One write, which a pipe never splits.
  struct Ask {
    uint32_t move;
    char at[256];
  };

  void serve() {
    Ask a{};
    while (::read(asks_[0], &a, sizeof a) == ssize_t(sizeof a)) {
      if (a.move < moves_.size() && moves_[a.move].at == a.at) {
        moves_[a.move].play();
        const std::lock_guard hold(lock_);
        ++played_[a.move];
      }
      (void)!::write(dones_[1], "d", 1);
    }
  }

  std::vector<Move> moves_;
  std::mutex lock_;
  std::vector<int> played_;
  int asks_[2] = {-1, -1};
  int dones_[2] = {-1, -1};
  std::thread server_;
};

// A save's outcome, plus this where it made, linked or renamed a file in
// `folder` at any moment.
constexpr int kNamedIn = 16;

int savedNamingNothingIn(const QByteArray &path, const QString &folder, const test::DiskCallWatch &watch) {
  int code = saved(path);
  for (const test::DiskCallRecord &r : watch.calls()) {
    using test::DiskCall;
    const bool names = r.call == DiskCall::MakeUnnamed || r.call == DiskCall::MakeNamed || r.call == DiskCall::Link ||
                       r.call == DiskCall::Rename;
    if (names && r.folder == folder) code |= kNamedIn;
  }
  return code;
}

// A link that moves under a running save is judged as the kernel judged it
// when the save asked: each link that ends a path in a sticky folder is
// followed by the kernel as the save follows it, and one that was gone or
// changed by then sends the save back to judge the whole path afresh; what
// a link does after the verdict changes nothing, and nothing the save
// named is ever taken back. No file is made, even for a moment, where a
// link that the kernel would not follow points, also where another user
// makes it at the name a dangling link gives just after the kernel judged
// that one.
TEST_F(SaveRules, ALinkMovedUnderARunningSaveIsJudgedAsTheKernelJudgedIt) {
  ASSERT_TRUE(settings_->set({1, 2}));
  const auto remove = [this](const char *below) {
    return [=, this] { ASSERT_EQ(unlink((t / below).constData()), 0); };
  };
  const auto make = [this](const char *below, const QByteArray &text, const User &owner) {
    return [=, this] {
      ASSERT_EQ(symlink(text.constData(), (t / below).constData()), 0);
      ASSERT_EQ(lchown((t / below).constData(), owner.uid, owner.gid), 0);
    };
  };
  const auto swap = [&](const char *below, const QByteArray &text, const User &owner) {
    return [gone = remove(below), made = make(below, text, owner)] {
      gone();
      made();
    };
  };
  const QByteArray planted = t / "alice/planted";
  using test::DiskCall;
  const struct {
    const char *what;
    const User &saver;
    Room room;
    const char *path;
    std::vector<Move> moves;
    const char *written;  // null: refused
  } cases[] = {
      {"bob's link, swapped for the folder owner's before the kernel follows it",
       kRoot,
       Room::Plain,
       "tmp/proj.qm1",
       {{DiskCall::Follow, false, "proj.qm1", swap("tmp/proj.qm1", t / "alice/made.qm1", kRoot)}},
       "alice/made.qm1"},
      {"the folder owner's dangling link, swapped for bob's just after the kernel followed it",
       kRoot,
       Room::Plain,
       "tmp/rootnew.qm1",
       {{DiskCall::Follow, true, "rootnew.qm1", swap("tmp/rootnew.qm1", t / "alice/made.qm1", kBob)}},
       nullptr},
      {"the folder owner's dangling link, swapped for bob's before the file takes its name",
       kRoot,
       Room::Plain,
       "tmp/rootnew.qm1",
       {{DiskCall::Link, false, "made.qm1", swap("tmp/rootnew.qm1", t / "alice/made.qm1", kBob)}},
       "alice/made.qm1"},
      {"bob's dangling link, gone while the kernel follows it and made again after",
       kRoot,
       Room::Plain,
       "tmp/new.qm1",
       {{DiskCall::Follow, false, "new.qm1", remove("tmp/new.qm1")},
        {DiskCall::Follow, true, "new.qm1", make("tmp/new.qm1", planted, kBob)}},
       nullptr},
      {"bob's dangling link, gone while the kernel follows it",
       kRoot,
       Room::Plain,
       "tmp/new.qm1",
       {{DiskCall::Follow, false, "new.qm1", remove("tmp/new.qm1")}},
       "tmp/new.qm1"},
      {"the folder owner's link, pointed nowhere before the file takes its name",
       kRoot,
       Room::Plain,
       "tmp/rootlink.qm1",
       {{DiskCall::Rename, false, "notes.txt", swap("tmp/rootlink.qm1", t / "nowhere/x", kRoot)}},
       "alice/notes.txt"},
      {"a link through bob's link, which he points nowhere before the file takes its name",
       kRoot,
       Room::Plain,
       "tmp/through.qm1",
       {{DiskCall::Rename, false, "notes.txt", swap("S/cur", t / "nowhere", kBob)}},
       "alice/notes.txt"},
      // A dangling link's verdict covers only what the kernel saw: the name
      // it gives is judged when the save comes to it.
      {"one's own dangling link, bob's link made at the name it gives just after the kernel's verdict",
       kAlice,
       Room::Plain,
       "tmp/minefresh.qm1",
       {{DiskCall::Follow, true, "minefresh.qm1", make("tmp/fresh.qm1", planted, kBob)}},
       nullptr},
      {"the same, the name in a sticky folder in the sticky folder",
       kAlice,
       Room::Plain,
       "tmp/minenest.qm1",
       {{DiskCall::Follow, true, "minenest.qm1", make("tmp/nest/fresh.qm1", planted, kBob)}},
       nullptr},
      {"the same, the name in another sticky folder",
       kAlice,
       Room::Plain,
       "tmp/mineother.qm1",
       {{DiskCall::Follow, true, "mineother.qm1", make("tmp2/fresh.qm1", planted, kBob)}},
       nullptr},
      {"the same, by root through the folder owner's link",
       kRoot,
       Room::Plain,
       "tmp/rootfresh.qm1",
       {{DiskCall::Follow, true, "rootfresh.qm1", make("tmp/fresh.qm1", planted, kBob)}},
       nullptr},
      {"the same, in a user namespace",
       kAlice,
       Room::UserNamespace,
       "tmp/minefresh.qm1",
       {{DiskCall::Follow, true, "minefresh.qm1", make("tmp/fresh.qm1", planted, kBob)}},
       nullptr},
      {"one's own dangling link, bob's link made at the name it gives just before the file takes it",
       kAlice,
       Room::Plain,
       "tmp/minefresh.qm1",
       {{DiskCall::Link, false, "fresh.qm1", make("tmp/fresh.qm1", planted, kBob)}},
       nullptr},
  };
  const QString alice = QFileInfo(QFile::decodeName(t / "alice")).canonicalFilePath();
  std::vector<std::string> skipped;
  for (const test::Way &way : test::kWays) {
    for (const auto &c : cases) {
      SCOPED_TRACE(std::string(c.saver.name) + ": " + c.what + ", " + way.what);
      ASSERT_TRUE(t.make() || !accessLists_);
      MovesOnRequest moves(c.moves);
      int code = 0;
      {
        test::DiskCallWatch watch;
        test::makeFilesThe(way, watch);
        moves.askAt(watch, way);
        const auto save = [&] { return savedNamingNothingIn(t / c.path, alice, watch); };
        if (c.saver.uid == 0 && c.room == Room::Plain) code = save();
        else code = asUser(Case{c.what, c.saver, c.path, kWrites}, t, c.room, save);
      }
      if (code == kNoNamespace) {
        skipped.push_back(std::string(c.what) + ": no such namespace to be had here");
        continue;
      }
      EXPECT_EQ(code & ~kNamedIn, c.written ? kWritten : kRefused);
      EXPECT_EQ(moves.played(), std::vector<int>(c.moves.size(), 1)) << "each move played once, at its call";
      if (c.written) {
        EXPECT_EQ(contentsOf(t / c.written), kBytes);
      } else {
        EXPECT_EQ(contentsOf(planted), "(none)");
      }
      if (!c.written || qstrcmp(c.written, "alice/notes.txt") != 0) {
        EXPECT_EQ(contentsOf(t / "alice/notes.txt"), "precious");
      }
      if (!c.written || !QByteArray(c.written).startsWith("alice/")) {
        EXPECT_EQ(code & kNamedIn, 0) << "made in " << alice.toStdString() << " for a moment";
      }
    }
  }
  for (const std::string &row : skipped) std::cout << "[  SKIPPED ] " << row << std::endl;
}

// A file of another user that goes, or goes and comes again, while a save
// opens it: where the save's own opening made a file in its place (as an
// opening that may create does in a sticky folder), that file is known
// whatever inode number the disk gives it, removed while the name still
// holds it, and never taken for the file found; the name is then judged
// afresh, and a file that another made there stays, also one of the user's
// own that another of the user's programs made: empty but of some mode, or
// of none but with data. A save that says ok leaves a file its user may use.
TEST_F(SaveRules, AFileThatGoesWhileASaveOpensItIsJudgedAfresh) {
  const mode_t mask = umask(022);
  umask(mask);
  const auto gone = [this] { ASSERT_EQ(unlink((t / "tmp/bobs.qm1").constData()), 0); };
  const auto made = [this](const User &owner, mode_t mode, const QByteArray &text) {
    const Descriptor fd(open((t / "tmp/bobs.qm1").constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    ASSERT_TRUE(fd.valid());
    ASSERT_EQ(write(fd.get(), text.constData(), size_t(text.size())), text.size());
    ASSERT_EQ(fchown(fd.get(), owner.uid, owner.gid), 0);
    ASSERT_EQ(fchmod(fd.get(), mode), 0);
  };
  const auto goneAndMade = [=](const User &owner, mode_t mode, const QByteArray &text) {
    return [=] {
      gone();
      made(owner, mode, text);
    };
  };
  // Just after the opening made its file: that file moved out of the way
  // (the folder's owner may move any name in it) and bob's made there.
  const auto madeOnesMovedForBobs = [=, this] {
    ASSERT_EQ(rename((t / "tmp/bobs.qm1").constData(), (t / "moved.qm1").constData()), 0);
    made(kBob, 0666, "");
  };
  const struct Ending {
    bool written;
    uid_t owner;
    mode_t mode;
    const char *contents;
  } byRoot{true, kRoot.uid, 0666 & ~mask, kBytes.constData()}, intoBobs{true, kBob.uid, 0666, kBytes.constData()},
      bobsStays{false, kBob.uid, 0666, ""}, intoRootsEmpty{true, kRoot.uid, 0600, kBytes.constData()},
      rootsLockedStays{false, kRoot.uid, 0, "root's"};
  const struct {
    const char *what;
    std::function<void()> move;       // just before the save's opening
    Ending ending[2];                 // protections 0/0, 1/2
    std::function<void()> then = {};  // just after it
  } cases[] = {
      {"bob's file, gone", gone, {byRoot, byRoot}},
      {"bob's file, gone and made again empty", goneAndMade(kBob, 0666, ""), {intoBobs, bobsStays}},
      {"bob's file, gone, and an empty 0600 file of root's own made there",
       goneAndMade(kRoot, 0600, ""),
       {intoRootsEmpty, intoRootsEmpty}},
      {"bob's file, gone, and a file of root's own of mode 0 with data made there",
       goneAndMade(kRoot, 0, "root's"),
       {rootsLockedStays, rootsLockedStays}},
      {"bob's file, gone, and the file the opening made there moved away for bob's new one",
       gone,
       {intoBobs, bobsStays},
       madeOnesMovedForBobs},
  };
  std::vector<std::string> skipped;
  for (const test::Protections rules : {test::Protections{0, 0}, test::Protections{1, 2}}) {
    if (!settings_->found().allowsRaisingTo(rules)) {
      skipped.push_back(rules.shown() + ": below this machine's " + settings_->found().shown());
      continue;
    }
    ASSERT_TRUE(settings_->set(rules));
    for (const test::Way &way : test::kWays) {
      for (const auto &c : cases) {
        const Ending &e = c.ending[rules.regular ? 1 : 0];
        SCOPED_TRACE(std::string(c.what) + ", " + way.what + ", protections " + rules.shown());
        ASSERT_TRUE(t.make() || !accessLists_);
        const QStringList before = test::entriesOf(QFile::decodeName(t / "tmp"));
        {
          test::DiskCallWatch watch;
          test::makeFilesThe(way, watch);
          watch.before(test::DiskCall::MakeNamed, 1, c.move);
          if (c.then) watch.after(test::DiskCall::MakeNamed, 1, c.then);
          EXPECT_EQ(saved(t / "tmp/bobs.qm1"), e.written ? kWritten : kRefused);
        }
        struct stat st {};
        ASSERT_EQ(stat((t / "tmp/bobs.qm1").constData(), &st), 0);
        EXPECT_EQ(st.st_uid, e.owner);
        EXPECT_EQ(st.st_mode & 07777, e.mode);
        EXPECT_EQ(contentsOf(t / "tmp/bobs.qm1"), e.contents);
        EXPECT_EQ(test::entriesOf(QFile::decodeName(t / "tmp")), before) << "nothing left beside it";
      }
    }
  }
  for (const std::string &pass : skipped) std::cout << "[  SKIPPED ] protections " << pass << std::endl;
}

// Runs that change the system's protections take turns and put back what
// the machine had, however they end: a run killed while it holds them
// raised and a second run started meanwhile leave them as they were.
TEST(SaveRulesSettings, OverlappingRunsLeaveTheMachinesProtectionsAsTheyWere) {
  if (geteuid() != 0) GTEST_SKIP() << "setting the system's protections takes root";
  const auto machine = [] {
    const test::ProtectionSettings turn;
    return turn.whyNot().empty() ? std::optional(turn.found()) : std::nullopt;
  };
  const std::optional<test::Protections> before = machine();
  if (!before) GTEST_SKIP() << "the system's protections cannot be set here";
  // A run that says on `raised` once it has raised them.
  const auto run = [](bool untilKilled, int raised) {
    const pid_t child = fork();
    if (child == 0) {
      test::ProtectionSettings turn;
      if (!turn.set({1, 2})) _exit(1);
      if (raised >= 0) (void)!write(raised, "r", 1);
      if (untilKilled)
        for (;;) pause();
      usleep(300 * 1000);
      _exit(0);
    }
    return child;
  };
  int raised[2];
  ASSERT_EQ(pipe2(raised, O_CLOEXEC), 0);
  const pid_t killed = run(true, raised[1]);
  close(raised[1]);
  // Until the first run holds them raised, or has ended.
  char c = 0;
  (void)!read(raised[0], &c, 1);
  close(raised[0]);
  EXPECT_EQ(test::ProtectionSettings::read(), std::optional(test::Protections{1, 2})) << "the first run raised them";
  const pid_t second = run(false, -1);
  usleep(100 * 1000);
  kill(killed, SIGKILL);
  int status = 0;
  waitpid(killed, &status, 0);
  ASSERT_EQ(waitpid(second, &status, 0), second);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(machine(), before);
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

// A child in a mount namespace of its own, with a small disk of its own over
// `folder`, alive while this lives.
class OtherMountNamespace {
 public:
  explicit OtherMountNamespace(const QByteArray &folder) {
    int ready[2], done[2];
    if (pipe(ready) != 0 || pipe(done) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      close(done[1]);
      const char made = test::ownMounts() && mount("qm", folder.constData(), "tmpfs", 0, "mode=755") == 0 ? 'y' : 'n';
      (void)!::write(ready[1], &made, 1);
      char c;
      while (::read(done[0], &c, 1) < 0 && errno == EINTR) {
      }
      _exit(0);
    }
    close(ready[1]);
    close(done[0]);
    done_ = done[1];
    char made = 'n';
    made_ = pid_ > 0 && ::read(ready[0], &made, 1) == 1 && made == 'y';
    close(ready[0]);
  }
  ~OtherMountNamespace() {
    if (done_ >= 0) close(done_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  OtherMountNamespace(const OtherMountNamespace &) = delete;
  OtherMountNamespace &operator=(const OtherMountNamespace &) = delete;

  bool made() const { return made_; }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int done_ = -1;
  bool made_ = false;
};

std::vector<uint8_t> bytesAt(int fd) {
  struct stat st {};
  std::vector<uint8_t> bytes(fstat(fd, &st) == 0 ? size_t(st.st_size) : 0);
  return pread(fd, bytes.data(), bytes.size(), 0) == ssize_t(bytes.size()) ? bytes : std::vector<uint8_t>{};
}

// A link of /proc is a handle to a process's root, folder or open file, not
// the path its text spells: a save through one writes what the kernel
// reaches or nothing, and never a file named after the link's text.
TEST(SavePaths, ALinkOfProcLeadsWhereTheKernelFollowsIt) {
  QTemporaryDir dir;
  const QByteArray root = QFile::encodeName(dir.path()) + '/';
  ASSERT_EQ(mkdir((root + "box").constData(), 0755), 0);
  const std::vector<uint8_t> bytes(kBytes.begin(), kBytes.end());
  // An open file whose name is gone, and one that has its name.
  const Descriptor gone(open((root + "gone.qm1").constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
  ASSERT_EQ(write(gone.get(), "old", 3), 3);
  ASSERT_EQ(unlink((root + "gone.qm1").constData()), 0);
  const Descriptor named(open((root + "named.qm1").constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
  ASSERT_EQ(write(named.get(), "an older and longer text", 24), 24);
  // One's own link to it in a sticky folder, which the kernel is asked to
  // follow as well.
  ASSERT_EQ(mkdir((root + "sticky").constData(), 01777), 0);
  ASSERT_EQ(chmod((root + "sticky").constData(), 01777), 0);
  ASSERT_EQ(symlink(("/proc/self/fd/" + QByteArray::number(named.get())).constData(), (root + "sticky/l").constData()),
            0);
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
  const Descriptor in(ends[0]), out(ends[1]);
  std::optional<OtherMountNamespace> other;
  if (geteuid() == 0) other.emplace(root + "box");
  const auto fd = [](const Descriptor &d) { return "/proc/self/fd/" + QByteArray::number(d.get()); };
  const struct {
    const char *what;
    QByteArray path;
    int written;  // where the bytes are read back; -1: refused
  } cases[] = {
      {"an open file whose name is gone", fd(gone), gone.get()},
      {"an open file with its name", fd(named), named.get()},
      {"an open file with its name, through /dev/fd", "/dev/fd/" + QByteArray::number(named.get()), named.get()},
      {"an open file with its name, through one's own link in a sticky folder", root + "sticky/l", named.get()},
      {"a pipe", fd(out), -1},
      {"the end of a path through an open file", fd(named) + "/x.qm1", -1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(saved(c.path), c.written >= 0 ? kWritten : kRefused);
    if (c.written >= 0) {
      EXPECT_EQ(bytesAt(c.written), bytes);
    }
  }
  EXPECT_EQ(test::treeBytes(root),
            (std::map<QByteArray, QByteArray>{
                {"box", "/"}, {"named.qm1", kBytes}, {"sticky", "/"}, {"sticky/l", "-> " + fd(named)}}))
      << "no file named after a link's text";
  if (!other || !other->made()) GTEST_SKIP() << "no mount namespace to be had here: another one's root not tried";
  // Another mount namespace's root: the file is made on its own disk.
  const QByteArray there = "/proc/" + QByteArray::number(other->pid()) + "/root" + root + "box/x.qm1";
  EXPECT_EQ(saved(there), kWritten);
  EXPECT_EQ(readWholeFile(QFile::decodeName(there)), bytes);
  EXPECT_EQ(test::treeBytes(root + "box/"), (std::map<QByteArray, QByteArray>{})) << "nothing here";
}

}  // namespace
}  // namespace qm
