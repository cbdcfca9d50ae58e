/*
 * Shows an image's name and bitmap through the "img" picture controls and recentres it after each
 * show and each resize.
 */
#include "app/views/ImageView.h"

namespace qm {

QM_REGISTER_BOX(TImageView);

void TImageView::ShowImage(const TqmImage &image) { showPicture(QStringLiteral("img"), image.Name, image.Bitmap); }

void TImageView::ImageViewResize() { centerPicture(QStringLiteral("img")); }

void TImageView::ShowObject(const TqmObject &object, const TProject &) {
  ShowImage(dynamic_cast<const TqmImage &>(object));
  CenterImage();
}

}  // namespace qm
