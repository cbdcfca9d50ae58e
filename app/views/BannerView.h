#pragma once
#include "app/core/model/QmBanner.h"
#include "app/views/PictureView.h"

namespace qm {

class TBannerView : public TPictureView {
  Q_OBJECT
 public:
  using TPictureView::TPictureView;
  void ShowBanner(const TqmBanner &banner);
  void CenterBanner() { BannerViewResize(); }

 public slots:
  void BannerViewResize();
};

}  // namespace qm
