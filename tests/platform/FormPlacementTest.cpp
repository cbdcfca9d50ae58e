/*
 * Tests TFormPlacement and TFormStorage, which restore a window's placement from an INI file when
 * it is shown and save it when it closes or is destroyed. The fixture points each placement at a
 * temporary INI file. It reads and writes the file's raw bytes and rebuilds the screen-size suffix
 * and pixels-per-inch value that appear in saved keys. mainWindow makes a window at 10,30 sized
 * 400x300, with storage in section "[main]". A test writes the INI before show, acts on the
 * window, then inspects the file or a fresh window.
 */
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <QWindow>

#include "platform/ui/ClassRegistry.h"
#include "platform/settings/FormStorage.h"
#include "platform/settings/IniFile.h"

namespace qm {
namespace {

class FormPlacementTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  QString iniPath() const { return dir_.filePath(QStringLiteral("quartzmint.ini")); }
  std::string contents() const {
    QFile f(iniPath());
    // "<missing>" tells an absent file apart from an empty one.
    if (!f.open(QIODevice::ReadOnly)) return "<missing>";
    return f.readAll().toStdString();
  }
  void writeIni(const std::string &text) const {
    QFile f(iniPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.data(), qint64(text.size()));
  }
  // The suffix is the primary screen size in brackets; a 1920x1080 screen gives "(1920x1080)".
  // Keys carrying it hold placement for that screen size alone.
  static std::string screenSuffix() {
    const QSize s = QGuiApplication::primaryScreen()->geometry().size();
    return "(" + std::to_string(s.width()) + "x" + std::to_string(s.height()) + ")";
  }
  static std::string ppi() { return std::to_string(qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchY())); }
  // A main window carrying a placement on the test's INI file.
  std::unique_ptr<QMainWindow> mainWindow(TFormPlacement **placement = nullptr) const {
    auto w = std::make_unique<QMainWindow>();
    w->setGeometry(10, 30, 400, 300);
    auto *p = new TFormStorage(w.get());
    p->setIniFileName(iniPath());
    // The section name itself contains brackets, so the file shows it as "[[main]]".
    p->setIniSection(QStringLiteral("[main]"));
    if (placement) *placement = p;
    return w;
  }

  QTemporaryDir dir_;
};

// With no INI yet the main window opens maximized, and closing writes every key in a fixed order
// with CRLF line ends.
TEST_F(FormPlacementTest, FirstStartOpensMaximizedAndClosingWritesEveryKey) {
  auto w = mainWindow();
  w->show();
  EXPECT_TRUE(w->windowState() & Qt::WindowMaximized);
  EXPECT_EQ(contents(), "<missing>");
  w->close();
  // Positions are stored as left,top,right,bottom: 10,30 plus 400x300 gives 10,30,410,330.
  const std::string norm = "10,30,410,330";
  const IniDocument ini = IniDocument::parse(contents());
  EXPECT_EQ(ini.readSections(), std::vector<std::string>{"[main]"});
  EXPECT_EQ(ini.readSection("[main]"),
            (std::vector<std::string>{"Flags", "ShowCmd", "PixelsPerInch", "MinMaxPos" + screenSuffix(), "MinMaxPos",
                                      "NormPos" + screenSuffix(), "NormPos", "Visible"}));
  EXPECT_EQ(ini.readString("[main]", "Flags", ""), "0");
  // The test expects 3 as the saved show command of a maximized window; Visible is 0 because the
  // window was closed.
  EXPECT_EQ(ini.readString("[main]", "ShowCmd", ""), "3");
  EXPECT_EQ(ini.readString("[main]", "PixelsPerInch", ""), ppi());
  EXPECT_EQ(ini.readString("[main]", "NormPos" + screenSuffix(), ""), norm);
  EXPECT_EQ(ini.readString("[main]", "NormPos", ""), norm);
  EXPECT_EQ(ini.readString("[main]", "Visible", ""), "0");
  EXPECT_EQ(contents().substr(0, 19), "[[main]]\r\nFlags=0\r\n");
}

TEST_F(FormPlacementTest, AWindowSizedWhileNoWindowManagerMaximizedItIsSavedAsItIs) {
  {
    auto w = mainWindow();
    // Frameless, so that the maximized position is 0,0 and every byte is known.
    w->setWindowFlags(w->windowFlags() | Qt::FramelessWindowHint);
    w->show();  // no saved show state: asks to be maximized
    ASSERT_TRUE(w->windowState() & Qt::WindowMaximized);
    // With no window manager nobody carries the request out: the window stays
    // where it was while Qt keeps the state it asked for...
    w->windowHandle()->setWindowStates(Qt::WindowNoState);
    QCoreApplication::processEvents();
    w->overrideWindowState(Qt::WindowMaximized);
    // ...and the user sizes it from outside.
    w->windowHandle()->setGeometry(50, 60, 600, 500);
    QCoreApplication::processEvents();
    ASSERT_EQ(w->geometry(), QRect(50, 60, 600, 500));
    ASSERT_TRUE(w->windowState() & Qt::WindowMaximized);
    w->close();
  }
  // The placement saves what it sees, not the state flag: ShowCmd 1, placeholder MinMaxPos values
  // and the user's 600x500 at 50,60, stored as 50,60,650,560.
  const std::string s = screenSuffix(), norm = "50,60,650,560";
  EXPECT_EQ(contents(), "[[main]]\r\nFlags=0\r\nShowCmd=1\r\nPixelsPerInch=" + ppi() + "\r\nMinMaxPos" + s +
                            "=-1,-1,0,0\r\nMinMaxPos=-1,-1,0,0\r\nNormPos" + s + "=" + norm + "\r\nNormPos=" + norm +
                            "\r\nVisible=0\r\n");
  auto w = mainWindow();
  w->show();
  // A window reopened from that file comes back normal, at the user's size.
  EXPECT_FALSE(w->windowState() & Qt::WindowMaximized);
  EXPECT_EQ(w->size(), QSize(600, 500));
}

