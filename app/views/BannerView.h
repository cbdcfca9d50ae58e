/*
 * Declares the banner view: a picture view that also answers ShowObject, with CenterBanner and the
 * resize slot both recentring the "bnr" picture.
 */
#pragma once
#include "app/core/model/QmBanner.h"
#include "app/views/ObjectView.h"
#include "app/views/PictureView.h"

namespace qm {

class TBannerView : public TPictureView, public ObjectView {
  Q_OBJECT
 public:
  using TPictureView::TPictureView;
  void ShowObject(const TqmObject &object, const TProject &project) override;
  void ShowBanner(const TqmBanner &banner);
  void CenterBanner() { BannerViewResize(); }

 public slots:
  void BannerViewResize();
};

}  // namespace qm
