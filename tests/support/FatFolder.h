#pragma once
// A FAT file system in user space mounted on a folder while this lives, as
// a user's USB stick is: an image made by mkfs.vfat, mounted by fusefat. It
// keeps no permissions, owners, links or extended attributes, and has no
// unnamed files. It takes /dev/fuse, the two programs and the right to
// mount; whyNot() says what is missing.
#include <sys/vfs.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include "support/Patience.h"

namespace qm::test {

class FatFolder {
 public:
  FatFolder() {
    if (access("/dev/fuse", R_OK | W_OK) != 0) {
      whyNot_ = "no /dev/fuse to mount FAT in user space";
      return;
    }
    for (const char *name : {"mkfs.vfat", "fusefat", "fusermount"}) {
      if (tool(name).isEmpty()) {
        whyNot_ = QString("%1 is not installed").arg(name);
        return;
      }
    }
    const QString image = scratch_.filePath("fat.img");
    mountPoint_ = scratch_.filePath("mnt");
    QFile file(image);
    if (!QDir().mkdir(mountPoint_) || !file.open(QIODevice::WriteOnly) || !file.resize(32 << 20)) {
      whyNot_ = "no room for a FAT image";
      return;
    }
    file.close();
    if (!run(tool("mkfs.vfat"), {"-F", "16", image}) || !run("fusefat", {"-o", "rw+", image, mountPoint_})) {
      whyNot_ = "mkfs.vfat or fusefat failed";
      return;
    }
    // fusefat returns once it serves the folder; wait until it shows.
    mounted_ = waitUntil([&] {
      struct statfs fs {};
      return statfs(QFile::encodeName(mountPoint_).constData(), &fs) == 0 && fs.f_type == kFuseMagic;
    });
    if (!mounted_) whyNot_ = "fusefat did not mount the image";
  }
  ~FatFolder() {
    if (mounted_) run("fusermount", {"-u", mountPoint_});
  }
  FatFolder(const FatFolder &) = delete;
  FatFolder &operator=(const FatFolder &) = delete;

  bool mounted() const { return mounted_; }
  QString whyNot() const { return whyNot_; }
  QString path() const { return mountPoint_; }
  QString filePath(const QString &name) const { return mountPoint_ + '/' + name; }

 private:
  static constexpr long kFuseMagic = 0x65735546;

  // mkfs.vfat lies in /usr/sbin, which a user's PATH may lack.
  static QString tool(const char *name) {
    const QString found = QStandardPaths::findExecutable(name);
    return found.isEmpty() ? QStandardPaths::findExecutable(name, {"/sbin", "/usr/sbin"}) : found;
  }

  // Output goes nowhere: fusefat stays behind to serve the folder, and a
  // pipe closed under it would end it at its next message.
  static bool run(const QString &program, const QStringList &arguments) {
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(program, arguments);
    return finished(p) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  }

  QTemporaryDir scratch_;
  QString mountPoint_;
  QString whyNot_;
  bool mounted_ = false;
};

}  // namespace qm::test
