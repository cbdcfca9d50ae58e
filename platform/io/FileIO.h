#pragma once
// Whole-file reads and atomic saves. A read copies the file into memory
// once, so what a caller holds stays as it was read whatever another program
// does to the file afterwards. A save is written to a temporary file and
// committed by rename, so a failed save leaves the older file as it was.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace qm {

// Largest file read into memory; larger ones are refused as unreadable.
inline constexpr qint64 kMaxFileBytes = qint64(1) << 30;

// Raises EFOpenError when the file cannot be opened for reading or is no
// regular file (a folder, a device, a FIFO), EReadError when it is larger
// than kMaxFileBytes or ends before its size is read.
std::vector<uint8_t> readWholeFile(const QString &path);

// A whole file's bytes in one buffer, which readers that keep parts of it
// may share instead of copying them.
struct SharedBytes {
  std::shared_ptr<const uint8_t[]> data;
  size_t size = 0;
  std::span<const uint8_t> span() const { return {data.get(), size}; }
};

// As readWholeFile, shared, into a buffer the read fills without clearing it
// first, and refused (EReadError) beyond `maxBytes`.
SharedBytes readWholeFileShared(const QString &path, qint64 maxBytes = kMaxFileBytes);

// Raises EFCreateError when the file cannot be created or committed,
// EWriteError when writing fails.
void saveFileAtomic(const QString &path, std::span<const uint8_t> bytes);

// The same below a folder, without leaving it: `names` are the folders below
// `root` and last the file's own name, each one level. A name that is a
// symbolic link (a folder or the file itself) is refused, and the temporary
// file is made and renamed inside the folder already opened, so nothing is
// written through a link. `root` itself may be a link. Raises EFCreateError
// for `shownName` when the file cannot be written there, EWriteError when
// writing fails.
void saveFileBelow(const QString &root, const QStringList &names, std::span<const uint8_t> bytes,
                   const QString &shownName);

}  // namespace qm
