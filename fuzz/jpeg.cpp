// The JPEG reader on arbitrary bytes: errors are fine, crashes, hangs and
// unbounded allocations are not. A picture that reads is compressed again.
#include <cstddef>
#include <cstdint>

#include "platform/base/Exceptions.h"
#include "platform/picture/Jpeg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  qm::ByteReader in({data, size});
  qm::TJPEGImage jpeg;
  try {
    jpeg.loadFromStream(in);
    qm::TJPEGImage again;
    again.assign(jpeg.bitmap());
    again.saveToBytes();
  } catch (const qm::Exception &) {
  }
  return 0;
}
