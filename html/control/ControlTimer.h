#pragma once
// A repeating timer the viewer control runs its autoscroll and animation
// steps from; tests hand the control one they fire themselves.
#include <QObject>
#include <functional>
#include <memory>

namespace qm {

class ControlTimer {
 public:
  virtual ~ControlTimer() = default;
  virtual void start(int milliseconds) = 0;
  virtual void stop() = 0;
  virtual bool active() const = 0;
  std::function<void()> onTimeout;
};

// A QTimer on the GUI thread; its steps run inside the error guard.
std::unique_ptr<ControlTimer> makeQtControlTimer();

}  // namespace qm
