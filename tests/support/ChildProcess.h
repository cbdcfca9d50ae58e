#pragma once
// A piece of a test run in a child process, for what the test's own process
// must not do: stop half-way through a save, become another user, live in a
// mount namespace of its own (without /proc, or with a file mounted over
// another). The child is a fork, so it shares the
// files and folders the test made.
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <vector>

namespace qm::test {

// The code the child exits with (an exception in it gives 99), or 128 + the
// signal that ended it. An alarm ends a child that hangs.
inline int exitCodeInChild(const std::function<int()> &body, unsigned seconds = 20) {
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    alarm(seconds);
    int code = 99;
    try {
      code = body();
    } catch (...) {
    }
    _exit(code);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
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

// In a child run as root: a mount namespace of its own, whose mounts no
// other process sees. False where it cannot have one.
inline bool ownMounts() {
  return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// The same, with /proc covered by an empty folder, as in a sandbox without
// it.
inline bool ownMountsWithoutProc() { return ownMounts() && mount("none", "/proc", "tmpfs", 0, nullptr) == 0; }

}  // namespace qm::test
