// The JPEG reader on arbitrary bytes: errors are fine, crashes, hangs and
// unbounded allocations are not. A small picture that reads is compressed
// again, and read once more quantized to a colour map and to colours libjpeg
// chooses.
#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/base/Exceptions.h"
#include "platform/picture/Jpeg.h"
#include "fuzz/InputBudget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const qm::fuzz::InputBudget budget(size);
  qm::ByteReader in({data, size});
  qm::TJPEGImage jpeg;
  try {
    jpeg.loadFromStream(in);
    if (int64_t(jpeg.width()) * jpeg.height() > (int64_t(1) << 20)) return 0;
    qm::TJPEGImage again;
    again.assign(jpeg.bitmap());
    again.saveToBytes();
    std::array<QRgb, 256> map;
    for (size_t i = 0; i < map.size(); ++i) map[i] = qRgb(int(i), int(255 - i), int(i * 7 % 256));
    qm::decompressJpegIndexed({data, size}, map);
    qm::decompressJpegQuantized({data, size});
  } catch (const qm::Exception &) {
  }
  return 0;
}
