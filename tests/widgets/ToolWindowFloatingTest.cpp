/*
 * Tests a floating tool window: hit testing of its frame, caption and close box, cursor shapes,
 * frame resizing through an outline, the close box, caption drawing, and how its host window
 * follows the form. The Floating fixture floats a TTrackedBar at screen (300, 200) on a fresh
 * form. TTrackedBar records the resize hooks so tests can check their order and results. Geometry
 * is given in window pixels for hit tests and in screen pixels for resize outlines and the host
 * frame.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include "support/WindowWaits.h"
#include "widgets/DragOutline.h"
#include "widgets/KitColors.h"
#include "widgets/ToolDockFixture.h"

namespace qm {
namespace {

// A bar that records the resize hooks.
class TTrackedBar : public TBar {
 public:
  TTrackedBar() : TBar(nullptr, 50, 20) {}
  // begun holds the edge of each ResizeBegin, tracked counts ResizeTrack calls, and ended holds
  // each ResizeEnd's accepted flag.
  std::vector<TToolHit> begun;
  int tracked = 0;
  std::vector<bool> ended;

 protected:
  void ResizeBegin(TToolHit edge) override { begun.push_back(edge); }
  void ResizeTrack(QRect &) override { ++tracked; }
  void ResizeEnd(bool accepted) override { ended.push_back(accepted); }
};

// A form whose bar floats at (300, 200): 58x43 with the sizing frame.
struct Floating : Form {
  TTrackedBar *b;
  // floatLeft and floatTop are set before the bar is parented onto the form, so it appears
  // floating at that screen point.
  explicit Floating(bool resizable = true) {
    b = new TTrackedBar;
    b->setResizable(resizable);
    b->setFloatLeft(300);
    b->setFloatTop(200);
    b->setParentControl(form.get());
    form->show();
  }
  QRect frame() const { return b->floatingHost()->geometry(); }
  // The form active, as the caption's colours and hiding while inactive want.
  bool activate() {
    form->activateWindow();
    // Reports test::active's answer for the form. Tests that need an active form assert on it.
    return test::active(form.get());
  }
};

QRect workArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

TEST(ToolWindowFloating, HitTestAnswersFrameCaptionCloseBoxAndClient) {
  struct Case {
    QPoint at;
    TToolHit hit;
  };
  // 58x43, 4-pixel frame; caption rows 4..17 with its close box at x 40..53;
  // corner zones reach 15 + 4 - 1 = 18 pixels along each edge.
  const Case sizable[] = {
      {{0, 0}, thTopLeft},   {{17, 0}, thTopLeft},    {{18, 0}, thTop},          {{39, 3}, thTop},
      {{40, 0}, thTopRight}, {{57, 0}, thTopRight},   {{0, 17}, thTopLeft},      {{0, 18}, thLeft},
      {{3, 24}, thLeft},     {{0, 25}, thBottomLeft}, {{10, 42}, thBottomLeft},  {{30, 39}, thBottom},
      {{57, 20}, thRight},   {{54, 20}, thRight},     {{54, 25}, thBottomRight}, {{20, 8}, thCaption},
      {{4, 4}, thCaption},   {{20, 18}, thCaption},   {{40, 4}, thClose},        {{53, 17}, thClose},
      {{39, 10}, thCaption}, {{20, 19}, thClient},    {{4, 38}, thClient},       {{58, 10}, thNowhere},
  };
  Floating f;
  ASSERT_EQ(f.b->size(), QSize(58, 43));
  // Corner zones run 18 pixels along each edge: (17, 0) is still top-left, while (18, 0) is top.
  // Points from (40, 4) to (53, 17) hit the close box, and x 58 is outside the 58-pixel window.
  for (const Case &c : sizable) EXPECT_EQ(f.b->hitTest(c.at), c.hit) << c.at.x() << "," << c.at.y();
  // Without the close button, its area reads as caption.
  f.b->setCloseButton(false);
  EXPECT_EQ(f.b->hitTest({45, 10}), thCaption);

  // A fixed 3-pixel frame has no sizing zones: 56x41.
  Floating fixed(false);
  ASSERT_EQ(fixed.b->size(), QSize(56, 41));
  // Without sizing zones, every frame pixel is thBorder, for example (2, 20). The client begins at
  // the third pixel, (3, 20).
  const Case fixedCases[] = {{{0, 0}, thBorder},  {{2, 20}, thBorder},  {{55, 40}, thBorder},
                             {{3, 20}, thClient}, {{20, 5}, thCaption}, {{45, 8}, thClose}};
  for (const Case &c : fixedCases) EXPECT_EQ(fixed.b->hitTest(c.at), c.hit) << c.at.x() << "," << c.at.y();

  // Docked, the whole window is client area.
  Form docked;
  auto *d = docked.bar(docked.top, 0, 0);
  docked.form->show();
  for (QPoint p : {QPoint(0, 0), QPoint(5, 10), QPoint(kBarW - 1, kBarH - 1)}) EXPECT_EQ(d->hitTest(p), thClient);
}

// Over the frame the cursor shows the sizing direction: left and right edges are horizontal, top
// and bottom vertical, top-left and bottom-right one diagonal, the other two corners the other
// diagonal. Caption and client keep the arrow.
TEST(ToolWindowFloating, CursorShowsTheSizingDirectionOverTheFrame) {
  Floating f;
  const struct {
    QPoint at;
    Qt::CursorShape shape;
  } cases[] = {{{57, 20}, Qt::SizeHorCursor},  {{0, 20}, Qt::SizeHorCursor},   {{30, 0}, Qt::SizeVerCursor},
               {{30, 42}, Qt::SizeVerCursor},  {{0, 0}, Qt::SizeFDiagCursor},  {{57, 42}, Qt::SizeFDiagCursor},
               {{57, 0}, Qt::SizeBDiagCursor}, {{0, 42}, Qt::SizeBDiagCursor}, {{20, 8}, Qt::ArrowCursor},
               {{20, 30}, Qt::ArrowCursor}};
  for (const auto &c : cases) {
    QMouseEvent e(QEvent::MouseMove, QPointF(c.at), QPointF(f.b->mapToGlobal(c.at)), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(f.b, &e);
    EXPECT_EQ(f.b->cursor().shape(), c.shape) << c.at.x() << "," << c.at.y();
  }
}

TEST(ToolWindowFloating, ResizingFromTheFrameMovesTheEdgesAndHoldsTheMinimum) {
  struct Case {
    const char *name;
    QPoint press;  // in the window
    TToolHit edge;
    QPoint travel;
    QRect result;  // screen pixels; the window starts at (300, 200, 58, 43)
  };
  // The smallest window is 10x10 contents plus the frame and caption: 18x33.
  const Case cases[] = {
      {"right", {57, 20}, thRight, {30, 7}, {300, 200, 88, 43}},
      {"bottom", {30, 42}, thBottom, {5, 20}, {300, 200, 58, 63}},
      {"left", {0, 20}, thLeft, {-10, 3}, {290, 200, 68, 43}},
      {"top-left", {0, 0}, thTopLeft, {5, 4}, {305, 204, 53, 39}},
      {"bottom-left", {0, 42}, thBottomLeft, {-10, 5}, {290, 200, 68, 48}},
      {"top-right", {57, 0}, thTopRight, {10, -6}, {300, 194, 68, 49}},
      {"left held at the minimum", {0, 20}, thLeft, {100, 0}, {340, 200, 18, 43}},
      {"top held at the minimum", {30, 0}, thTop, {0, 100}, {300, 210, 58, 33}},
      {"bottom-right held at the minimum", {57, 42}, thBottomRight, {-100, -100}, {300, 200, 18, 33}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Floating f;
    const QPoint start = f.b->mapToGlobal(c.press);
    mouse(f.b, QEvent::MouseButtonPress, start);
    // A press on a sizing zone starts a resize, not a drag, and reports the zone to ResizeBegin.
    ASSERT_TRUE(f.b->resizing());
    EXPECT_EQ(f.b->begun, std::vector<TToolHit>{c.edge});
    EXPECT_EQ(f.b->outlineWindow()->geometry(), QRect(300, 200, 58, 43));
    mouse(f.b, QEvent::MouseMove, start + c.travel);
    EXPECT_EQ(f.b->resizeOutline(), c.result);
    EXPECT_EQ(f.b->outlineWindow()->geometry(), c.result);
    EXPECT_EQ(f.b->outlineWindow()->thickness(), TCustomToolWindow::kFloatingFrame);
    EXPECT_EQ(f.frame(), QRect(300, 200, 58, 43));  // nothing moves before the release
    mouse(f.b, QEvent::MouseButtonRelease, start + c.travel);
    EXPECT_FALSE(f.b->resizing());
    EXPECT_FALSE(f.b->outlineWindow()->isVisible());
    EXPECT_EQ(f.frame(), c.result);
    EXPECT_EQ(f.b->size(), c.result.size());
    EXPECT_EQ(QPoint(f.b->floatLeft(), f.b->floatTop()), c.result.topLeft());
    // The one move and the release each call ResizeTrack.
    EXPECT_EQ(f.b->tracked, 2);
    EXPECT_EQ(f.b->ended, std::vector<bool>{true});
  }
}

// Escape or a second press ends the resize with ResizeEnd(false), and the later release leaves the
// frame where it was.
TEST(ToolWindowFloating, ResizingEndsWithoutChangeOnEscapeOrAnotherPress) {
  for (bool escape : {true, false}) {
    SCOPED_TRACE(escape ? "escape" : "another press");
    Floating f;
    const QPoint start = f.b->mapToGlobal(QPoint(57, 20));
    mouse(f.b, QEvent::MouseButtonPress, start);
    mouse(f.b, QEvent::MouseMove, start + QPoint(40, 0));
    if (escape) {
      QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QCoreApplication::sendEvent(f.b, &esc);
    } else {
      mouse(f.b, QEvent::MouseButtonPress, start + QPoint(40, 0));
    }
    EXPECT_FALSE(f.b->resizing());
    EXPECT_FALSE(f.b->outlineWindow()->isVisible());
    EXPECT_EQ(f.b->ended, std::vector<bool>{false});
    mouse(f.b, QEvent::MouseButtonRelease, start + QPoint(40, 0));
    EXPECT_EQ(f.frame(), QRect(300, 200, 58, 43));
  }
}

// The dragged corner is held inside the work area, so the outline ends at its bottom-right.
TEST(ToolWindowFloating, ResizingHoldsTheCursorInTheWorkArea) {
  Floating f;
  const QRect wa = workArea();
  const QPoint start = f.b->mapToGlobal(QPoint(57, 42));
  mouse(f.b, QEvent::MouseButtonPress, start);
  mouse(f.b, QEvent::MouseMove, wa.bottomRight() + QPoint(500, 700));
  EXPECT_EQ(f.b->resizeOutline(), QRect(QPoint(300, 200), wa.bottomRight()));
}

// A fixed frame's border neither resizes nor drags. A docked bar pressed at its corner starts a
// drag, since docked windows have no sizing zones.
TEST(ToolWindowFloating, FixedFrameAndDockedWindowsDoNotResize) {
  Floating fixed(false);
  mouse(fixed.b, QEvent::MouseButtonPress, fixed.b->mapToGlobal(QPoint(0, 20)));
  EXPECT_FALSE(fixed.b->resizing());
  EXPECT_FALSE(fixed.b->dragging());
  Form f;
  auto *d = f.bar(f.top, 0, 0);
  f.form->show();
  mouse(d, QEvent::MouseButtonPress, d->mapToGlobal(QPoint(0, 0)));
  EXPECT_FALSE(d->resizing());
  EXPECT_TRUE(d->dragging());
}

// The close box hides the bar only when the release is over it. Leaving the box unpushes it, and
// coming back, here 3 pixels off, pushes it again. Hiding emits closed once and clears
// visibleSetting until show().
TEST(ToolWindowFloating, CloseBoxHidesOnlyWhenReleasedOverIt) {
  Floating f;
  QSignalSpy closed(f.b, &TCustomToolWindow::closed);
  const QPoint box = f.b->mapToGlobal(QPoint(46, 10));
  mouse(f.b, QEvent::MouseButtonPress, box);
  EXPECT_TRUE(f.b->closeBoxPushed());
  EXPECT_FALSE(f.b->dragging());
  mouse(f.b, QEvent::MouseMove, box + QPoint(-20, 0));
  EXPECT_FALSE(f.b->closeBoxPushed());
  mouse(f.b, QEvent::MouseButtonRelease, box + QPoint(-20, 0));
  EXPECT_TRUE(f.b->visibleSetting());
  EXPECT_EQ(closed.count(), 0);

  mouse(f.b, QEvent::MouseButtonPress, box);
  mouse(f.b, QEvent::MouseMove, box + QPoint(3, 3));
  EXPECT_TRUE(f.b->closeBoxPushed());
  mouse(f.b, QEvent::MouseButtonRelease, box + QPoint(3, 3));
  EXPECT_FALSE(f.b->visibleSetting());
  EXPECT_FALSE(f.b->floatingHost()->isVisible());
  EXPECT_EQ(closed.count(), 1);
  f.b->show();
  EXPECT_TRUE(f.b->visibleSetting());
}

// The host hides when the form is minimized or hidden and returns with the form. A bar hidden on
// its own keeps its host hidden through the form's hide and show, until the bar is shown again.
TEST(ToolWindowFloating, HostFollowsItsFormsShowingAndMinimizing) {
  Floating f;
  ASSERT_TRUE(f.activate());
  TFloatingWindowParent *host = f.b->floatingHost();
  EXPECT_TRUE(host->isVisible());
  f.form->showMinimized();
  EXPECT_FALSE(host->isVisible());
  f.form->showNormal();
  EXPECT_TRUE(host->isVisible());
  f.form->hide();
  EXPECT_FALSE(host->isVisible());
  f.form->show();
  EXPECT_TRUE(host->isVisible());
  f.b->hide();
  EXPECT_FALSE(host->isVisible());
  f.form->hide();
  f.form->show();
  EXPECT_FALSE(host->isVisible());
  f.b->show();
  EXPECT_TRUE(host->isVisible());
}

// Moves and resizes of the form leave the host as it is. A change of the form's contents margins,
// a frame change, brings the host back in line with the form.
TEST(ToolWindowFloating, HostFollowsItsFormsFrameChangesButNotItsMoves) {
  Floating f;
  ASSERT_TRUE(f.activate());
  TFloatingWindowParent *host = f.b->floatingHost();
  ASSERT_TRUE(host->isVisible());
  // Out of step with its form: only a fresh look at the form shows it again.
  host->hide();
  f.form->move(f.form->pos() + QPoint(10, 10));
  f.form->resize(f.form->size() + QSize(10, 10));
  EXPECT_FALSE(host->isVisible());
  f.form->setContentsMargins(2, 2, 2, 2);
  EXPECT_TRUE(host->isVisible());
}

TEST(ToolWindowFloating, ClosingTheHostClosesTheForm) {
  Floating f;
  f.b->floatingHost()->close();
  EXPECT_FALSE(f.form->isVisible());
}

// (0, 20) is on the left frame and does nothing. (20, 8) is in the caption and docks the bar at
// the start of its home dock.
TEST(ToolWindowFloating, DoubleClickOnTheCaptionDocksHomeButNotOnTheFrame) {
  Floating f;
  f.b->setHomeDock(f.bottom);
  mouse(f.b, QEvent::MouseButtonDblClick, f.b->mapToGlobal(QPoint(0, 20)));
  EXPECT_EQ(f.b->dockedTo(), nullptr);
  mouse(f.b, QEvent::MouseButtonDblClick, f.b->mapToGlobal(QPoint(20, 8)));
  EXPECT_EQ(f.b->dockedTo(), f.bottom);
  EXPECT_EQ(f.b->pos(), QPoint(0, 0));
}

// Characters are dropped from the end until the text plus "..." fits the width. At least the first
// character and the ellipsis remain, even at width 0.
TEST(ToolWindowFloating, CaptionTextLosesCharactersBeforeTheEllipsis) {
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPixelSize(11);
  const QFontMetrics fm(font);
  const QString text = QStringLiteral("Toolbox");
  auto w = [&](const char *s) { return fm.horizontalAdvance(QString::fromLatin1(s)); };
  const struct {
    int width;
    const char *shown;
  } cases[] = {
      {w("Toolbox"), "Toolbox"},
      {w("Tool..."), "Tool..."},
      {w("Tool...") - 1, "Too..."},
      {w("T..."), "T..."},
      {0, "T..."},
  };
  for (const auto &c : cases) EXPECT_EQ(ShortenToolCaption(text, fm, c.width), QString::fromLatin1(c.shown)) << c.width;
}

// Colours come from the system colour table through the bar's palette. The frame is raised with
// light and highlight outside and dark shadow and shadow inside. The caption is the active caption
// colour, with the close box framed in it. Once pressed, the close box's edges swap to sunken
// shadow and highlight.
TEST(ToolWindowFloating, FrameCaptionAndCloseBoxPixels) {
  Floating f;
  f.b->setWindowTitle(QStringLiteral("Tools"));
  ASSERT_TRUE(f.activate());
  const QPalette &pal = f.b->palette();
  auto colour = [&](uint8_t index) { return widgetColor(systemColor(index), pal).rgb(); };
  QImage img = f.b->grab().toImage();
  // The raised edge: light and highlight outside, dark shadow and shadow inside.
  EXPECT_EQ(img.pixel(0, 20), colour(kColor3DLight));
  EXPECT_EQ(img.pixel(1, 20), colour(kColorBtnHighlight));
  EXPECT_EQ(img.pixel(57, 20), colour(kColor3DDkShadow));
  EXPECT_EQ(img.pixel(56, 20), colour(kColorBtnShadow));
  EXPECT_EQ(img.pixel(2, 20), colour(kColorBtnFace));
  // The caption, a face-coloured line under it, and the close box in a caption-coloured frame.
  EXPECT_EQ(img.pixel(36, 5), colour(kColorActiveCaption));
  EXPECT_EQ(img.pixel(20, 18), colour(kColorBtnFace));
  EXPECT_EQ(img.pixel(40, 4), colour(kColorActiveCaption));
  EXPECT_EQ(img.pixel(53, 17), colour(kColorActiveCaption));
  EXPECT_EQ(img.pixel(41, 5), colour(kColor3DLight));
  EXPECT_EQ(img.pixel(52, 16), colour(kColor3DDkShadow));
  // Some caption-text pixel must appear left of the close box within the caption rows; which
  // pixels the glyphs cover depends on the font.
  bool text = false;
  for (int x = 6; x < 40 && !text; ++x)
    for (int y = 4; y < 18; ++y) text = text || img.pixel(x, y) == colour(kColorCaptionText);
  EXPECT_TRUE(text);
  // Pushed, the close button is sunken.
  mouse(f.b, QEvent::MouseButtonPress, f.b->mapToGlobal(QPoint(46, 10)));
  img = f.b->grab().toImage();
  EXPECT_EQ(img.pixel(41, 5), colour(kColorBtnShadow));
  EXPECT_EQ(img.pixel(52, 16), colour(kColorBtnHighlight));
}

}  // namespace
}  // namespace qm
