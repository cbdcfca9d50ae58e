#include "windows/ProjectWindowFixture.h"

namespace qm::test {
namespace {

// Every command against every kind of selection: the message it shows, or
// "run" when it did its work, or "" when it did nothing.
TEST_F(ProjectWindowTest, CommandsActOnlyOnTheirKindOfSelection) {
  for (int kind = 0; kind < 5; ++kind) pluginNames[kind] = {"P"};
  const char *item = "No selected item in project.";
  const char *button = "No selected button in project.";
  const char *label = "No selected label in project.";
  const char *image = "No selected image in project.";
  const char *page = "No selected page in project.";
  const char *banner = "No selected banner in project.";
  // Columns: button, label, image, page and banner plug-ins; clip art; the
  // GIF, JPEG and BMP exports; delete object.
  struct Row {
    const char *selection;
    std::vector<const char *> results;
  };
  const Row rows[] = {
      {nullptr, {item, item, item, item, item, item, item, item, item, item}},
      {"noname.qm1", {item, item, item, item, item, item, item, item, item, item}},
      {"F", {"", "", "", "", "", "", "", "", "", ""}},
      {"btn", {"run", label, image, page, banner, "run", "run", "run", "run", "run"}},
      {"lbl", {button, "run", image, page, banner, button, "run", "run", "run", "run"}},
      {"img", {button, label, "run", page, banner, button, "run", "run", "run", "run"}},
      {"pg", {button, label, image, "run", banner, button, "", "", "", "run"}},
      {"bnr", {button, label, image, page, "run", button, "run", "run", "run", "run"}},
  };
  const std::map<std::string, QSize> sizes = {
      {"btn", {11, 12}}, {"lbl", {13, 14}}, {"img", {15, 16}}, {"bnr", {17, 18}}};
  const int pluginKinds[] = {1, 0, 2, 3, 4};
  const char *kindMenus[] = {"mnButtons", "mnLabels", "mnImages", "mnPages", "mnBanners"};
  for (const Row &row : rows) {
    for (int col = 0; col < 10; ++col) {
      SCOPED_TRACE(std::string(row.selection ? row.selection : "none") + " column " + std::to_string(col));
      open();
      window->project().addGroup("F");
      add<TqmButton>("F", "btn", 11, 12);
      add<TqmLabel>("F", "lbl", 13, 14);
      add<TqmImage>("", "img", 15, 16);
      add<TqmPage>("F", "pg");
      add<TqmBanner>("", "bnr", 17, 18);
      window->RefreshTree();
      if (row.selection) select(row.selection);
      else tree()->clearSelection();
      scripted().boxes.clear();
      calls.clear();
      exports.clear();
      clipArtRuns = 0;
      const size_t objectsBefore = window->project().objects().size();

      if (col < 5) layoutChild<QMenu>(window, kindMenus[col])->actions().back()->trigger();
      else if (col == 5) trigger("miBtnClipArt");
      else if (col == 6) trigger("GIF89aExport1");
      else if (col == 7) trigger("JPEGExport1");
      else if (col == 8) trigger("BMPExport1");
      else trigger("miDeleteObject");

      const QString expected = QString::fromLatin1(row.results[size_t(col)]);
      bool ran = false;
      if (col < 5) {
        ran = calls.size() == 1;
        if (ran) {
          EXPECT_EQ(calls[0].kind, pluginKinds[col]);
          EXPECT_EQ(calls[0].name, "P");
          EXPECT_EQ(calls[0].object->Name, row.selection);
          EXPECT_EQ(window->currentObject(), calls[0].object);
        }
      } else if (col == 5) {
        ran = clipArtRuns == 1;
      } else if (col < 9) {
        ran = exports.size() == 1;
        if (ran) {
          EXPECT_EQ(exports[0].first, col - 6);
          EXPECT_EQ(exports[0].second, sizes.at(row.selection));
        }
      } else {
        ran = window->project().objects().size() == objectsBefore - 1;
        if (ran) {
          EXPECT_EQ(node(row.selection), nullptr);
        }
      }
      if (expected == "run") {
        EXPECT_TRUE(ran);
        EXPECT_TRUE(scripted().boxes.empty());
      } else {
        EXPECT_FALSE(ran);
        EXPECT_EQ(boxTexts(), expected.isEmpty() ? QStringList() : QStringList({expected}));
        EXPECT_EQ(window->project().objects().size(), objectsBefore);
      }
      window->project().setModified(false);
      sub->close();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
}

TEST_F(ProjectWindowTest, ExportsHandTheSelectedPicture) {
  open();
  add<TqmLabel>("", "lbl", 13, 14);
  window->RefreshTree();
  select("lbl");
  window->ExportBMP();
  ASSERT_EQ(exports.size(), 1u);
  EXPECT_EQ(exports[0], (std::pair<int, QSize>{2, QSize(13, 14)}));
}

TEST_F(ProjectWindowTest, PluginMenusListEveryPluginAfterTheLastSeparator) {
  pluginNames[4] = {"Standard Banner", "X-Ray", "Salt & Pepper"};
  pluginNames[1] = {"Bevel. 3D"};
  open();
  auto *banners = layoutChild<QMenu>(window, "mnBanners");
  QList<QAction *> actions = banners->actions();
  ASSERT_EQ(actions.size(), 5);
  EXPECT_TRUE(actions[1]->isSeparator());
  EXPECT_EQ(actions[2]->objectName(), "miStandard_Banner");
  EXPECT_EQ(actions[2]->text(), "Standard Banner");
  EXPECT_EQ(actions[3]->objectName(), "miX-Ray");
  EXPECT_EQ(actions[4]->objectName(), "miSalt_&_Pepper");
  EXPECT_EQ(actions[4]->text(), "Salt && Pepper");
  auto *buttons = layoutChild<QMenu>(window, "mnButtons");
  EXPECT_EQ(buttons->actions().back()->objectName(), "miBevel__3D");
  EXPECT_TRUE(buttons->actions()[buttons->actions().size() - 2]->isSeparator());
  EXPECT_EQ(layoutChild<QMenu>(window, "mnPages")->actions().size(), 2);

  std::vector<std::pair<QString, int>> merged;
  for (const auto &m : window->mergeMenus()) {
    merged.emplace_back(m.menu->title(), m.group);
    EXPECT_EQ(m.menu->menuAction()->isVisible(), m.menu->title() != "Pa&ges");
  }
  EXPECT_EQ(merged, (std::vector<std::pair<QString, int>>{{"&Project", 9}, {"Pa&ges", 10},
                                                          {"&Buttons", 10}, {"&Labels", 10},
                                                          {"&Images", 10}, {"&Banners", 10}}));
}

TEST_F(ProjectWindowTest, APluginRunThatChangesTheObjectMarksTheProject) {
  pluginNames[4] = {"Standard Banner"};
  open();
  window->project().addGroup("G");
  window->project().addGroup("H");
  auto &banner = add<TqmBanner>("H", "bnr", 30, 20);
  window->RefreshTree();
  select("bnr");
  window->project().setModified(false);
  for (bool changes : {false, true}) {
    pluginChanges = changes;
    window->findChild<QAction *>("miStandard_Banner")->trigger();
    EXPECT_EQ(window->project().modified(), changes);
  }
  EXPECT_EQ(calls.size(), 2u);
  // The tree was rebuilt around the object the plug-in ran on.
  EXPECT_EQ(window->currentObject(), &banner);
  ASSERT_EQ(tree()->selectedItems().size(), 1);
  EXPECT_EQ(tree()->selectedItems()[0]->text(0), "bnr+");
  EXPECT_EQ(window->currentGroup(), "H");
}

TEST_F(ProjectWindowTest, DeletingAFolderFreesItsObjectsAndForgetsTheCurrentOne) {
  pluginNames[1] = {"P"};
  open();
  window->project().addGroup("A");
  window->project().addGroup("B");
  add<TqmButton>("A", "a1");
  add<TqmButton>("A", "a2");
  add<TqmButton>("B", "b1");
  window->RefreshTree();
  select("a2");
  layoutChild<QMenu>(window, "mnButtons")->actions().back()->trigger();  // a2 becomes current
  ASSERT_NE(window->currentObject(), nullptr);
  trigger("miDeleteGroup");
  EXPECT_EQ(window->currentObject(), nullptr);
  EXPECT_EQ(window->project().groups(), std::vector<std::string>{"B"});
  ASSERT_EQ(window->project().objects().size(), 1u);
  EXPECT_EQ(window->project().objects()[0]->Name, "b1");
  EXPECT_EQ(node("A"), nullptr);
  EXPECT_EQ(window->currentGroup(), "B");  // the remaining folder is selected
  // With nothing current, deleting a folder does nothing.
  select("noname.qm1");
  trigger("miDeleteGroup");
  EXPECT_EQ(window->project().groups().size(), 1u);
  EXPECT_TRUE(scripted().boxes.empty());
}

}  // namespace
}  // namespace qm::test
