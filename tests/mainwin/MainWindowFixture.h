/*
 * Sets up a main window over a fresh temporary folder. The program home and the XDG config folder
 * both point into that folder, and object creation is scripted to return a small button named
 * "Made". The window is built only when a test calls open(). Helpers find named layout children,
 * fire actions, list the project windows in the MDI area and collect the texts of recorded message
 * boxes. TearDown destroys the window before the environment overrides and the folder are undone.
 */
#pragma once
// The main window over a fresh program folder and INI folder, with fake
// services behind its project windows.
#include <gtest/gtest.h>

#include <QAction>
#include <QTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <memory>
#include <vector>

#include "app/core/model/QmButton.h"
#include "app/model/Project.h"
#include "app/windows/MainWindow.h"
#include "app/windows/ProjectWindow.h"
#include "platform/ui/Layout.h"
#include "support/FakeServices.h"
#include "support/IdleMoment.h"
#include "support/QtPrinters.h"
#include "support/ScopedEnv.h"
#include "support/ScriptedSeams.h"

namespace qm::test {

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every creation dialog makes a 4 x 3 button named "Made".
    services.newObject = [](int32_t) -> std::unique_ptr<TqmObject> {
      auto b = std::make_unique<TqmButton>();
      b->Name = "Made";
      b->setBitmap(TBitmap(4, 3));
      return b;
    };
  }
  void TearDown() override { main.reset(); }

  // Builds a new main window on each call; a test that needs the window before its first show
  // constructs main itself instead.
  TfrmQuartzMint &open() {
    main = std::make_unique<TfrmQuartzMint>(services);
    main->show();
    return *main;
  }
  template <class T = QObject>
  T *child(const char *name) {
    return layoutChild<T>(main.get(), QString::fromLatin1(name));
  }
  void trigger(const char *action) { child<QAction>(action)->trigger(); }
  QString file(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }

  // Only subwindows whose widget is a TfrmProject count, in the MDI area's list order.
  std::vector<TfrmProject *> projects() const {
    std::vector<TfrmProject *> out;
    for (QMdiSubWindow *s : main->mdiArea()->subWindowList())
      if (auto *p = qobject_cast<TfrmProject *>(s->widget())) out.push_back(p);
    return out;
  }
  // The visible menu titles of the menu bar, left to right.
  QStringList menuTitles() const {
    QStringList out;
    for (QAction *a : main->menuBar()->actions())
      if (a->isVisible()) out << a->text();
    return out;
  }
  static void idle() { test::idle(); }
  QStringList boxTexts() const {
    QStringList out;
    for (const BoxCall &b : scripted().boxes) out << b.text;
    return out;
  }

  // Declared before the ScopedEnv members because members are initialised in declaration order, so
  // its path exists when they read it.
  QTemporaryDir dir;
  ScopedEnv home{"QUARTZMINT_HOME", dir.path().toLocal8Bit()};
  ScopedEnv config{"XDG_CONFIG_HOME", (dir.path() + "/config").toLocal8Bit()};
  FakeServices services;
  std::unique_ptr<TfrmQuartzMint> main;
};

}  // namespace qm::test
