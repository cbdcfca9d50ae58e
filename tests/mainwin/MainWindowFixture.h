#pragma once
// The main window over a fresh program folder and INI folder, with fakes
// behind the project windows' entry points.
#include <gtest/gtest.h>

#include <QAction>
#include <QEventLoop>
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
#include "app/windows/ProjectEntryPoints.h"
#include "app/windows/ProjectWindow.h"
#include "platform/ui/Layout.h"
#include "support/QtPrinters.h"
#include "support/ScopedEnv.h"
#include "support/ScriptedSeams.h"

namespace qm::test {

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto &p = projectEntryPoints();
    p = ProjectEntryPoints{};
    p.GetNames = [](int) { return std::vector<std::string>{}; };
    p.NewButton = [this](TfrmProject &) -> std::unique_ptr<TqmObject> {
      ++newButtons;
      auto b = std::make_unique<TqmButton>();
      b->Name = "Made";
      b->setBitmap(TBitmap(4, 3));
      return b;
    };
    auto exportTo = [this](int which) { return [this, which](const TBitmap &) { exports.push_back(which); }; };
    p.ShowGIFExport = exportTo(0);
    p.ShowJPEGExport = exportTo(1);
    p.ShowBMPExport = exportTo(2);
    p.Publish = [this](TProject &) { ++publishes; };
  }
  void TearDown() override {
    main.reset();
    projectEntryPoints() = ProjectEntryPoints{};
  }

  TfrmQuartzMint &open() {
    main = std::make_unique<TfrmQuartzMint>();
    main->show();
    return *main;
  }
  template <class T = QObject>
  T *child(const char *name) {
    return layoutChild<T>(main.get(), QString::fromLatin1(name));
  }
  void trigger(const char *action) { child<QAction>(action)->trigger(); }
  QString file(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }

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
  // Runs the event loop until it has waited once: the idle moment.
  static void idle() {
    QEventLoop loop;
    QTimer::singleShot(10, &loop, &QEventLoop::quit);
    loop.exec();
  }
  QStringList boxTexts() const {
    QStringList out;
    for (const BoxCall &b : scripted().boxes) out << b.text;
    return out;
  }

  QTemporaryDir dir;
  ScopedEnv home{"QUARTZMINT_HOME", dir.path().toLocal8Bit()};
  ScopedEnv config{"XDG_CONFIG_HOME", (dir.path() + "/config").toLocal8Bit()};
  std::unique_ptr<TfrmQuartzMint> main;
  int newButtons = 0;
  int publishes = 0;
  std::vector<int> exports;
};

}  // namespace qm::test