TEST_F(FormPlacementTest, RestoresPositionAndState) {
  struct Case {
    std::string ini;
    QRect geometry;
    bool maximized;
  };
  // Each case lists the INI body and the normal geometry and state it should give. A
  // screen-specific NormPos wins over the plain one, and one for another screen size is ignored. A
  // PixelsPerInch unlike the screen's, or a left not below right, leaves the current
  // 10,30,400,300. In "20,x,520" only the good words apply: left 20 and width 520 - 20 = 500,
  // while top and height stay 30 and 300. An unknown ShowCmd falls back to the main window's
  // maximized default.
  const std::string s = screenSuffix();
  const Case cases[] = {
      {"ShowCmd=1\nNormPos=20,40,520,440\n", {20, 40, 500, 400}, false},
      {"ShowCmd=9\nNormPos" + s + "=5,6,305,206\nNormPos=20,40,520,440\n", {5, 6, 300, 200}, false},
      {"ShowCmd=1\nNormPos(1x1)=5,6,305,206\nNormPos=20,40,520,440\n", {20, 40, 500, 400}, false},
      {"ShowCmd=1\nPixelsPerInch=1\nNormPos=20,40,520,440\n", {10, 30, 400, 300}, false},
      {"ShowCmd=1\nNormPos=20,x,520\n", {20, 30, 500, 300}, false},        // missing and bad words: current
      {"ShowCmd=1\nNormPos=600,40,520,440\n", {10, 30, 400, 300}, false},  // left >= right: not applied
      {"ShowCmd=3\nNormPos=20,40,520,440\n", {20, 40, 500, 400}, true},
      {"ShowCmd=4\n", {10, 30, 400, 300}, true},  // unknown: the main window's default
      {"MinMaxPos=-1,-1,-4,-4\nShowCmd=1\n", {10, 30, 400, 300}, false},
  };
  for (const auto &c : cases) {
    // Each case rewrites the whole file, so nothing from the previous case's close survives.
    writeIni("[[main]]\n" + c.ini);
    auto w = mainWindow();
    w->show();
    EXPECT_EQ(bool(w->windowState() & Qt::WindowMaximized), c.maximized) << c.ini;
    EXPECT_EQ(w->normalGeometry(), c.geometry) << c.ini;
  }
}

// A fixed-size window takes only the saved position; 500x400 from the file would have to change
// its size.
TEST_F(FormPlacementTest, AWindowThatIsNotSizeableKeepsItsSize) {
  writeIni("[[main]]\nShowCmd=1\nNormPos=20,40,520,440\n");
  auto w = mainWindow();
  w->setFixedSize(400, 300);
  w->show();
  EXPECT_EQ(w->geometry(), QRect(20, 40, 400, 300));
}

TEST_F(FormPlacementTest, SavedPlacementReadsBack) {
  {
    writeIni("[[main]]\nShowCmd=1\n");
    auto w = mainWindow();
    w->show();
    w->setGeometry(33, 44, 320, 240);
    w->close();
  }
  auto w = mainWindow();
  w->show();
  EXPECT_FALSE(w->windowState() & Qt::WindowMaximized);
  EXPECT_EQ(w->geometry(), QRect(33, 44, 320, 240));
}

// Destroying a shown window without close still saves, with Visible 1.
TEST_F(FormPlacementTest, DestroyedWithoutCloseStillSavesAsVisible) {
  {
    auto w = mainWindow();
    w->show();
  }
  EXPECT_EQ(IniFile(iniPath()).readString("[main]", "Visible", ""), "1");

  // A window whose placement never restored writes nothing.
  ASSERT_TRUE(QFile::remove(iniPath()));
  {
    TFormPlacement *p = nullptr;
    auto w = mainWindow(&p);
    // Switched off during show, the placement never restores, so it writes nothing even once it is
    // back on and the window closes.
    p->setActive(false);
    w->show();
    p->setActive(true);
    w->close();
  }
  EXPECT_EQ(contents(), "<missing>");
}

