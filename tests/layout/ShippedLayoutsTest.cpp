#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cstdlib>

#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Layout.h"
#include "support/QtPrinters.h"
#include "support/ScriptedSeams.h"

namespace qm {
namespace {

// Every shipped layout names a registered class, and building that class
// reads it without an unknown class, property, event or handler.
TEST(ShippedLayouts, EveryOneBuildsItsClass) {
  for (const QString &name : shippedLayouts()) {
    SCOPED_TRACE(name.toStdString());
    ASSERT_TRUE(isClassRegistered(name)) << "no class registered for the layout";
    QWidget owner;
    try {
      QObject *o = createObject(name, &owner);
      EXPECT_EQ(bareClassName(o->metaObject()).toUpper(), name.toUpper());
    } catch (const std::exception &e) {
      ADD_FAILURE() << e.what();
    }
    EXPECT_TRUE(test::scripted().boxes.empty());
  }
}

// Every dialog opens centred on the screen, whatever place its layout gives.
TEST(ShippedLayouts, EveryDialogOpensCentredOnTheScreen) {
  const QPoint screen = QGuiApplication::primaryScreen()->geometry().center();
  QStringList dialogs;
  for (const QString &name : shippedLayouts()) {
    QWidget owner;
    auto *dialog = qobject_cast<QDialog *>(createObject(name, &owner));
    if (!dialog) continue;
    dialogs << name;
    dialog->show();
    QCoreApplication::processEvents();
    const QPoint centre = dialog->frameGeometry().center();
    EXPECT_LE(std::abs(centre.x() - screen.x()), 1) << name.toStdString();
    EXPECT_LE(std::abs(centre.y() - screen.y()), 1) << name.toStdString();
    dialog->hide();
  }
  for (const char *name : {"TfrmNewButton", "TfrmNewPage", "TfrmBClipArt", "TfrmStandard", "TAboutBox"})
    EXPECT_TRUE(dialogs.contains(QLatin1String(name))) << name;
}

// Every dialog has a fixed dialog border: its title bar offers no minimize
// or maximize button, and a window manager that minimizes it all the same
// gets it back, so a modal dialog is never hidden while the program waits.
TEST(ShippedLayouts, EveryDialogHasADialogBorder) {
  int dialogs = 0;
  for (const QString &name : shippedLayouts()) {
    QWidget owner;
    auto *dialog = qobject_cast<QDialog *>(createObject(name, &owner));
    if (!dialog) continue;
    ++dialogs;
    const Qt::WindowFlags flags = dialog->windowFlags();
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog) << name.toStdString();
    EXPECT_TRUE(flags & Qt::CustomizeWindowHint) << name.toStdString();
    EXPECT_TRUE(flags & Qt::WindowTitleHint) << name.toStdString();
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint) << name.toStdString();
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint) << name.toStdString();
    dialog->show();
    dialog->setWindowState(Qt::WindowMinimized);
    QCoreApplication::processEvents();
    EXPECT_FALSE(dialog->windowState() & Qt::WindowMinimized) << name.toStdString();
    EXPECT_TRUE(dialog->isVisible()) << name.toStdString();
    dialog->hide();
  }
  EXPECT_GE(dialogs, 10);
}

}  // namespace
}  // namespace qm
