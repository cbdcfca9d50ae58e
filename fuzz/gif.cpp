// The GIF reader on arbitrary bytes: errors are fine, crashes, hangs and
// unbounded allocations are not. A small picture that reads is rendered and
// written again, and the written bytes must read back (encoding a large one
// is the encoder's cost, not the reader's).
#include <cstddef>
#include <cstdint>

#include "gif/GIFPicture.h"
#include "platform/base/Exceptions.h"
#include "fuzz/InputBudget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const qm::fuzz::InputBudget budget(size);
  qm::ByteReader in({data, size});
  qm::gif::TGIFPicture pic;
  pic.OnWarning = [](const void *, int, const std::string &) {};
  try {
    pic.loadFromStream(in);
  } catch (const qm::Exception &) {
    return 0;
  }
  int64_t pixels = 0;
  for (size_t i = 0; i < pic.images().count(); ++i) {
    auto &frame = pic.images().frames(i);
    pixels += int64_t(frame.width()) * frame.height();
    if (int64_t(frame.width()) * frame.height() > (int64_t(1) << 22)) continue;
    try {
      frame.bitmap();
    } catch (const qm::Exception &) {
    }
  }
  if (pixels > (int64_t(1) << 20)) return 0;
  qm::ByteWriter out;
  try {
    pic.saveToStream(out);
  } catch (const qm::Exception &) {
    return 0;  // e.g. pixels outside their colour map
  }
  qm::ByteReader back(out.data());
  qm::gif::TGIFPicture again;
  again.OnWarning = pic.OnWarning;
  again.loadFromStream(back);  // our own output must read
  return 0;
}
