#pragma once
// The alignments ALIGN gives a block: a paragraph, heading, division, rule
// or table.
#include <cstdint>

namespace qm::al {

inline constexpr uint8_t Left = 1, Centre = 2, Right = 3;

}  // namespace qm::al
