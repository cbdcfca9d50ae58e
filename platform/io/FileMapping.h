#pragma once
// Large files mapped instead of read. Opening a large project then costs
// little more than its framing, whatever the size of its pictures.
//
// A mapping only shows the file as it is now, and a program holding a
// project must keep the bytes it read: an unchanged picture is written back
// from them. So a file is mapped only under a read lease. When another
// program opens it for writing or truncates it, the kernel holds that program
// back and tells us. We then put a private copy of the same bytes at the same
// address, and let it go on. (A writer that asked not to wait, as
// truncate(1) does, is refused once instead.) A page that still goes away, as when a drive is
// pulled out, reads as zeros instead of stopping the program.
#include <QString>
#include <optional>

#include "platform/io/FileIO.h"

namespace qm {

// Files smaller than this are read: reading them costs about as much, and
// each mapping keeps its file open.
inline constexpr qint64 kMinMappedFileBytes = qint64(1) << 20;

// The whole regular file at `path`, mapped read-only under a read lease.
// Gives nullopt when it should be read instead: the file is small, cannot be
// opened, is not a regular file, or cannot be leased (a file of another
// owner, one on a network share, one already open for writing), or too many
// files are mapped.
std::optional<SharedBytes> mapWholeFile(const QString &path);

// How many files are mapped now.
int mappedFileCount();

// For tests: when off, a file that another program wants to write is let go
// without copying it first, as when the kernel breaks the lease itself after
// waiting too long.
void setCopyBeforeWriters(bool on);

}  // namespace qm
