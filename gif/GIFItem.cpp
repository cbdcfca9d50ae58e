/*
 * Routes item warnings to the owning picture and gives strict readers that throw before reading
 * past the stream.
 */
#include "gif/GIFItem.h"

#include "gif/GIFException.h"
#include "gif/GIFPicture.h"

namespace qm::gif {

// Without a picture the warning is dropped.
void TGIFItem::warning(int severity, const std::string &message) {
  if (image_) image_->reportWarning(this, severity, message);
}

void requireBytes(const ByteReader &in, size_t n) {
  if (in.remaining() < n) throw GIFException(msg::kPrematureEnd);
}

uint8_t readByte(ByteReader &in) {
  requireBytes(in, 1);
  return in.u8();
}

uint16_t readWord(ByteReader &in) {
  requireBytes(in, 2);
  return in.u16();
}

}  // namespace qm::gif
