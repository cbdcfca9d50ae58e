#pragma once
// What one input may cost a fuzz target: about 50 MB of memory and 1 s of
// CPU time for every 10 KB of input (never less than that for a small one).
// A reader whose cost grows with a number the input declares, rather than
// with the input's size, fails the run here even when the machine could
// afford it. A reader that holds every input to a fixed ceiling of its own
// instead (the viewer's GIF pictures: a flat picture of millions of pixels
// is a few kilobytes) names that ceiling as an allowance on top.
//
// Time is the CPU time of the whole process, not the clock on the wall: an
// input that waits for a core on a busy machine costs no more than on an
// idle one, so it passes or fails the same on both. An input still working
// when its seconds are spent is stopped there, so a loop without end fails
// as over budget too; libFuzzer's -timeout (wall time) only catches one that
// waits forever. One budget at a time, on the thread that runs the inputs.
#include <sanitizer/allocator_interface.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

namespace qm::fuzz {

struct FixedAllowance {
  size_t bytes = 0;
  double seconds = 0;  // of CPU time
};

class InputBudget {
 public:
  explicit InputBudget(size_t inputSize, FixedAllowance fixed = {})
      : units_(std::max<size_t>(1, (inputSize + kUnitBytes - 1) / kUnitBytes)),
        allowedBytes_(units_ * kMemoryPerUnit + fixed.bytes),
        allowedSeconds_(double(units_) * kSecondsPerUnit + fixed.seconds) {
    installHooks();
    base_ = live().load();
    peak().store(base_);
    overLength_ = std::min<int>(
        sizeof overText_ - 1,
        std::snprintf(overText_, sizeof overText_,
                      "input over budget: still working at its allowance of %.1f s of CPU\n", allowedSeconds_));
    start_ = cpuSeconds();
    setCpuTimer(allowedSeconds_);
  }
  InputBudget(const InputBudget &) = delete;
  InputBudget &operator=(const InputBudget &) = delete;

  ~InputBudget() {
    setCpuTimer(0);
    const double seconds = cpuSeconds() - start_;
    const long long bytes = peak().load() - base_;
    if (bytes > static_cast<long long>(allowedBytes_) || seconds > allowedSeconds_) {
      std::fprintf(stderr, "input over budget: %lld bytes at peak, %.2f s of CPU; allowed %zu bytes, %.1f s\n", bytes,
                   seconds, allowedBytes_, allowedSeconds_);
      std::abort();
    }
  }

 private:
  static constexpr size_t kUnitBytes = 10 * 1024;
  static constexpr size_t kMemoryPerUnit = 50u << 20;
  static constexpr double kSecondsPerUnit = 1.0;

  static std::atomic<long long> &live() {
    static std::atomic<long long> bytes{0};
    return bytes;
  }
  static std::atomic<long long> &peak() {
    static std::atomic<long long> bytes{0};
    return bytes;
  }
  static void onMalloc(const volatile void *, size_t size) {
    const long long now = live().fetch_add(static_cast<long long>(size)) + static_cast<long long>(size);
    long long high = peak().load();
    while (now > high && !peak().compare_exchange_weak(high, now)) {
    }
  }
  static void onFree(const volatile void *ptr) {
    if (ptr) live().fetch_sub(static_cast<long long>(__sanitizer_get_allocated_size(const_cast<const void *>(ptr))));
  }
  static void installHooks() {
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree) != 0;
    (void)installed;
  }

  static double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
  }
  // Only what is safe in a signal handler: the text was written beforehand.
  static void onSecondsSpent(int) {
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, overText_, size_t(overLength_));
    std::abort();
  }
  // A timer on the process's CPU clock that signals the thread running the
  // inputs, so libFuzzer's report shows where that thread was working.
  static timer_t cpuTimer() {
    static const timer_t timer = [] {
      struct sigaction action {};
      action.sa_handler = onSecondsSpent;
      sigemptyset(&action.sa_mask);
      sigevent event{};
      event.sigev_notify = SIGEV_THREAD_ID;
      event.sigev_signo = SIGXCPU;
      event._sigev_un._tid = gettid();  // sigev_notify_thread_id, which glibc does not name
      timer_t id{};
      if (sigaction(SIGXCPU, &action, nullptr) != 0 || timer_create(CLOCK_PROCESS_CPUTIME_ID, &event, &id) != 0) {
        std::perror("fuzz input budget: CPU timer");
        std::abort();
      }
      return id;
    }();
    return timer;
  }
  // Rings after that much more CPU time; 0 disarms it.
  static void setCpuTimer(double seconds) {
    itimerspec when{};
    when.it_value.tv_sec = time_t(seconds);
    when.it_value.tv_nsec = long((seconds - double(when.it_value.tv_sec)) * 1e9);
    timer_settime(cpuTimer(), 0, &when, nullptr);
  }

  static inline char overText_[128] = {};
  static inline int overLength_ = 0;

  size_t units_;
  size_t allowedBytes_;
  double allowedSeconds_;
  double start_ = 0;
  long long base_ = 0;
};

}  // namespace qm::fuzz
