#pragma once
// The "Button ClipArt" dialog: a background from the program's clip-art
// folder with a caption drawn centred on it in a chosen text style.
#include <QDialog>
#include <QString>
#include <memory>

#include "platform/picture/Bitmap.h"

class QLabel;
class QLineEdit;
class QListWidget;

namespace qm {

class TStyleChange;
class TqmButton;

class TfrmBClipArt : public QDialog {
  Q_OBJECT
 public:
  // Builds the dialog from its layout and lists the clip art, the first row
  // selected without loading it.
  static std::unique_ptr<TfrmBClipArt> create(QWidget *parent);

  // The program's folder followed by CLIPART/BUTTONS/.
  static QString clipArtFolder();

  // Starts both the preview and the background from `picture`, so that
  // redraws without any clip art loaded begin from it each time.
  void setPicture(const TBitmap &picture);
  const TBitmap &preview() const { return preview_; }
  const TBitmap &background() const { return background_; }
  TStyleChange *styleChange() const { return styleChange_; }

  void FillClipArtList();
  void DrawPreview();

 public slots:
  // Loads the selected file as a JPEG into the background; a file that is
  // not one raises and leaves the preview as it was.
  void lbClipArtClick();
  void edCaptionChange();
  void StyleChangeChange();

 private:
  explicit TfrmBClipArt(QWidget *parent);
  void build();
  void showPreview();

  TBitmap background_;
  TBitmap preview_;
  bool built_ = false;

  QListWidget *lbClipArt_ = nullptr;
  QLineEdit *edCaption_ = nullptr;
  TStyleChange *styleChange_ = nullptr;
  QLabel *previewLabel_ = nullptr;
};

// Runs the dialog on the button: on OK the drawn picture and the chooser's
// style record become the button's and the result is true.
bool ButtonClipArt(TqmButton &button);

}  // namespace qm
