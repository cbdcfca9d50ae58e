#pragma once
// What one input may cost a fuzz target: about 50 MB of memory and 1 s for
// every 10 KB of input (never less than that for a small one). A reader
// whose cost grows with a number the input declares, rather than with the
// input's size, fails the run here even when the machine could afford it.
// A reader that holds every input to a fixed ceiling of its own instead
// (the viewer's GIF pictures: a flat picture of millions of pixels is a few
// kilobytes) names that ceiling as an allowance on top.
#include <sanitizer/allocator_interface.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

namespace qm::fuzz {

struct FixedAllowance {
  size_t bytes = 0;
  double seconds = 0;
};

class InputBudget {
 public:
  explicit InputBudget(size_t inputSize, FixedAllowance fixed = {})
      : units_(std::max<size_t>(1, (inputSize + kUnitBytes - 1) / kUnitBytes)),
        allowedBytes_(units_ * kMemoryPerUnit + fixed.bytes),
        allowedSeconds_(double(units_) * kSecondsPerUnit + fixed.seconds),
        start_(std::chrono::steady_clock::now()) {
    installHooks();
    base_ = live().load();
    peak().store(base_);
  }
  InputBudget(const InputBudget &) = delete;
  InputBudget &operator=(const InputBudget &) = delete;

  ~InputBudget() {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    const long long bytes = peak().load() - base_;
    if (bytes > static_cast<long long>(allowedBytes_) || seconds > allowedSeconds_) {
      std::fprintf(stderr, "input over budget: %lld bytes at peak, %.2f s; allowed %zu bytes, %.1f s\n", bytes, seconds,
                   allowedBytes_, allowedSeconds_);
      std::abort();
    }
  }

 private:
  static constexpr size_t kUnitBytes = 10 * 1024;
  static constexpr size_t kMemoryPerUnit = 50u << 20;
  static constexpr double kSecondsPerUnit = 1.0;

  static std::atomic<long long> &live() {
    static std::atomic<long long> bytes{0};
    return bytes;
  }
  static std::atomic<long long> &peak() {
    static std::atomic<long long> bytes{0};
    return bytes;
  }
  static void onMalloc(const volatile void *, size_t size) {
    const long long now = live().fetch_add(static_cast<long long>(size)) + static_cast<long long>(size);
    long long high = peak().load();
    while (now > high && !peak().compare_exchange_weak(high, now)) {
    }
  }
  static void onFree(const volatile void *ptr) {
    if (ptr) live().fetch_sub(static_cast<long long>(__sanitizer_get_allocated_size(const_cast<const void *>(ptr))));
  }
  static void installHooks() {
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree) != 0;
    (void)installed;
  }

  size_t units_;
  size_t allowedBytes_;
  double allowedSeconds_;
  std::chrono::steady_clock::time_point start_;
  long long base_ = 0;
};

}  // namespace qm::fuzz
