#pragma once
// How long a test waits for something, counted in what only a hang or a
// loop makes grow, never on the wall clock: a busy machine (every core
// taken, a disk that takes a minute to sync) slows a correct program down
// without end, but a correct program never sleeps long with nothing to wake
// it, nor burns CPU time without end.
//
// A Patience watches a group of tasks: a process with all its descendants
// (a forked child, a tool a test starts), or this process's other threads
// with all its descendants (a test that waits for a worker). Time counts
// only while every task of the group sleeps interruptibly (state S: on a
// pipe, a lock, a timer); time in disk sleep (D), stopped or traced (T, t)
// or waiting for a core (R) does not, and running counts only as the
// group's CPU time. Ended tasks (Z) are left out; a group with no task left
// counts as asleep.
//
// The group is sampled when holds() is called, at most every 5 ms (or as
// given); each sample adds at most four such periods, so a waiter that is
// itself held up (stopped, starved, in disk sleep) counts less, never more.
// Call holds() that often for the count to keep pace with the wall clock.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <QProcess>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace qm::test {

struct PatienceBounds {
  std::chrono::milliseconds asleep{20000};  // the group all asleep
  std::chrono::milliseconds cpu{60000};     // the group's CPU time
};

class Patience {
 public:
  using Ms = std::chrono::milliseconds;
  using Bounds = PatienceBounds;

  // `pid` and its descendants.
  static Patience ofProcess(pid_t pid, Bounds bounds = {}, Ms every = kSample) { return Patience(pid, bounds, every); }
  // This process's threads but the caller, and its descendants.
  static Patience ofThisProcess(Bounds bounds = {}) { return Patience(std::nullopt, bounds, kSample); }

  // False once the group has slept or run past a bound.
  bool holds() {
    if (passed_) return false;
    const auto now = std::chrono::steady_clock::now();
    if (now - sampled_ < every_) return true;
    const Sample s = sample();
    if (s.allAsleep) asleep_ += std::min(std::chrono::duration_cast<Ms>(now - sampled_), 4 * every_);
    sampled_ = now;
    for (const auto &[tid, ticks] : s.ticks) {
      const auto seen = ticks_.find(tid);
      cpuTicks_ += ticks - std::min(ticks, seen == ticks_.end() ? 0 : seen->second);
    }
    ticks_ = s.ticks;
    passed_ = asleep_ > bounds_.asleep || cpu() > bounds_.cpu;
    return !passed_;
  }

  Ms asleep() const { return asleep_; }
  Ms cpu() const { return Ms(cpuTicks_ * 1000 / uint64_t(sysconf(_SC_CLK_TCK))); }
  // What ran out, for a test's message.
  std::string shown() const {
    return std::to_string(asleep_.count()) + " ms asleep, " + std::to_string(cpu().count()) + " ms of CPU time";
  }

  // The watched process (or this one) and its descendants now, parents
  // before their children.
  std::vector<pid_t> processes() const {
    if (root_ && *root_ <= 0) return {};
    std::vector<pid_t> out{root_ ? *root_ : getpid()};
    for (size_t i = 0; i < out.size(); ++i)
      for (const pid_t tid : tasksOf(out[i])) {
        const std::string children = readTask(out[i], tid, "children");
        for (const char *at = children.c_str(); *at;) {
          char *end = nullptr;
          const long child = std::strtol(at, &end, 10);
          if (end == at) break;
          if (child > 0) out.push_back(pid_t(child));
          at = end;
        }
      }
    return out;
  }

 private:
  static constexpr Ms kSample{5};

  Patience(std::optional<pid_t> root, Bounds bounds, Ms every) : root_(root), bounds_(bounds), every_(every) {
    ticks_ = sample().ticks;
    sampled_ = std::chrono::steady_clock::now();
  }

  struct Sample {
    bool allAsleep = true;
    std::map<pid_t, uint64_t> ticks;  // user and system time of each task
  };

