#pragma once
#include "app/core/model/QmImage.h"
#include "app/views/PictureView.h"

namespace qm {

class TImageView : public TPictureView {
  Q_OBJECT
 public:
  using TPictureView::TPictureView;
  void ShowImage(const TqmImage &image);
  void CenterImage() { ImageViewResize(); }

 public slots:
  void ImageViewResize();
};

}  // namespace qm
