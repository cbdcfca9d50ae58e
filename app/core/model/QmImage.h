#pragma once
// An image: a picture only. Its record is that of a banner.
#include <string>

#include "app/core/model/QmObject.h"
#include "platform/Bitmap.h"

namespace qm {

class TqmImage final : public TqmObject {
 public:
  TqmImage() = default;
  TqmImage(const TqmImage &) = default;
  TqmImage &operator=(const TqmImage &) = default;

  int32_t kindCode() const override { return kind::Image; }
  void saveToStream(ByteWriter &out, RecordForm form) const override;
  void loadFromStream(ByteReader &in, RecordForm form) override;
  void assign(const TqmObject &source) override;

  // A copy: the caller keeps its own bitmap.
  void setBitmap(const TBitmap &bitmap) { Bitmap = bitmap; }

  TBitmap Bitmap;
  std::string ReservedText;
  ReservedBytes ReservedBlock{};
};

}  // namespace qm
