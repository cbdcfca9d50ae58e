/*
 * Declares the image view: a picture view answering ShowObject, where CenterImage just runs the
 * resize slot that recentres the "img" picture.
 */
#pragma once
#include "app/core/model/QmImage.h"
#include "app/views/ObjectView.h"
#include "app/views/PictureView.h"

namespace qm {

class TImageView : public TPictureView, public ObjectView {
  Q_OBJECT
 public:
  using TPictureView::TPictureView;
  void ShowObject(const TqmObject &object, const TProject &project) override;
  void ShowImage(const TqmImage &image);
  void CenterImage() { ImageViewResize(); }

 public slots:
  void ImageViewResize();
};

}  // namespace qm
