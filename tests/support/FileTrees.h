#pragma once
// A folder's whole tree as bytes, names as the file system keeps them (not
// through QString, so a name that is not UTF-8 stays itself): each file's
// contents, each link's text after "-> ", each folder as "/", and with
// owners, each one's owner, group, mode and extended attributes before.
// Links are not followed.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QByteArray>
#include <map>
#include <string>

namespace qm::test {

enum class TreeDetail { Contents, WithOwners };

// "uid:gid mode" and each extended attribute as "name=hex" (the access
// list among them), of the entry itself, links not followed.
inline QByteArray ownersOf(const QByteArray &path, const struct stat &st) {
  QByteArray shown = QByteArray::number(st.st_uid) + ':' + QByteArray::number(st.st_gid) + ' ' +
                     QByteArray::number(st.st_mode & 07777, 8);
  char names[4096];
  const ssize_t n = llistxattr(path.constData(), names, sizeof names);
  for (const QByteArray &name : QByteArray(names, n > 0 ? qsizetype(n) : 0).split('\0')) {
    if (name.isEmpty()) continue;
    char value[4096];
    const ssize_t got = lgetxattr(path.constData(), name.constData(), value, sizeof value);
    shown += ' ' + name + '=' + QByteArray(value, got > 0 ? qsizetype(got) : 0).toHex();
  }
  return shown + ' ';
}

inline void addTree(const QByteArray &root, const QByteArray &below, std::map<QByteArray, QByteArray> &tree,
                    TreeDetail detail) {
  DIR *listing = opendir((root + below).constData());
  if (!listing) return;
  while (const dirent *entry = readdir(listing)) {
    const QByteArray name(entry->d_name);
    if (name == "." || name == "..") continue;
    const QByteArray relative = below + name;
    const QByteArray path = root + relative;
    struct stat st {};
    if (lstat(path.constData(), &st) != 0) continue;
    QByteArray &shown = tree[relative];
    if (detail == TreeDetail::WithOwners) shown = ownersOf(path, st);
    if (S_ISDIR(st.st_mode)) {
      shown += "/";
      addTree(root, relative + '/', tree, detail);
    } else if (S_ISLNK(st.st_mode)) {
      char target[4096];
      const ssize_t n = readlink(path.constData(), target, sizeof target);
      shown += "-> " + QByteArray(target, n > 0 ? qsizetype(n) : 0);
    } else {
      const int fd = open(path.constData(), O_RDONLY | O_NONBLOCK);
      char buffer[4096];
      for (ssize_t n; fd >= 0 && (n = read(fd, buffer, sizeof buffer)) > 0;) shown.append(buffer, qsizetype(n));
      if (fd >= 0) close(fd);
    }
  }
  closedir(listing);
}

// `root` ends in "/".
inline std::map<QByteArray, QByteArray> treeBytes(const QByteArray &root, TreeDetail detail = TreeDetail::Contents) {
  std::map<QByteArray, QByteArray> tree;
  addTree(root, {}, tree, detail);
  return tree;
}

// A tree as lines "name: what", bytes beyond ASCII's printable ones escaped,
// so that a failed comparison of two shows where they differ.
inline std::string shownTree(const std::map<QByteArray, QByteArray> &tree) {
  std::string shown;
  const auto put = [&](const QByteArray &bytes) {
    for (const char c : bytes) {
      if (c >= ' ' && c < 127 && c != '\\') shown += c;
      else shown += "\\x" + QByteArray(1, c).toHex().toStdString();
    }
  };
  for (const auto &[name, what] : tree) {
    put(name);
    shown += ": ";
    put(what);
    shown += '\n';
  }
  return shown;
}

}  // namespace qm::test
