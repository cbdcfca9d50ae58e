/*
 * Starts the application, shows the main window and runs the event loop; the inner scope destroys
 * that window before endProgram runs.
 */
#include "app/Startup.h"
#include "app/windows/MainWindow.h"
#include "platform/ui/Application.h"
#include "platform/ui/ErrorHandler.h"

int main(int argc, char **argv) {
  qm::Application app(argc, argv);
  qm::prepareUnits();
  qm::setApplicationTitle(QStringLiteral("QuartzMint"));
  int result = 0;
  {
    std::unique_ptr<qm::TfrmQuartzMint> main = qm::startProgram();
    result = app.exec();
  }
  qm::endProgram();
  return result;
}
