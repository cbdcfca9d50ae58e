#pragma once
// The one folder listing: regular, non-hidden files in byte order of their
// names, so every machine sees the same order.
#include <QString>
#include <QStringList>

namespace qm {

// Names (not paths) of the regular files in `folder` (symbolic links
// followed) whose names do not start with '.'. A missing folder lists nothing.
QStringList listFiles(const QString &folder);

}  // namespace qm
