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

// Every dialog has a fixed dialog border, which its layout gives it: its
// title bar offers no minimize or maximize button, it keeps the size its
// layout gives it, and a window manager that minimizes it all the same gets
// it back, so a modal dialog is never hidden while the program waits.
TEST(ShippedLayouts, EveryDialogHasADialogBorder) {
  const Qt::WindowFlags border = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  const Qt::WindowFlags systemMenu = Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  // The about box offers only the help button (Qt adds the system menu hint
  // to any button of the title bar) and stays on top.
  const Qt::WindowFlags aboutBox =
      Qt::WindowSystemMenuHint | Qt::WindowContextHelpButtonHint | Qt::WindowStaysOnTopHint;
  int dialogs = 0;
  for (const QString &name : shippedLayouts()) {
    QWidget owner;
    auto *dialog = qobject_cast<QDialog *>(createObject(name, &owner));
    if (!dialog) continue;
    SCOPED_TRACE(name.toStdString());
    ++dialogs;
    EXPECT_EQ(dialog->windowFlags(), border | (name == QLatin1String("TAboutBox") ? aboutBox : systemMenu));
    EXPECT_FALSE(dialog->size().isEmpty());
    EXPECT_EQ(dialog->minimumSize(), dialog->size());
    EXPECT_EQ(dialog->maximumSize(), dialog->size());
    EXPECT_FALSE(dialog->isSizeGripEnabled());
    dialog->show();
    dialog->setWindowState(Qt::WindowMinimized);
    QCoreApplication::processEvents();
    EXPECT_FALSE(dialog->windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(dialog->isVisible());
    dialog->hide();
  }
  EXPECT_GE(dialogs, 10);
}

}  // namespace
}  // namespace qm
