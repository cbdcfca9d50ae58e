#pragma once
// A banner: a picture drawn by a banner plug-in. Its record is that of an image.
#include <string>

#include "app/core/model/QmObject.h"
#include "platform/Bitmap.h"

namespace qm {

class TqmBanner final : public TqmObject {
 public:
  TqmBanner() = default;
  TqmBanner(const TqmBanner &) = default;
  TqmBanner &operator=(const TqmBanner &) = default;

  int32_t kindCode() const override { return kind::Banner; }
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
