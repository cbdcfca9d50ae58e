#pragma once
// Whole-file reads and atomic saves. A save is written to a temporary file
// and committed by rename, so a failed save leaves the older file as it was.
#include <QString>
#include <cstdint>
#include <span>
#include <vector>

namespace qm {

// Largest file read into memory; larger ones are refused as unreadable.
inline constexpr qint64 kMaxFileBytes = qint64(1) << 30;

// Raises EFOpenError when the file cannot be opened for reading.
std::vector<uint8_t> readWholeFile(const QString &path);

// Raises EFCreateError when the file cannot be created or committed,
// EWriteError when writing fails.
void saveFileAtomic(const QString &path, std::span<const uint8_t> bytes);

}  // namespace qm
