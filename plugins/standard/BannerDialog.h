#pragma once
// The "Banner" dialog: width, height, background and line colours and three
// texts in their own styles, with the banner redrawn after every change.
#include <QDialog>
#include <memory>

#include "plugins/standard/BannerDrawing.h"
#include "app/core/model/QmBanner.h"
#include "platform/picture/Bitmap.h"

class QLabel;
class QLineEdit;

namespace qm {

class TColorComboBox;
class TKitSpinEdit;
class TStyleChange;

class TfrmStandard : public QDialog {
  Q_OBJECT
 public:
  // Builds the dialog from its layout.
  static std::unique_ptr<TfrmStandard> create(QWidget *parent);

  // The picture being drawn.
  const TBitmap &picture() const { return picture_; }
  void setPicture(const TBitmap &picture);
  // What the controls hold now.
  BannerSettings settings() const;

 public slots:
  void edTextChange();
  void schTextChange();
  void cbBackgroundChange();
  void seWidthChange();
  void seHeightChange();
  void btnBackgroundClick();
  void Button3Click();

 private:
  explicit TfrmStandard(QWidget *parent);
  void build();
  void DrawBanner();
  void showPicture();

  TBitmap picture_;
  // Each colour dialog remembers its own last choice.
  TColor bkColor_ = 0x000000;
  TColor lineColor_ = 0x800000;
  bool built_ = false;

  TKitSpinEdit *seWidth_ = nullptr;
  TKitSpinEdit *seHeight_ = nullptr;
  TColorComboBox *cbBackground_ = nullptr;
  TColorComboBox *cbLine_ = nullptr;
  QLineEdit *edText_ = nullptr;
  QLineEdit *edTitle_ = nullptr;
  QLineEdit *edURL_ = nullptr;
  TStyleChange *schText_ = nullptr;
  TStyleChange *schTitle_ = nullptr;
  TStyleChange *schURL_ = nullptr;
  QLabel *preview_ = nullptr;
};

// Runs the dialog on the banner's picture: true, with the drawn picture as
// the banner's bitmap, when the user pressed OK.
bool EditBanner(TqmBanner &banner);

}  // namespace qm
