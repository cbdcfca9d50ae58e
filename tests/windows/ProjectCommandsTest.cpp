/*
 * Tests the project window's commands against each kind of tree selection, using the plug-in
 * calls, export calls, clip-art runs and message boxes recorded by ProjectWindowTest. A table
 * gives, per command, the expected result for no selection, the root, a folder, and one button,
 * label, image, page and banner. Each result is a message, run or nothing. Further tests cover how
 * plug-in menus are built from plug-in names, how a plug-in run marks the project modified, and
 * how deleting a folder removes its objects.
 */
#include <array>

#include "app/core/model/ObjectKinds.h"
#include "windows/ProjectWindowFixture.h"

namespace qm::test {
namespace {

// Every command against every kind of selection: the message it shows, or
// "run" when it did its work, or "" when it did nothing.
TEST_F(ProjectWindowTest, CommandsActOnlyOnTheirKindOfSelection) {
  // Each of the five plug-in kinds gets one plug-in named P, so the last action of each plug-in
  // menu runs it.
  for (int kind = 0; kind < 5; ++kind) pluginNames[kind] = {"P"};
  const char *item = "No selected item in project.";
  const char *button = "No selected button in project.";
  const char *label = "No selected label in project.";
  const char *image = "No selected image in project.";
  const char *page = "No selected page in project.";
  const char *banner = "No selected banner in project.";
  const char *run = "run";
  // The selections each command meets, in the order of its results: none,
  // the root, a folder, then one object of each kind.
  const char *const selections[] = {nullptr, "noname.qm1", "F", "btn", "lbl", "img", "pg", "bnr"};
  const std::map<std::string, QSize> sizes = {
      {"btn", {11, 12}}, {"lbl", {13, 14}}, {"img", {15, 16}}, {"bnr", {17, 18}}};

  using Results = std::array<const char *, 8>;
  struct Command {
    const char *name;
    std::function<void()> trigger;
    // Whether the command did its work on the selected object.
    std::function<bool(const std::string &selected)> worked;
    Results results;
  };
  size_t objectsBefore = 0;
  // Triggers the last action of the named menu. It counts as worked only on exactly one call of
  // the right kind and plug-in, made on the selected object, which then becomes the current
  // object.
  auto pluginRow = [&](const char *name, const char *menu, int kind, Results results) {
    return Command{name, [this, menu] { layoutChild<QMenu>(window, menu)->actions().back()->trigger(); },
                   [this, kind](const std::string &selected) {
                     if (calls.size() != 1) return false;
                     EXPECT_EQ(calls[0].kind, kind);
                     EXPECT_EQ(calls[0].name, "P");
                     EXPECT_EQ(calls[0].object->Name, selected);
                     EXPECT_EQ(window->currentObject(), calls[0].object);
                     return true;
                   },
                   results};
  };
  // Counts as worked only on exactly one export, with the given format and the selected object's
  // size. The early return keeps sizes.at from ever being asked for a name it lacks, such as pg or
  // the root.
  auto exportRow = [&](const char *name, const char *action, ImageFileFormat format, Results results) {
    return Command{name, [this, action] { trigger(action); },
                   [this, format, &sizes](const std::string &selected) {
                     if (services.exports.size() != 1) return false;
                     EXPECT_EQ(services.exports[0], (FakeServices::ExportCall{format, sizes.at(selected)}));
                     return true;
                   },
                   results};
  };
  // The folder column is "" throughout: any command on a folder does nothing and shows nothing.
  // The exports likewise do nothing on a page.
  const Command commands[] = {
      pluginRow("button plug-in", "mnButtons", kButtonPlugins, {item, item, "", run, button, button, button, button}),
      pluginRow("label plug-in", "mnLabels", kLabelPlugins, {item, item, "", label, run, label, label, label}),
      pluginRow("image plug-in", "mnImages", kImagePlugins, {item, item, "", image, image, run, image, image}),
      pluginRow("page plug-in", "mnPages", kPagePlugins, {item, item, "", page, page, page, run, page}),
      pluginRow("banner plug-in", "mnBanners", kBannerPlugins, {item, item, "", banner, banner, banner, banner, run}),
      {"clip art",
       [this] { trigger("miBtnClipArt"); },
       [this](const std::string &) { return services.clipArtRuns == 1; },
       {item, item, "", run, button, button, button, button}},
      exportRow("GIF export", "GIF89aExport1", ImageFileFormat::GIF, {item, item, "", run, run, run, "", run}),
      exportRow("JPEG export", "JPEGExport1", ImageFileFormat::JPEG, {item, item, "", run, run, run, "", run}),
      exportRow("BMP export", "BMPExport1", ImageFileFormat::BMP, {item, item, "", run, run, run, "", run}),
      {"delete object",
       [this] { trigger("miDeleteObject"); },
       [&](const std::string &selected) {
         // A delete worked when exactly one object is gone and the selected node has left the
         // tree.
         if (window->project().objects().size() != objectsBefore - 1) return false;
         EXPECT_EQ(node(QString::fromStdString(selected)), nullptr);
         return true;
       },
       {item, item, "", run, run, run, run, run}},
  };
  for (const Command &command : commands) {
    for (size_t i = 0; i < std::size(selections); ++i) {
      const char *selection = selections[i];
      SCOPED_TRACE(std::string(command.name) + " on " + (selection ? selection : "nothing"));
      // Every command and selection starts from a fresh window with the same six items.
      open();
      window->project().addGroup("F");
      add<TqmButton>("F", "btn", 11, 12);
      add<TqmLabel>("F", "lbl", 13, 14);
      add<TqmImage>("", "img", 15, 16);
      add<TqmPage>("F", "pg");
      add<TqmBanner>("", "bnr", 17, 18);
      window->RefreshTree();
      if (selection) select(selection);
      else tree()->clearSelection();
      // The recorders are cleared after the setup, so only the command's own effects are checked.
      scripted().boxes.clear();
      calls.clear();
      services.exports.clear();
      services.clipArtRuns = 0;
      objectsBefore = window->project().objects().size();

      command.trigger();

      const QString expected = QString::fromLatin1(command.results[i]);
      const bool worked = command.worked(selection ? selection : "");
      if (expected == run) {
        EXPECT_TRUE(worked);
        EXPECT_TRUE(scripted().boxes.empty());
      } else {
        EXPECT_FALSE(worked);
        EXPECT_EQ(boxTexts(), expected.isEmpty() ? QStringList() : QStringList({expected}));
        // A command that did not run leaves the object count unchanged.
        EXPECT_EQ(window->project().objects().size(), objectsBefore);
      }
      // Clearing the modified mark lets the close happen without a question, and the deferred
      // delete removes the window before the next open.
      window->project().setModified(false);
      sub->close();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
}

// The export is handed the selected label's own size, 13 by 14.
TEST_F(ProjectWindowTest, ExportsHandTheSelectedPicture) {
  open();
  add<TqmLabel>("", "lbl", 13, 14);
  window->RefreshTree();
  select("lbl");
  window->ExportBMP();
  ASSERT_EQ(services.exports.size(), 1u);
  EXPECT_EQ(services.exports[0], (FakeServices::ExportCall{ImageFileFormat::BMP, QSize(13, 14)}));
}

TEST_F(ProjectWindowTest, PluginMenusListEveryPluginAfterTheLastSeparator) {
  // These names contain a blank, a hyphen, an ampersand and a period, all characters that the
  // object names must handle.
  pluginNames[4] = {"Standard Banner", "X-Ray", "Salt & Pepper"};
  pluginNames[1] = {"Bevel. 3D"};
  open();
  auto *banners = layoutChild<QMenu>(window, "mnBanners");
  QList<QAction *> actions = banners->actions();
  // The menu has one fixed item, a separator, then the three plug-ins in the order given.
  ASSERT_EQ(actions.size(), 5);
  EXPECT_TRUE(actions[1]->isSeparator());
  // The action names are "mi" followed by the MakeIdentifier form of the plug-in name.
  EXPECT_EQ(actions[2]->objectName(), "miStandard_Banner");
  EXPECT_EQ(actions[2]->text(), "Standard Banner");
  EXPECT_EQ(actions[3]->objectName(), "miX-Ray");
  EXPECT_EQ(actions[4]->objectName(), "miSalt_&_Pepper");
  // The ampersand is doubled in the text so that it shows as itself rather than marking a shortcut
  // key.
  EXPECT_EQ(actions[4]->text(), "Salt && Pepper");
  auto *buttons = layoutChild<QMenu>(window, "mnButtons");
  EXPECT_EQ(buttons->actions().back()->objectName(), "miBevel__3D");
  EXPECT_TRUE(buttons->actions()[buttons->actions().size() - 2]->isSeparator());
  // No page plug-in names are set here, and the pages menu holds two actions.
  EXPECT_EQ(layoutChild<QMenu>(window, "mnPages")->actions().size(), 2);

  std::vector<std::pair<QString, int>> merged;
  for (const auto &m : window->mergeMenus()) {
    merged.emplace_back(m.menu->title(), m.group);
    // Every merged menu is visible except Pages.
    EXPECT_EQ(m.menu->menuAction()->isVisible(), m.menu->title() != "Pa&ges");
  }
  // Project merges in group 9, and the other five menus in group 10.
  EXPECT_EQ(
      merged,
      (std::vector<std::pair<QString, int>>{
          {"&Project", 9}, {"Pa&ges", 10}, {"&Buttons", 10}, {"&Labels", 10}, {"&Images", 10}, {"&Banners", 10}}));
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
  // The run without changes leaves the project unmodified, and the run with changes then marks it.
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
  // After the rebuild the banner's folder H is the current group.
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
  // Running the button plug-in on a2 makes a2 the current object.
  layoutChild<QMenu>(window, "mnButtons")->actions().back()->trigger();  // a2 becomes current
  ASSERT_NE(window->currentObject(), nullptr);
  // Deleting folder A removes a1 and a2 with it, and the current object, which was a2, is cleared.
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
