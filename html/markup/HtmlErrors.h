#pragma once
// Errors of the markup reader and of layout.
#include "platform/base/Exceptions.h"

namespace qm {

class EParseError : public Exception {
 public:
  EParseError() : Exception(QStringLiteral("Open Comment at End of HTML File")) {}
};

// A layout error: the cell being laid out drops the block that raised it.
class EProcessError : public Exception {
 public:
  using Exception::Exception;
};

// A document file that cannot be opened or read.
class EInOutError : public Exception {
 public:
  explicit EInOutError(int code)
      : Exception(code == 2 ? QStringLiteral("File not found") : QStringLiteral("I/O error %1").arg(code)),
        code_(code) {}
  // A file error with its own text.
  EInOutError(int code, const QString &message) : Exception(message), code_(code) {}
  int code() const { return code_; }

 private:
  int code_;
};

}  // namespace qm
