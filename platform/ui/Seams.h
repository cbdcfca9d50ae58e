#pragma once
// Everything modal or external goes through one interface: message boxes and
// the Yes/No/Cancel question, the common dialogs, the folder chooser and
// shell-open. The program installs QtSeams; tests install a scripted one, so
// no test blocks in a modal loop.
#include <QString>
#include <cstdint>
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

class Seams {
 public:
  virtual ~Seams() = default;
  virtual MsgResult messageBox(const QString &text, const QString &caption, MsgIcon icon,
                               MsgButtons buttons) = 0;
  virtual std::optional<QString> openFileName(const FileDialogOptions &options) = 0;
  virtual std::optional<QString> saveFileName(const FileDialogOptions &options) = 0;
  // Colours are 0x00BBGGRR.
  virtual std::optional<uint32_t> chooseColor(uint32_t initial, QWidget *parent) = 0;
  // May return a folder that does not exist yet.
  virtual std::optional<QString> chooseFolder(const QString &caption, const QString &initial,
                                              QWidget *parent) = 0;
  // Opens a file or URL with the system's default program.
  virtual bool shellOpen(const QString &target) = 0;
};

Seams &seams();
// Installs `s` and returns the one it replaces.
std::unique_ptr<Seams> installSeams(std::unique_ptr<Seams> s);

// The real implementation over Qt's dialogs and QDesktopServices.
class QtSeams : public Seams {
 public:
  MsgResult messageBox(const QString &text, const QString &caption, MsgIcon icon,
                       MsgButtons buttons) override;
  std::optional<QString> openFileName(const FileDialogOptions &options) override;
  std::optional<QString> saveFileName(const FileDialogOptions &options) override;
  std::optional<uint32_t> chooseColor(uint32_t initial, QWidget *parent) override;
  std::optional<QString> chooseFolder(const QString &caption, const QString &initial,
                                      QWidget *parent) override;
  bool shellOpen(const QString &target) override;
};

// "Desc|*.a;*.b|All|*.*" -> "Desc (*.a *.b);;All (*)"
QString qtFilterFromPipes(const QString &filter);

}  // namespace qm
