#pragma once
// The export dialogs: the picture of one object shown in a scroll box, and
// on Export a save dialog and the picture written as a GIF ("GIF89a
// Export"), JPEG ("JPEG Export") or BMP file ("Windows Bitmap Export").
// Export closes the dialog whatever the save dialog or the writer did.
#include <QDialog>
#include <memory>

#include "app/export/ImageWriters.h"
#include "platform/picture/Bitmap.h"

class QLabel;

namespace qm {

class TfrmExport : public QDialog {
  Q_OBJECT
 public:
  // What sets one export dialog apart from the others.
  struct Kind {
    const char *dialogTitle;  // of the save dialog
    const char *filter;
    const char *defaultExt;
    ImageFileFormat format;
  };

  // Builds a dialog of class T from its layouts.
  template <class T>
  static std::unique_ptr<T> create(QWidget *parent) {
    std::unique_ptr<T> dlg(new T(parent));
    dlg->build();
    return dlg;
  }

  const Kind &kind() const { return kind_; }
  // The picture shown and written (a copy of the caller's).
  const TBitmap &picture() const { return picture_; }
  void setPicture(const TBitmap &picture);

 public slots:
  void btnExportClick();

 protected:
  TfrmExport(QWidget *parent, const Kind &kind);

 private:
  void build();

  const Kind &kind_;
  TBitmap picture_;
  QLabel *image_ = nullptr;
};

class TfrmExpGIF : public TfrmExport {
  Q_OBJECT
 public:
  explicit TfrmExpGIF(QWidget *parent);
};

class TfrmExpJPEG : public TfrmExport {
  Q_OBJECT
 public:
  explicit TfrmExpJPEG(QWidget *parent);
};

class TfrmExpBMP : public TfrmExport {
  Q_OBJECT
 public:
  explicit TfrmExpBMP(QWidget *parent);
};

// Shows the format's dialog modally on a copy of `bitmap`; the caller's
// bitmap stays as it is.
void ShowExport(const TBitmap &bitmap, ImageFileFormat format);

}  // namespace qm
