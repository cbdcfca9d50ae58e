#pragma once
// The exception classes of the platform layer, with the exact messages the
// program shows. Model, codec and viewer code raise these and never show
// anything; the application's error handler does (see ErrorHandler.h).
#include <QString>
#include <exception>
#include <string>

namespace qm {

class Exception : public std::exception {
 public:
  explicit Exception(QString message);
  const char *what() const noexcept override { return utf8_.c_str(); }
  const QString &message() const { return message_; }

 private:
  QString message_;
  std::string utf8_;
};

// A silent abort: the error handler drops it without a box.
class EAbort : public Exception {
 public:
  EAbort() : Exception(QStringLiteral("Operation aborted")) {}
};

class EStreamError : public Exception {
  using Exception::Exception;
};

class EReadError : public EStreamError {
 public:
  EReadError() : EStreamError(QStringLiteral("Stream read error")) {}
};

class EWriteError : public EStreamError {
 public:
  EWriteError() : EStreamError(QStringLiteral("Stream write error")) {}
};

class EFOpenError : public EStreamError {
 public:
  explicit EFOpenError(const QString &fileName) : EStreamError(QStringLiteral("Cannot open file %1").arg(fileName)) {}
};

class EFCreateError : public EStreamError {
 public:
  explicit EFCreateError(const QString &fileName)
      : EStreamError(QStringLiteral("Cannot create file %1").arg(fileName)) {}
};

// A folder that can be neither made nor found where it should be.
class EFolderCreateError : public EStreamError {
 public:
  explicit EFolderCreateError(const QString &folder)
      : EStreamError(QStringLiteral("Cannot create folder %1").arg(folder)) {}
};

// A project too large for a file that could be opened again: refused
// before anything of it is written.
class EProjectTooLarge : public EStreamError {
 public:
  EProjectTooLarge(const QString &fileName, qint64 maxBytes);
};

// A file whose access list the file replacing it cannot take: refused
// rather than saved with wider access.
class EAccessListError : public EStreamError {
 public:
  explicit EAccessListError(const QString &fileName)
      : EStreamError(QStringLiteral("Cannot save %1: its access list cannot be kept").arg(fileName)) {}
};

// A file whose holder (a file server's lease, another save writing it in
// place) did not let go of it in time: refused rather than written under it.
class EFileInUseError : public EStreamError {
 public:
  explicit EFileInUseError(const QString &fileName)
      : EStreamError(QStringLiteral("Cannot save %1: the file is in use").arg(fileName)) {}
};

// A file written in place whose old data there is no memory to keep, to
// be put back should the save fail: refused before a byte is written over.
class ENoMemoryToKeepError : public EStreamError {
 public:
  explicit ENoMemoryToKeepError(const QString &fileName)
      : EStreamError(QStringLiteral("Cannot save %1: there is not enough memory to keep the old file while it is "
                                    "written over")
                         .arg(fileName)) {}
};

// Base of every "this picture cannot be read" error, the GIF codec's included.
class EInvalidGraphic : public Exception {
 public:
  EInvalidGraphic() : Exception(QStringLiteral("Bitmap image is not valid")) {}
  using Exception::Exception;
};

// A file whose contents are not of the expected format.
class EFormatError : public Exception {
 public:
  EFormatError() : Exception(QStringLiteral("Error file format.")) {}
  using Exception::Exception;
};

// An index outside a list.
class EListError : public Exception {
 public:
  explicit EListError(int index) : Exception(QStringLiteral("List index out of bounds (%1)").arg(index)) {}
};

// A text that does not convert to the value asked for.
class EConvertError : public Exception {
  using Exception::Exception;
};

// A call that the object's current state does not allow.
class EInvalidOperation : public Exception {
  using Exception::Exception;
};

}  // namespace qm

namespace qm {

// A bitmap, cursor or other resource that is not in the program.
class EResNotFound : public Exception {
 public:
  explicit EResNotFound(const QString &name) : Exception(QStringLiteral("Resource %1 not found").arg(name)) {}

 protected:
  struct Message {};
  EResNotFound(Message, const QString &message) : Exception(message) {}
};

}  // namespace qm

namespace qm {

// A class of which no layout (nor any ancestor's layout) exists.
class ELayoutNotFound : public EResNotFound {
 public:
  explicit ELayoutNotFound(const QString &className)
      : EResNotFound(Message{}, QStringLiteral("Resource for %1 is not found.").arg(className)) {}
};

}  // namespace qm
