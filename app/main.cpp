#include <QMainWindow>

#include "platform/Application.h"
#include "platform/ErrorHandler.h"

int main(int argc, char **argv) {
  qm::Application app(argc, argv);
  qm::setApplicationTitle(QStringLiteral("QuartzMint"));
  QMainWindow window;
  window.setWindowTitle(qm::applicationTitle());
  window.resize(800, 600);
  window.show();
  return app.exec();
}
