#pragma once
// Where a save writes: the folder that holds the file's name, and the name;
// or, where a link of /proc led there, the open file itself.
//
// The folder is held open: readable where the user may read it, else only
// as a place (O_PATH), which is enough to make, name and replace files in
// it but not to list or sync it.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <span>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include "platform/io/Descriptor.h"

namespace qm {

// Raised where what a save looked at changed before it could act on it (a
// link moved, a file went or came): the save judges its path afresh.
struct PathChanged {};

// The kernel's answer for a link that ends a path in a sticky folder anyone
// may write, where the system's protection of such links
// (fs.protected_symlinks) may refuse to follow another user's link. Only
// the kernel can tell whose a link is (in a user namespace every owner the
// namespace does not map reads as one id), so it is asked by following the
// link, and the save then writes only what that following reached: the
// file it reached, or where the link dangled, the file the link names,
// made only while no other file has that name. What the link does after
// the kernel judged it changes nothing, as for an opening; but the answer
// covers only what the kernel saw then, so every such link the save meets
// on its way is asked about when the save follows it.
class LinkVerdict {
 public:
  // The verdict on `link` (held as a place, with its status `seen`), the
  // entry `name` in `folder`. Raises EFCreateError for `shownName` where
  // the kernel refuses to follow it, or to reach what it names; PathChanged
  // where the link the kernel followed may not be `link`: the name lost or
  // changed it meanwhile (a link that went has no text to judge, so the
  // kernel's "no such file" then says nothing of it).
  static LinkVerdict ask(int folder, const QByteArray &name, const Descriptor &link, const struct stat &seen,
                         const QString &shownName);

  // Whether `found`, the file the save found at the end of the link (null:
  // none, the link dangles), is what the kernel reached through it.
  bool agrees(const struct stat *found) const;

  // Whether `found` is what the kernel reached through each of `verdicts`.
  static bool allAgree(std::span<const LinkVerdict> verdicts, const struct stat *found);

 private:
  LinkVerdict() = default;

  // The file that following reached, held so that no other file takes its
  // inode number while the save runs; not valid() where the link dangled.
  Descriptor reached_;
  struct stat status_ {};
};

struct SaveTarget {
  Descriptor folder;  // holds `name`
  QByteArray name;
  // Where the path ends in a link of /proc (a handle to a process's open
  // file, which the kernel follows to the file itself, not to a path): that
  // file, held as a place, which may have no name left at all; `folder` is
  // then not valid().
  Descriptor reached;
  // The kernel's verdicts on the links that ended the path in a sticky
  // folder anyone may write, one for each the walk followed.
  std::vector<LinkVerdict> verdicts;
};

// Where opening `path` to write (O_WRONLY | O_CREAT) reaches, followed as
// the system follows it: names as bytes, links read where they lie and at
// most 40 of them, a link of /proc followed by the kernel (it leads to a
// process's root, folder or open file, whatever its text says), each link
// that ends a path in a sticky folder judged by the kernel as it is
// followed, and a dangling link naming the file to make. Raises
// EFCreateError where that opening would be refused on the way (a link not
// to be followed, a loop, a missing or unsearchable folder, a path that
// names a folder), PathChanged where the link the kernel judged moved
// meanwhile; the file itself is judged by whoever writes it.
SaveTarget resolveSaveTarget(const QString &path);

// The folder `names` lead to below `root`, one level each, none of them a
// link (`root` itself may be one). Not valid() where there is none.
Descriptor openFolderBelow(const QString &root, const QStringList &names);

// Whether the descriptor holds its folder only as a place (O_PATH).
bool isPlaceOnly(int folder);

// Whether the folder takes new names but lets none go, neither replaced nor
// removed (an append-only folder, chattr +a).
bool isAppendOnly(int folder);

}  // namespace qm
