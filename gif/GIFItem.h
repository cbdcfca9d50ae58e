#pragma once
// Base of every block the codec keeps from a GIF stream: it knows its
// picture, the file version it needs, and reports warnings to the picture.
#include <string>

#include "platform/io/ByteStream.h"

namespace qm::gif {

class TGIFPicture;

class TGIFItem {
 public:
  explicit TGIFItem(TGIFPicture *image) : image_(image) {}
  virtual ~TGIFItem() = default;
  TGIFItem(const TGIFItem &) = delete;
  TGIFItem &operator=(const TGIFItem &) = delete;

  TGIFPicture *image() const { return image_; }
  // 1 for "87a", 2 for "89a".
  virtual int version() const { return 1; }
  virtual void warning(int severity, const std::string &message);
  virtual void saveToStream(ByteWriter &out) = 0;
  virtual void loadFromStream(ByteReader &in) = 0;

 protected:
  TGIFPicture *image_;
};

// Strict reads of fixed-size fields: a short stream raises
// "Premature end of data".
void requireBytes(const ByteReader &in, size_t n);
uint8_t readByte(ByteReader &in);
uint16_t readWord(ByteReader &in);

}  // namespace qm::gif
