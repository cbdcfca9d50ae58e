/*
 * Finds the kind's table entry and calls its factory. An unknown code gives null.
 */
#include "app/core/model/ObjectFactory.h"

#include "app/core/model/ObjectKinds.h"

namespace qm {

std::unique_ptr<TqmObject> createObject(int32_t kindCode) {
  const ObjectKind *k = kindOfCode(kindCode);
  return k ? k->create() : nullptr;
}

}  // namespace qm
