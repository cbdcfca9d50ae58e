#pragma once
// The common part of the button and label views: the object's texts and
// style in a top panel, its picture centred below on the object's colour.
// Both layouts are alike; their controls differ only in the prefix.
#include <QString>
#include <string>

#include "app/core/containers/Box.h"
#include "app/core/model/StyleRecord.h"
#include "platform/picture/Bitmap.h"

class QLabel;

namespace qm {

class TStyledObjectView : public TBox {
  Q_OBJECT
 public:
  explicit TStyledObjectView(QWidget *parent = nullptr) : TBox(parent) {}

 protected:
  void showObject(const QString &prefix, const QString &previewName, const std::string &name, const std::string &group,
                  const StyleRecord &style, const std::string &caption, uint32_t color, const TBitmap &bitmap);
};

}  // namespace qm
