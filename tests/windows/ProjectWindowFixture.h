/*
 * Test fixture that creates a project window inside an MDI area of a main window, backed by fake
 * services. Its plug-in and new-object hooks are steered by the pluginChanges and nextNames
 * fields. Tests call open() first, then add objects to the project and call RefreshTree
 * themselves. The helpers then find nodes by exact text anywhere in the tree, select them, trigger
 * actions by name and read back the scripted message boxes.
 */
#pragma once
// A project window in an MDI area, with fake services.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QTreeWidget>
#include <map>

#include "app/core/model/QmBanner.h"
#include "app/core/model/QmButton.h"
#include "app/core/model/QmImage.h"
#include "app/core/model/QmLabel.h"
#include "app/core/model/QmPage.h"
#include "app/model/Project.h"
#include "app/windows/ProjectWindow.h"
#include "platform/ui/Layout.h"
#include "support/FakeServices.h"
#include "support/QtPrinters.h"
#include "support/ScriptedSeams.h"

namespace qm::test {

class ProjectWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A plug-in that changes the object appends "+" to its name.
    services.plugin = [this](TqmObject &object, const std::function<void()> &changed) {
      if (pluginChanges) {
        object.Name += "+";
        changed();
      }
    };
    // The button dialog hands out buttons named as `nextNames` says, in
    // turn, and is cancelled once they are used up.
    services.newObject = [this](int32_t kindCode) -> std::unique_ptr<TqmObject> {
      // Only the button kind is ever created; any other kind, or an empty name list, returns null.
      if (kindCode != kind::Button || nextNames.empty()) return nullptr;
      auto b = std::make_unique<TqmButton>();
      b->Name = nextNames.front();
      nextNames.erase(nextNames.begin());
      return b;
    };
    frame.setCentralWidget(area);
    frame.resize(800, 600);
  }

  // A window with the plug-in names given so far, shown in the area.
  TfrmProject *open() {
    window = TfrmProject::createIn(area, services);
    // The MDI sub-window that createIn placed the window in.
    sub = qobject_cast<QMdiSubWindow *>(window->parentWidget());
    frame.show();
    return window;
  }

  template <class T>
  T &add(const std::string &group, const std::string &name, int w = 10, int h = 10) {
    auto o = std::make_unique<T>();
    o->Name = name;
    // Every kind but a page gets a blank bitmap of the given size.
    if constexpr (!std::is_same_v<T, TqmPage>) o->setBitmap(TBitmap(w, h));
    // The returned reference points at the object held by the project.
    return static_cast<T &>(window->project().addObject(group, std::move(o)));
  }

  QTreeWidget *tree() { return layoutChild<QTreeWidget>(window, "ProjectTree"); }
  QTreeWidgetItem *node(const QString &text) {
    auto found = tree()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    // When several nodes share a text, the first one found is used.
    return found.isEmpty() ? nullptr : found.front();
  }
  void select(const QString &text) {
    // An unknown text clears the selection instead.
    if (QTreeWidgetItem *n = node(text)) tree()->setCurrentItem(n);
    else tree()->clearSelection();
  }
  void trigger(const char *action) { layoutChild<QAction>(window, action)->trigger(); }
  QStringList childTexts(QTreeWidgetItem *parent) {
    QStringList out;
    for (int i = 0; i < parent->childCount(); ++i) out << parent->child(i)->text(0);
    return out;
  }
  QStringList boxTexts() {
    QStringList out;
    for (const BoxCall &b : scripted().boxes) out << b.text;
    return out;
  }

  FakeServices services;
  // Aliases of the services' fields, so tests can write to them directly.
  std::map<int, std::vector<std::string>> &pluginNames = services.pluginNames;
  std::vector<FakeServices::PluginCall> &calls = services.calls;
  bool pluginChanges = false;
  std::vector<std::string> nextNames;
  QMainWindow frame;
  // Owned by frame, so it must be declared after frame to be constructed after it.
  QMdiArea *area = new QMdiArea(&frame);
  // Guarded pointers become null once the window or sub-window is deleted.
  QPointer<TfrmProject> window;
  QPointer<QMdiSubWindow> sub;
};

}  // namespace qm::test
