#include "platform/io/FileMapping.h"

#include <QFile>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {

namespace {

// Mapped files live in a fixed table, which the signal handlers read
// without locks. A slot goes Free -> Claimed -> Leased, then maybe
// LettingGo -> LetGo when a writer comes, then Closing -> Free.
enum SlotState : int { Free, Claimed, Leased, LettingGo, LetGo, Closing };

struct Slot {
  std::atomic<int> state{Free};
  // Set while Claimed, read by the handlers only after they see Leased.
  int fd = -1;
  uint8_t *at = nullptr;     // where holders read
  uint8_t *spare = nullptr;  // room reserved for the copy; null once used
  size_t size = 0;
};

constexpr size_t kMappings = 64;
std::array<Slot, kMappings> mappings;
std::atomic<bool> copyBeforeWriters{true};
struct sigaction previousBusAction;
size_t pageSize = 4096;
void *const kMapFailed = MAP_FAILED;

int leaseSignal() { return SIGRTMIN + 4; }

bool isMapped(int state) { return state == Leased || state == LettingGo || state == LetGo; }

// Puts a private copy of the bytes where the file was mapped, then gives the
// lease up so that the writer may go on. Safe in a signal handler.
void letGo(Slot &s) {
  if (copyBeforeWriters.load(std::memory_order_relaxed) && s.spare) {
    std::memcpy(s.spare, s.at, s.size);
    if (mremap(s.spare, s.size, s.size, MREMAP_MAYMOVE | MREMAP_FIXED, s.at) != kMapFailed) {
      s.spare = nullptr;
      mprotect(s.at, s.size, PROT_READ);
    }
  }
  fcntl(s.fd, F_SETLEASE, F_UNLCK);
  s.state.store(LetGo, std::memory_order_release);
}

// Lets the slot's file go unless it is already going or gone.
void letGoOnce(Slot &s, int fd) {
  int leased = Leased;
  if (s.state.load(std::memory_order_acquire) != Leased || s.fd != fd) return;
  if (!s.state.compare_exchange_strong(leased, LettingGo, std::memory_order_acquire)) return;
  if (s.fd != fd) {  // the slot was reused meanwhile
    s.state.store(Leased, std::memory_order_release);
    return;
  }
  letGo(s);
}

void onLeaseBreak(int, siginfo_t *info, void *) {
  const int savedErrno = errno;
  for (Slot &s : mappings) letGoOnce(s, info->si_fd);
  errno = savedErrno;
}

// A page of a mapped file that is gone reads as zeros; any other bus error
// goes where it went before.
void onBusError(int sig, siginfo_t *info, void *context) {
  const auto address = reinterpret_cast<uintptr_t>(info->si_addr);
  for (Slot &s : mappings) {
    if (!isMapped(s.state.load(std::memory_order_acquire))) continue;
    const auto begin = reinterpret_cast<uintptr_t>(s.at);
    if (address < begin || address - begin >= s.size) continue;
    void *page = reinterpret_cast<void *>(address & ~(uintptr_t(pageSize) - 1));
    if (mmap(page, pageSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != kMapFailed) return;
  }
  if (previousBusAction.sa_flags & SA_SIGINFO) {
    previousBusAction.sa_sigaction(sig, info, context);
  } else if (previousBusAction.sa_handler != SIG_DFL && previousBusAction.sa_handler != SIG_IGN) {
    previousBusAction.sa_handler(sig);
  } else {
    // The fault comes back with the default action, which ends the program.
    sigaction(SIGBUS, &previousBusAction, nullptr);
  }
}

bool installHandlers() {
  static std::once_flag once;
  static bool installed = false;
  std::call_once(once, [] {
    pageSize = size_t(sysconf(_SC_PAGESIZE));
    struct sigaction lease {};
    lease.sa_sigaction = onLeaseBreak;
    lease.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&lease.sa_mask);
    struct sigaction bus {};
    bus.sa_sigaction = onBusError;
    bus.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&bus.sa_mask);
    installed = sigaction(leaseSignal(), &lease, nullptr) == 0 && sigaction(SIGBUS, &bus, &previousBusAction) == 0;
  });
  return installed;
}

