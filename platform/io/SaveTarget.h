#pragma once
// Where a save writes: the folder that holds the file's name, and the name.
//
// The folder is held open: readable where the user may read it, else only
// as a place (O_PATH), which is enough to make, name and replace files in
// it but not to list or sync it.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/io/Descriptor.h"

namespace qm {

struct SaveTarget {
  Descriptor folder;
  QByteArray name;
};

// Where opening `path` to write (O_WRONLY | O_CREAT) reaches, followed as
// the system follows it: names as bytes, links read where they lie and at
// most 40 of them, the protections of sticky folders applied to the links
// that end a path, and a dangling link naming the file to make. Raises
// EFCreateError where that opening would be refused on the way (a link not
// to be followed, a loop, a missing or unsearchable folder, a path that
// names a folder); the file itself is judged by whoever writes it.
SaveTarget resolveSaveTarget(const QString &path);

// The folder `names` lead to below `root`, one level each, none of them a
// link (`root` itself may be one). Not valid() where there is none.
Descriptor openFolderBelow(const QString &root, const QStringList &names);

// Whether the descriptor holds its folder only as a place (O_PATH).
bool isPlaceOnly(int folder);

}  // namespace qm
