#include "platform/ui/Application.h"

#include <QFont>
#include <vector>

#include "platform/base/ProgramFolder.h"
#include "platform/ui/ErrorHandler.h"
#include "platform/ui/Seams.h"

namespace qm {
namespace {
std::vector<void (*)()> &startupRoutines() {
  static std::vector<void (*)()> routines;
  return routines;
}
}  // namespace

Application::Application(int &argc, char **argv) : QApplication(argc, argv) {
  installFontSubstitutions();
  for (auto routine : startupRoutines()) routine();
}

void addStartupRoutine(void (*routine)()) {
  startupRoutines().push_back(routine);
  if (qobject_cast<Application *>(QCoreApplication::instance())) routine();
}

bool Application::notify(QObject *receiver, QEvent *event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    handleException(std::current_exception());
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
