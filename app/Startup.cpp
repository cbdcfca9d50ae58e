/*
 * Runs the program's start and end. prepareUnits sets the icon, installs the colour-picking cursor
 * and registers GIF pictures. startProgram keeps a splash window up while the plug-ins load and
 * the main window is built. endProgram undoes the plug-in and GIF setup.
 */
#include "app/Startup.h"

#include <QApplication>
#include <QCursor>
#include <QIcon>
#include <QPixmap>

#include "app/plugins/Plugins.h"
#include "app/windows/LogoWindow.h"
#include "app/windows/MainWindow.h"
#include "app/windows/ProgramServices.h"
#include "gif/GIFPicture.h"
#include "platform/ui/ScreenCursors.h"

namespace qm {

namespace {
constexpr int crGetColor = 11;
}

void prepareUnits() {
  // The program's icon: its windows' and the about box's.
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/images/MAINICON.png")));
  QPixmap dropper(QStringLiteral(":/cursors/GETCOL.xpm"));
  // A cursor image that fails to load leaves that cursor slot unset. The hot spot is column 0, row
  // 15 of the image.
  if (!dropper.isNull()) setScreenCursor(crGetColor, QCursor(dropper, 0, 15));
  gif::registerGIFPicture();
}

std::unique_ptr<TfrmQuartzMint> startProgram(const std::function<void(const QString &)> &status) {
  auto splash = std::make_unique<TfrmLogo>();
  splash->show();
  if (status) status(splash->status());
  splash->Repaint();
  // Each plug-in status line goes both to the splash and to the caller's callback.
  LoadAllPlugins([&](const QString &text) {
    splash->setStatus(text);
    if (status) status(text);
  });
  splash->Repaint();
  auto main = std::make_unique<TfrmQuartzMint>(programServices());
  splash->Repaint();
  // The splash is freed only after the main window exists, so it stays up for the whole load.
  splash.reset();
  main->show();
  // The keyboard goes to the program at once, window manager or not.
  main->activateWindow();
  return main;
}

void endProgram() {
  FreePlugins();
  gif::unregisterGIFPicture();
}

}  // namespace qm