Slot *claimSlot() {
  for (Slot &s : mappings) {
    int free = Free;
    if (s.state.compare_exchange_strong(free, Claimed, std::memory_order_acquire)) return &s;
  }
  return nullptr;
}

// Undoes whatever a claimed or mapped slot holds and frees it.
void freeSlot(Slot &s) {
  if (s.fd >= 0) ::close(s.fd);  // gives the lease up too
  if (s.at) munmap(s.at, s.size);
  if (s.spare) munmap(s.spare, s.size);
  s.fd = -1;
  s.at = s.spare = nullptr;
  s.size = 0;
  s.state.store(Free, std::memory_order_release);
}

void releaseSlot(Slot &s) {
  for (;;) {
    int state = s.state.load(std::memory_order_acquire);
    if (state == LettingGo) {  // a handler on another thread is copying
      sched_yield();
      continue;
    }
    if (s.state.compare_exchange_weak(state, Closing, std::memory_order_acquire)) break;
  }
  freeSlot(s);
}

// The size of a regular file when it is worth mapping.
std::optional<size_t> mappableSize(const struct stat &st) {
  if (!S_ISREG(st.st_mode) || st.st_size < kMinMappedFileBytes || st.st_size > kMaxFileBytes) return std::nullopt;
  return size_t(st.st_size);
}

std::optional<size_t> mappableSize(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 ? mappableSize(st) : std::nullopt;
}

std::optional<size_t> mappableSize(const QByteArray &path) {
  struct stat st {};
  return ::stat(path.constData(), &st) == 0 ? mappableSize(st) : std::nullopt;
}

}  // namespace

std::optional<SharedBytes> mapWholeFile(const QString &path) {
  // Files that will be read are not opened here: they are opened once.
  const QByteArray name = QFile::encodeName(path);
  if (!mappableSize(name) || !installHandlers()) return std::nullopt;
  Slot *slot = claimSlot();
  if (!slot) return std::nullopt;
  Slot &s = *slot;
  // Non-blocking, so that a FIFO put in the file's place cannot hold the open up.
  s.fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (s.fd < 0 || fcntl(s.fd, F_SETSIG, leaseSignal()) != 0 || fcntl(s.fd, F_SETLEASE, F_RDLCK) != 0) {
    freeSlot(s);
    return std::nullopt;
  }
  // Under the lease the size holds: writers wait for us.
  const std::optional<size_t> size = mappableSize(s.fd);
  if (!size) {
    freeSlot(s);
    return std::nullopt;
  }
  s.size = *size;
  void *at = mmap(nullptr, s.size, PROT_READ, MAP_PRIVATE, s.fd, 0);
  s.at = at == kMapFailed ? nullptr : static_cast<uint8_t *>(at);
  void *spare = mmap(nullptr, s.size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  s.spare = spare == kMapFailed ? nullptr : static_cast<uint8_t *>(spare);
  if (!s.at || !s.spare) {
    freeSlot(s);
    return std::nullopt;
  }
  s.state.store(Leased, std::memory_order_release);
  // A writer that came before the slot was Leased found no one to tell.
  if (fcntl(s.fd, F_GETLEASE) != F_RDLCK) letGoOnce(s, s.fd);
  return SharedBytes{std::shared_ptr<const uint8_t[]>(s.at, [slot](const uint8_t *) { releaseSlot(*slot); }), s.size};
}

int mappedFileCount() {
  int count = 0;
  for (const Slot &s : mappings) count += isMapped(s.state.load(std::memory_order_acquire)) ? 1 : 0;
  return count;
}

void setCopyBeforeWriters(bool on) { copyBeforeWriters.store(on, std::memory_order_relaxed); }

}  // namespace qm
