#pragma once
// How far layout positions may run. Heights and widths are added up in 64
// bits and kept within ±kMaxExtent: a page taller than that is laid out up
// to it, and what lies further down is laid out at it. Any position plus
// two heights or widths then still fits an int, so drawing, hit tests and
// scroll bars never wrap around.
#include <algorithm>
#include <climits>
#include <cstdint>

namespace qm {

inline constexpr int kMaxExtent = INT_MAX / 4;

// The sum kept within ±kMaxExtent.
inline int addExtent(int64_t a, int64_t b) { return int(std::clamp<int64_t>(a + b, -kMaxExtent, kMaxExtent)); }

}  // namespace qm
