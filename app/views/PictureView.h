#pragma once
// The common part of the image and banner views: name and size in a top
// panel, the picture in a scroll box below, centred along each axis where it
// is smaller than the box and scrollable where it is larger.
#include <string>

#include "app/core/containers/Box.h"
#include "platform/picture/Bitmap.h"

namespace qm {

class TPictureView : public TBox {
  Q_OBJECT
 public:
  explicit TPictureView(QWidget *parent = nullptr) : TBox(parent) {}

 protected:
  void showPicture(const QString &prefix, const std::string &name, const TBitmap &bitmap);
  void centerPicture(const QString &prefix);
};

}  // namespace qm
