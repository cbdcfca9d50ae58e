#pragma once
// The system beep of refused keys and read-only steps. Tests replace it to
// count beeps.
#include <functional>

namespace qm {

void MessageBeep();
// An empty hook restores the real beep.
void setMessageBeepHook(std::function<void()> hook);

}  // namespace qm
