#pragma once
// A label: a picture drawn with a caption in a text style on a background colour.
#include <string>

#include "app/core/model/QmObject.h"
#include "app/core/model/StyleRecord.h"
#include "platform/picture/Bitmap.h"

namespace qm {

class TqmLabel final : public TqmObject {
 public:
  TqmLabel() = default;
  TqmLabel(const TqmLabel &) = default;
  TqmLabel &operator=(const TqmLabel &) = default;

  int32_t kindCode() const override { return kind::Label; }
  TBitmap *picture() override { return &Bitmap; }
  const TBitmap *picture() const override { return &Bitmap; }
  void saveToStream(ByteWriter &out, RecordForm form) const override;
  void loadFromStream(ByteReader &in, RecordForm form) override;
  void assign(const TqmObject &source) override;

  // A copy: the caller keeps its own bitmap.
  void setBitmap(const TBitmap &bitmap) { Bitmap = bitmap; }

  uint32_t Color = 0x00FFFFFF;
  TBitmap Bitmap;
  StyleRecord Style;
  std::string ReservedText;
  std::string Caption;
  uint8_t ReservedByte = 0;
  ReservedBytes ReservedBlock{};
};

}  // namespace qm
