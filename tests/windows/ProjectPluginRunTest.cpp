/*
 * Runs the real banner plug-in library through the plug-in host and the banner kind menu, then
 * checks that its rename reaches the object, the modified flag and the tree. The window is closed
 * and the host pointer cleared inside the block, before the host is destroyed.
 */
#include <QDir>

#include "app/plugins/Plugins.h"
#include "plugins/PluginFolder.h"
#include "windows/ProjectWindowFixture.h"

namespace qm::test {
namespace {

// The banner menu runs a real plug-in library through the plug-in host.
TEST_F(ProjectWindowTest, RunsARealPluginFromItsKindMenu) {
  PluginFolder folder;
  folder.install("tag_banner", "Banners", "tag.qmp");
  // Puts the working directory back when the test leaves this scope, including an early return
  // from a failed assertion.
  struct CurrentDir {
    QString old = QDir::currentPath();
    ~CurrentDir() { QDir::setCurrent(old); }
  } restore;
  QDir::setCurrent(folder.root());  // the exchange file goes there
  {
    TPlugins host(folder.path());
    host.LoadPlugins(kBannerPlugins);
    services.host = &host;
    open();
    auto &banner = add<TqmBanner>("", "Top", 40, 10);
    window->RefreshTree();
    window->project().setModified(false);
    select("Top");
    window->findChild<QAction *>("miTag")->trigger();
    EXPECT_TRUE(scripted().boxes.empty()) << boxTexts().join(" ").toStdString();
    EXPECT_EQ(banner.Name, "Top-k");
    EXPECT_TRUE(window->project().modified());
    EXPECT_NE(node("Top-k"), nullptr);
    window->project().setModified(false);
    sub->close();
    // Deletes the closed window now, while the host it was given still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Cleared before the host goes out of scope so the services keep no dangling pointer.
    services.host = nullptr;
  }
}

}  // namespace
}  // namespace qm::test
