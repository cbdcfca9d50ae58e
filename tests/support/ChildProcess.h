#pragma once
// A piece of a test run in a child process, for what the test's own process
// must not do: stop half-way through a save, become another user, live in a
// mount namespace of its own (without /proc, or with a file mounted over
// another). The child is a fork, so it shares the
// files and folders the test made.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <vector>

#include "support/Patience.h"

namespace qm::test {

// The code the child exits with (an exception in it gives 99), or 128 + the
// signal that ended it. A child that loops is ended by its CPU-time limit,
// `bounds.cpu` in whole seconds (SIGXCPU); one that sleeps with nothing to
// wake it, its descendants too, for `bounds.asleep` is killed with them
// (SIGKILL), saying so on standard error. A child the machine holds up
// (a busy disk or CPU, a stop, a tracer) is waited for, however long.
inline int exitCodeInChild(const std::function<int()> &body, Patience::Bounds bounds = {}) {
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    // A second more before SIGKILL, should the body catch SIGXCPU.
    const rlim_t seconds = rlim_t(std::max<int64_t>(1, (bounds.cpu.count() + 999) / 1000));
    const rlimit cpu{seconds, seconds + 1};
    setrlimit(RLIMIT_CPU, &cpu);
    int code = 99;
    try {
      code = body();
    } catch (...) {
    }
    _exit(code);
  }
  // The limit ends the child's own loop first; the watch also sees its
  // descendants' CPU time.
  Patience patience = Patience::ofProcess(child, {bounds.asleep, bounds.cpu + std::chrono::seconds(2)});
  const int ended = int(syscall(SYS_pidfd_open, child, 0));
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (done < 0 && errno != EINTR) return -1;
    if (!patience.holds()) {
      std::fprintf(stderr, "exitCodeInChild: the child %d is killed after %s\n", int(child), patience.shown().c_str());
      for (const pid_t pid : patience.processes()) kill(pid, SIGKILL);
      while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
      break;
    }
    if (ended >= 0) {
      pollfd end{ended, POLLIN, 0};
      poll(&end, 1, 5);
    } else {
      usleep(5000);
    }
  }
  if (ended >= 0) close(ended);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The user and group "nobody" of Debian.
inline constexpr uid_t kNobody = 65534;
inline constexpr gid_t kNoGroup = 65534;

// In a child run as root: becomes the user `uid` of group `gid`, also in
// `groups`, for good. No account is needed. False where it cannot.
inline bool becomeUser(uid_t uid, gid_t gid, const std::vector<gid_t> &groups = {}) {
  return setgroups(groups.size(), groups.data()) == 0 && setgid(gid) == 0 && setuid(uid) == 0 && geteuid() == uid;
}

inline bool becomeNobody() { return becomeUser(kNobody, kNoGroup); }

enum class Reading { Opened = 0, Refused = 1, NoSuchUser = 2 };

// Whether the user `uid` of group `gid` (also in `groups`) may open `path`
// to read, tried in a child run as root that becomes that user.
inline Reading readingAs(uid_t uid, gid_t gid, const std::vector<gid_t> &groups, const char *path) {
  return Reading(exitCodeInChild([&] {
    if (!becomeUser(uid, gid, groups)) return int(Reading::NoSuchUser);
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    return int(fd >= 0 ? Reading::Opened : Reading::Refused);
  }));
}

// In a child run as root: a mount namespace of its own, whose mounts no
// other process sees. False where it cannot have one.
inline bool ownMounts() {
  return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// The same, with /proc covered by an empty folder, as in a sandbox without
// it.
inline bool ownMountsWithoutProc() { return ownMounts() && mount("none", "/proc", "tmpfs", 0, nullptr) == 0; }

}  // namespace qm::test
