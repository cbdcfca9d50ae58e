/*
 * Tests that SaveToolWindowPlacements writes one section per named tool window of a form into a
 * settings file, and that LoadToolWindowPlacements reads them back onto the same windows. Each
 * section holds Rev, Visible, DockedTo, DockRow, DockPos, FloatLeft and FloatTop, then any values
 * the window's own class writes. A floating window is written with DockedTo=+. The tests check
 * that existing sections, keys and line ends are kept, that an error ends the save, and that
 * loading skips what it cannot place. They also check that loading pulls far-out positions back
 * within the dock or work area.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>

#include "platform/base/Exceptions.h"
#include "widgets/ToolDockFixture.h"
#include "widgets/ToolWindowPlacements.h"

namespace qm {
namespace {

// An unreadable or missing file reads as an empty array, so tests that need to know a file is
// absent use QFile::exists instead.
QByteArray readAll(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// The ASSERT_TRUE only returns from this helper, so a failed open lets the calling test go on and
// fail at its own checks.
void writeAll(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// A bar that keeps one value of its own in its section.
class TExtraBar : public TBar {
 public:
  TExtraBar() : TBar(nullptr, 50, 20) {}
  int32_t extra = 7;
  // The save calls this after the common keys, so Extra ends the window's section.
  void WritePositionData(TPlacementStore &store, const std::string &section) override {
    store.writeInteger(section, "Extra", extra);
  }
  // The -1 default shows when the key is missing; the load test expects the saved 7 instead.
  void ReadPositionData(TPlacementStore &store, const std::string &section) override {
    extra = store.readInteger(section, "Extra", -1);
  }
};

// Each test gets its own temporary directory, so ini() starts absent, and a fresh Form with top
// and bottom docks.
class ToolWindowPlacements : public ::testing::Test {
 protected:
  void SetUp() override {
    // The docks need names because DockedTo is written as the dock's name; an unnamed dock that
    // allows dragging makes the save throw.
    f.top->setObjectName(QStringLiteral("TopDock"));
    f.bottom->setObjectName(QStringLiteral("BottomDock"));
  }
  QString ini() const { return dir.filePath(QStringLiteral("tools.ini")); }
  TBar *named(TBar *b, const char *name) {
    b->setObjectName(QString::fromLatin1(name));
    return b;
  }
  // The bar is parented straight to the form, not to a dock, so it is saved as floating with the
  // given FloatLeft and FloatTop.
  TBar *floating(const char *name, QPoint at) {
    auto *b = named(new TBar(nullptr, 50, 20), name);
    b->setFloatLeft(at.x());
    b->setFloatTop(at.y());
    b->setParentControl(f.form.get());
    return b;
  }
  // A hidden bar on a dock still gets its section, written with Visible=0 and its dock position.
  TBar *hiddenOn(TToolDock *dock, const char *name, int pos) {
    auto *b = named(new TBar(nullptr, 50, 20), name);
    b->setDockPos(pos);
    b->hide();
    b->setParentControl(dock);
    return b;
  }

  QTemporaryDir dir;
  Form f;
};

TEST_F(ToolWindowPlacements, OneSectionPerWindowWithTheKeysInOrder) {
  auto *tw1 = named(f.bar(f.top, 0, 10), "TW1");
  floating("TW2", {120, 80});
  hiddenOn(f.bottom, "TW3", 40);
  f.form->show();
  // This confirms that showing the form kept position 10, so the expected DockPos=10 is the bar's
  // own value.
  ASSERT_EQ(tw1->dockPos(), 10);
  SaveToolWindowPlacements(f.form.get(), ini());
  // A new file uses CRLF line ends with a blank line between sections. The floating TW2 is written
  // with DockPos=-1, and the docked ones with FloatLeft and FloatTop 0.
  EXPECT_EQ(readAll(ini()).toStdString(),
            "[TW1]\r\nRev=2\r\nVisible=1\r\nDockedTo=TopDock\r\nDockRow=0\r\nDockPos=10\r\n"
            "FloatLeft=0\r\nFloatTop=0\r\n"
            "\r\n[TW2]\r\nRev=2\r\nVisible=1\r\nDockedTo=+\r\nDockRow=0\r\nDockPos=-1\r\n"
            "FloatLeft=120\r\nFloatTop=80\r\n"
            "\r\n[TW3]\r\nRev=2\r\nVisible=0\r\nDockedTo=BottomDock\r\nDockRow=0\r\nDockPos=40\r\n"
            "FloatLeft=0\r\nFloatTop=0\r\n");
}

TEST_F(ToolWindowPlacements, ExistingSectionsStayAndAnUnchangedSaveKeepsTheBytes) {
  // The file starts with LF line ends, a section the save knows nothing of, and a TW1 section with
  // a key of its own.
  writeAll(ini(), "[main]\nFlags=0\n\n[TW1]\nVisible=1\nOld=x\n");
  named(f.bar(f.top, 1, 5), "TW1");
  f.form->show();
  SaveToolWindowPlacements(f.form.get(), ini());
  // Changed keys keep their lines, new ones follow the section's last key,
  // in the file's own line ends.
  const QByteArray saved = readAll(ini());
  // Visible keeps its line, Old stays where it was, and the new keys follow Old with LF ends, as
  // the comment above says.
  EXPECT_EQ(saved.toStdString(),
            "[main]\nFlags=0\n\n[TW1]\nVisible=1\nOld=x\nRev=2\nDockedTo=TopDock\nDockRow=0\n"
            "DockPos=5\nFloatLeft=0\nFloatTop=0\n");
  // Saving an unchanged layout again gives exactly the same bytes.
  SaveToolWindowPlacements(f.form.get(), ini());
  EXPECT_EQ(readAll(ini()), saved);
}

TEST_F(ToolWindowPlacements, ErrorsStopTheSavingAndKeepWhatWasWritten) {
  struct Case {
    const char *name;
    bool unnamedDock;
    const char *message;
  };
  const Case cases[] = {
      {"window without a name", false, "Cannot save tool window's position because Name property is not set"},
      {"dock without a name", true, "Cannot save tool window's position because DockedTo's Name property not set"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Form g;
    g.top->setObjectName(QStringLiteral("TopDock"));
    named(g.bar(g.top, 0, 0), "TW1");
    auto *second = g.bar(g.bottom, 0, 0);
    // In the first case the second bar loses its name. In the second case it keeps the name TW2
    // but sits on g.bottom, which this fresh Form never named.
    if (!c.unnamedDock) second->setObjectName(QString());
    else second->setObjectName(QStringLiteral("TW2"));
    named(g.bar(g.top, 0, 100), "TW3");
    g.form->show();
    // The file is removed so that the expected text is only what this save wrote before it threw.
    QFile::remove(ini());
    try {
      SaveToolWindowPlacements(g.form.get(), ini());
      FAIL() << "no error";
    } catch (const Exception &e) {
      EXPECT_EQ(e.message(), c.message);
    }
    // TW1 comes before the failing window and is kept; TW3 comes after it and is never written.
    EXPECT_EQ(readAll(ini()).toStdString(),
              "[TW1]\r\nRev=2\r\nVisible=1\r\nDockedTo=TopDock\r\nDockRow=0\r\nDockPos=0\r\n"
              "FloatLeft=0\r\nFloatTop=0\r\n");
  }
}

TEST_F(ToolWindowPlacements, DockThatForbidsDraggingIsWrittenAsEmpty) {
  // With no name but dragging forbidden, the dock gives an empty DockedTo rather than the error of
  // the previous test.
  f.bottom->setObjectName(QString());
  f.bottom->setAllowDrag(false);
  named(f.bar(f.bottom, 0, 0), "TW1");
  f.form->show();
  SaveToolWindowPlacements(f.form.get(), ini());
  EXPECT_TRUE(readAll(ini()).contains("\r\nDockedTo=\r\nDockRow=0\r\n"));
}

TEST_F(ToolWindowPlacements, WindowClassValuesFollowTheCommonKeys) {
  auto *b = new TExtraBar;
  b->setObjectName(QStringLiteral("TW1"));
  b->setParentControl(f.top);
  f.form->show();
  SaveToolWindowPlacements(f.form.get(), ini());
  EXPECT_TRUE(readAll(ini()).endsWith("\r\nFloatTop=0\r\nExtra=7\r\n"));
  // Clearing the value shows that the load, through ReadPositionData, is what brings back 7 from
  // the file.
  b->extra = 0;
  LoadToolWindowPlacements(f.form.get(), ini());
  EXPECT_EQ(b->extra, 7);
}

TEST_F(ToolWindowPlacements, FormWithoutToolWindowsWritesNothing) {
  Form empty;
  empty.form->show();
  SaveToolWindowPlacements(empty.form.get(), ini());
  // A form with no tool windows creates no file.
  EXPECT_FALSE(QFile::exists(ini()));
  const QByteArray before("[TW1]\r\nRev=2\r\n; kept as it is\r\n");
  // An existing file, comment line included, stays byte for byte as it was when there is nothing
  // to save.
  writeAll(ini(), before);
  SaveToolWindowPlacements(empty.form.get(), ini());
  EXPECT_EQ(readAll(ini()), before);
  // Another form's windows are not this form's.
  named(f.bar(f.top, 0, 0), "TW1");
  SaveToolWindowPlacements(empty.form.get(), ini());
  EXPECT_EQ(readAll(ini()), before);
}

TEST_F(ToolWindowPlacements, ReadingBackRestoresDocksRowsPositionsAndFloatingPlaces) {
  auto *tw1 = named(f.bar(f.top, 0, 10), "TW1");
  auto *tw2 = named(f.bar(f.top, 1, 100), "TW2");
  auto *tw3 = floating("TW3", {150, 90});
  auto *tw4 = named(f.bar(f.bottom, 0, 60), "TW4");
  f.form->show();
  SaveToolWindowPlacements(f.form.get(), ini());
  const QByteArray saved = readAll(ini());

  // Move everything about: tw1 floats, tw2 goes to the bottom, tw3 docks on
  // top, tw4 is hidden.
  tw1->floatAt({300, 300});
  tw2->dockTo(f.bottom, 0, 0);
  tw3->dockTo(f.top, 0, 0);
  tw4->hide();
  // This confirms that floatAt undocked tw1, so the later dockedTo check proves the load docked it
  // again.
  ASSERT_EQ(tw1->dockedTo(), nullptr);

  LoadToolWindowPlacements(f.form.get(), ini());
  EXPECT_EQ(tw1->dockedTo(), f.top);
  // DockPos 10 on row 0 becomes x 10 and y 0 inside the top dock.
  EXPECT_EQ(tw1->pos(), QPoint(10, 0));
  EXPECT_EQ(tw2->dockedTo(), f.top);
  // Row 1 lies one bar height below row 0, so y is kBarH.
  EXPECT_EQ(tw2->pos(), QPoint(100, kBarH));
  ASSERT_NE(tw3->floatingHost(), nullptr);
  EXPECT_EQ(tw3->floatingHost()->pos(), QPoint(150, 90));
  EXPECT_EQ(tw4->dockedTo(), f.bottom);
  // The hidden tw4 is shown again because its section says Visible=1.
  EXPECT_TRUE(tw4->visibleSetting());
  EXPECT_EQ(tw4->pos(), QPoint(60, 0));
  // The top dock grows back to two rows. The bottom dock holds only tw4 again, so it is one row
  // high.
  EXPECT_EQ(f.top->height(), 2 * kBarH);
  EXPECT_EQ(f.bottom->height(), kBarH);
  // Reading writes nothing, and saving again gives the same bytes.
  EXPECT_EQ(readAll(ini()), saved);
  SaveToolWindowPlacements(f.form.get(), ini());
  EXPECT_EQ(readAll(ini()), saved);
}

TEST_F(ToolWindowPlacements, ReadingLeavesAloneWhatItCannotPlace) {
  auto *tw1 = named(f.bar(f.top, 0, 10), "TW1");
  auto *tw2 = named(f.bar(f.top, 0, 100), "TW2");
  auto *tw3 = named(f.bar(f.bottom, 0, 0), "TW3");
  f.form->show();
  // TW1 has Rev=1, TW2 names a dock that does not exist, and TW3 floats far off screen. The
  // sections also have no blank lines between them, yet TW3 is still read.
  writeAll(ini(),
           "[TW1]\r\nRev=1\r\nDockedTo=BottomDock\r\n"
           "[TW2]\r\nRev=2\r\nVisible=1\r\nDockedTo=NoSuchDock\r\nDockRow=0\r\nDockPos=0\r\n"
           "[TW3]\r\nRev=2\r\nVisible=1\r\nDockedTo=+\r\nFloatLeft=-5000\r\nFloatTop=-5000\r\n");
  LoadToolWindowPlacements(f.form.get(), ini());
  // The Rev=1 section is not applied, so TW1 stays where it was.
  EXPECT_EQ(tw1->dockedTo(), f.top);
  EXPECT_EQ(tw1->pos(), QPoint(10, 0));
  // The unknown dock leaves TW2 in place on the top dock.
  EXPECT_EQ(tw2->dockedTo(), f.top);
  EXPECT_EQ(tw2->pos(), QPoint(100, 0));
  // A floating place wholly off the work area is moved onto it.
  ASSERT_NE(tw3->floatingHost(), nullptr);
  // The floating place at -5000,-5000 is moved to the top-left corner of the primary screen's
  // available area.
  EXPECT_EQ(tw3->floatingHost()->pos(), QGuiApplication::primaryScreen()->availableGeometry().topLeft());
}

TEST_F(ToolWindowPlacements, ExtremeValuesAreHeldWithinReach) {
  auto *tw1 = named(f.bar(f.top, 0, 0), "TW1");
  auto *tw2 = named(f.bar(f.top, 0, 100), "TW2");
  f.form->show();
  // The values are the 32-bit integer limits, so reading them must not overflow the placement.
  writeAll(ini(),
           "[TW1]\r\nRev=2\r\nDockedTo=TopDock\r\nDockRow=-2147483648\r\nDockPos=2147483647\r\n"
           "[TW2]\r\nRev=2\r\nDockedTo=+\r\nFloatLeft=2147483647\r\nFloatTop=-2147483648\r\n");
  LoadToolWindowPlacements(f.form.get(), ini());
  // Alone in its row far out, TW1 is pulled back to end at the dock's end.
  EXPECT_EQ(tw1->dockedTo(), f.top);
  // The dock is 400 wide here, so the largest DockPos gives x = 400 - kBarW, and the smallest row
  // gives row 0.
  EXPECT_EQ(tw1->pos(), QPoint(400 - kBarW, 0));
  const QRect wa = QGuiApplication::primaryScreen()->availableGeometry();
  ASSERT_NE(tw2->floatingHost(), nullptr);
  // FloatLeft at the maximum puts the window's right edge on the work area's right edge. FloatTop
  // at the minimum clamps to the work area's top.
  EXPECT_EQ(tw2->floatingHost()->pos(), QPoint(wa.right() + 1 - tw2->width(), wa.top()));
}

}  // namespace
}  // namespace qm
