#pragma once
// Sets an environment variable for the life of the object.
#include <QByteArray>
#include <QtGlobal>

namespace qm::test {

class ScopedEnv {
 public:
  ScopedEnv(const char *name, const QByteArray &value)
      : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
    qputenv(name, value);
  }
  ~ScopedEnv() {
    if (had_) qputenv(name_, old_);
    else qunsetenv(name_);
  }
  ScopedEnv(const ScopedEnv &) = delete;
  ScopedEnv &operator=(const ScopedEnv &) = delete;

 private:
  const char *name_;
  bool had_;
  QByteArray old_;
};

}  // namespace qm::test
