#pragma once
// A shared object opened with dlopen(RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE):
// a broken library fails at once, and code stays mapped after close so nothing
// Qt remembers of it can dangle.
#include <QString>

namespace qm {

class DynamicLibrary {
 public:
  DynamicLibrary() = default;
  ~DynamicLibrary();
  DynamicLibrary(DynamicLibrary &&other) noexcept;
  DynamicLibrary &operator=(DynamicLibrary &&other) noexcept;
  DynamicLibrary(const DynamicLibrary &) = delete;
  DynamicLibrary &operator=(const DynamicLibrary &) = delete;

  bool open(const QString &path);
  bool isOpen() const { return handle_ != nullptr; }
  void *symbol(const char *name) const;
  void close();

 private:
  void *handle_ = nullptr;
};

}  // namespace qm
