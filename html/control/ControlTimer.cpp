/*
 * Backs the ControlTimer interface with a repeating QTimer whose ticks run onTimeout inside the
 * error guard, and leaves a timer alone when asked to restart it at the interval it already has.
 */
#include "html/control/ControlTimer.h"

#include <QTimer>

#include "platform/ui/ErrorHandler.h"

namespace qm {

namespace {

class QtControlTimer final : public ControlTimer {
 public:
  QtControlTimer() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (onTimeout) guarded(onTimeout);
    });
  }
  void start(int milliseconds) override {
    // Restarting here would push the next tick back, so a caller may ask for a start on every
    // paint without stalling the ticks.
    if (timer_.isActive() && timer_.interval() == milliseconds) return;
    timer_.start(milliseconds);
  }
  void stop() override { timer_.stop(); }
  bool active() const override { return timer_.isActive(); }

 private:
  QTimer timer_;
};

}  // namespace

std::unique_ptr<ControlTimer> makeQtControlTimer() { return std::make_unique<QtControlTimer>(); }

}  // namespace qm
