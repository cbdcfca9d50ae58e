/*
 * Tests for how a form placement applies size limits, prevents resizing, works out the maximized
 * position and stores it, and lets links add their own keys. Each test gets a fresh temporary
 * directory, and window() builds a main window whose TFormStorage writes to the "[main]" section
 * of an ini file in that directory. A test changes limits through the placement's TWinMinMaxInfo
 * record and then checks the window's hook, its sizes or flags, or the file's text. Saving happens
 * when the window closes and loading when it is shown, so a test shows and closes the window
 * before it reads the file.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QFile>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "platform/settings/FormStorage.h"
#include "platform/settings/IniFile.h"
#include "platform/settings/PlacementLink.h"
#include "support/QtPrinters.h"
#include "widgets/KitWindowHook.h"

namespace qm {
namespace {

class FormPlacementLimits : public ::testing::Test {
 protected:
  // Every ini path lives in this directory, so a test cannot run without it.
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  QString iniPath() const { return dir_.filePath(QStringLiteral("quartzmint.ini")); }
  // Returns "<missing>" when the file cannot be opened, so a test can tell a file that was never
  // written from an empty one.
  std::string contents() const {
    QFile f(iniPath());
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : "<missing>";
  }
  // A main window at 10,30 of 400 by 300 with a placement on the test's file.
  std::unique_ptr<QMainWindow> window(TFormPlacement **placement) const {
    auto w = std::make_unique<QMainWindow>();
    w->setGeometry(10, 30, 400, 300);
    auto *p = new TFormStorage(w.get());  // owned by the window
    // The file and section are set before the window is shown, because showing is what loads the
    // placement.
    p->setIniFileName(iniPath());
    p->setIniSection(QStringLiteral("[main]"));
    *placement = p;
    return w;
  }
  // QTemporaryDir deletes the directory and the ini file in it when the fixture is destroyed.
  QTemporaryDir dir_;
};

// All eight limits start at zero, which counts as default. Setting the same value twice emits
// changed once, and Assign copies all eight values with a single changed signal.
TEST(WinMinMaxInfo, EightLimitsThatAreUnsetAtZero) {
  TWinMinMaxInfo info;
  EXPECT_TRUE(info.isDefault());
  QSignalSpy changes(&info, &TPersistent::changed);
  info.setMinTrackWidth(200);
  info.setMinTrackWidth(200);
  EXPECT_EQ(changes.count(), 1) << "only a different value is a change";
  EXPECT_FALSE(info.isDefault());

  TWinMinMaxInfo other;
  const char *names[] = {"MaxPosLeft",    "MaxPosTop",      "MaxSizeWidth",  "MaxSizeHeight",
                         "MaxTrackWidth", "MaxTrackHeight", "MinTrackWidth", "MinTrackHeight"};
  // setProperty returns true only for a declared Qt property, so this checks that each of the
  // eight names exists. The values 10 to 17 all differ, so a value copied into the wrong field
  // would show up.
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(other.setProperty(names[i], 10 + i)) << names[i];
  info.Assign(other);
  // The count goes from 1, left by setMinTrackWidth, to 2.
  EXPECT_EQ(changes.count(), 2) << "one change for all eight";
  for (int i = 0; i < 8; ++i) EXPECT_EQ(info.property(names[i]).toInt(), 10 + i) << names[i];
}

// The placement holds a hook only while some limit is non-zero or resizing is prevented, and the
// hook is attached to the window itself.
TEST_F(FormPlacementLimits, TheHookRunsOnlyWhileLimitsAreSet) {
  TFormPlacement *p = nullptr;
  auto w = window(&p);
  EXPECT_EQ(p->activeHook(), nullptr);
  // Before any limit is set, the shared hook list has no entry for the window.
  EXPECT_EQ(THookList::SharedHookList().LookupControlHook(w.get()), nullptr);
  p->minMaxInfo()->setMinTrackWidth(300);
  auto *hook = qobject_cast<TKitWindowHook *>(p->activeHook());
  ASSERT_NE(hook, nullptr);
  EXPECT_EQ(hook->winControl(), w.get());
  EXPECT_NE(hook->controlHook(), nullptr);
  // Putting the only non-zero limit back to 0 makes the record default again, so the hook goes.
  p->minMaxInfo()->setMinTrackWidth(0);
  EXPECT_EQ(p->activeHook(), nullptr);
  p->setPreventResize(true);
  EXPECT_NE(p->activeHook(), nullptr);
  p->setPreventResize(false);
  EXPECT_EQ(p->activeHook(), nullptr);
  // The property takes a copy of the values.
  TWinMinMaxInfo given;
  given.setMaxTrackHeight(500);
  // The placement copies the values into its own record, and the hook comes back because a max
  // track height of 500 is not default.
  ASSERT_TRUE(p->setProperty("MinMaxInfo", QVariant::fromValue(&given)));
  EXPECT_NE(p->minMaxInfo(), &given);
  EXPECT_EQ(p->minMaxInfo()->maxTrackHeight(), 500);
  EXPECT_NE(p->activeHook(), nullptr);
}

TEST_F(FormPlacementLimits, DragLimitsBoundTheWindowAndGoWhenCleared) {
  TFormPlacement *p = nullptr;
  auto w = window(&p);
  // The window's own minimum is set before any limit, so the test can check that it comes back
  // once the limits are cleared.
  w->setMinimumSize(50, 40);
  w->show();
  TWinMinMaxInfo &m = *p->minMaxInfo();
  m.setMinTrackWidth(300);
  m.setMinTrackHeight(200);
  m.setMaxTrackWidth(500);
  // The limits are outer sizes, the frame's included.
  const QSize frame = w->frameGeometry().size() - w->size();
  EXPECT_EQ(w->minimumSize(), QSize(300, 200) - frame);
  // The max track height is unset (0), so the maximum height stays unbounded.
  EXPECT_EQ(w->maximumSize(), QSize(500 - frame.width(), QWIDGETSIZE_MAX));
  w->resize(100, 100);
  // 100 by 100 is below both minimums, so the window is clamped to an outer size of 300 by 200.
  EXPECT_EQ(w->frameGeometry().size(), QSize(300, 200));
  w->resize(900, 250);
  // A width of 900 is clamped to an outer width of 500. A height of 250 lies within range, so it
  // is kept and only the frame is added.
  EXPECT_EQ(w->frameGeometry().size(), QSize(500, 250 + frame.height()));
  // Assigning a default record clears all eight limits in one step.
  m.Assign(TWinMinMaxInfo());
  EXPECT_EQ(w->minimumSize(), QSize(50, 40)) << "the window's own limits come back";
  EXPECT_EQ(w->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
}

TEST_F(FormPlacementLimits, PreventResizeKeepsTheShownSizeAndTheMaximizeButton) {
  TFormPlacement *p = nullptr;
  auto w = window(&p);
  p->setPreventResize(true);
  // Preventing resize removes the maximize button but keeps the minimize button.
  EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(w->windowFlags() & Qt::WindowMinimizeButtonHint);
  w->resize(420, 310);  // still hidden: it may be sized
  EXPECT_EQ(w->size(), QSize(420, 310));
  w->show();
  // showNormal keeps the window from being maximized, so the size check afterwards sees the normal
  // geometry.
  w->showNormal();
  w->resize(600, 500);
  // Once the window is shown, it keeps the 420 by 310 it had when shown and ignores the resize.
  EXPECT_EQ(w->size(), QSize(420, 310));
  p->setPreventResize(false);
  // Turning prevention off gives a main window its maximize button back, and resizing works again.
  EXPECT_TRUE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
  w->resize(600, 500);
  EXPECT_EQ(w->size(), QSize(600, 500));

  // A dialog gets no maximize button back.
  QDialog dialog;
  dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint);
  // This placement is declared after the dialog, so it is destroyed first.
  TFormPlacement dialogPlacement(&dialog);
  dialogPlacement.setActive(false);
  dialogPlacement.setPreventResize(true);
  dialogPlacement.setPreventResize(false);
  // The dialog's flags had the maximize hint at the start, yet turning prevention off does not
  // restore it.
  EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMaximizeButtonHint);
}

TEST_F(FormPlacementLimits, TheMaximizedPositionIsTheLimitsOrMinusTheFrame) {
  TFormPlacement *p = nullptr;
  auto w = window(&p);
  p->minMaxInfo()->setMaxPosLeft(50);
  p->minMaxInfo()->setMaxPosTop(40);
  w->show();  // the restore does not reset it while limits are set
  EXPECT_EQ(p->maximizedPosition(), QPoint(50, 40));
  w->close();
  // The position is written to the MinMaxPos key on close, and its last two numbers are the 50,40
  // limits.
  EXPECT_EQ(IniFile(iniPath()).readString("[main]", "MinMaxPos", ""), "-1,-1,50,40");

  // Without limits: minus the frame's side and bottom, (0, 0) without a frame.
  p->minMaxInfo()->Assign(TWinMinMaxInfo());
  const QRect frame = w->frameGeometry(), inner = w->geometry();
  // x is the frame's left minus the client's left, and y is the client's bottom minus the frame's
  // bottom. With an 8 pixel side and bottom frame this gives (-8, -8).
  EXPECT_EQ(p->maximizedPosition(), QPoint(frame.x() - inner.x(), inner.bottom() - frame.bottom()));
  w->setWindowFlags(w->windowFlags() | Qt::FramelessWindowHint);
  // After the frame is removed, the position is recomputed; with no frame both differences are 0.
  p->updatePlacement();
  EXPECT_EQ(p->maximizedPosition(), QPoint(0, 0));
}

TEST_F(FormPlacementLimits, UseRegistryKeepsTheValuesInTheIniFile) {
  std::string written[2];
  // Each pass deletes the file first, so the text it reads comes from that pass alone. The bool
  // indexes the array: false is 0 and true is 1.
  for (bool registry : {false, true}) {
    QFile::remove(iniPath());
    TFormPlacement *p = nullptr;
    auto w = window(&p);
    p->setUseRegistry(registry);
    w->show();
    w->close();
    written[registry] = contents();
  }
  EXPECT_NE(written[0], "<missing>");
  // Turning UseRegistry on writes the same bytes to the ini file.
  EXPECT_EQ(written[1], written[0]);
}

TEST_F(FormPlacementLimits, LinksSaveAndLoadWithThePlacement) {
  {
    TFormPlacement *p = nullptr;
    auto w = window(&p);
    TPlacementLink link;
    link.setPlacement(p);
    // The handler runs during the save and writes its own key into the placement's section.
    QObject::connect(&link, &TPlacementLink::saveRequested, [&] {
      EXPECT_EQ(p->readString("ShowCmd", ""), "3") << "after the placement's own keys";
      p->writeString("Linked", "yes");
    });
    w->show();
    w->close();
    // While the link lives, the placement lists it. At the end of the block the link is destroyed
    // before the window, because it was declared after it.
    EXPECT_EQ(p->links(), std::vector<TPlacementLink *>{&link});
  }
  const std::string text = contents();
  // The link's key comes straight after Visible=0, and the file uses CRLF line endings.
  EXPECT_NE(text.find("Visible=0\r\nLinked=yes\r\n"), std::string::npos) << text;

  TFormPlacement *p = nullptr;
  auto w = window(&p);
  std::string loaded;
  auto link = std::make_unique<TPlacementLink>();
  link->setPlacement(p);
  // loadRequested fires while showing loads the placement, so the handler reads back the key saved
  // in the first half.
  QObject::connect(link.get(), &TPlacementLink::loadRequested, [&] { loaded = p->readString("Linked", ""); });
  w->show();
  EXPECT_EQ(loaded, "yes");
  // Destroying a link removes it from the placement's list.
  link.reset();
  EXPECT_TRUE(p->links().empty());
  auto survivor = std::make_unique<TPlacementLink>();
  survivor->setPlacement(p);
  // Destroying the window destroys the placement it owns, and that clears each remaining link's
  // placement pointer.
  w.reset();
  EXPECT_EQ(survivor->placement(), nullptr) << "the placement let its links go";
}

}  // namespace
}  // namespace qm
