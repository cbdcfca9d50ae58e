#pragma once
// Images and banners hold the same record: a picture, the reserved text and
// the reserved block. They differ only in their kind code.
#include <string>

#include "app/core/model/QmObject.h"
#include "platform/picture/Bitmap.h"

namespace qm {

template <int32_t Kind>
class TqmPictureObject final : public TqmObject {
 public:
  TqmPictureObject() = default;
  TqmPictureObject(const TqmPictureObject &) = default;
  TqmPictureObject &operator=(const TqmPictureObject &) = default;

  int32_t kindCode() const override { return Kind; }
  TBitmap *picture() override { return &Bitmap; }
  const TBitmap *picture() const override { return &Bitmap; }
  void saveToStream(ByteWriter &out, RecordForm form) const override;
  void loadFromStream(ByteReader &in, RecordForm form) override;
  void assign(const TqmObject &source) override { *this = dynamic_cast<const TqmPictureObject &>(source); }

  // A copy: the caller keeps its own bitmap.
  void setBitmap(const TBitmap &bitmap) { Bitmap = bitmap; }

  TBitmap Bitmap;
  std::string ReservedText;
  ReservedBytes ReservedBlock{};
};

extern template class TqmPictureObject<kind::Image>;
extern template class TqmPictureObject<kind::Banner>;

}  // namespace qm
