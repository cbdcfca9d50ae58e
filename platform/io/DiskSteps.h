#pragma once
// The steps by which a save reaches the disk for good, in their order: the
// written data is synced, then the file takes its name, then the folder
// that holds the name is synced. A save that returns has taken them all.
// Tests watch the steps through an observer; the program installs none.
#include <QString>
#include <functional>

namespace qm {

enum class DiskStep {
  SyncFile,    // a written file's bytes are on the disk (path: the name it is to take)
  NameFile,    // the file takes its name, by link or rename (path: that name)
  SyncFolder,  // a folder's entries are on the disk (path: the folder)
};

using DiskStepObserver = std::function<void(DiskStep, const QString &path)>;

// Sees every step taken while it lives, on any thread; one at a time.
class DiskStepWatch {
 public:
  explicit DiskStepWatch(DiskStepObserver observer);
  ~DiskStepWatch();
  DiskStepWatch(const DiskStepWatch &) = delete;
  DiskStepWatch &operator=(const DiskStepWatch &) = delete;
};

// Tells the watch, if there is one, that a step was taken.
void reportDiskStep(DiskStep step, const QString &path);

}  // namespace qm
