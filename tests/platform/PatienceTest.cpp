// The tests' nets against hangs: a child or a worker that loops or sleeps
// with nothing to wake it is given up on, one the machine merely holds up
// (stopped, in disk sleep) is waited for however long that takes. Bounds of
// a fraction of a second keep each case short.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QProcess>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "support/ChildProcess.h"
#include "support/Patience.h"

namespace qm {
namespace {

using namespace std::chrono_literals;
using test::Patience;

constexpr Patience::Bounds kShort{300ms, 1s};
// Longer than kShort's asleep bound several times over.
constexpr useconds_t kHeldUpUs = 900 * 1000;

// The state letter of a process, or 0 where it is gone.
char stateOf(pid_t pid) {
  QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  const QByteArray stat = f.readAll();
  const qsizetype end = stat.lastIndexOf(')');
  return end < 0 || end + 2 >= stat.size() ? 0 : stat[end + 2];
}

// The caller waits in uninterruptible sleep, as on a busy disk, for
// `us`: the parent of a vfork waits so until its child ends. The child
// naps on a stack of its own.
void sleepUninterruptibly(useconds_t us) {
  const size_t size = 1 << 16;
  void *stack = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (stack == MAP_FAILED) return;
  const auto nap = [](void *time) { return usleep(*static_cast<useconds_t *>(time)); };
  const pid_t napper = clone(nap, static_cast<char *>(stack) + size, CLONE_VM | CLONE_VFORK | SIGCHLD, &us);
  if (napper > 0) waitpid(napper, nullptr, 0);
  munmap(stack, size);
}

// A pipe whose writing end the process holds: a read of it waits forever.
int unwrittenPipe() {
  int ends[2];
  return pipe2(ends, O_CLOEXEC) == 0 ? ends[0] : -1;
}

// Blocks forever on a pipe nobody writes.
int blockForever() {
  char c;
  return int(read(unwrittenPipe(), &c, 1));
}

int loopForever() {
  volatile uint64_t n = 0;
  for (;;) n = n + 1;
}

// A grandchild that blocks forever, its pid written to `told`; the child
// waits for it.
int waitForABlockedChild(int told) {
  const pid_t grandchild = fork();
  if (grandchild == 0) _exit(blockForever());
  (void)!write(told, &grandchild, sizeof grandchild);
  waitpid(grandchild, nullptr, 0);
  return 0;
}

// Stops itself; a grandchild that sees it stopped lets it go on once it
// has been stopped for kHeldUpUs.
int beStoppedAWhile() {
  const pid_t parent = getpid();
  const pid_t waker = fork();
  if (waker == 0) {
    while (stateOf(parent) != 'T' && stateOf(parent) != 't') usleep(1000);
    usleep(kHeldUpUs);
    kill(parent, SIGCONT);
    _exit(0);
  }
  raise(SIGSTOP);
  waitpid(waker, nullptr, 0);
  return 0;
}

TEST(ChildProcess, AChildThatLoopsOrHangsIsEndedButOneHeldUpIsWaitedFor) {
  int told[2];
  ASSERT_EQ(pipe2(told, O_CLOEXEC), 0);
  const struct {
    const char *what;
    std::function<int()> body;
    int code;
  } cases[] = {
      {"loops", loopForever, 128 + SIGXCPU},
      {"blocks on a pipe nobody writes", blockForever, 128 + SIGKILL},
      {"waits for its own child, which blocks", [&] { return waitForABlockedChild(told[1]); }, 128 + SIGKILL},
      {"is stopped a while", beStoppedAWhile, 0},
      {"sleeps uninterruptibly a while",
       [] {
         sleepUninterruptibly(kHeldUpUs);
         return 0;
       },
       0},
      {"waits for its own child, which sleeps uninterruptibly a while",
       [] {
         const pid_t child = fork();
         if (child == 0) {
           sleepUninterruptibly(kHeldUpUs);
           _exit(0);
         }
         waitpid(child, nullptr, 0);
         return 0;
       },
       0},
      {"ends at once", [] { return 7; }, 7},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(test::exitCodeInChild(c.body, kShort), c.code);
  }
  pid_t grandchild = 0;
  ASSERT_EQ(read(told[0], &grandchild, sizeof grandchild), ssize_t(sizeof grandchild));
  EXPECT_TRUE(stateOf(grandchild) == 0 || stateOf(grandchild) == 'Z') << "killed with the child";
  close(told[0]);
  close(told[1]);
}

// A worker thread the test waits for: given up on once it loops or blocks
// for good, waited for while it is in disk sleep.
TEST(Patience, AWorkerThatLoopsOrHangsIsGivenUpOnButOneHeldUpIsWaitedFor) {
  std::atomic<bool> done = false, stop = false;
  int blocked[2] = {-1, -1};
  const struct {
    const char *what;
    std::function<void()> work;
    bool waitedFor;
  } cases[] = {
      {"loops",
       [&] {
         while (!stop) {
         }
       },
       false},
      {"blocks on a pipe nobody writes",
       [&] {
         char c;
         (void)!read(blocked[0], &c, 1);
       },
       false},
      {"sleeps uninterruptibly a while, then ends", [&] { sleepUninterruptibly(kHeldUpUs); }, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(pipe2(blocked, O_CLOEXEC), 0);
    done = stop = false;
    std::thread worker([&] {
      c.work();
      done = true;
    });
    EXPECT_EQ(test::waitUntil([&] { return done.load(); }, test::sleepAMillisecond, Patience::ofThisProcess(kShort)),
              c.waitedFor);
    // Lets a worker given up on go: the loop stops, the read meets the end.
    stop = true;
    close(blocked[1]);
    worker.join();
    close(blocked[0]);
  }
}

// A program a test starts is waited for until it ends, or killed once it
// hangs.
TEST(Patience, AProgramThatHangsIsKilled) {
  const struct {
    const char *what;
    const char *script;
    bool finished;
  } cases[] = {
      {"ends", "exit 3", true},
      {"blocks reading what nobody writes", "read line", false},
      {"loops", "while :; do :; done", false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    QProcess p;
    p.start(QStringLiteral("sh"), {"-c", QString::fromLatin1(c.script)});
    EXPECT_EQ(test::finished(p, kShort), c.finished);
    EXPECT_EQ(p.state(), QProcess::NotRunning);
    if (c.finished) {
      EXPECT_EQ(p.exitCode(), 3);
    }
  }
}

// The test program's own watch (TestMain): run only by
// TestMain.AHungTestEndsTheProgramNamingItAndLeavesNothing, with bounds of
// a fraction of a second, which sees the first two ended as hung and the
// third pass.
TEST(HangWatch, DISABLED_BlocksOnAPipeNobodyWrites) { blockForever(); }
TEST(HangWatch, DISABLED_Loops) { loopForever(); }
TEST(HangWatch, DISABLED_SleepsUninterruptiblyAWhile) { sleepUninterruptibly(kHeldUpUs); }

}  // namespace
}  // namespace qm
