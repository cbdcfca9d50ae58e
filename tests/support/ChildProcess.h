#pragma once
// A piece of a test run in a child process, for what the test's own process
// must not do: stop half-way through a save, become another user, live in a
// mount namespace without /proc. The child is a fork, so it shares the
// files and folders the test made.
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <grp.h>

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

// In a child run as root: becomes nobody for good. False where it cannot.
inline bool becomeNobody() {
  return setgroups(0, nullptr) == 0 && setgid(kNoGroup) == 0 && setuid(kNobody) == 0 && geteuid() == kNobody;
}

}  // namespace qm::test
