#pragma once
// The system's protections of sticky folders (fs.protected_symlinks and
// fs.protected_regular), changed for a while by a test and put back as the
// machine had them, however the test ends.
//
// Runs on one machine take turns (two builds tested at once, a second
// terminal): each holds a lock that every run sees, from before it reads
// the settings until they are put back, so no run takes another's passing
// values for the machine's. A keeper process in a session of its own holds
// the lock too and puts the settings back when the test lets go or dies.
// A setting is never lowered below what the machine had.
//
// The settings and the lock are the machine's, or files of a test's own
// that stand for them, so that the keeping itself is tested from any
// starting values without touching the machine's.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "support/Patience.h"

namespace qm::test {

struct Protections {
  int symlinks = 0;
  int regular = 0;

  bool operator==(const Protections &) const = default;
  // Whether setting `other` lowers neither setting below this one.
  bool allowsRaisingTo(const Protections &other) const {
    return other.symlinks >= symlinks && other.regular >= regular;
  }
  std::string shown() const { return std::to_string(symlinks) + "/" + std::to_string(regular); }
};

// Where the settings are read and written, and the lock every run takes.
struct ProtectionFiles {
  std::string symlinks, regular, lock;

  bool operator==(const ProtectionFiles &) const = default;
  // The system's own, and the lock every run on the machine looks at, root's.
  static ProtectionFiles machine() {
    struct stat st {};
    const bool runLock = stat("/run/lock", &st) == 0 && S_ISDIR(st.st_mode);
    return {"/proc/sys/fs/protected_symlinks", "/proc/sys/fs/protected_regular",
            runLock ? "/run/lock/quartzmint-test-protections.lock" : "/tmp/quartzmint-test-protections.lock"};
  }
  // Files named so in `folder`, standing for the machine's.
  static ProtectionFiles in(const std::string &folder) {
    return {folder + "/protected_symlinks", folder + "/protected_regular", folder + "/protections.lock"};
  }
};

class ProtectionSettings {
 public:
  // Waits for other runs' turns, however slowly the run whose turn it is
  // goes, until that run has slept past `patience` with nothing to wake it
  // or burnt its CPU time.
  explicit ProtectionSettings(ProtectionFiles files = ProtectionFiles::machine(),
                              Patience::Bounds patience = {std::chrono::seconds(240), std::chrono::minutes(10)})
      : files_(std::move(files)) {
    if (files_ == ProtectionFiles::machine() && geteuid() != 0) {
      whyNot_ = "setting the system's protections takes root";
      return;
    }
    lock_ = open(files_.lock.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (lock_ < 0) {
      whyNot_ = "no lock file " + files_.lock;
      return;
    }
    pid_t holder = -1;
    std::optional<Patience> holding;
    const WaitingForAnotherRun waiting;
    while (flock(lock_, LOCK_EX | LOCK_NB) != 0) {
      // Each run whose turn it is has patience of its own.
      if (const pid_t now = holderOf(lock_); !holding || now != holder) {
        holder = now;
        holding.emplace(Patience::ofProcess(holder, patience));
      }
      if (!holding->holds()) {
        whyNot_ = "another run kept the system's protections, hanging";
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const std::optional<Protections> found = read(files_);
    int ends[2];
    if (!found || pipe2(ends, O_CLOEXEC) != 0) {
      whyNot_ = "the system's protections cannot be read here";
      return;
    }
    found_ = *found;
    keeper_ = fork();
    if (keeper_ == 0) {
      // Out of the test's session, so a kill of the test's group spares it;
      // the lock, shared with the test, stays held until it ends.
      setsid();
      close(ends[1]);
      char c;
      while (::read(ends[0], &c, 1) != 0 && errno == EINTR) {
      }
      write(files_, found_);
      _exit(0);
    }
    close(ends[0]);
    hold_ = ends[1];
    if (keeper_ < 0) whyNot_ = "no keeper process";
  }
  ~ProtectionSettings() {
    if (hold_ >= 0) close(hold_);
    if (keeper_ > 0) waitpid(keeper_, nullptr, 0);
    if (lock_ >= 0) close(lock_);
  }
  ProtectionSettings(const ProtectionSettings &) = delete;
  ProtectionSettings &operator=(const ProtectionSettings &) = delete;

  // Empty where the settings are held and may be set.
  const std::string &whyNot() const { return whyNot_; }
  // The machine's own settings.
  const Protections &found() const { return found_; }

  // Sets `p` where it lowers no setting below the machine's, checked with
  // this class's own reading.
  bool set(const Protections &p) {
    return whyNot_.empty() && found_.allowsRaisingTo(p) && write(files_, p) &&
           read(files_) == std::optional<Protections>(p);
  }

  static std::optional<Protections> read(const ProtectionFiles &files = ProtectionFiles::machine()) {
    const std::optional<int> symlinks = number(files.symlinks), regular = number(files.regular);
    if (!symlinks || !regular) return std::nullopt;
    return Protections{*symlinks, *regular};
  }

 private:
  static bool write(const ProtectionFiles &files, const Protections &p) {
    return writeNumber(files.symlinks, p.symlinks) && writeNumber(files.regular, p.regular);
  }
  // The process that took the lock on `fd`'s file, as /proc/locks shows
  // it; 0 where none is seen (one in another process namespace).
  static pid_t holderOf(int fd) {
    struct stat st {};
    QFile locks(QStringLiteral("/proc/locks"));
    if (fstat(fd, &st) != 0 || !locks.open(QIODevice::ReadOnly)) return 0;
    // "1: FLOCK  ADVISORY  WRITE 1234 00:1a:5678 0 EOF", the file as
    // major:minor:inode; a waiter's line has "->" after the number.
    char file[64];
    std::snprintf(file, sizeof file, "%02x:%02x:%lu", major(st.st_dev), minor(st.st_dev), st.st_ino);
    for (const QByteArray &line : locks.readAll().split('\n')) {
      const QList<QByteArray> fields = line.simplified().split(' ');
      if (fields.size() >= 6 && fields[1] == "FLOCK" && fields[5] == file) return pid_t(fields[4].toInt());
    }
    return 0;
  }
  static std::optional<int> number(const std::string &path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    char text[16] = {};
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    close(fd);
    bool ok = false;
    const int value = QByteArray(text, n > 0 ? qsizetype(n) : 0).trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
  }
  static bool writeNumber(const std::string &path, int value) {
    // Truncated, for a file standing for the setting.
    const int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) return false;
    const QByteArray text = QByteArray::number(value);
    const bool written = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    close(fd);
    return written;
  }

  ProtectionFiles files_;
  std::string whyNot_;
  Protections found_;
  int lock_ = -1;
  pid_t keeper_ = -1;
  int hold_ = -1;
};

}  // namespace qm::test
