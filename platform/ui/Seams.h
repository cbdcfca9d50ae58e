#pragma once
// Everything modal or external goes through one interface: message boxes and
// the Yes/No/Cancel question, the common dialogs, the folder chooser and
// shell-open. The program installs QtSeams; tests install a scripted one, so
// no test blocks in a modal loop.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace qm {

enum class MsgIcon { None, Error, Warning, Information, Question };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgResult { Ok, Cancel, Yes, No };

struct FileDialogOptions {
  QString title;
  // Filter in the "Description|*.ext|Other|*.a;*.b" form.
  QString filter;
  QString defaultExt;  // without the dot
  QString fileName;    // initial name
  QString initialDir;
  // Save dialogs: ask before an existing file is chosen.
  bool confirmOverwrite = true;
  QWidget *parent = nullptr;
};

// The folder browser: a tree of the folders below `root` with a line of
// text above it, from which only an existing folder can be taken.
struct FolderBrowseOptions {
  QString text;    // above the tree; none when empty
  QString folder;  // selected at the start when it is an existing folder
  QString root = QStringLiteral("/");
  bool centred = true;  // on the screen's centre, else where the system puts it
  int helpContext = 0;  // not 0: a "&Help" button that opens the help there
  QWidget *parent = nullptr;
  // Once the browser is up; and on each change of the selection, with the
  // selected folder ("" when the selection is no folder).
  std::function<void()> onInitialized;
  std::function<void(const QString &selection)> onSelChanged;
};

class Seams {
 public:
  virtual ~Seams() = default;
  virtual MsgResult messageBox(const QString &text, const QString &caption, MsgIcon icon, MsgButtons buttons) = 0;
  virtual std::optional<QString> openFileName(const FileDialogOptions &options) = 0;
  virtual std::optional<QString> saveFileName(const FileDialogOptions &options) = 0;
  // Colours are 0x00BBGGRR.
  virtual std::optional<uint32_t> chooseColor(uint32_t initial, QWidget *parent) = 0;
  // May return a folder that does not exist yet.
  virtual std::optional<QString> chooseFolder(const QString &caption, const QString &initial, QWidget *parent) = 0;
  // Returns an existing folder. Without a browser of its own, a seam offers
  // its folder chooser.
  virtual std::optional<QString> browseFolder(const FolderBrowseOptions &options) {
    return chooseFolder(options.text, options.folder, options.parent);
  }
  // Opens a file or URL with the system's default program.
  virtual bool shellOpen(const QString &target) = 0;
};

Seams &seams();
// Installs `s` and returns the one it replaces.
std::unique_ptr<Seams> installSeams(std::unique_ptr<Seams> s);

// The real implementation over Qt's dialogs and QDesktopServices.
class QtSeams : public Seams {
 public:
  MsgResult messageBox(const QString &text, const QString &caption, MsgIcon icon, MsgButtons buttons) override;
  std::optional<QString> openFileName(const FileDialogOptions &options) override;
  std::optional<QString> saveFileName(const FileDialogOptions &options) override;
  std::optional<uint32_t> chooseColor(uint32_t initial, QWidget *parent) override;
  std::optional<QString> chooseFolder(const QString &caption, const QString &initial, QWidget *parent) override;
  std::optional<QString> browseFolder(const FolderBrowseOptions &options) override;
  bool shellOpen(const QString &target) override;
};

// "Desc|*.a;*.b|All|*.*" -> "Desc (*.a *.b);;All (*)"
QString qtFilterFromPipes(const QString &filter);

}  // namespace qm
