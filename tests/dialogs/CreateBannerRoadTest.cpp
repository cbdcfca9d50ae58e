// The whole road of a new banner through the real windows and the built
// banner plug-in: new folder, create banner, run "Standard Banner", OK, OK,
// save, and the reopened project holds the same banner.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "app/core/model/QmBanner.h"
#include "app/dialogs/NewObjectDialog.h"
#include "app/model/Project.h"
#include "app/plugins/Plugins.h"
#include "app/windows/ProgramServices.h"
#include "app/windows/ProjectWindow.h"
#include "support/ModalDriver.h"
#include "support/ScopedEnv.h"
#include "support/ScriptedSeams.h"

namespace qm {
namespace {

TEST(CreateBannerRoad, NewBannerFromTheStandardPluginIsSavedAndReopened) {
  QTemporaryDir dir;
  const QString savedDir = QDir::currentPath();
  QDir::setCurrent(dir.path());  // the exchange file goes here
  // The built plug-in lies in the program folder, not beside the tests.
  test::ScopedEnv home{"QUARTZMINT_HOME", QByteArray(QM_PROGRAM_DIR)};
  LoadAllPlugins({});
  ASSERT_TRUE(Plugins());

  QMainWindow frame;
  auto *area = new QMdiArea;
  frame.setCentralWidget(area);
  frame.resize(800, 600);
  TfrmProject *window = TfrmProject::createIn(area, programServices());
  frame.show();
  window->NewProject();
  window->miCreateNewGroupClick();

  bool ranPlugin = false;
  test::answerNewStandardBanner(QStringLiteral("Sale"), QStringLiteral("Today"), ranPlugin);
  window->CreateBanner();
  EXPECT_TRUE(ranPlugin);

  const TProject &project = window->project();
  EXPECT_TRUE(project.modified());
  ASSERT_EQ(project.objects().size(), 1u);
  const auto *banner = dynamic_cast<const TqmBanner *>(project.objects()[0].get());
  ASSERT_TRUE(banner);
  EXPECT_EQ(banner->Name, "Sale");
  EXPECT_EQ(banner->Group, "New Group");
  const QImage picture = banner->Bitmap.image().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(picture.size(), QSize(468, 60));
  EXPECT_EQ(picture.pixel(0, 46), qRgb(255, 255, 255));
  EXPECT_EQ(picture.pixel(0, 47), qRgb(0, 0, 128));

  const QString file = dir.filePath(QStringLiteral("site.qm1"));
  window->SaveProjectAs(file);
  EXPECT_FALSE(project.modified());
  TProject reopened;
  reopened.loadFromFile(file);
  ASSERT_EQ(reopened.objects().size(), 1u);
  const auto *again = dynamic_cast<const TqmBanner *>(reopened.objects()[0].get());
  ASSERT_TRUE(again);
  EXPECT_EQ(again->Name, "Sale");
  EXPECT_EQ(again->Bitmap.image().convertToFormat(QImage::Format_RGB32), picture);

  window->project().setModified(false);
  frame.close();
  delete area;
  QApplication::processEvents();
  FreePlugins();
  QDir::setCurrent(savedDir);
}

}  // namespace
}  // namespace qm
