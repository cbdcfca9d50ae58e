/*
 * Builds edits for file and folder names on top of the combo edit with a folder picture on its
 * button. TFileDirEdit converts its text piece by piece and accepts local files dropped onto it,
 * passing each one to a descendant's takeDroppedName. TDirectoryEdit's button action lets
 * beforeDialog adjust the start folder or cancel. It then runs either ChooseFolder or
 * selectDirectory, reports the outcome through afterDialog, and writes the chosen folder into the
 * text.
 */
#include "widgets/DirectoryEdit.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include "platform/ui/ClassRegistry.h"
#include "platform/text/Words.h"
#include "widgets/BrowseFolderDlg.h"

namespace qm {

QImage TFileDirEdit::folderGlyph() {
  // Loaded from the resources once and shared by every edit.
  static const QImage picture(QStringLiteral(":/images/FEDITBMP.bmp"));
  return picture;
}

TFileDirEdit::TFileDirEdit(QWidget *parent) : TCustomComboEdit(parent) {
  // creating_ lets setGlyphKind widen the button to the picture without the check against the
  // edit's width.
  creating_ = true;
  setGlyphKind(gkDefault);
  creating_ = false;
  // Drops stay off until AcceptFiles is switched on.
  setAcceptDrops(false);
}

void TFileDirEdit::setAcceptFiles(bool on) {
  if (on == acceptFiles_) return;
  acceptFiles_ = on;
  setAcceptDrops(on);
}

QString TFileDirEdit::convertText(QString (*convert)(const QString &)) const {
  if (!multipleDirs_) return convert(text());
  const std::string all = text().toStdString();
  QString result;
  int pos = 1;
  // pos counts from 1 over the std::string. The loop ends only once nextField has moved pos past
  // the end.
  while (pos <= int(all.size())) {
    const QString piece = convert(QString::fromStdString(nextField(all, pos, CharSet{';'})));
    // Empty pieces add no separator. For example, "a;;b" gives "a;b" when the conversion keeps "a"
    // and "b" and returns empty for an empty piece.
    if (!result.isEmpty() && !piece.isEmpty()) result += QLatin1Char(';');
    result += piece;
  }
  return result;
}

QString TFileDirEdit::longPathText() const { return convertText(&toLongPath); }
QString TFileDirEdit::shortPathText() const { return convertText(&toShortPath); }

void TFileDirEdit::dropNames(const QStringList &names) {
  if (names.isEmpty()) return;
  clearDroppedNames();
  for (const QString &name : names) {
    // Each name is cut to 255 characters. Without MultipleDirs, only the first name is taken.
    takeDroppedName(name.left(255));
    if (!multipleDirs_) break;
  }
  emit dropFiles();
}

static QStringList localFiles(const QMimeData *mime) {
  QStringList names;
  if (!mime || !mime->hasUrls()) return names;
  for (const QUrl &url : mime->urls())
    if (url.isLocalFile()) names << url.toLocalFile();
  return names;
}

void TFileDirEdit::dragEnterEvent(QDragEnterEvent *event) {
  if (acceptFiles_ && !localFiles(event->mimeData()).isEmpty()) {
    event->acceptProposedAction();
    return;
  }
  TCustomComboEdit::dragEnterEvent(event);
}

void TFileDirEdit::dragMoveEvent(QDragMoveEvent *event) {
  if (acceptFiles_ && !localFiles(event->mimeData()).isEmpty()) {
    event->acceptProposedAction();
    return;
  }
  TCustomComboEdit::dragMoveEvent(event);
}

void TFileDirEdit::dropEvent(QDropEvent *event) {
  const QStringList names = localFiles(event->mimeData());
  if (acceptFiles_ && !names.isEmpty()) {
    event->acceptProposedAction();
    dropNames(names);
    return;
  }
  TCustomComboEdit::dropEvent(event);
}

TDirectoryEdit::TDirectoryEdit(QWidget *parent) : TFileDirEdit(parent) {}

void TDirectoryEdit::buttonAction() {
  // Checking here keeps beforeDialog and the dialogs from running on a read-only edit.
  if (isComboReadOnly()) return;
  // 1. The base action.
  TFileDirEdit::buttonAction();
  // 2. The receiver may change the start folder or stop.
  QString temp = text();
  bool action = true;
  emit beforeDialog(temp, action);
  if (!action) return;
  // 3. Start at the initial folder, or the root when there is none.
  if (temp.isEmpty()) temp = initialDir_.isEmpty() ? QStringLiteral("/") : initialDir_;
  // A start folder that does not exist falls back to the root.
  if (!folderExists(temp)) temp = QStringLiteral("/");
  // 4. The folder dialog, or the folder browser.
  action = dialogKind_ == dkWin32 ? ChooseFolder(temp, dialogText_, helpContext_)
                                  : selectDirectory(temp, int(dialogOptions_), this);
  if (focusPolicy() != Qt::NoFocus && isEnabled()) setFocus();
  emit afterDialog(temp, action);
  if (!action) return;
  // 5. The chosen folder replaces the selection, or is appended.
  if (hasSelectedText()) del();
  if (text().isEmpty() || !multipleDirs()) setText(temp);
  else setText(text() + QLatin1Char(';') + temp);
  // A folder chosen successfully becomes the start folder for the next run whose text is empty.
  if (!temp.isEmpty() && folderExists(temp)) initialDir_ = temp;
}

void TDirectoryEdit::takeDroppedName(const QString &name) {
  const QFileInfo info(name);
  // A dropped file stands for its folder, with a trailing '/'. Any other name is taken as given.
  const QString taken = info.isFile() ? info.absolutePath() + QLatin1Char('/') : name;
  if (!text().isEmpty() && multipleDirs()) setText(text() + QLatin1Char(';') + taken);
  else setText(taken);
}

QM_REGISTER_CLASS(TDirectoryEdit);

}  // namespace qm
