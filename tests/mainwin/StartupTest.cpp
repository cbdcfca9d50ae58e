/*
 * Checks program startup and its splash window. Each status passed to startProgram's callback is
 * recorded along with whether a single visible splash already shows that text. The test then
 * checks that only the main window remains and that plug-ins, picture formats, cursors and the
 * icon are in place, and that endProgram removes the plug-in list and formats again. A second test
 * checks the splash's size, navy frame, status label layout and centring on the screen.
 */
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScreen>
#include <QTest>

#include "app/Startup.h"
#include "app/plugins/Plugins.h"
#include "app/windows/LogoWindow.h"
#include "mainwin/MainWindowFixture.h"
#include "platform/picture/PictureFormats.h"
#include "platform/ui/ScreenCursors.h"
#include "support/LayoutCheck.h"

namespace qm::test {
namespace {

// Collects every top-level splash, visible or not, so a hidden splash left behind still counts.
std::vector<TfrmLogo *> splashes() {
  std::vector<TfrmLogo *> out;
  for (QWidget *w : QApplication::topLevelWidgets())
    if (auto *s = qobject_cast<TfrmLogo *>(w)) out.push_back(s);
  return out;
}

class Startup : public MainWindowTest {};

TEST_F(Startup, SplashReportsEachKindWhileShownThenTheMainWindowRemains) {
  // One plug-in in the program folder's banner folder.
  ASSERT_TRUE(QDir(dir.path()).mkpath("PLUGINS/Banners"));
  // A built banner plug-in copied under the test folder gives the banner stage one module to load;
  // its loaded name is checked below.
  ASSERT_TRUE(
      QFile::copy(QM_TEST_BINARY_DIR "/plugins/modules/tag_banner.qmp", dir.filePath("PLUGINS/Banners/tag.qmp")));
  prepareUnits();
  struct Seen {
    QString status;
    bool splashShowing;
  };
  std::vector<Seen> seen;
  main = startProgram([&](const QString &status) {
    const auto s = splashes();
    // True only when exactly one splash exists, it is visible, and its status already equals the
    // text being reported.
    seen.push_back({status, s.size() == 1 && s[0]->isVisible() && s[0]->status() == status});
  });
  const QStringList expected = {"QuartzMint Loading...",   "Button Plugins Loading...", "Image Plugins Loading...",
                                "Page Plugins Loading...", "Label Plugins Loading...",  "Banner Plugins Loading..."};
  // Six stages in a fixed order, one report each.
  ASSERT_EQ(seen.size(), size_t(expected.size()));
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].status, expected[qsizetype(i)]);
    EXPECT_TRUE(seen[i].splashShowing) << i;
  }
  EXPECT_TRUE(splashes().empty());
  ASSERT_NE(main, nullptr);
  std::vector<QWidget *> visible;
  for (QWidget *w : QApplication::topLevelWidgets())
    if (w->isVisible()) visible.push_back(w);
  EXPECT_EQ(visible, std::vector<QWidget *>{main.get()});
  QCoreApplication::processEvents();
  EXPECT_EQ(QApplication::activeWindow(), main.get()) << "the keyboard goes to the program at once";
  ASSERT_NE(Plugins(), nullptr);
  EXPECT_EQ(Plugins()->GetNames(kBannerPlugins), std::vector<std::string>{"Tag"});
  EXPECT_TRUE(PictureFormats::find("GIF").has_value());
  EXPECT_EQ(screenCursor(11).shape(), Qt::BitmapCursor);
  const auto premultiplied = QImage::Format_ARGB32_Premultiplied;
  // Both images are converted to one pixel format, so the comparison is of pixels alone.
  EXPECT_EQ(QApplication::windowIcon().pixmap(32, 32).toImage().convertToFormat(premultiplied),
            QImage(QStringLiteral(":/images/MAINICON.png")).convertToFormat(premultiplied));

  // The main window is destroyed before endProgram, which must then clear the plug-ins and picture
  // formats.
  main.reset();
  endProgram();
  EXPECT_EQ(Plugins(), nullptr);
  EXPECT_FALSE(PictureFormats::find("GIF").has_value());
}

TEST(Splash, NavyFramedPictureWithACentredBoldStatusLine) {
  TfrmLogo splash;
  splash.show();
  EXPECT_EQ(splash.size(), QSize(324, 104));
  EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
  const QImage shot = splash.grab().toImage();
  // Corners and edge midpoints lie in the two-pixel navy frame.
  for (QPoint p : {QPoint(0, 0), QPoint(1, 1), QPoint(323, 103), QPoint(160, 1), QPoint(1, 50)})
    EXPECT_EQ(shot.pixelColor(p), QColor(0, 0, 0x80)) << p.x() << "," << p.y();
  // The picture covers everything inside the two-pixel margin.
  int navyInside = 0;
  // The inner area is 320 by 100 pixels, x 2 to 321 and y 2 to 101.
  for (int y = 2; y < 102; ++y)
    for (int x = 2; x < 322; ++x) navyInside += shot.pixelColor(x, y) == QColor(0, 0, 0x80);
  EXPECT_EQ(navyInside, 0);

  auto *status = layoutChild<QLabel>(&splash, "lbStatus");
  EXPECT_EQ(status->text(), "QuartzMint Loading...");
  // The label spans x 73 to 251, centring it near x 162 of the 324-pixel-wide window.
  EXPECT_EQ(status->mapTo(&splash, QPoint(0, 0)), QPoint(73, 66));
  EXPECT_EQ(status->width(), 179);
  EXPECT_TRUE(status->alignment() & Qt::AlignHCenter);
  EXPECT_TRUE(status->font().bold());
  splash.setStatus("Image Plugins Loading...");
  EXPECT_EQ(splash.status(), "Image Plugins Loading...");

  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  // A one-pixel tolerance allows for rounding when the screen and window sizes differ in parity.
  EXPECT_LE(std::abs(splash.geometry().center().x() - screen.center().x()), 1);
  EXPECT_LE(std::abs(splash.geometry().center().y() - screen.center().y()), 1);
  // Each reported layout problem becomes its own failure.
  for (const QString &p : layoutProblems(&splash)) ADD_FAILURE() << p.toStdString();
}

}  // namespace
}  // namespace qm::test
