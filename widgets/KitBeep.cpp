/*
 * Plays the system beep, or calls the hook set by setMessageBeepHook instead.
 */
#include "widgets/KitBeep.h"

#include <QApplication>

namespace qm {
namespace {
std::function<void()> &hook() {
  static std::function<void()> h;
  return h;
}
}  // namespace

void MessageBeep() {
  if (hook()) hook()();
  else QApplication::beep();
}

void setMessageBeepHook(std::function<void()> h) { hook() = std::move(h); }

}  // namespace qm
