#pragma once
// A window rectangle read from a settings file, made safe to apply: the
// numbers may be any 32-bit values, so sizes are computed in 64 bits, and a
// rectangle larger than the screen space or wholly outside it is fitted
// into it. A placement that already shows on the screens is kept as stored.
#include <QRect>
#include <cstdint>
#include <optional>

namespace qm {

// Left, top, right and bottom as stored; none when the rectangle has no
// width (right at or left of left). A negative height becomes 0.
std::optional<QRect> fitPlacement(int64_t left, int64_t top, int64_t right, int64_t bottom, const QRect &screens);

}  // namespace qm
