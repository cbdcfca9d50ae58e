#include "platform/thread/ThreadPriority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace qm {

namespace {
// The main thread's value, which no painter changes.
int processNice() {
  static const int nice = [] {
    errno = 0;
    const int value = getpriority(PRIO_PROCESS, id_t(getpid()));
    return errno == 0 ? value : 0;
  }();
  return nice;
}
}  // namespace

int niceForPriority(int priority, int processNice) {
  if (priority == 0) return 19;                                // idle: only when nothing else runs
  static constexpr int kOffsets[] = {10, 5, 0, -5, -10, -20};  // lowest .. time-critical
  const int offset = priority >= 1 && priority <= 6 ? kOffsets[priority - 1] : 0;
  return std::clamp(processNice + offset, -20, 19);
}

bool threadPriorityReversible() {
  static const bool reversible = [] {
    if (geteuid() == 0) return true;
    rlimit limit{};
    if (getrlimit(RLIMIT_NICE, &limit) != 0) return false;
    // The lowest nice value reachable again is 20 - the limit.
    return limit.rlim_cur == RLIM_INFINITY || 20 - int64_t(limit.rlim_cur) <= processNice();
  }();
  return reversible;
}

void setCurrentThreadPriority(int priority) {
  const int base = processNice();
  const auto tid = id_t(syscall(SYS_gettid));
  setpriority(PRIO_PROCESS, tid, niceForPriority(priority, base));
}

}  // namespace qm
