/*
 * Builds the three export dialogs, each a subclass of TfrmExport that passes a Kind constant
 * holding its save dialog's title, filter, default extension and image format. create constructs a
 * dialog and then builds it from the layout. setPicture copies the picture and shows it, and
 * btnExportClick asks for a file name and writes the copy in the kind's format. ShowExport picks
 * the dialog by format and runs it modally.
 */
#include "app/export/ExportDialog.h"

#include <QLabel>
#include <QPixmap>

#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Seams.h"
#include "widgets/KitGraphics.h"

namespace qm {

namespace {

// Each filter is a list of description and pattern pairs separated by bars.
const TfrmExport::Kind kGIF{"GIF98a Export", "GIF files|*.gif|All files|*.*", "gif", ImageFileFormat::GIF};
const TfrmExport::Kind kJPEG{"JPEG Export", "JPEG files|*.jpg;*.jpeg|All files|*.*", "jpg", ImageFileFormat::JPEG};
const TfrmExport::Kind kBMP{"Window Bitmap Export", "Bitmap files|*.bmp|All files|*.*", "bmp", ImageFileFormat::BMP};

template <class T>
void showExport(const TBitmap &bitmap) {
  std::unique_ptr<T> dlg = TfrmExport::create<T>(nullptr);
  dlg->setPicture(bitmap);
  dlg->exec();
}

}  // namespace

// The shared layout alone builds a bitmap export dialog.
QM_REGISTER_FACTORY("TfrmExport", [](QObject *owner) -> QObject * {
  // A local subclass reaches the protected constructor, so the shared layout gets a dialog with
  // the bitmap kind.
  struct Plain : TfrmExport {
    explicit Plain(QWidget *parent) : TfrmExport(parent, kBMP) {}
  };
  return TfrmExport::create<Plain>(qobject_cast<QWidget *>(owner)).release();
});
QM_REGISTER_FACTORY("TfrmExpGIF", [](QObject *owner) -> QObject * {
  return TfrmExport::create<TfrmExpGIF>(qobject_cast<QWidget *>(owner)).release();
});
QM_REGISTER_FACTORY("TfrmExpJPEG", [](QObject *owner) -> QObject * {
  return TfrmExport::create<TfrmExpJPEG>(qobject_cast<QWidget *>(owner)).release();
});
QM_REGISTER_FACTORY("TfrmExpBMP", [](QObject *owner) -> QObject * {
  return TfrmExport::create<TfrmExpBMP>(qobject_cast<QWidget *>(owner)).release();
});

// kind_ refers to one of the namespace-scope constants, which outlive every dialog.
TfrmExport::TfrmExport(QWidget *parent, const Kind &kind) : QDialog(parent), kind_(kind) {}

TfrmExpGIF::TfrmExpGIF(QWidget *parent) : TfrmExport(parent, kGIF) {}
TfrmExpJPEG::TfrmExpJPEG(QWidget *parent) : TfrmExport(parent, kJPEG) {}
TfrmExpBMP::TfrmExpBMP(QWidget *parent) : TfrmExport(parent, kBMP) {}

void TfrmExport::build() {
  loadLayout(this, &QDialog::staticMetaObject);
  CenterWindowWhenShown(this);
  image_ = layoutChild<QLabel>(this, QStringLiteral("Image"));
}

void TfrmExport::setPicture(const TBitmap &picture) {
  picture_ = picture;
  // The label shows a screen copy; the bitmap itself is what gets written.
  image_->setPixmap(picture_.isEmpty() ? QPixmap() : QPixmap::fromImage(picture_.image()));
  // The label takes the picture's size, so the scroll box can scroll over all of it.
  image_->adjustSize();
}

void TfrmExport::btnExportClick() {
  FileDialogOptions options;
  options.title = QString::fromLatin1(kind_.dialogTitle);
  options.filter = QString::fromLatin1(kind_.filter);
  options.defaultExt = QString::fromLatin1(kind_.defaultExt);
  // The save dialog asks no overwrite question when an existing file is chosen.
  options.confirmOverwrite = false;
  options.parent = this;
  const std::optional<QString> fileName = seams().saveFileName(options);
  // Cancelling the save dialog writes nothing.
  if (!fileName) return;
  SaveAsImageFile(picture_, *fileName, kind_.format);
}

void ShowExport(const TBitmap &bitmap, ImageFileFormat format) {
  // A format other than these three shows no dialog.
  switch (format) {
    case ImageFileFormat::GIF: showExport<TfrmExpGIF>(bitmap); break;
    case ImageFileFormat::JPEG: showExport<TfrmExpJPEG>(bitmap); break;
    case ImageFileFormat::BMP: showExport<TfrmExpBMP>(bitmap); break;
  }
}

}  // namespace qm
