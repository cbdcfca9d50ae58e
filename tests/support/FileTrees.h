#pragma once
// A folder's whole tree as bytes, names as the file system keeps them (not
// through QString, so a name that is not UTF-8 stays itself): each file's
// contents, each link's text after "-> ", each folder as "/". Links are
// not followed.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <map>

namespace qm::test {

inline void addTree(const QByteArray &root, const QByteArray &below, std::map<QByteArray, QByteArray> &tree) {
  DIR *listing = opendir((root + below).constData());
  if (!listing) return;
  while (const dirent *entry = readdir(listing)) {
    const QByteArray name(entry->d_name);
    if (name == "." || name == "..") continue;
    const QByteArray relative = below + name;
    const QByteArray path = root + relative;
    struct stat st {};
    if (lstat(path.constData(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      tree[relative] = "/";
      addTree(root, relative + '/', tree);
    } else if (S_ISLNK(st.st_mode)) {
      char target[4096];
      const ssize_t n = readlink(path.constData(), target, sizeof target);
      tree[relative] = "-> " + QByteArray(target, n > 0 ? qsizetype(n) : 0);
    } else {
      QByteArray contents;
      const int fd = open(path.constData(), O_RDONLY | O_NONBLOCK);
      char buffer[4096];
      for (ssize_t n; fd >= 0 && (n = read(fd, buffer, sizeof buffer)) > 0;) contents.append(buffer, qsizetype(n));
      if (fd >= 0) close(fd);
      tree[relative] = contents;
    }
  }
  closedir(listing);
}

// `root` ends in "/".
inline std::map<QByteArray, QByteArray> treeBytes(const QByteArray &root) {
  std::map<QByteArray, QByteArray> tree;
  addTree(root, {}, tree);
  return tree;
}

}  // namespace qm::test
