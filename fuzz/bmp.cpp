// The bitmap stream reader on arbitrary bytes: errors are fine, crashes,
// hangs and unbounded allocations are not.
#include <cstddef>
#include <cstdint>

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
  }
  return 0;
}
