/*
 * Tests how TPlugins picks files from a kind's folder, the order they load in, which folder each
 * kind reads, and the process-wide instance made by LoadAllPlugins. Each test copies real test
 * libraries into a temporary PLUGINS folder through PluginFolder before building a TPlugins on it.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "app/plugins/Plugins.h"
#include "plugins/PluginFolder.h"

namespace qm {
namespace {

using Names = std::vector<std::string>;

TEST(PluginLoading, LoadsOnlyLibrariesNamedDotQmpThatHaveStartAndGetName) {
  test::PluginFolder folder;
  struct Entry {
    const char *module;  // nullptr: a file of junk
    const char *fileName;
  };
  // Only "a.qmp" should load. The ".qmp" ending must be lower case ("b.QMP" and "x.Qmp" do not
  // load), it must end the name, hidden and bare "qmp" names are skipped, and so are junk files
  // and libraries lacking Start or GetName.
  const Entry entries[] = {
      {"cancel", "a.qmp"}, {"fail", "b.QMP"},     {"fail", "c.qmp.bak"}, {"fail", "d"},        {"fail", ".h.qmp"},
      {"fail", "qmp"},     {nullptr, "junk.qmp"}, {"nostart", "ns.qmp"}, {"noname", "nn.qmp"}, {"cancel", "x.Qmp"},
  };
  for (const Entry &e : entries) {
    if (e.module) folder.install(e.module, "Buttons", e.fileName);
    else folder.write("Buttons", e.fileName, "not a library\n");
  }
  // A folder named like a plug-in must be skipped, not opened.
  ASSERT_TRUE(QDir().mkpath(folder.path() + "Buttons/e.qmp"));

  TPlugins plugins(folder.path());
  plugins.LoadPlugins(kButtonPlugins);
  EXPECT_EQ(plugins.count(), 1u);
  EXPECT_EQ(plugins.GetNames(kButtonPlugins), Names{"Cancel"});
}

TEST(PluginLoading, LoadsInByteOrderOfTheFileNames) {
  test::PluginFolder folder;
  // Written in an order that differs from the byte order: "B" < "a" < "b" < "c".
  folder.install("fail", "Images", "c.qmp");
  folder.install("nostart", "Images", "zz.qmp");
  folder.install("cancel", "Images", "b.qmp");
  folder.install("fail", "Images", "a.qmp");
  folder.install("cancel", "Images", "B.qmp");

  TPlugins plugins(folder.path());
  plugins.LoadPlugins(kImagePlugins);
  // Byte order puts "B.qmp" before "a.qmp", "b.qmp" and "c.qmp"; "zz.qmp" lacks Start and drops
  // out. Duplicate names stay as separate entries.
  EXPECT_EQ(plugins.GetNames(kImagePlugins), (Names{"Cancel", "Fail", "Cancel", "Fail"}));
}

TEST(PluginLoading, EachKindLoadsFromItsOwnFolder) {
  test::PluginFolder folder;
  folder.install("cancel", "Labels", "l.qmp");
  folder.install("fail", "Buttons", "b.qmp");
  folder.install("cancel", "Images", "i.qmp");
  folder.install("fail", "Images", "j.qmp");
  folder.install("cancel", "Pages", "p.qmp");
  // No Banners folder at all.

  // Each status comes before its kind loads: the count shows what came before.
  std::vector<std::pair<QString, size_t>> statuses;
  TPlugins plugins(folder.path());
  // Kinds load in the order Buttons, Images, Pages, Labels, Banners. The counts grow by each
  // kind's plug-ins: 1 button, 2 images, 1 page and 1 label give 0, 1, 3, 4, 5.
  plugins.LoadAllKinds([&](const QString &s) { statuses.emplace_back(s, plugins.count()); });

  using Step = std::pair<QString, size_t>;
  EXPECT_EQ(statuses, (std::vector<Step>{{"Button Plugins Loading...", 0},
                                         {"Image Plugins Loading...", 1},
                                         {"Page Plugins Loading...", 3},
                                         {"Label Plugins Loading...", 4},
                                         {"Banner Plugins Loading...", 5}}));
  EXPECT_EQ(plugins.GetNames(kLabelPlugins), Names{"Cancel"});
  EXPECT_EQ(plugins.GetNames(kButtonPlugins), Names{"Fail"});
  EXPECT_EQ(plugins.GetNames(kImagePlugins), (Names{"Cancel", "Fail"}));
  EXPECT_EQ(plugins.GetNames(kPagePlugins), Names{"Cancel"});
  // A missing kind folder yields an empty list, not an error.
  EXPECT_EQ(plugins.GetNames(kBannerPlugins), Names{});
  EXPECT_EQ(plugins.GetNames(5), Names{});
  EXPECT_EQ(plugins.GetNames(-1), Names{});
}

TEST(PluginLoading, KindsOutsideTheTableLoadNothing) {
  test::PluginFolder folder;
  folder.install("cancel", "Banners", "a.qmp");
  TPlugins plugins(folder.path());
  // A Banners plug-in exists, so a count of 0 shows that these kinds did not map onto the Banners
  // folder or any other.
  for (int kind : {-1, 5, 6, 100}) plugins.LoadPlugins(kind);
  EXPECT_EQ(plugins.count(), 0u);
}

TEST(PluginLoading, TheProgramsHostLoadsFromTheProgramFolderUntilFreed) {
  test::PluginFolder folder;
  folder.install("cancel", "Banners", "standard.qmp");
  // LoadAllPlugins looks for PLUGINS under QUARTZMINT_HOME. The old value is put back right after
  // loading, before any assertion can end the test.
  const QByteArray old = qgetenv("QUARTZMINT_HOME");
  qputenv("QUARTZMINT_HOME", QFile::encodeName(folder.root()));
  std::vector<QString> statuses;
  LoadAllPlugins([&](const QString &s) { statuses.push_back(s); });
  if (old.isEmpty()) qunsetenv("QUARTZMINT_HOME");
  else qputenv("QUARTZMINT_HOME", old);

  ASSERT_NE(Plugins(), nullptr);
  EXPECT_EQ(Plugins()->GetNames(kBannerPlugins), Names{"Cancel"});
  // There is one status for each of the five kinds.
  EXPECT_EQ(statuses.size(), 5u);
  FreePlugins();
  // FreePlugins releases the process-wide instance, so Plugins() is null again.
  EXPECT_EQ(Plugins(), nullptr);
}

}  // namespace
}  // namespace qm
