#pragma once
// A bound on how much more memory a process may map, for tests that show a
// reader's peak: the reader runs in a forked child under the bound and must
// end well instead of running out. And the peak itself, measured.
#include <sys/resource.h>

#include <QByteArray>
#include <QFile>
#include <cstddef>
#include <cstdint>

namespace qm::test {

// Address-space bounds mean nothing under AddressSanitizer, which reserves
// far more than any bound a test could set.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSpaceBounds = false;
#else
inline constexpr bool kAddressSpaceBounds = true;
#endif

// Lets the process map at most `extra` bytes more than it maps now.
inline bool boundAddressSpaceGrowth(size_t extra) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return false;
  for (const QByteArray &line : status.readAll().split('\n')) {
    if (!line.startsWith("VmSize:")) continue;
    const rlim_t now = rlim_t(line.mid(7).trimmed().split(' ').first().toULongLong()) * 1024;
    const rlimit bound{now + extra, now + extra};
    return setrlimit(RLIMIT_AS, &bound) == 0;
  }
  return false;
}

// The most memory the process has held resident since it was made, over
// what it held then: the peak of pictures that are written as they are
// made, which a count after the fact cannot see. Zero where the kernel keeps
// no resettable peak.
class ResidentPeak {
 public:
  ResidentPeak() {
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    if (reset.open(QIODevice::WriteOnly) && reset.write("5") == 1) start_ = kilobytes("VmRSS:");
  }
  int64_t growth() const { return start_ < 0 ? 0 : (kilobytes("VmHWM:") - start_) * 1024; }

 private:
  static int64_t kilobytes(const char *field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
      if (line.startsWith(field)) return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toLongLong();
    return 0;
  }
  int64_t start_ = -1;
};

}  // namespace qm::test
