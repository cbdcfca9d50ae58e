// Scrolling the control: a move shorter than the surface moves what it
// shows and paints only the strip that comes into view; form widgets and
// animated pictures stay with their places in the document however the
// view moves.
#include <QApplication>
#include <QLineEdit>
#include <QPaintEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "ControlFixture.h"
#include "html/doc/InlineImage.h"
#include "html/doc/Section.h"
#include "html/images/ViewerGIF.h"

namespace qm::test {
namespace {

// Every region the surface is asked to paint.
class PaintRecorder : public QObject {
 public:
  explicit PaintRecorder(QWidget *widget) { widget->installEventFilter(this); }
  QRegion painted;

 protected:
  bool eventFilter(QObject *, QEvent *event) override {
    if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent *>(event)->region();
    return false;
  }
};

std::string regionText(const QRegion &region) {
  std::string s;
  for (const QRect &r : region)
    s += std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
         std::to_string(r.height()) + ";";
  return s;
}

// The same pictures, but for the shades the style's antialiased widget
// edges may take when they are painted clipped at another place.
::testing::AssertionResult samePixels(const QImage &a, const QImage &b) {
  if (a.size() != b.size()) return ::testing::AssertionFailure() << "sizes differ";
  constexpr int kShade = 8;
  auto near = [](QRgb p, QRgb q) {
    return std::abs(qRed(p) - qRed(q)) <= kShade && std::abs(qGreen(p) - qGreen(q)) <= kShade &&
           std::abs(qBlue(p) - qBlue(q)) <= kShade;
  };
  int differing = 0;
  QPoint first;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (!near(a.pixel(x, y), b.pixel(x, y)) && differing++ == 0) first = QPoint(x, y);
  if (differing == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << differing << " pixels differ, the first at " << first.x() << "," << first.y();
}

class ScrollTest : public ControlTest {
 protected:
  // Lets the platform deliver the paints a move asked for, as it would
  // between two key presses; unlike settle(), nothing is repainted whole.
  static void deliver() {
    for (int i = 0; i < 3; ++i) {
      QApplication::sendPostedEvents();
      QApplication::processEvents();
    }
  }
  // What the window shows of the surface, as the platform composed it.
  QImage onScreen() const {
    QWidget *panel = control->paintPanel();
    const QPoint at = panel->mapTo(panel->window(), QPoint(0, 0));
    return panel->screen()
        ->grabWindow(panel->window()->winId(), at.x(), at.y(), panel->width(), panel->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  }
  QRect panelRect() const { return control->paintPanel()->rect(); }
};

TEST_F(ScrollTest, ALineStepPaintsOnlyTheStripThatComesIntoView) {
  load(paragraphs(80));
  const int w = control->paintPanel()->width(), h = control->paintPanel()->height();
  const struct {
    const char *what;
    std::function<void()> move;
    int top;
    QRect strip;
  } steps[] = {
      {"Down", [&] { QTest::keyClick(control.get(), Qt::Key_Down); }, 16, QRect(0, h - 16, w, 16)},
      {"Down", [&] { QTest::keyClick(control.get(), Qt::Key_Down); }, 32, QRect(0, h - 16, w, 16)},
      {"Up", [&] { QTest::keyClick(control.get(), Qt::Key_Up); }, 16, QRect(0, 0, w, 16)},
      {"bar's line down", [&] { control->verticalBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd); }, 32,
       QRect(0, h - 16, w, 16)},
      {"bar's line up", [&] { control->verticalBar()->triggerAction(QAbstractSlider::SliderSingleStepSub); }, 16,
       QRect(0, 0, w, 16)},
      {"three lines", [&] { control->setVScrollBarPosition(16 + 48); }, 64, QRect(0, h - 48, w, 48)},
      // A page step leaves 16 rows in sight.
      {"Page Down", [&] { QTest::keyClick(control.get(), Qt::Key_PageDown); }, 64 + h - 16, QRect(0, 16, w, h - 16)},
  };
  PaintRecorder recorder(control->paintPanel());
  for (const auto &s : steps) {
    recorder.painted = QRegion();
    s.move();
    deliver();
    EXPECT_EQ(control->VScrollBarPosition(), s.top) << s.what;
    EXPECT_EQ(regionText(recorder.painted), regionText(s.strip)) << s.what;
    // What moved along and what was painted make the page as a whole paint
    // shows it.
    EXPECT_TRUE(samePixels(onScreen(), surface())) << s.what;
  }
  // A jump paints it all.
  recorder.painted = QRegion();
  control->setVScrollBarPosition(control->documentHeight());
  deliver();
  EXPECT_EQ(regionText(recorder.painted), regionText(panelRect()));
  EXPECT_TRUE(samePixels(onScreen(), surface()));
}

// Where a control's widget stands and whether it shows.
struct WidgetPlace {
  bool shown = false;
  QRect geometry;
  friend bool operator==(const WidgetPlace &, const WidgetPlace &) = default;
};

class ScrollFormTest : public ScrollTest {
 protected:
  void SetUp() override {
    ScrollTest::SetUp();
    control->setViewImages(true);
  }
  std::vector<WidgetPlace> places() const {
    std::vector<WidgetPlace> out;
    for (TFormControlObj *c : control->document().FormControls) {
      FormWidget *handle = c->existingWidget();
      QWidget *w = handle ? qtWidgetOf(*handle) : nullptr;
      out.push_back(w && w->isVisible() ? WidgetPlace{true, w->geometry()} : WidgetPlace{});
    }
    return out;
  }
  // After a move: the widgets stand where a paint of the whole surface puts
  // them, only those in sight show, and the window shows the page as that
  // paint does.
  void expectPlacedAsAWholePaintPlacesThem(const std::string &what) {
    const std::vector<WidgetPlace> moved = places();
    for (size_t i = 0; i < moved.size(); ++i)
      if (moved[i].shown) {
        // In sight, or parked off the surface for the focus.
        EXPECT_TRUE(moved[i].geometry.intersects(panelRect()) || moved[i].geometry.x() == -4000)
            << what << " control " << i;
      }
    EXPECT_TRUE(samePixels(onScreen(), surface())) << what;
    control->paintPanel()->repaint();
    deliver();
    const std::vector<WidgetPlace> painted = places();
    ASSERT_EQ(moved.size(), painted.size());
    for (size_t i = 0; i < moved.size(); ++i) {
      EXPECT_EQ(moved[i].shown, painted[i].shown) << what << " control " << i;
      EXPECT_EQ(moved[i].geometry, painted[i].geometry) << what << " control " << i;
    }
  }
};

// Edits, check boxes, text areas taller than a line step and buttons in
// table cells all down a page, moved through by every kind of step.
TEST_F(ScrollFormTest, WidgetsStayWhereTheyShowThroughLineStepsPageStepsAndJumps) {
  std::string page = "<FORM>";
  for (int i = 0; i < 40; ++i) {
    page += "<P>Line " + std::to_string(i) + " <INPUT NAME=e" + std::to_string(i) +
            " SIZE=" + std::to_string(4 + i % 9) + "> <INPUT TYPE=checkbox NAME=c" + std::to_string(i) + ">";
    if (i % 5 == 2) page += "<BR><TEXTAREA ROWS=3 COLS=12>text</TEXTAREA>";
    if (i % 7 == 3)
      page += "<TABLE BORDER=1><TR><TD>cell <INPUT TYPE=submit VALUE=Go" + std::to_string(i) + "></TABLE>";
  }
  load(page + "</FORM>");
  ASSERT_GT(control->documentHeight(), 6 * control->paintPanel()->height());
  QScrollBar *bar = control->verticalBar();
  const struct {
    const char *what;
    int times;
    std::function<void()> move;
  } moves[] = {
      {"Down", 14, [&] { QTest::keyClick(control.get(), Qt::Key_Down); }},
      {"bar's line down", 5, [&] { bar->triggerAction(QAbstractSlider::SliderSingleStepAdd); }},
      {"Page Down", 2, [&] { QTest::keyClick(control.get(), Qt::Key_PageDown); }},
      {"Up", 9, [&] { QTest::keyClick(control.get(), Qt::Key_Up); }},
      {"bar's page down", 1, [&] { bar->triggerAction(QAbstractSlider::SliderPageStepAdd); }},
      {"three lines", 3, [&] { control->setVScrollBarPosition(control->VScrollBarPosition() + 48); }},
      {"thumb", 3, [&] { bar->setSliderPosition(bar->sliderPosition() + 37); }},
      {"jump", 1, [&] { control->setVScrollBarPosition(control->documentHeight() / 2); }},
      {"End", 1, [&] { QTest::keyClick(control.get(), Qt::Key_End); }},
      {"Up", 6, [&] { QTest::keyClick(control.get(), Qt::Key_Up); }},
      {"Home", 1, [&] { QTest::keyClick(control.get(), Qt::Key_Home); }},
  };
  PaintRecorder recorder(control->paintPanel());
  for (const auto &m : moves)
    for (int i = 0; i < m.times; ++i) {
      const int before = control->VScrollBarPosition();
      recorder.painted = QRegion();
      m.move();
      deliver();
      const int moved = control->VScrollBarPosition() - before, h = panelRect().height();
      ASSERT_NE(moved, 0) << m.what;
      // Only what came into view is painted, not even the place of a widget
      // that moved along.
      if (std::abs(moved) < h) {
        const QRect strip =
            moved > 0 ? QRect(0, h - moved, panelRect().width(), moved) : QRect(0, 0, panelRect().width(), -moved);
        EXPECT_EQ(regionText(recorder.painted - strip), "") << m.what << " by " << moved;
      }
      expectPlacedAsAWholePaintPlacesThem(m.what + std::string(" to ") + std::to_string(control->VScrollBarPosition()));
    }
}

// A control scrolled into sight line by line gets its widget there; one
// that keeps the focus while scrolled away waits off the surface and comes
// back to its place.
TEST_F(ScrollFormTest, LateAndParkedWidgetsComeIntoTheirPlaces) {
  std::string page = "<FORM><P>Top <INPUT NAME=top> <INPUT NAME=next>";
  for (int i = 0; i < 15; ++i) page += "<P>filler " + std::to_string(i);
  page += "<P>Late <INPUT NAME=late>";
  for (int i = 15; i < 30; ++i) page += "<P>filler " + std::to_string(i);
  load(page + "<P>Last <INPUT NAME=last></FORM>");
  const std::vector<TFormControlObj *> &controls = control->document().FormControls;
  ASSERT_EQ(controls.size(), 4u);
  const TFormControlObj &late = *controls[2];
  QApplication::setActiveWindow(control.get());
  auto *top = dynamic_cast<QLineEdit *>(qtFocusWidgetOf(*controls[0]->widget()));
  ASSERT_TRUE(top);
  top->setFocus();
  deliver();
  ASSERT_TRUE(top->hasFocus());
  // The focus's neighbours have widgets; the one between them not yet.
  ASSERT_EQ(late.existingWidget(), nullptr);
  const QPoint home = top->pos();
  ASSERT_GE(home.y(), 0);
  // The wheel, a line a turn, leaves the focus where it is.
  const int perLine = 120 / QApplication::wheelScrollLines();
  int steps = 0;
  while (control->VScrollBarPosition() < control->documentHeight() - control->paintPanel()->height()) {
    turnWheel(control->paintPanel(), {0, -perLine});
    deliver();
    ++steps;
    const int topNow = control->VScrollBarPosition();
    if (home.y() - topNow + top->height() > 0) {
      EXPECT_EQ(top->pos(), home - QPoint(0, topNow)) << topNow;
    } else {
      // Out of sight with the focus: parked, so the focus stays.
      EXPECT_EQ(top->x(), -4000) << topNow;
      EXPECT_FALSE(top->isHidden()) << topNow;
    }
    EXPECT_TRUE(top->hasFocus()) << topNow;
    const QRect lateRect(0, late.YValue - topNow, 1, late.height());
    if (lateRect.bottom() >= 0 && lateRect.top() < panelRect().height()) {
      ASSERT_NE(late.existingWidget(), nullptr) << topNow;
      EXPECT_TRUE(qtWidgetOf(*late.existingWidget())->isVisible()) << topNow;
    }
    expectPlacedAsAWholePaintPlacesThem("down to " + std::to_string(topNow));
  }
  ASSERT_GT(steps, 10);
  ASSERT_NE(late.existingWidget(), nullptr);
  while (control->VScrollBarPosition() > 0) {
    turnWheel(control->paintPanel(), {0, perLine});
    deliver();
    expectPlacedAsAWholePaintPlacesThem("up to " + std::to_string(control->VScrollBarPosition()));
  }
  EXPECT_EQ(top->pos(), home);
  EXPECT_TRUE(top->isVisible());
  EXPECT_TRUE(top->hasFocus());
}

// An animation repaints where its picture stands after the view moved, and
// stops while the picture is out of sight.
TEST_F(ScrollTest, AnimationsFollowTheirPicturesThroughLineSteps) {
  control->setViewImages(true);
  QFile::copy(QStringLiteral(QM_TEST_FIXTURES "/viewergif/forever.gif"), dir.filePath("moving.gif"));
  load(paragraphs(4) + "<P><IMG SRC=\"" + pathOf("moving.gif") + "\">" + paragraphs(60));
  ASSERT_EQ(control->document().AnimatedImages.size(), 1u);
  const TViewerGIF &gif = *control->document().AnimatedImages[0];
  const TImageObj *image = nullptr;
  for (TSection *s : sections())
    if (s->Images.count()) image = &s->Images[0];
  ASSERT_TRUE(image);
  bool seenInSight = false, seenAway = false;
  for (int i = 0; i < 20; ++i) {
    QTest::keyClick(control.get(), Qt::Key_Down);
    deliver();
    const QRect where(image->DrawX, image->DrawY - control->VScrollBarPosition(), image->ImageWidth,
                      image->ImageHeight);
    if (where.intersects(panelRect())) {
      EXPECT_TRUE(gif.PaintedFlag) << i;
      EXPECT_EQ(gif.PaintedRect(), where) << i;
      seenInSight = true;
    } else {
      EXPECT_FALSE(gif.PaintedFlag) << i;
      seenAway = true;
    }
  }
  EXPECT_TRUE(seenInSight);
  EXPECT_TRUE(seenAway);
}

}  // namespace
}  // namespace qm::test
