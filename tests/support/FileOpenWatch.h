#pragma once
// Watches one file through inotify and counts how it was opened and closed,
// so a test can show that a reader never asked for write access, whoever
// runs it (root opens read-only files for writing too).
#include <sys/inotify.h>
#include <unistd.h>

#include <QFile>
#include <QString>
#include <cerrno>
#include <cstring>

namespace qm::test {

class FileOpenWatch {
 public:
  struct Seen {
    int opened = 0;
    int closedAfterWriting = 0;  // opened with write access, whether or not it wrote
    int closedAfterReading = 0;  // opened without write access
  };

  explicit FileOpenWatch(const QString &path) {
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ >= 0)
      active_ =
          inotify_add_watch(fd_, QFile::encodeName(path).constData(), IN_OPEN | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE) >= 0;
  }
  ~FileOpenWatch() {
    if (fd_ >= 0) close(fd_);
  }
  FileOpenWatch(const FileOpenWatch &) = delete;
  FileOpenWatch &operator=(const FileOpenWatch &) = delete;

  bool active() const { return active_; }

  // What happened since the watch began or since the last call.
  Seen seen() {
    Seen s;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
      const ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n <= 0) break;
      for (size_t at = 0; at + sizeof(inotify_event) <= size_t(n);) {
        inotify_event event;
        std::memcpy(&event, buffer + at, sizeof event);
        if (event.mask & IN_OPEN) ++s.opened;
        if (event.mask & IN_CLOSE_WRITE) ++s.closedAfterWriting;
        if (event.mask & IN_CLOSE_NOWRITE) ++s.closedAfterReading;
        at += sizeof event + event.len;
      }
    }
    return s;
  }

 private:
  int fd_ = -1;
  bool active_ = false;
};

}  // namespace qm::test
