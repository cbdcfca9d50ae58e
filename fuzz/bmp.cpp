// The bitmap stream reader on arbitrary bytes: errors are fine, crashes,
// hangs and unbounded allocations are not. A bitmap that frames decodes to
// the size it framed, and a changed one writes a bitmap that reads back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/picture/Bitmap.h"
#include "platform/base/Exceptions.h"
#include "fuzz/InputBudget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const qm::fuzz::InputBudget budget(size);
  qm::ByteReader in({data, size});
  qm::TBitmap bmp;
  try {
    bmp.loadFromStream(in);
    qm::ByteWriter out;
    bmp.saveToStream(out);
  } catch (const qm::Exception &) {
    return 0;
  }
  const QImage &pixels = bmp.image();
  if (!pixels.isNull() && (pixels.width() != bmp.width() || pixels.height() != bmp.height())) std::abort();
  bmp.edit();
  const std::vector<uint8_t> written = bmp.saveToBytes();
  qm::ByteReader back(written);
  qm::TBitmap again;
  again.loadFromStream(back);  // our own output must read
  if (again.width() != bmp.width() || again.height() != bmp.height()) std::abort();
  return 0;
}
