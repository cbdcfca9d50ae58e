/*
 * Keeps one process-wide observer behind a mutex. A watch installs it and its destruction clears
 * it. Each reported step calls it under the lock, so calls never overlap.
 */
#include "platform/io/DiskSteps.h"

#include <mutex>
#include <utility>

namespace qm {

namespace {

std::mutex &watchLock() {
  static std::mutex lock;
  return lock;
}

DiskStepObserver &watcher() {
  static DiskStepObserver observer;
  return observer;
}

}  // namespace

DiskStepWatch::DiskStepWatch(DiskStepObserver observer) {
  const std::lock_guard hold(watchLock());
  watcher() = std::move(observer);
}

DiskStepWatch::~DiskStepWatch() {
  const std::lock_guard hold(watchLock());
  watcher() = nullptr;
}

void reportDiskStep(DiskStep step, const QString &path) {
  const std::lock_guard hold(watchLock());
  if (watcher()) watcher()(step, path);
}

}  // namespace qm
