// The keeper of the system's protections of sticky folders: a test may
// raise them for a while, never lower them, runs take turns, and the
// machine has its own back once the test lets go or dies. The keeping is
// tried on settings files of a test's own, from any starting values, and
// on the machine's where it has a setting to raise.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <iostream>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "support/ProtectionSettings.h"

namespace qm {
namespace {

using test::Protections, test::ProtectionFiles, test::ProtectionSettings;

// The highest value of each that the kernel takes.
constexpr Protections kHighest{1, 2};

// Settings files and a lock in a folder of the test's own, standing for a
// machine whose settings are `start`.
class OwnSettingsFiles {
 public:
  explicit OwnSettingsFiles(const Protections &start) {
    put(files_.symlinks, start.symlinks);
    put(files_.regular, start.regular);
  }
  const ProtectionFiles &files() const { return files_; }

 private:
  static void put(const std::string &path, int value) {
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(QByteArray::number(value) + '\n') > 0) << path;
  }

  QTemporaryDir dir_;
  ProtectionFiles files_ = ProtectionFiles::in(dir_.path().toStdString());
};

std::string shown(const std::optional<Protections> &p) { return p ? p->shown() : "unread"; }

// Whether a raise is allowed, and `set` keeps to it: on files standing for
// a machine that has `from`, it writes what it allows and nothing else, and
// they have `from` again once the run lets go.
TEST(ProtectionSettings, ARaiseLowersNeitherSetting) {
  for (int fromSymlinks = 0; fromSymlinks <= kHighest.symlinks; ++fromSymlinks)
    for (int fromRegular = 0; fromRegular <= kHighest.regular; ++fromRegular)
      for (int toSymlinks = 0; toSymlinks <= kHighest.symlinks; ++toSymlinks)
        for (int toRegular = 0; toRegular <= kHighest.regular; ++toRegular) {
          const Protections machine{fromSymlinks, fromRegular}, wanted{toSymlinks, toRegular};
          SCOPED_TRACE(machine.shown() + " to " + wanted.shown());
          const bool symlinksLowered = toSymlinks < fromSymlinks, regularLowered = toRegular < fromRegular;
          const bool allowed = !symlinksLowered && !regularLowered;
          EXPECT_EQ(machine.allowsRaisingTo(wanted), allowed);
          const OwnSettingsFiles own(machine);
          {
            ProtectionSettings settings(own.files());
            ASSERT_EQ(settings.whyNot(), "");
            EXPECT_EQ(settings.found(), machine);
            EXPECT_EQ(settings.set(wanted), allowed);
            EXPECT_EQ(shown(ProtectionSettings::read(own.files())), (allowed ? wanted : machine).shown()) << "held";
          }
          EXPECT_EQ(shown(ProtectionSettings::read(own.files())), machine.shown()) << "let go";
        }
}

// The settings at `files`, read in a turn of their own: after any earlier
// holder's keeper has put them back, and before another run changes them.
std::optional<Protections> inATurn(const ProtectionFiles &files) {
  const ProtectionSettings turn(files);
  return turn.whyNot().empty() ? std::optional(turn.found()) : std::nullopt;
}

// A run in a child, in a process group of its own: takes its turn at
// `files`, raises the settings to `raiseTo` where given, says what it found
// and holds them until the test lets it go or kills its group.
class HoldingRun {
 public:
  HoldingRun(const ProtectionFiles &files, std::optional<Protections> raiseTo) {
    int said[2], done[2];
    if (pipe2(said, O_CLOEXEC) != 0) return;
    if (pipe2(done, O_CLOEXEC) != 0) {
      close(said[0]);
      close(said[1]);
      return;
    }
    pid_ = fork();
    if (pid_ == 0) {
      setpgid(0, 0);
      // Only its own ends: another run's end held here too would keep that
      // run from ever being let go.
      const unsigned low = unsigned(std::min(said[1], done[0])), high = unsigned(std::max(said[1], done[0]));
      close_range(3, low - 1, 0);
      close_range(low + 1, high - 1, 0);
      close_range(high + 1, ~0u, 0);
      {
        ProtectionSettings settings(files);
        std::string line = !settings.whyNot().empty()           ? settings.whyNot()
                           : raiseTo && !settings.set(*raiseTo) ? "not raised"
                                                                : "found " + settings.found().shown();
        line += '\n';
        if (write(said[1], line.data(), line.size()) != ssize_t(line.size())) _exit(2);
        // Until the test closes its end, or itself ends.
        char c;
        while (read(done[0], &c, 1) < 0 && errno == EINTR) {
        }
      }
      _exit(0);
    }
    close(said[1]);
    close(done[0]);
    said_ = said[0];
    done_ = done[1];
    if (pid_ > 0) setpgid(pid_, pid_);
  }
  ~HoldingRun() {
    end(true);
    if (said_ >= 0) close(said_);
    if (done_ >= 0) close(done_);
  }
  HoldingRun(const HoldingRun &) = delete;
  HoldingRun &operator=(const HoldingRun &) = delete;

