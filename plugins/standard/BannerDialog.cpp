/*
 * Builds the banner dialog from its layout, collects its controls and redraws the preview picture
 * whenever a control changes. Each change slot goes through DrawBanner, which reads every control
 * into BannerSettings and paints the picture again. EditBanner seeds the dialog from a banner and,
 * on OK, writes the drawn picture back.
 */
#include "plugins/standard/BannerDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <cmath>

#include "plugins/standard/ColorComboBox.h"
#include "app/core/model/QmBanner.h"
#include "app/core/styles/StyleChange.h"
#include "platform/text/Ansi.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Seams.h"
#include "widgets/KitGraphics.h"
#include "widgets/KitSpinEdit.h"

namespace qm {

// The registry gets a fully built dialog, and release() hands ownership to the caller.
QM_REGISTER_FACTORY("TfrmStandard", [](QObject *owner) -> QObject * {
  return TfrmStandard::create(qobject_cast<QWidget *>(owner)).release();
});

TfrmStandard::TfrmStandard(QWidget *parent) : QDialog(parent) {}

// The constructor only makes the bare dialog; build runs after it so the layout is loaded into a
// complete object.
std::unique_ptr<TfrmStandard> TfrmStandard::create(QWidget *parent) {
  std::unique_ptr<TfrmStandard> dlg(new TfrmStandard(parent));
  dlg->build();
  return dlg;
}

void TfrmStandard::build() {
  loadLayout(this, &QDialog::staticMetaObject);
  CenterWindowWhenShown(this);
  seWidth_ = layoutChild<TKitSpinEdit>(this, "seWidth");
  seHeight_ = layoutChild<TKitSpinEdit>(this, "seHeight");
  cbBackground_ = layoutChild<TColorComboBox>(this, "cbBackground");
  cbLine_ = layoutChild<TColorComboBox>(this, "cbLine");
  edText_ = findChild<QLineEdit *>(QStringLiteral("edText"));
  edTitle_ = findChild<QLineEdit *>(QStringLiteral("edTitle"));
  edURL_ = findChild<QLineEdit *>(QStringLiteral("edURL"));
  schText_ = findChild<TStyleChange *>(QStringLiteral("schText"));
  schTitle_ = findChild<TStyleChange *>(QStringLiteral("schTitle"));
  schURL_ = findChild<TStyleChange *>(QStringLiteral("schURL"));
  preview_ = findChild<QLabel *>(QStringLiteral("Preview"));
  // A layout that lacks one of the looked-up controls stops construction with an exception.
  if (!edText_ || !edTitle_ || !edURL_ || !schText_ || !schTitle_ || !schURL_ || !preview_)
    throw Exception(QStringLiteral("The banner dialog's layout is incomplete."));
  // built_ is set last, so change slots fired while the layout loads do nothing until every
  // control pointer is in place.
  built_ = true;
}

BannerSettings TfrmStandard::settings() const {
  BannerSettings s;
  s.background = cbBackground_->colorValue();
  s.line = cbLine_->colorValue();
  s.text = toAnsi(edText_->text());
  s.title = toAnsi(edTitle_->text());
  s.url = toAnsi(edURL_->text());
  s.textFont = schText_->StyleFont();
  s.titleFont = schTitle_->StyleFont();
  s.urlFont = schURL_->StyleFont();
  return s;
}

void TfrmStandard::setPicture(const TBitmap &picture) {
  picture_ = picture;
  showPicture();
}

void TfrmStandard::showPicture() { preview_->setPixmap(QPixmap::fromImage(picture_.image())); }

void TfrmStandard::DrawBanner() {
  if (!built_) return;
  qm::DrawBanner(picture_, settings());
  showPicture();
}

void TfrmStandard::edTextChange() { DrawBanner(); }
void TfrmStandard::schTextChange() { DrawBanner(); }
void TfrmStandard::cbBackgroundChange() { DrawBanner(); }

void TfrmStandard::seWidthChange() {
  if (!built_) return;
  // The spin value is rounded to the nearest pixel, so 120.6 becomes 121.
  picture_.setWidth(static_cast<int>(std::nearbyint(seWidth_->value())));
  DrawBanner();
}

void TfrmStandard::seHeightChange() {
  if (!built_) return;
  picture_.setHeight(static_cast<int>(std::nearbyint(seHeight_->value())));
  DrawBanner();
}

void TfrmStandard::btnBackgroundClick() {
  // The colour dialog starts on the last colour it chose, not on the combo box's value; a cancel
  // leaves both unchanged.
  if (const auto c = seams().chooseColor(bkColor_, this)) {
    bkColor_ = *c;
    cbBackground_->setColorValue(*c);
  }
}

// This button sets the line colour, with its own remembered choice.
void TfrmStandard::Button3Click() {
  if (const auto c = seams().chooseColor(lineColor_, this)) {
    lineColor_ = *c;
    cbLine_->setColorValue(*c);
  }
}

bool EditBanner(TqmBanner &banner) {
  const std::unique_ptr<TfrmStandard> dlg = TfrmStandard::create(nullptr);
  // The size controls are set first; setPicture then replaces whatever they drew with the banner's
  // own bitmap and shows it.
  layoutChild<TKitSpinEdit>(dlg.get(), "seWidth")->setValue(banner.Bitmap.width());
  layoutChild<TKitSpinEdit>(dlg.get(), "seHeight")->setValue(banner.Bitmap.height());
  dlg->setPicture(banner.Bitmap);
  // On cancel the banner is left untouched, and the dialog is deleted at return in both cases.
  if (dlg->exec() != QDialog::Accepted) return false;
  banner.setBitmap(dlg->picture());
  return true;
}

}  // namespace qm
