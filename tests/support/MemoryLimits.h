#pragma once
// A bound on how much more memory a process may map, for tests that show a
// reader's peak: the reader runs in a child (a death test) under the bound
// and must end well instead of running out.
#include <sys/resource.h>

#include <QByteArray>
#include <QFile>
#include <cstddef>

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

}  // namespace qm::test
