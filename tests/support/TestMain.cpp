#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <signal.h>
#include <string_view>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/ui/Application.h"
#include "support/Patience.h"
#include "support/ScriptedSeams.h"

namespace qm::test {
namespace {
ScriptedSeams *g_scripted = nullptr;

// Every test starts with fresh recordings.
class ResetSeams : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo &) override { resetScripted(); }
};

// The program's own temporary folder, which TMPDIR names for the run, so
// that QTemporaryDir, QDir::tempPath() and the programs that tests start land
// in it. Whatever a test leaves there (a child that never cleans up, a folder
// never removed) fails the program; the folder goes when the program ends.
class OwnTemporaryFolder {
 public:
  OwnTemporaryFolder() {
    QByteArray path = QFile::encodeName(QDir::tempPath()) + "/qm_test-XXXXXX";
    // Others may pass through it to the folders tests open to the users
    // they become, but not list it.
    if (!mkdtemp(path.data()) || chmod(path.constData(), 0711) != 0 || lstat(path.constData(), &made_) != 0) return;
    path_ = path;
    qputenv("TMPDIR", path_);
  }
  OwnTemporaryFolder(const OwnTemporaryFolder &) = delete;
  OwnTemporaryFolder &operator=(const OwnTemporaryFolder &) = delete;

  bool made() const { return !path_.isEmpty(); }

  // Names what is left in the folder, removes it with all it holds (links
  // are removed, never followed) and says whether it was empty. A forked
  // test that ran on to the end of the program leaves it to its parent.
  bool leftEmptyAndRemoved() {
    if (getpid() != owner_) return true;
    if (!stillTheOneMade()) {
      std::cout << "[  FAILED  ] " << path_.toStdString() << " is no longer the folder made for the run" << std::endl;
      return false;
    }
    const QStringList left =
        QDir(QFile::decodeName(path_)).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : left) std::cout << "[  LEAKED  ] " << name.toStdString() << std::endl;
    if (!left.isEmpty())
      std::cout << "[  FAILED  ] " << left.size() << " left behind in the temporary folder" << std::endl;
    if (!remove()) {
      std::cout << "[  FAILED  ] " << path_.toStdString() << " could not be removed" << std::endl;
      return false;
    }
    return left.isEmpty();
  }

  // Removes the folder with all it holds, unasked; for a program that was
  // ended before it could.
  bool remove() const { return stillTheOneMade() && QDir(QFile::decodeName(path_)).removeRecursively(); }

 private:
  // Removing a link to a folder would empty the folder it names.
  bool stillTheOneMade() const {
    struct stat now {};
    return lstat(path_.constData(), &now) == 0 && S_ISDIR(now.st_mode) && now.st_dev == made_.st_dev &&
           now.st_ino == made_.st_ino;
  }

  QByteArray path_;
  struct stat made_ {};
  pid_t owner_ = getpid();
};

// A test that hangs or loops ends the program, saying which: the program
// and its children all asleep with nothing to wake them for two minutes,
// or ten minutes of their CPU time, in one test. What the machine holds up
// (a busy disk or CPU, a stop, a tracer) does not count (see Patience.h),
// so CTest's own time-out, which counts the wall clock, is only a last net.
//
// The watch is a process of its own, forked before any thread: a thread
// would open descriptors beside the tests that count them, and could hold
// a lock at a test's fork. It learns of each test through shared memory,
// and ends with the program.
class HangWatch : public ::testing::EmptyTestEventListener {
 public:
  // QM_HANG_WATCH_BOUNDS="asleep,cpu" in milliseconds sets others, for the
  // watch's own tests.
  static Patience::Bounds bounds() {
    const QList<QByteArray> given = qgetenv("QM_HANG_WATCH_BOUNDS").split(',');
    if (given.size() != 2) return {std::chrono::minutes(2), std::chrono::minutes(10)};
    return {std::chrono::milliseconds(given[0].toLongLong()), std::chrono::milliseconds(given[1].toLongLong())};
  }

  // The exit code of a program whose test hung, as timeout(1) has it.
  static constexpr int kHung = 124;

  // Where the program was given a temporary folder of its own, the watch
  // removes it when it ends the program.
  explicit HangWatch(const OwnTemporaryFolder *temporary) : temporary_(temporary) {
    signal(SIGUSR2, [](int) { _exit(kHung); });
    void *shared = mmap(nullptr, sizeof(Board), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) return;
    board_ = new (shared) Board;
    const pid_t program = getpid();
    watch_ = fork();
    if (watch_ == 0) watchOver(program);
    WaitingForAnotherRun::countIn(&board_->waitingForAnotherRun);
  }
  // A child a test leaves behind may outlive the program: the watch is
  // ended, not waited for.
  ~HangWatch() override {
    if (watch_ > 0) {
      kill(watch_, SIGKILL);
      waitpid(watch_, nullptr, 0);
    }
    if (board_) {
      WaitingForAnotherRun::countIn(nullptr);
      board_->~Board();
      munmap(board_, sizeof(Board));
    }
  }
  HangWatch(const HangWatch &) = delete;
  HangWatch &operator=(const HangWatch &) = delete;