// An ignored close event must not save anything, and the window stays up.
TEST_F(FormPlacementTest, ARefusedCloseSavesNothing) {
  class Stubborn : public QMainWindow {
   protected:
    void closeEvent(QCloseEvent *e) override { e->ignore(); }
  };
  auto w = std::make_unique<Stubborn>();
  auto *p = new TFormPlacement(w.get());
  p->setIniFileName(iniPath());
  w->show();
  w->close();
  EXPECT_EQ(contents(), "<missing>");
  EXPECT_TRUE(w->isVisible());
  p->setActive(false);
}

TEST_F(FormPlacementTest, TheActiveControlComesBackWhenAskedFor) {
  // Each pass starts from no INI and runs twice: the first run saves with the second edit focused,
  // and the second run checks whether focus returns there.
  for (bool asked : {true, false}) {
    ASSERT_TRUE(!QFile::exists(iniPath()) || QFile::remove(iniPath()));
    for (int run = 0; run < 2; ++run) {
      TFormPlacement *p = nullptr;
      auto w = mainWindow(&p);
      if (asked) p->setOptions(p->options() | TFormPlacement::fpActiveControl);
      auto *central = new QWidget(w.get());
      w->setCentralWidget(central);
      auto *first = new QLineEdit(central);
      first->setObjectName(QStringLiteral("edFirst"));
      auto *second = new QLineEdit(central);
      second->setObjectName(QStringLiteral("edSecond"));
      second->move(0, 40);
      w->show();
      // The window is made active so that setFocus moves focus inside it.
      QApplication::setActiveWindow(w.get());
      if (run == 0) {
        second->setFocus();
        w->close();
        EXPECT_EQ(IniFile(iniPath()).valueExists("[main]", "ActiveControl"), asked);
      } else {
        EXPECT_EQ(w->focusWidget() == second, asked);
      }
    }
  }
}

TEST_F(FormPlacementTest, SectionAndFileDefaults) {
  QWidget w;
  TFormPlacement p(&w);
  // Without a section set, the placement uses the window's class name. The default file is the
  // program's base name with ".INI".
  EXPECT_EQ(p.section(), "QWidget");  // the window's class name
  EXPECT_EQ(p.resolvedIniFileName(),
            QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + QStringLiteral(".INI"));
  p.setIniFileName(iniPath());
  p.setIniSection(QStringLiteral("Tools"));
  // A value in matching quotes is stored inside one more pair, and readString strips that pair
  // again.
  p.writeString("Quoted", "\"abc\"");
  p.writeString("Plain", "x");
  EXPECT_EQ(contents(), "[Tools]\r\nQuoted=\"\"abc\"\"\r\nPlain=x\r\n");
  EXPECT_EQ(p.readString("Quoted", ""), "\"abc\"");
  p.setActive(false);
}

// Stored properties are named "object.property", and the key turns the dot into an underscore. A
// name whose object does not exist is dropped once the window is shown.
TEST_F(FormPlacementTest, StoredPropertiesTravelWithThePlacement) {
  {
    auto w = mainWindow();
    auto *edit = new QLineEdit(w.get());
    edit->setObjectName(QStringLiteral("edFolder"));
    auto *storage = w->findChild<TFormStorage *>();
    storage->setStoredPropsText({QStringLiteral("edFolder.text"), QStringLiteral("nobody.text")});
    w->show();
    EXPECT_EQ(storage->storedPropsText(), QStringList{QStringLiteral("edFolder.text")});
    edit->setText(QStringLiteral("/tmp/site"));
    w->close();
  }
  EXPECT_EQ(IniFile(iniPath()).readString("[main]", "edFolder_text", ""), "/tmp/site");
  // As a layout makes it: the storage first, the component it names later.
  QMainWindow w;
  auto *storage = qobject_cast<TFormStorage *>(createObject(QStringLiteral("TFormStorage"), &w));
  ASSERT_NE(storage, nullptr);
  storage->setProperty("IniFileName", iniPath());
  storage->setProperty("IniSection", QStringLiteral("[main]"));
  storage->setProperty("StoredProps", QStringList{QStringLiteral("edFolder.text")});
  auto *edit = new QLineEdit(&w);
  edit->setObjectName(QStringLiteral("edFolder"));
  w.show();
  EXPECT_EQ(edit->text(), QStringLiteral("/tmp/site"));
}

// Coordinates at the 32-bit limits must still leave the window with a positive size that is no
// larger than the screens and lies at least partly on them.
TEST_F(FormPlacementTest, HostileNumbersAreFittedToTheScreens) {
  const QRect screens = QGuiApplication::primaryScreen()->virtualGeometry();
  for (const char *norm : {"-2147483648,0,2147483647,100", "2147483000,2147483000,2147483647,2147483647",
                           "-2147483648,-2147483648,-2147482648,-2147482948"}) {
    writeIni(std::string("[[main]]\nShowCmd=1\nNormPos=") + norm + "\n");
    auto w = mainWindow();
    w->show();
    // The platform may move the window by its frame; it stays on the screens.
    EXPECT_TRUE(screens.intersects(w->geometry())) << norm;
    EXPECT_LE(w->width(), screens.width()) << norm;
    EXPECT_LE(w->height(), screens.height()) << norm;
    EXPECT_GT(w->width(), 0) << norm;
  }
}

}  // namespace
}  // namespace qm
