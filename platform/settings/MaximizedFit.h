#pragma once
// Whether a window that says it is maximized fills the room a maximized
// window takes. Qt keeps a maximized state it asked for when no window
// manager carries it out, and keeps it while the window is sized or moved
// from outside; such a window leaves part of its screen's work area
// uncovered. Along a side where the window already has its largest size, a
// maximized window may fall short.
#include <QRect>
#include <QSize>

namespace qm {

// `frame`: the window with its frame; `size` and `maximumSize`: its client
// area's. An empty work area (no screen) counts as filled.
bool fillsWorkArea(const QRect &frame, const QRect &workArea, QSize size, QSize maximumSize);

}  // namespace qm