  // The line the run said on its turn, or "" where it said none within
  // `milliseconds` (-1: until it says one or ends).
  std::string said(int milliseconds) {
    std::string line;
    if (said_ < 0) return line;
    pollfd ready{said_, POLLIN, 0};
    char c = 0;
    while (poll(&ready, 1, milliseconds) == 1 && read(said_, &c, 1) == 1 && c != '\n') line += c;
    return c == '\n' ? line : "";
  }
  // Lets the run go, or kills its process group as a run out of time is;
  // true where it ended so.
  bool end(bool killed) {
    if (pid_ <= 0) return false;
    if (killed) kill(-pid_, SIGKILL);
    close(done_);
    done_ = -1;
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return killed ? WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL : WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

 private:
  pid_t pid_ = -1;
  int said_ = -1;
  int done_ = -1;
};

// A wait for a run's turn, which another build's run may hold for a
// while, lasts as long as the run does: the run itself gives up on one that
// hangs, and says so.
constexpr int kUntilTheRunSays = -1;

// A run raises the settings and holds them; a second run started meanwhile
// waits for its turn. The first lets go or is killed with its process
// group: its keeper puts back what it found before the second has its
// turn, and the second finds the machine's own.
TEST(ProtectionSettings, RaisedSettingsHoldUntilTheRunEndsThenTheMachinesAreBack) {
  const struct {
    const char *what;
    std::optional<Protections> start;  // none for the machine's own
  } places[] = {{"a test's own, at 0/0", Protections{0, 0}},
                {"a test's own, at 1/1", Protections{1, 1}},
                {"a test's own, at 0/2", Protections{0, 2}},
                {"the machine's", std::nullopt}};
  const struct {
    const char *what;
    bool killed;
  } endings[] = {{"lets go", false}, {"is killed with its group, holding them", true}};
  std::vector<std::string> skipped;
  for (const auto &place : places) {
    std::optional<OwnSettingsFiles> own;
    if (place.start) own.emplace(*place.start);
    const ProtectionFiles files = own ? own->files() : ProtectionFiles::machine();
    const std::optional<Protections> before = own ? place.start : inATurn(files);
    if (!before) {
      skipped.push_back(std::string(place.what) + ": they cannot be set here");
      continue;
    }
    if (*before == kHighest) {
      skipped.push_back(std::string(place.what) + ": already the highest, " + kHighest.shown());
      continue;
    }
    for (const auto &ending : endings) {
      SCOPED_TRACE(std::string(place.what) + ", the first run " + ending.what);
      HoldingRun first(files, kHighest);
      ASSERT_EQ(first.said(kUntilTheRunSays), "found " + before->shown());
      HoldingRun second(files, std::nullopt);
      // Long enough too for a keeper that puts them back at once to have
      // done so.
      std::string secondFound = second.said(300);
      EXPECT_EQ(secondFound, "") << "the second run waits for its turn";
      EXPECT_EQ(shown(ProtectionSettings::read(files)), kHighest.shown()) << "held raised";
      EXPECT_TRUE(first.end(ending.killed));
      if (secondFound.empty()) secondFound = second.said(kUntilTheRunSays);
      EXPECT_EQ(secondFound, "found " + before->shown()) << "the second run's turn";
      EXPECT_TRUE(second.end(false));
      EXPECT_EQ(shown(inATurn(files)), before->shown()) << "once both runs have ended";
    }
  }
  for (const std::string &place : skipped) std::cout << "[  SKIPPED ] " << place << std::endl;
}

}  // namespace
}  // namespace qm
