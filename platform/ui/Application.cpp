/*
 * Builds the application object. The constructor installs a focus-returning event filter and font
 * substitutions, then runs the startup routines in the order they were added. notify() sends any
 * escaping exception to handleException. ModalFocusReturn notes the active window when a modal
 * window shows, and activates it again when that modal window hides.
 */
#include "platform/ui/Application.h"

#include <QFont>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <vector>

#include "platform/base/ProgramFolder.h"
#include "platform/ui/ErrorHandler.h"
#include "platform/ui/Seams.h"

namespace qm {
namespace {
// As a function-local static, the vector already exists when static initialisers in other files
// add routines.
std::vector<void (*)()> &startupRoutines() {
  static std::vector<void (*)()> routines;
  return routines;
}
// When a modal window closes, the window that was active when it opened
// becomes active again: without a window manager nothing else would give
// it the keyboard back, and its shortcuts would wait for a click.
class ModalFocusReturn final : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject *watched, QEvent *event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::Show && type != QEvent::Hide) return false;
    auto *window = qobject_cast<QWidget *>(watched);
    if (!window || !window->isWindow()) return false;
    if (type == QEvent::Show) {
      // Windows freed while shown leave their entries empty.
      std::erase_if(openers_, [](const Opened &o) { return o.window.isNull(); });
      QWidget *opener = QApplication::activeWindow();
      // Only modal windows shown while another window is active get an entry; Hide of any other
      // window finds none.
      if (window->isModal() && opener && opener != window) openers_.push_back({window, opener});
      return false;
    }
    const auto it =
        std::find_if(openers_.begin(), openers_.end(), [window](const Opened &o) { return o.window == window; });
    if (it == openers_.end()) return false;
    // Copied out before erase, which invalidates it.
    const QPointer<QWidget> opener = it->opener;
    openers_.erase(it);
    // An opener deleted meanwhile reads as null through its QPointer, and a hidden one is not
    // activated.
    if (opener && opener->isVisible()) opener->activateWindow();
    return false;
  }

 private:
  struct Opened {
    QPointer<QWidget> window, opener;
  };
  std::vector<Opened> openers_;
};

}  // namespace

Application::Application(int &argc, char **argv) : QApplication(argc, argv) {
  // Installed on the application, the filter sees Show and Hide of every window; it is deleted
  // with its parent.
  installEventFilter(new ModalFocusReturn(this));
  installFontSubstitutions();
  for (auto routine : startupRoutines()) routine();
}

void addStartupRoutine(void (*routine)()) {
  startupRoutines().push_back(routine);
  // Routines added before the application exists wait for its constructor; one added later runs
  // now and stays listed.
  if (qobject_cast<Application *>(QCoreApplication::instance())) routine();
}

bool Application::notify(QObject *receiver, QEvent *event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    handleException(std::current_exception());
    // Once the error is reported, the event counts as not handled.
    return false;
  }
}

void showHelpContext(int) { seams().shellOpen(programFolder() + QStringLiteral("DOCS/index.htm")); }

void installFontSubstitutions() {
  QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
  QFont::insertSubstitution(QStringLiteral("Helvetica"), QStringLiteral("Liberation Sans"));
  QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
  QFont::insertSubstitution(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"));
  QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
}

}  // namespace qm
