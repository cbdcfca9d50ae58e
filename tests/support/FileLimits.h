#pragma once
// Ways to make file access fail that hold for every user, root included
// (CI runs as root, and file permissions stop nothing there).
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QFile>
#include <QString>
#include <cstring>

namespace qm::test {

// While it lives, the process's own limit of `resource` is `value`, never
// more than it was.
class ScopedLimit {
 public:
  ScopedLimit(int resource, rlim_t value) : resource_(resource) {
    getrlimit(resource_, &saved_);
    rlimit limit = saved_;
    limit.rlim_cur = value;
    active_ = value <= saved_.rlim_cur && setrlimit(resource_, &limit) == 0;
  }
  ~ScopedLimit() {
    if (active_) setrlimit(resource_, &saved_);
  }
  ScopedLimit(const ScopedLimit &) = delete;
  ScopedLimit &operator=(const ScopedLimit &) = delete;

  bool active() const { return active_; }

 private:
  int resource_;
  rlimit saved_{};
  bool active_ = false;
};

// While it lives, no write may grow a file past `bytes`: the process's
// file-size limit, with the signal that the limit raises ignored so that
// the write fails instead.
class ScopedFileSizeLimit {
 public:
  explicit ScopedFileSizeLimit(rlim_t bytes) : previous_(signal(SIGXFSZ, SIG_IGN)), limit_(RLIMIT_FSIZE, bytes) {}
  ~ScopedFileSizeLimit() { signal(SIGXFSZ, previous_); }
  ScopedFileSizeLimit(const ScopedFileSizeLimit &) = delete;
  ScopedFileSizeLimit &operator=(const ScopedFileSizeLimit &) = delete;

  bool active() const { return limit_.active(); }

 private:
  sighandler_t previous_;
  ScopedLimit limit_;
};

// While it lives, at most `free` more descriptors may be open than are now
// (the process's descriptor limit, counted from those open). Where `open`
// could not be counted (-1), nothing is set.
class ScopedDescriptorLimit : public ScopedLimit {
 public:
  ScopedDescriptorLimit(int open, int free)
      : ScopedLimit(RLIMIT_NOFILE, open < 0 ? RLIM_INFINITY : rlim_t(open + free)) {}
};

// A local socket bound at `path`: it exists and is not a folder, but no one
// can open it as a file. Removed again when this goes.
class SocketFile {
 public:
  explicit SocketFile(const QString &path) : path_(QFile::encodeName(path)) {
    fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (fd_ < 0 || size_t(path_.size()) >= sizeof(address.sun_path)) return;
    std::memcpy(address.sun_path, path_.constData(), size_t(path_.size()));
    bound_ = bind(fd_, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) == 0;
  }
  ~SocketFile() {
    if (fd_ >= 0) close(fd_);
    if (bound_) unlink(path_.constData());
  }
  SocketFile(const SocketFile &) = delete;
  SocketFile &operator=(const SocketFile &) = delete;

  bool bound() const { return bound_; }

 private:
  QByteArray path_;
  int fd_ = -1;
  bool bound_ = false;
};

}  // namespace qm::test
