/*
 * Holds the one installed Seams object and the Qt-backed implementation of it. Callers reach modal
 * dialogs, colour and folder choosers and shell-open through seams(), and tests can swap in their
 * own object with installSeams. The file dialogs take a pipe-separated filter, which is turned
 * into Qt's ";;" form, and they report a cancel as an empty optional.
 */
#include "platform/ui/Seams.h"

#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>

#include "platform/picture/Color.h"
#include "platform/ui/DialogBorder.h"
#include "platform/ui/FolderChooser.h"

namespace qm {
namespace {

// The function-local static creates a QtSeams on first use, so seams() works even when nothing was
// ever installed.
std::unique_ptr<Seams> &current() {
  static std::unique_ptr<Seams> s = std::make_unique<QtSeams>();
  return s;
}

// Only a name with no suffix gets the extension: "report" with "txt" becomes "report.txt", "a.tar"
// stays as it is, and an empty ext changes nothing.
QString withDefaultExt(QString name, const QString &ext) {
  if (!ext.isEmpty() && QFileInfo(name).suffix().isEmpty()) name += QLatin1Char('.') + ext;
  return name;
}

// With no initial folder the bare file name is passed on, and the dialog resolves it against its
// own default folder.
QString initialPath(const FileDialogOptions &o) {
  if (o.initialDir.isEmpty()) return o.fileName;
  return o.initialDir + QLatin1Char('/') + o.fileName;
}

}  // namespace

Seams &seams() { return *current(); }

// Swapping hands the caller ownership of the previous object, so a test can reinstall it once it
// is done.
std::unique_ptr<Seams> installSeams(std::unique_ptr<Seams> s) {
  std::swap(current(), s);
  return s;
}

// Parts are read in description and pattern pairs; a trailing description without patterns is
// dropped, and an empty filter gives an empty string.
QString qtFilterFromPipes(const QString &filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList out;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    // Qt reads "*" as every file, so "*.*" is rewritten to it.
    patterns.replace(QStringLiteral("*.*"), QStringLiteral("*"));
    out << parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')');
  }
  return out.join(QStringLiteral(";;"));
}

MsgResult QtSeams::messageBox(const QString &text, const QString &caption, MsgIcon icon, MsgButtons buttons) {
  QMessageBox box;
  SetDialogBorder(&box);
  box.setWindowTitle(caption);
  box.setText(text);
  switch (icon) {
    case MsgIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case MsgIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MsgIcon::None: break;
  }
  switch (buttons) {
    case MsgButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case MsgButtons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MsgButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case MsgButtons::YesNoCancel:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      break;
  }
  switch (box.exec()) {
    case QMessageBox::Yes: return MsgResult::Yes;
    case QMessageBox::No: return MsgResult::No;
    case QMessageBox::Cancel: return MsgResult::Cancel;
    default: return buttons == MsgButtons::Ok ? MsgResult::Ok : MsgResult::Cancel;
  }
}

std::optional<QString> QtSeams::openFileName(const FileDialogOptions &o) {
  const QString name = QFileDialog::getOpenFileName(o.parent, o.title, initialPath(o), qtFilterFromPipes(o.filter));
  // The Qt dialogs return an empty string on cancel, which becomes nullopt.
  if (name.isEmpty()) return std::nullopt;
  return name;
}

std::optional<QString> QtSeams::saveFileName(const FileDialogOptions &o) {
  const QString name =
      QFileDialog::getSaveFileName(o.parent, o.title, initialPath(o), qtFilterFromPipes(o.filter), nullptr,
                                   o.confirmOverwrite ? QFileDialog::Options() : QFileDialog::DontConfirmOverwrite);
  if (name.isEmpty()) return std::nullopt;
  // The default extension is added only to save names, after the dialog has returned.
  return withDefaultExt(name, o.defaultExt);
}

std::optional<uint32_t> QtSeams::chooseColor(uint32_t initial, QWidget *parent) {
  // A stored system colour starts the dialog on what it shows on screen.
  const QColor c = QColorDialog::getColor(widgetColor(initial), parent, QString(), QColorDialog::DontUseNativeDialog);
  if (!c.isValid()) return std::nullopt;
  // Packs the channels with red in the low byte, so pure red gives 0x0000FF and pure blue gives
  // 0xFF0000.
  return uint32_t(c.red()) | (uint32_t(c.green()) << 8) | (uint32_t(c.blue()) << 16);
}

std::optional<QString> QtSeams::chooseFolder(const QString &caption, const QString &initial, QWidget *parent) {
  return TFolderChooser::choose(caption, initial, parent);
}

std::optional<QString> QtSeams::browseFolder(const FolderBrowseOptions &options) {
  return TFolderChooser::browse(options);
}

bool QtSeams::shellOpen(const QString &target) {
  const QUrl url = target.contains(QStringLiteral("://")) || target.startsWith(QStringLiteral("mailto:"))
                       ? QUrl(target)
                       : QUrl::fromLocalFile(target);
  return QDesktopServices::openUrl(url);
}

}  // namespace qm
