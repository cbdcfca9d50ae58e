/*
 * Tests the about box in two ways. Through the main window's Help > About command, a zero-delay
 * timer catches the modal box, hands it to a callback that reads or drives it, then presses OK.
 * The box is also shown on its own without a modal loop. The menu tests check its look and that it
 * is freed on OK. They also check that typing the access word starts scrolling credits whose
 * worker thread ends with the box, and that each showing starts with the credits hidden. The
 * standalone tests trace the access word letter by letter, the shell targets of the two links and
 * the links' hover colour.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app/Startup.h"
#include "app/dialogs/AboutBox.h"
#include "mainwin/MainWindowFixture.h"
#include "platform/picture/Color.h"
#include "platform/ui/Layout.h"
#include "support/LayoutCheck.h"
#include "support/QtPrinters.h"
#include "support/ScriptedSeams.h"
#include "support/SteppedTimerClock.h"
#include "support/WindowWaits.h"
#include "widgets/KitLabel.h"
#include "widgets/SecretPanel.h"

namespace qm::test {
namespace {

// Each thread of the process has one directory under /proc/self/task, so the entry count is the
// thread count; this relies on a Linux-style /proc.
int threadCount() {
  const QDir tasks(QStringLiteral("/proc/self/task"));
  return static_cast<int>(tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// Gives back the application's icon as it was before.
class ScopedAppIcon {
 public:
  // Saves the icon now and puts it back on destruction, so a test that lets prepareUnits set the
  // program's icon leaves later tests the icon they had.
  ScopedAppIcon() : old_(QApplication::windowIcon()) {}
  ~ScopedAppIcon() { QApplication::setWindowIcon(old_); }

 private:
  QIcon old_;
};

// Finds a named child of the box through layoutChild; the name is taken as Latin-1.
template <class T>
T *part(QWidget *box, const char *name) {
  return layoutChild<T>(box, QString::fromLatin1(name));
}

// Types `keys` the way the user does: to the control holding the focus (the
// OK button), so they reach the box only through its key preview.
void type(TAboutBox &box, const char *keys) {
  // Falls back to the box itself when no child has focus yet.
  QWidget *target = box.focusWidget() ? box.focusWidget() : &box;
  QTest::keyClicks(target, QString::fromLatin1(keys));
}

class AboutBoxMenuTest : public MainWindowTest {
 protected:
  // Runs Help > About with `drive` on the box it shows, then presses OK.
  // Returns whether an about box was shown at all.
  bool runAbout(const std::function<void(TAboutBox &)> &drive) {
    bool shown = false;
    // The timer fires only once the about command's modal loop runs, so the active modal widget is
    // then the box; any other modal window is closed so that trigger can return instead of
    // hanging.
    QTimer::singleShot(0, [&] {
      auto *box = qobject_cast<TAboutBox *>(QApplication::activeModalWidget());
      if (!box) {
        if (QWidget *w = QApplication::activeModalWidget()) w->close();
        return;
      }
      shown = true;
      drive(*box);
      // Clicking OK ends the modal loop and lets trigger return.
      part<QPushButton>(box, "BitBtn1")->click();
    });
    // trigger blocks in the box's modal loop until the callback closes it, so `shown` is read only
    // after the callback has run.
    trigger("miAbont");
    return shown;
  }
};

TEST_F(AboutBoxMenuTest, HelpAboutShowsTheBoxModallyAndFreesItOnOk) {
  const ScopedAppIcon restore;
  prepareUnits();  // the program's own icon among what it sets up
  // Ends the program when the test leaves scope, also when an ASSERT returns early, so the state
  // prepareUnits set up does not reach later tests.
  const struct Ended {
    ~Ended() { endProgram(); }
  } ended;
  open();
  QPointer<TAboutBox> seen;
  QString title;
  QSize size;
  bool fixed = false, centred = false, onTop = false, helpOnly = false;
  int helpContext = 0;
  QImage iconShown;
  std::vector<QString> problems;
  QStringList captions;
  QString homeText, mail, ok;
  QString homeHint, mailHint;
  Qt::CursorShape homeCursor = Qt::ArrowCursor, mailCursor = Qt::ArrowCursor;
  bool secretHidden = false, secretActive = true;
  int keyIndex = 0;
  // Everything is copied out inside the callback, because the box is freed once OK is pressed; the
  // checks run afterwards on the copies.
  ASSERT_TRUE(runAbout([&](TAboutBox &box) {
    seen = &box;
    title = box.windowTitle();
    size = box.size();
    fixed = box.minimumSize() == box.maximumSize();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // One pixel of slack allows for the halving of an odd difference between screen and box sizes.
    centred = std::abs(box.geometry().center().x() - screen.center().x()) <= 1 &&
              std::abs(box.geometry().center().y() - screen.center().y()) <= 1;
    const Qt::WindowFlags f = box.windowFlags();
    onTop = f.testFlag(Qt::WindowStaysOnTopHint);
    // The title bar must offer context help and no close, minimise or maximise button.
    helpOnly = f.testFlag(Qt::WindowContextHelpButtonHint) && !f.testFlag(Qt::WindowCloseButtonHint) &&
               !f.testFlag(Qt::WindowMinimizeButtonHint) && !f.testFlag(Qt::WindowMaximizeButtonHint);
    helpContext = box.helpContext();
    iconShown = part<QLabel>(&box, "imIcon")->pixmap().toImage();
    problems = layoutProblems(&box);
    for (const char *name : {"lbProduct", "lbVersion", "lbCopyright", "lbComments", "lbFreeware"})
      captions << part<QLabel>(&box, name)->text();
    homeText = part<TKitLabel>(&box, "lHome")->caption();
    mail = part<TKitLabel>(&box, "lEMail")->caption();
    homeHint = part<TKitLabel>(&box, "lHome")->toolTip();
    mailHint = part<TKitLabel>(&box, "lEMail")->toolTip();
    homeCursor = part<TKitLabel>(&box, "lHome")->cursor().shape();
    mailCursor = part<TKitLabel>(&box, "lEMail")->cursor().shape();
    ok = part<QPushButton>(&box, "BitBtn1")->text();
    secretHidden = part<TSecretPanel>(&box, "Secret")->isHidden();
    secretActive = part<TSecretPanel>(&box, "Secret")->active();
    keyIndex = box.keyIndex();
  }));
  // A QPointer turns null when its object is deleted, so this shows that OK freed the box.
  EXPECT_TRUE(seen.isNull()) << "the box outlived its showing";
  EXPECT_EQ(title, "About ");
  EXPECT_EQ(size, QSize(318, 300));
  EXPECT_TRUE(fixed);
  EXPECT_TRUE(centred);
  EXPECT_TRUE(onTop);
  EXPECT_TRUE(helpOnly);
  EXPECT_EQ(helpContext, 101);
  ASSERT_FALSE(iconShown.isNull());
  // Both images go to premultiplied ARGB so that only their pixels are compared, not the formats
  // the label and the resource loader happened to choose.
  const auto premultiplied = QImage::Format_ARGB32_Premultiplied;
  EXPECT_EQ(iconShown.convertToFormat(premultiplied),
            QImage(QStringLiteral(":/images/MAINICON.png")).convertToFormat(premultiplied));
  // gtest builds the streamed message only when the check fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(problems.empty()) << problems.front().toStdString();
  for (const QString &c : captions) EXPECT_FALSE(c.isEmpty());
  EXPECT_EQ(homeText, "Tolvesen Homepage");
  EXPECT_EQ(mail, "EMail to US");
  EXPECT_EQ(ok, "OK");
  EXPECT_EQ(homeHint, QString::fromLatin1(kMakerHomePage));
  EXPECT_EQ(mailHint, QString::fromLatin1(kMakerMail));
  EXPECT_EQ(homeCursor, Qt::PointingHandCursor);
  EXPECT_EQ(mailCursor, Qt::PointingHandCursor);
  EXPECT_TRUE(secretHidden);
  EXPECT_FALSE(secretActive);
  // The key index is 1 before any key; a complete access word takes it to 5, as the table test
  // below shows.
  EXPECT_EQ(keyIndex, 1);
}

// The stepped clock lets the test fire the credits' timer by hand: two steps must move scrollPos
// by exactly two, one row per tick.
TEST_F(AboutBoxMenuTest, CreditsScrollWhileShownAndTheirThreadEndsWithTheBox) {
  test::SteppedTimerClock clock;
  open();
  QPointer<TSecretPanel> secret;
  bool visible = false, active = false, moved = false, over = false;
  int stops = 0;
  int threadsPlaying = 0;
  // Counted before the box exists, so a higher count while playing shows a worker, and the closing
  // wait shows it gone.
  const int threadsBefore = threadCount();
  ASSERT_TRUE(runAbout([&](TAboutBox &box) {
    secret = part<TSecretPanel>(&box, "Secret");
    EXPECT_TRUE(secret->cycled());
    EXPECT_EQ(secret->interval(), 50);
    EXPECT_EQ(secret->textStyle(), TSecretPanel::bvLowered);
    EXPECT_EQ(secret->geometry(), part<QWidget>(&box, "Panel2")->geometry());
    EXPECT_FALSE(secret->lines().isEmpty());
    EXPECT_TRUE(secret->lines().front().isEmpty()) << "credits start with blank lines";
    // Counts stopPlay signals; the credits must stop exactly once, when the box closes.
    QObject::connect(secret, &TSecretPanel::stopPlay, [&] { ++stops; });
    // The leading "b" is not part of the word and is skipped, so the credits still start.
    type(box, "brisk");
    visible = secret->isVisible();
    active = secret->active();
    threadsPlaying = threadCount();
    // The credits lie over the caption panel.
    over = box.childAt(secret->geometry().center()) == secret;
    const int start = secret->scrollPos();
    // Each step reports whether a timer fired; if the first fails, the second is skipped and
    // `moved` stays false.
    moved = clock.step() && clock.step() && secret->scrollPos() == start + 2;
  }));
  EXPECT_TRUE(visible);
  EXPECT_TRUE(active);
  EXPECT_TRUE(over);
  EXPECT_TRUE(moved) << "the credits did not scroll";
  EXPECT_GT(threadsPlaying, threadsBefore) << "the credits have no worker";
  EXPECT_TRUE(secret.isNull()) << "the credits outlived the box";
  EXPECT_EQ(stops, 1);
  // A joined thread may take a moment to leave the process's task list.
  EXPECT_TRUE(test::pumpUntil([&] { return threadCount() <= threadsBefore; })) << "the credits' worker still runs";
}

// The first showing reveals the credits; the second must again show them hidden, with the key
// index back at 1, so no state is kept between showings.
TEST_F(AboutBoxMenuTest, EachShowingStartsAfresh) {
  open();
  ASSERT_TRUE(runAbout([](TAboutBox &box) { type(box, "risk"); }));
  bool hidden = false;
  int keyIndex = 0;
  ASSERT_TRUE(runAbout([&](TAboutBox &box) {
    hidden = part<TSecretPanel>(&box, "Secret")->isHidden();
    keyIndex = box.keyIndex();
  }));
  EXPECT_TRUE(hidden);
  EXPECT_EQ(keyIndex, 1);
}

// The box on its own, shown without a modal loop.
class AboutBoxTest : public ::testing::Test {
 protected:
  // The table test calls SetUp once per case: the new box replaces, and so deletes, the previous
  // one. Focus goes to OK so that typed keys reach the box only through its key preview.
  void SetUp() override {
    box = std::make_unique<TAboutBox>();
    box->show();
    part<QPushButton>(box.get(), "BitBtn1")->setFocus();
  }
  TSecretPanel *secret() { return part<TSecretPanel>(box.get(), "Secret"); }
  std::unique_ptr<TAboutBox> box;
};

TEST_F(AboutBoxTest, AccessWordFromItsSecondLetterWithOtherKeysBetween) {
  struct Case {
    const char *keys;
    bool shows;
    int keyIndex;
  };
  // The key index counts the letters matched so far, from 1. A key that is not the next letter is
  // skipped without a reset, and matching is case-sensitive. For example, "rsik" goes r to 2,
  // skips s, goes i to 3 and skips k, ending at 3. "kisr" skips k, i and s and ends at 2 with r.
  const Case cases[] = {
      {"risk", true, 5},  {"brisk", true, 5},  {"rxixsxk", true, 5}, {"r1i2s3k4", true, 5},
      {"RISK", false, 1}, {"BRISK", false, 1}, {"ris", false, 4},    {"rsik", false, 3},
      {"bisk", false, 1}, {"riSk", false, 3},  {"kisr", false, 2},   {"", false, 1},
  };
  for (const Case &c : cases) {
    SetUp();
    type(*box, c.keys);
    EXPECT_EQ(secret()->isVisible(), c.shows) << c.keys;
    EXPECT_EQ(secret()->active(), c.shows) << c.keys;
    EXPECT_EQ(box->keyIndex(), c.keyIndex) << c.keys;
  }
}

// Once the index reaches 5 it stays there, and a second access word neither hides nor restarts the
// credits.
TEST_F(AboutBoxTest, OnceShownFurtherKeysChangeNothing) {
  type(*box, "risk");
  ASSERT_TRUE(secret()->active());
  type(*box, "briskrisk");
  EXPECT_EQ(box->keyIndex(), 5);
  EXPECT_TRUE(secret()->active());
  EXPECT_TRUE(secret()->isVisible());
}

// The scripted seams record what the box asks the shell to open instead of opening it. The mail
// link is opened with a mailto: prefix, while the home page is opened as it stands.
TEST_F(AboutBoxTest, LinksOpenTheMakersPagesThroughTheShell) {
  QTest::mouseClick(part<TKitLabel>(box.get(), "lHome"), Qt::LeftButton);
  QTest::mouseClick(part<TKitLabel>(box.get(), "lEMail"), Qt::LeftButton);
  ASSERT_EQ(scripted().opened.size(), 2u);
  EXPECT_EQ(scripted().opened[0], QString::fromLatin1(kMakerHomePage));
  EXPECT_TRUE(scripted().opened[0].startsWith("http"));
  EXPECT_EQ(scripted().opened[1], QStringLiteral("mailto:") + QString::fromLatin1(kMakerMail));
  EXPECT_TRUE(QString::fromLatin1(kMakerMail).contains('@'));
}

TEST_F(AboutBoxTest, LinksTakeTheHighlightColourOnlyWhileThePointerIsOverThem) {
  // The palette's current colour group follows the window's active state, so the box is activated
  // before any colour is compared.
  box->activateWindow();
  ASSERT_TRUE(test::active(box.get()));
  const QColor highlight = widgetColor(systemColor(kColorHighlight));
  const QColor text = widgetColor(systemColor(kColorWindowText));
  // If the two system colours were equal, the hover checks would prove nothing.
  ASSERT_NE(highlight, text);
  for (const char *name : {"lHome", "lEMail"}) {
    auto *label = part<TKitLabel>(box.get(), name);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), text) << name;
    // Enter and leave events are sent directly, so the result does not depend on where the real
    // pointer is.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), label->mapToGlobal(QPointF(2, 2)));
    QApplication::sendEvent(label, &enter);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), highlight) << name;
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(label, &leave);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), text) << name;
  }
}

}  // namespace
}  // namespace qm::test
