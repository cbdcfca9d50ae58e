#pragma once
// Thread priorities on the class library's scale (0 idle, 1 lowest,
// 2 lower, 3 normal, 4 higher, 5 highest, 6 time-critical), applied to the
// calling thread as a nice value around the process's own.

namespace qm {

inline constexpr int kNormalPriority = 3;

// The nice value that `priority` gives a thread when the process runs at
// `processNice`; values off the scale count as normal.
int niceForPriority(int priority, int processNice);

// Best effort: a priority above normal needs a privilege the process may
// lack, and then the thread stays as it is.
void setCurrentThreadPriority(int priority);

// Whether a thread that lowered its priority may raise it back to normal:
// without the privilege (or a nice limit that allows it), Linux lets a
// thread only lower its priority.
bool threadPriorityReversible();

}  // namespace qm
