#pragma once
// The system's protections of sticky folders (fs.protected_symlinks and
// fs.protected_regular), which the kernel applies when it opens a path. A
// save follows links itself and gives its file a name by rename, where the
// kernel applies neither, so it asks these rules as the kernel would.
#include <sys/stat.h>
#include <sys/types.h>

namespace qm {

struct SystemProtections {
  // Where the settings cannot be read, the strictest the system ships.
  int symlinks = 1;  // 1: links in sticky folders anyone may write
  int regular = 2;   // 1: files there; 2: in sticky group-writable ones too

  // The settings as the system keeps them now.
  static SystemProtections current();
};

// Whether `user` may follow `link`, which lies in `folder`, as the last name
// of a path (links on the way to a folder are not protected).
bool mayFollowLink(const struct stat &folder, const struct stat &link, uid_t user, const SystemProtections &rules);

// Whether `user` may open the existing `file` in `folder` to write as
// O_CREAT does.
bool mayOpenToCreate(const struct stat &folder, const struct stat &file, uid_t user, const SystemProtections &rules);

// The same, the settings read only where a rule can refuse (a sticky folder).
bool systemLetsFollow(const struct stat &folder, const struct stat &link);
bool systemLetsOpenToCreate(const struct stat &folder, const struct stat &file);

}  // namespace qm
