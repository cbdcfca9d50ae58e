/*
 * Fills the banner view from a banner's name and bitmap through the "bnr" controls, and recentres
 * the picture after each show and each resize.
 */
#include "app/views/BannerView.h"

namespace qm {

QM_REGISTER_BOX(TBannerView);

void TBannerView::ShowBanner(const TqmBanner &banner) {
  showPicture(QStringLiteral("bnr"), banner.Name, banner.Bitmap);
}

void TBannerView::BannerViewResize() { centerPicture(QStringLiteral("bnr")); }

void TBannerView::ShowObject(const TqmObject &object, const TProject &) {
  ShowBanner(dynamic_cast<const TqmBanner &>(object));
  CenterBanner();
}

}  // namespace qm
