/*
 * Owns at most one dlopen handle and closes it on destruction.
 */
#include "platform/base/DynamicLibrary.h"

#include <QFile>
#include <dlfcn.h>
#include <utility>

namespace qm {

DynamicLibrary::~DynamicLibrary() { close(); }

// Moving leaves the source null, so its destructor does not close the handle now owned here.
DynamicLibrary::DynamicLibrary(DynamicLibrary &&other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

DynamicLibrary &DynamicLibrary::operator=(DynamicLibrary &&other) noexcept {
  if (this != &other) {
    close();
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

bool DynamicLibrary::open(const QString &path) {
  // Any previously opened library is closed first. On failure the handle stays null.
  close();
  handle_ = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  return handle_ != nullptr;
}

void *DynamicLibrary::symbol(const char *name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

void DynamicLibrary::close() {
  if (handle_) dlclose(std::exchange(handle_, nullptr));
}

}  // namespace qm
