// One object record on arbitrary bytes. The first byte picks the form (its
// top bit: old form) and the kind (the rest). Errors are fine; crashes, hangs and unbounded allocations are not. A
// record that reads must write bytes that read back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/core/model/ObjectFactory.h"
#include "platform/base/Exceptions.h"
#include "fuzz/InputBudget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const qm::fuzz::InputBudget budget(size);
  if (size < 1) return 0;
  const int32_t code = 1 + (data[0] & 0x7F) % 5;
  const qm::RecordForm form = (data[0] & 0x80) ? qm::RecordForm::Old : qm::RecordForm::Full;
  auto obj = qm::createObject(code);
  qm::ByteReader in({data + 1, size - 1});
  try {
    obj->loadFromStream(in, form);
  } catch (const qm::Exception &) {
    return 0;
  }
  qm::ByteWriter first;
  obj->saveToStream(first, form);
  auto again = qm::createObject(code);
  qm::ByteReader back(first.data());
  again->loadFromStream(back, form);
  qm::ByteWriter second;
  again->saveToStream(second, form);
  if (second.data() != first.data() || !back.atEnd()) __builtin_trap();
  return 0;
}
