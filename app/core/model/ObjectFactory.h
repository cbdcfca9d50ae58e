#pragma once
// Creates a new object with its defaults from its kind code.
#include <cstdint>
#include <memory>

#include "app/core/model/QmObject.h"

namespace qm {

// Null for a code that names no kind.
std::unique_ptr<TqmObject> createObject(int32_t kindCode);

}  // namespace qm
