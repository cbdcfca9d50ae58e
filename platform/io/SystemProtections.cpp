/*
 * Reads the kernel's two protection settings for sticky folders from /proc/sys and applies them as
 * the kernel would: to a link about to be followed, or to an existing file about to be opened as
 * O_CREAT opens it. The pure rules take the settings and the user as arguments. The system* forms
 * read the settings only for a sticky folder, since no rule refuses anything elsewhere.
 */
#include "platform/io/SystemProtections.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include "platform/io/Descriptor.h"

namespace qm {

namespace {

// The number a /proc/sys file holds, or `otherwise` where it cannot be read
// (no /proc in a sandbox).
int setting(const char *path, int otherwise) {
  const Descriptor fd(::open(path, O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return otherwise;
  char text[16];
  ssize_t n;
  do n = ::read(fd.get(), text, sizeof text - 1);
  while (n < 0 && errno == EINTR);
  // The read takes at most 15 bytes so that the terminator fits. A value outside 0..2, or text
  // with no leading digits, falls back to `otherwise`; "1\n" reads as 1.
  if (n <= 0) return otherwise;
  text[n] = '\0';
  char *end = nullptr;
  const long value = std::strtol(text, &end, 10);
  return end == text || value < 0 || value > 2 ? otherwise : int(value);
}

bool isSticky(const struct stat &folder) { return (folder.st_mode & S_ISVTX) != 0; }

}  // namespace

SystemProtections SystemProtections::current() {
  // Starting from the defaults means each setting that cannot be read keeps the strictest value.
  const SystemProtections strictest;
  return {setting("/proc/sys/fs/protected_symlinks", strictest.symlinks),
          setting("/proc/sys/fs/protected_regular", strictest.regular)};
}

bool mayFollowLink(const struct stat &folder, const struct stat &link, uid_t user, const SystemProtections &rules) {
  // A refusal needs all four: the rule is on, the link is another user's, the folder is sticky and
  // world-writable, and the folder's owner differs from the link's. For example, root's /tmp
  // (1777) holding uid 1000's link, followed by uid 1001, is refused.
  if (rules.symlinks == 0 || link.st_uid == user) return true;
  if ((folder.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH)) return true;
  return folder.st_uid == link.st_uid;
}

bool mayOpenToCreate(const struct stat &folder, const struct stat &file, uid_t user, const SystemProtections &rules) {
  // Only a regular file owned by neither the folder's owner nor the user can be refused. It is
  // always refused in a world-writable folder, and in a group-writable one only at setting 2.
  if (!isSticky(folder) || !S_ISREG(file.st_mode) || rules.regular == 0) return true;
  if (file.st_uid == folder.st_uid || file.st_uid == user) return true;
  if (folder.st_mode & S_IWOTH) return false;
  return !((folder.st_mode & S_IWGRP) && rules.regular >= 2);
}

bool systemLetsFollow(const struct stat &folder, const struct stat &link) {
  return !isSticky(folder) || mayFollowLink(folder, link, ::geteuid(), SystemProtections::current());
}

bool systemLetsOpenToCreate(const struct stat &folder, const struct stat &file) {
  return !isSticky(folder) || mayOpenToCreate(folder, file, ::geteuid(), SystemProtections::current());
}

}  // namespace qm