  // Read with plain system calls, no Qt, and no lock that a fork while a
  // watch samples could leave held in the child.
  static std::vector<pid_t> tasksOf(pid_t pid) {
    std::vector<pid_t> out;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/task", int(pid));
    DIR *tasks = opendir(path);
    if (!tasks) return out;
    while (const dirent *task = readdir(tasks))
      if (const int tid = std::atoi(task->d_name); tid > 0) out.push_back(pid_t(tid));
    closedir(tasks);
    return out;
  }
  static std::string readTask(pid_t pid, pid_t tid, const char *file) {
    char path[96];
    std::snprintf(path, sizeof path, "/proc/%d/task/%d/%s", int(pid), int(tid), file);
    std::string text;
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    char buffer[512];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
    close(fd);
    return text;
  }

  Sample sample() const {
    Sample s;
    const pid_t self = pid_t(syscall(SYS_gettid));
    for (const pid_t pid : processes()) {
      for (const pid_t tid : tasksOf(pid)) {
        if (tid == self) continue;
        // The name, in parentheses, may hold anything: the state follows
        // its last ')', then ten fields before the user and system time.
        const std::string stat = readTask(pid, tid, "stat");
        const size_t end = stat.rfind(')');
        if (end == std::string::npos || end + 2 >= stat.size()) continue;
        const char state = stat[end + 2];
        if (state == 'Z' || state == 'X') continue;
        if (state != 'S') s.allAsleep = false;
        const char *at = stat.c_str() + end + 3;
        uint64_t fields[12] = {};
        for (uint64_t &field : fields) {
          char *next = nullptr;
          field = std::strtoull(at, &next, 10);
          at = next;
        }
        s.ticks[tid] = fields[10] + fields[11];
      }
    }
    return s;
  }

  std::optional<pid_t> root_;
  Bounds bounds_;
  Ms every_;
  std::chrono::steady_clock::time_point sampled_;
  Ms asleep_{0};
  uint64_t cpuTicks_ = 0;
  std::map<pid_t, uint64_t> ticks_;
  bool passed_ = false;
};

// While one lives, this process waits for another test run, which counts
// for it: the watch over the whole test program (TestMain's) lets that
// wait be. The count lies where the watch reads it.
class WaitingForAnotherRun {
 public:
  WaitingForAnotherRun() { ++*count(); }
  ~WaitingForAnotherRun() { --*count(); }
  WaitingForAnotherRun(const WaitingForAnotherRun &) = delete;
  WaitingForAnotherRun &operator=(const WaitingForAnotherRun &) = delete;

  // Null: in this process's own count again.
  static void countIn(std::atomic<int> *shared) { count() = shared ? shared : &own(); }

 private:
  static std::atomic<int> &own() {
    static std::atomic<int> count{0};
    return count;
  }
  static std::atomic<int> *&count() {
    static std::atomic<int> *at = &own();
    return at;
  }
};

inline void sleepAMillisecond() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

// Runs `between` until `done` holds; false once `patience` ran out first.
// By default the wait is for this process's other threads and its
// children.
inline bool waitUntil(const std::function<bool()> &done, const std::function<void()> &between = sleepAMillisecond,
                      Patience patience = Patience::ofThisProcess()) {
  while (!done()) {
    if (!patience.holds()) return false;
    between();
  }
  return true;
}

// Waits for a program a test started to end, as QProcess::waitForFinished
// does, but counts only its hanging or looping (its descendants' too): one
// that runs out of patience is killed, and false returned.
inline bool finished(QProcess &p, Patience::Bounds bounds = {}) {
  if (p.state() == QProcess::NotRunning) return false;
  Patience patience = Patience::ofProcess(pid_t(p.processId()), bounds);
  while (!p.waitForFinished(5)) {
    if (p.state() == QProcess::NotRunning) return false;
    if (!patience.holds()) {
      for (const pid_t pid : patience.processes()) kill(pid, SIGKILL);
      p.waitForFinished(-1);
      return false;
    }
  }
  return true;
}

}  // namespace qm::test
