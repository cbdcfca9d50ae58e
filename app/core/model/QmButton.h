#pragma once
// A button: a picture drawn with a caption in a text style on a background colour.
#include <string>

#include "app/core/model/QmObject.h"
#include "app/core/model/StyleRecord.h"
#include "platform/picture/Bitmap.h"

namespace qm {

class TqmButton final : public TqmObject {
 public:
  TqmButton() = default;
  TqmButton(const TqmButton &) = default;
  TqmButton &operator=(const TqmButton &) = default;

  int32_t kindCode() const override { return kind::Button; }
  TBitmap *picture() override { return &Bitmap; }
  const TBitmap *picture() const override { return &Bitmap; }
  void saveToStream(ByteWriter &out, RecordForm form) const override;
  void loadFromStream(ByteReader &in, RecordForm form) override;
  void assign(const TqmObject &source) override;

  // A copy: the caller keeps its own bitmap.
  void setBitmap(const TBitmap &bitmap) { Bitmap = bitmap; }

  uint32_t Color = 0x00FFFFFF;
  uint8_t ReservedByte = 0;
  int32_t ReservedValue = 0;
  TBitmap Bitmap;
  StyleRecord Style;
  std::string ReservedText;
  std::string Caption;
  ReservedBytes ReservedBlock{};
};

}  // namespace qm
