// The keeper of the system's protections of sticky folders: a test may
// raise them for a while, never lower them, and the machine has its own
// back once the test lets go or dies.
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "support/ProtectionSettings.h"

namespace qm {
namespace {

using test::Protections, test::ProtectionSettings;

// The highest value of each that the kernel takes.
constexpr Protections kHighest{1, 2};

TEST(ProtectionSettings, ARaiseLowersNeitherSetting) {
  for (int fromSymlinks = 0; fromSymlinks <= kHighest.symlinks; ++fromSymlinks)
    for (int fromRegular = 0; fromRegular <= kHighest.regular; ++fromRegular)
      for (int toSymlinks = 0; toSymlinks <= kHighest.symlinks; ++toSymlinks)
        for (int toRegular = 0; toRegular <= kHighest.regular; ++toRegular) {
          const Protections machine{fromSymlinks, fromRegular}, wanted{toSymlinks, toRegular};
          const bool symlinksLowered = toSymlinks < fromSymlinks, regularLowered = toRegular < fromRegular;
          EXPECT_EQ(machine.allowsRaisingTo(wanted), !symlinksLowered && !regularLowered)
              << machine.shown() << " to " << wanted.shown();
        }
}

// The machine's settings, read in a turn of their own: after any earlier
// holder's keeper has put them back, and before another run changes them.
std::optional<Protections> machine() {
  const ProtectionSettings turn;
  return turn.whyNot().empty() ? std::optional(turn.found()) : std::nullopt;
}

std::string shown(const std::optional<Protections> &p) { return p ? p->shown() : "unread"; }

// A run that raises the protections, in a child, holds them until the test
// says, and then lets go or is killed with its process group (as a run out
// of time is): while it holds them they stay raised, after it they are the
// machine's exactly.
TEST(ProtectionSettings, RaisedSettingsHoldUntilTheRunEndsThenTheMachinesAreBack) {
  if (geteuid() != 0) GTEST_SKIP() << "setting the system's protections takes root";
  const std::optional<Protections> before = machine();
  if (!before) GTEST_SKIP() << "the system's protections cannot be set here";
  if (*before == kHighest)
    GTEST_SKIP() << "this machine already has the highest protections, " << kHighest.shown() << ": none to raise";
  const struct {
    const char *what;
    bool killed;
  } endings[] = {{"lets go", false}, {"is killed with its group, holding them", true}};
  for (const auto &ending : endings) {
    SCOPED_TRACE(std::string("the run ") + ending.what);
    int raised[2], done[2];
    ASSERT_EQ(pipe2(raised, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(done, O_CLOEXEC), 0);
    const pid_t run = fork();
    ASSERT_GE(run, 0);
    if (run == 0) {
      setpgid(0, 0);
      close(raised[0]);
      close(done[1]);
      {
        ProtectionSettings settings;
        if (!settings.set(kHighest)) _exit(1);
        if (write(raised[1], "r", 1) != 1) _exit(2);
        // Until the test closes its end, or itself ends.
        char c;
        while (read(done[0], &c, 1) < 0 && errno == EINTR) {
        }
      }
      _exit(0);
    }
    setpgid(run, run);
    close(raised[1]);
    close(done[0]);
    char c = 0;
    const bool set = read(raised[0], &c, 1) == 1;
    close(raised[0]);
    if (set) {
      // Long enough for a keeper that puts them back at once to have done so.
      usleep(300 * 1000);
      EXPECT_EQ(shown(ProtectionSettings::read()), kHighest.shown()) << "held raised";
    }
    if (ending.killed) kill(-run, SIGKILL);
    close(done[1]);
    int status = 0;
    ASSERT_EQ(waitpid(run, &status, 0), run);
    if (ending.killed) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_TRUE(set) << "the run raised them";
    EXPECT_EQ(shown(machine()), before->shown()) << "the machine's own once the run has ended";
  }
}

}  // namespace
}  // namespace qm