  void OnTestStart(const ::testing::TestInfo &info) override {
    if (!board_) return;
    std::snprintf(board_->test, sizeof board_->test, "%s.%s", info.test_suite_name(), info.name());
    ++board_->started;
    board_->running = true;
  }
  void OnTestEnd(const ::testing::TestInfo &) override {
    if (board_) board_->running = false;
  }

 private:
  struct Board {
    std::atomic<uint64_t> started{0};
    std::atomic<bool> running{false};
    std::atomic<int> waitingForAnotherRun{0};
    char test[512] = {};
  };

  // Samples the program every 50 ms while a test runs, so that a tracer of
  // the program (strace -f) sees few of the watch's calls.
  [[noreturn]] void watchOver(pid_t program) {
    std::optional<Patience> patience;
    uint64_t watched = 0;
    // Until the program has gone (the watch is then another's child).
    for (; getppid() == program; usleep(50 * 1000)) {
      if (!board_->running) {
        patience.reset();
      } else if (const uint64_t started = board_->started; !patience || started != watched) {
        patience.emplace(Patience::ofProcess(program, bounds_, std::chrono::milliseconds(50)));
        watched = started;
      } else if (board_->waitingForAnotherRun == 0 && !patience->holds()) {
        std::printf("[  HUNG    ] %s after %s\n", board_->test, patience->shown().c_str());
        std::fflush(stdout);
        for (const pid_t p : patience->processes())
          if (p != program && p != getpid()) kill(p, SIGKILL);
        // Its folder goes before the program ends, so that whoever waits
        // for the end finds it gone, and again once it has ended, should
        // the hung test have made more meanwhile.
        if (temporary_) temporary_->remove();
        // The program ends with kHung, or by force should it not.
        kill(program, SIGUSR2);
        for (int i = 0; i < 100 && getppid() == program; ++i) usleep(50 * 1000);
        if (getppid() == program) kill(program, SIGKILL);
        while (getppid() == program) usleep(10 * 1000);
        if (temporary_) temporary_->remove();
        break;
      }
    }
    _exit(0);
  }

  const Patience::Bounds bounds_ = bounds();
  const OwnTemporaryFolder *temporary_;
  Board *board_ = nullptr;
  pid_t watch_ = -1;
};

// A death test's child runs in its parent's temporary folder, which the
// parent checks.
bool isDeathTestChild(int argc, char **argv) {
  for (int i = 1; i < argc; ++i)
    if (std::string_view(argv[i]).starts_with("--gtest_internal_run_death_test")) return true;
  return false;
}
}  // namespace

ScriptedSeams &scripted() { return *g_scripted; }

}  // namespace qm::test

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Before anything reads TMPDIR.
  std::optional<qm::test::OwnTemporaryFolder> temporary;
  if (!qm::test::isDeathTestChild(argc, argv)) {
    temporary.emplace();
    if (!temporary->made()) {
      std::cerr << "no temporary folder of the program's own under " << QDir::tempPath().toStdString() << std::endl;
      return 1;
    }
  }
  // Forked before the application starts any thread.
  std::unique_ptr<qm::test::HangWatch> watch;
  if (!qm::test::isDeathTestChild(argc, argv)) watch = std::make_unique<qm::test::HangWatch>(&*temporary);
  ::testing::InitGoogleTest(&argc, argv);
  int result = 0;
  {
    // Settings that windows save (INI files named without a folder) stay
    // out of the user's own configuration folder, and Qt's runtime folder
    // (which it makes where none is named) is the program's own too.
    QTemporaryDir config, runtime;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    qm::Application app(argc, argv);
    auto seams = std::make_unique<qm::test::ScriptedSeams>();
    qm::test::g_scripted = seams.get();
    qm::installSeams(std::move(seams));
    // The listener list owns what it is given, but for the watch.
    ::testing::TestEventListeners &listeners = ::testing::UnitTest::GetInstance()->listeners();
    listeners.Append(new qm::test::ResetSeams);
    if (watch) listeners.Append(watch.get());
    result = RUN_ALL_TESTS();
    if (watch) listeners.Release(watch.get());
  }
  if (temporary && !temporary->leftEmptyAndRemoved() && result == 0) result = 1;
  return result;
}
