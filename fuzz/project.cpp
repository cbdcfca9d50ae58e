// The project file reader on arbitrary bytes. The first byte picks the form
// the file name would choose. Errors are fine; crashes, hangs and unbounded
// allocations are not. Every picture read is decoded, as showing it would.
#include <cstddef>
#include <cstdint>

#include "app/model/Project.h"
#include "platform/picture/Bitmap.h"
#include "platform/base/Exceptions.h"
#include "fuzz/InputBudget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const qm::fuzz::InputBudget budget(size);
  if (size < 1) return 0;
  const qm::RecordForm form = (data[0] & 1) ? qm::RecordForm::Old : qm::RecordForm::Full;
  qm::TProject project;
  try {
    project.loadFromBytes({data + 1, size - 1}, form);
    project.saveToBytes(qm::RecordForm::Full);
  } catch (const qm::Exception &) {
  }
  for (const auto &object : project.objects())
    if (const qm::TBitmap *picture = object->picture()) (void)picture->image();
  return 0;
}
