#pragma once
// The bytes of a picture file as every reader of the viewer takes them:
// regular files only, read whole up to a size no picture the viewer shows
// comes near, so a name such as /dev/zero or a FIFO is no picture instead
// of a read without end.
#include <QString>

#include "platform/io/FileIO.h"

namespace qm {

inline constexpr qint64 kMaxPictureFileBytes = qint64(64) << 20;

// Empty when the name is no regular file, one larger than
// kMaxPictureFileBytes, or one that cannot be read.
SharedBytes readPictureFile(const QString &fileName);

}  // namespace qm
