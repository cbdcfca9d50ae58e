/*
 * Tests for the kit's free drawing, screen, resource and event helpers. Input pictures are built
 * from letter strings with picture(), and results are read back with rowsOf(), so expected pixels
 * can be compared as rows of letters. The ClassicPalette fixture sets fixed button colours, so
 * helpers that use system colours give exact pixels, and it restores the application palette
 * afterwards. Colours passed to the helpers as numbers use the 0x00BBGGRR order, while the QRgb
 * constants are opaque ARGB values.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <thread>

#include "platform/base/Exceptions.h"
#include "platform/ui/ScreenCursors.h"
#include "support/WindowWaits.h"
#include "widgets/KitGraphics.h"

namespace qm {
namespace {

// Opaque ARGB values that match the letters used by picture() and rowsOf().
constexpr QRgb kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;
constexpr QRgb kWhite = 0xFFFFFFFF, kBlack = 0xFF000000, kGrey = 0xFF808080;

QImage canvas(int w, int h, QRgb fill) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(fill);
  return image;
}

// One letter per pixel: r g b w k.
QImage picture(std::initializer_list<const char *> rows) {
  const int h = static_cast<int>(rows.size());
  // The width comes from the first row, so there must be at least one row and no row may be
  // shorter than the first.
  const int w = static_cast<int>(strlen(*rows.begin()));
  QImage image(w, h, QImage::Format_RGB32);
  int y = 0;
  for (const char *row : rows) {
    for (int x = 0; x < w; ++x) {
      switch (row[x]) {
        case 'r': image.setPixel(x, y, kRed); break;
        case 'g': image.setPixel(x, y, kGreen); break;
        case 'b': image.setPixel(x, y, kBlue); break;
        case 'w': image.setPixel(x, y, kWhite); break;
        // 'k' and any other letter give black.
        default: image.setPixel(x, y, kBlack); break;
      }
    }
    ++y;
  }
  return image;
}

std::vector<std::string> rowsOf(const QImage &image) {
  std::vector<std::string> rows;
  for (int y = 0; y < image.height(); ++y) {
    std::string row;
    for (int x = 0; x < image.width(); ++x) {
      // Setting the alpha byte lets a pixel with partial or zero alpha still match the opaque
      // constants. A colour not in the table reads as '?', and mid grey reads as 's'.
      switch (image.pixel(x, y) | 0xFF000000) {
        case kRed: row += 'r'; break;
        case kGreen: row += 'g'; break;
        case kBlue: row += 'b'; break;
        case kWhite: row += 'w'; break;
        case kBlack: row += 'k'; break;
        case kGrey: row += 's'; break;
        default: row += '?'; break;
      }
    }
    rows.push_back(row);
  }
  return rows;
}

// A classic palette, so system colours give exact pixels.
class ClassicPalette : public ::testing::Test {
 protected:
  void SetUp() override {
    // The current palette is kept so that TearDown can restore it and later tests are unaffected.
    saved_ = QApplication::palette();
    QPalette p = saved_;
    p.setColor(QPalette::Button, QColor(0xC0, 0xC0, 0xC0));
    p.setColor(QPalette::Dark, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::Light, Qt::white);
    p.setColor(QPalette::Shadow, Qt::black);
    QApplication::setPalette(p);
  }
  void TearDown() override { QApplication::setPalette(saved_); }
  QPalette saved_;
};

TEST(ShortenText, CutsTwoOrMoreCharactersAndEndsWithDotsAlone) {
  QFont font(QStringLiteral("Liberation Mono"));
  font.setPixelSize(10);  // advance 0.6 em: 6 pixels, whole
  ASSERT_TRUE(QFontInfo(font).fixedPitch()) << QFontInfo(font).family().toStdString();
  QFontMetrics fm(font);
  // Because the font has a fixed pitch, the width of any string is its length times a, as the
  // 13-character check confirms.
  const int a = fm.horizontalAdvance(QLatin1Char('x'));
  ASSERT_EQ(fm.horizontalAdvance(QStringLiteral("abcdefghij...")), 13 * a);
  struct Case {
    const char *text;
    int width;
    const char *expected;
  } cases[] = {
      {"abcdef", 6 * a, "abcdef"},
      {"abcdef", 6 * a - 1, "ab..."},
      {"abcdef", 4 * a, "a..."},
      {"abcdef", 3 * a, "..."},
      {"abcdef", 0, "..."},
      {"abcdefghij", 9 * a, "abcdef..."},
      {"a", 0, "..."},
      {"ab", a, "..."},
      {"", 0, ""},
  };
  // The result is the longest prefix that fits together with "...". For "abcdef" at 6a-1, "abc..."
  // needs 6a, so the result is "ab..." at 5a. When even one character plus the dots does not fit,
  // the result is "..." alone, even at width 0, and an empty text stays empty.
  for (const Case &c : cases) {
    EXPECT_EQ(ShortenText(QString::fromLatin1(c.text), fm, c.width).toStdString(), c.expected)
        << c.text << " in " << c.width;
  }
  // "WW" is wider than "...": dropping one W alone would fit, but the first
  // shortened form drops two characters.
  QFont sans(QStringLiteral("Liberation Sans"));
  sans.setPixelSize(16);
  QFontMetrics sm(sans);
  // The width of "aaW..." is used as the limit, so dropping one W would fit exactly.
  const int oneDropped = sm.horizontalAdvance(QStringLiteral("aaW..."));
  ASSERT_LT(oneDropped, sm.horizontalAdvance(QStringLiteral("aaWW")));
  EXPECT_EQ(ShortenText(QStringLiteral("aaWW"), sm, oneDropped), QStringLiteral("aa..."));
}

// A rect that crosses the right or bottom edge is moved back inside the screen, and one that
// starts at a negative x or y is moved to 0. For example, x = W - 50 with width 100 becomes x = W
// - 100.
TEST(FitRectToScreen, MovesRightAndLeftThenBottomAndTop) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  const int W = screen.width(), H = screen.height();
  struct Case {
    QRect in, expected;
  } cases[] = {
      {QRect(10, 20, 100, 50), QRect(10, 20, 100, 50)},
      {QRect(W - 50, H - 20, 100, 50), QRect(W - 100, H - 50, 100, 50)},
      {QRect(-30, -5, 100, 50), QRect(0, 0, 100, 50)},
      // Wider than the screen: starts at 0 and ends beyond the right edge.
      {QRect(40, 10, W + 100, 50), QRect(0, 10, W + 100, 50)},
      {QRect(5, 40, 60, H + 7), QRect(5, 0, 60, H + 7)},
  };
  for (const Case &c : cases) {
    QRect r = c.in;
    FitRectToScreen(r);
    EXPECT_EQ(r, c.expected);
  }
}

// The frame's top-left lands at half of the free space. On a 1920 pixel wide screen, a 200 pixel
// window gets x = 860. The size does not change, and a hidden widget stays hidden.
TEST(CenterWindowOnScreen, PlacesTheWindowInTheMiddleWithoutResizing) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  QWidget w;
  w.resize(200, 100);
  CenterWindowOnScreen(&w);
  EXPECT_EQ(w.frameGeometry().topLeft(), QPoint((screen.width() - 200) / 2, (screen.height() - 100) / 2));
  EXPECT_EQ(w.size(), QSize(200, 100));
  EXPECT_FALSE(w.isVisible());
}

TEST(CreateCheckerBitmap, AlternatesTheTwoColours) {
  // Pixel (0,0) takes the second colour, and the two colours alternate in both directions over 8
  // by 8 pixels.
  const QImage checker = CreateCheckerBitmap(0x0000FF, 0x00FF00);  // red, lime
  ASSERT_EQ(checker.size(), QSize(8, 8));
  EXPECT_EQ(rowsOf(checker), (std::vector<std::string>{"grgrgrgr", "rgrgrgrg", "grgrgrgr", "rgrgrgrg", "grgrgrgr",
                                                       "rgrgrgrg", "grgrgrgr", "rgrgrgrg"}));
}

// With no transparent colour, every pixel is copied, and column 3 keeps the black canvas.
// kBottomLeftColor takes the colour of pixel (0,1), blue here, so the blue pixels are left out. A
// given colour leaves out only the pixels of that colour.
TEST(DrawBitmapRectTransparent, LeavesOutTheChosenColour) {
  const QImage bmp = picture({"rgb", "bgr"});  // bottom-left blue
  struct Case {
    TColor transparent;
    std::vector<std::string> expected;
  } cases[] = {
      {kNoTransparentColor, {"rgbk", "bgrk"}},
      {kBottomLeftColor, {"rgkk", "kgrk"}},
      {0x00FF00, {"rkbk", "bkrk"}},  // lime, as 0x00BBGGRR
  };
  for (const Case &c : cases) {
    QImage out = canvas(4, 2, kBlack);
    {
      QPainter p(&out);
      DrawBitmapTransparent(p, 0, 0, bmp, c.transparent);
    }
    EXPECT_EQ(rowsOf(out), c.expected) << std::hex << c.transparent;
  }
}

TEST(DrawBitmapRectTransparent, StretchesNearestAndTakesDefaultsForEmptyRects) {
  const QImage bmp = picture({"rg", "bw"});
  QImage out = canvas(4, 4, kBlack);
  {
    QPainter p(&out);
    // An empty source rect means the whole 2 by 2 bitmap, stretched to 4 by 4 by pixel doubling.
    // The blue bottom-left pixels are transparent, so the black canvas shows through.
    DrawBitmapRectTransparent(p, QRect(0, 0, 4, 4), QRect(), bmp, kBottomLeftColor);
  }
  EXPECT_EQ(rowsOf(out), (std::vector<std::string>{"rrgg", "rrgg", "kkww", "kkww"}));
  QImage plain = canvas(3, 3, kBlack);
  {
    QPainter p(&plain);
    // The source is column 1 (g over w). The destination takes the bitmap's 2 by 2 size at (1,1),
    // so the one-column source is stretched to two columns.
    DrawBitmapRectTransparent(p, QRect(1, 1, 0, 0), QRect(1, 0, 1, 2), bmp, kNoTransparentColor);
  }
  // Empty destination size: the bitmap's own size.
  EXPECT_EQ(rowsOf(plain), (std::vector<std::string>{"kkk", "kgg", "kww"}));
}

// For a 1-bit bitmap, white is left out even though black was passed as the transparent colour, so
// the red canvas shows where the bitmap was white.
TEST(DrawBitmapRectTransparent, MonochromeBitmapsLeaveOutWhite) {
  QImage mono = picture({"kw", "wk"}).convertToFormat(QImage::Format_Mono);
  QImage out = canvas(2, 2, kRed);
  {
    QPainter p(&out);
    DrawBitmapTransparent(p, 0, 0, mono, 0x000000);
  }
  EXPECT_EQ(rowsOf(out), (std::vector<std::string>{"kr", "rk"}));
}

TEST_F(ClassicPalette, DisabledBitmapIsEmbossed) {
  const QImage dot = picture({"www", "wkw", "www"});
  // The second colour fills the background and the fourth marks the dark pixel. The third colour
  // appears one pixel below and to the right of it only when the last argument is true, which is
  // why the second call has no 'b'.
  EXPECT_EQ(rowsOf(CreateDisabledBitmapEx(dot, 0xFFFFFF, 0x0000FF, 0xFF0000, 0x00FF00, true)),
            (std::vector<std::string>{"rrr", "rgr", "rrb"}));
  EXPECT_EQ(rowsOf(CreateDisabledBitmapEx(dot, 0xFFFFFF, 0x0000FF, 0xFF0000, 0x00FF00, false)),
            (std::vector<std::string>{"rrr", "rgr", "rrr"}));
  // System colours: face, highlight below right, shadow in place.
  const QImage sys = CreateDisabledBitmap(picture({"bw", "ww"}), 0xFFFFFF);
  // With the fixture's palette, these are Dark (0x80 grey), Light (white) and Button (0xC0 grey).
  EXPECT_EQ(sys.pixel(0, 0), kGrey);
  EXPECT_EQ(sys.pixel(1, 1), kWhite);
  EXPECT_EQ(sys.pixel(1, 0), qRgb(0xC0, 0xC0, 0xC0));
}

// Only the opaque pixel (0,0) counts as the shape. It is drawn in the second colour at its own
// place and in the first colour one pixel down and right, and the painter's brush is left as it
// was.
TEST(DrawImageListDisabled, PaintsTheShapeWithHighlightAndShadow) {
  QImage glyph(2, 2, QImage::Format_ARGB32);
  glyph.fill(Qt::transparent);
  glyph.setPixel(0, 0, kRed);
  QImage out = canvas(3, 3, kBlack);
  {
    QPainter p(&out);
    p.setBrush(Qt::white);
    DrawImageListDisabled(glyph, p, 0, 0, 0xFFFFFF, 0x00FF00, true);
    EXPECT_EQ(p.brush().color(), QColor(Qt::white));
  }
  EXPECT_EQ(rowsOf(out), (std::vector<std::string>{"gkk", "kwk", "kkk"}));
}

TEST(Resources, MissingBitmapIsNoneAndNamedErrorsCarryTheName) {
  // A missing bitmap name returns null instead of throwing. KITSPINUP loads as a 6 pixel wide,
  // 1-bit image.
  EXPECT_EQ(LoadBitmapResource(QStringLiteral("NO_SUCH_GLYPH")), nullptr);
  auto up = LoadBitmapResource(QStringLiteral("KITSPINUP"));
  ASSERT_NE(up, nullptr);
  EXPECT_EQ(up->width(), 6);
  EXPECT_EQ(up->pixelFormat(), PixelFormat::Bit1);
  try {
    ResourceNotFound(123);
    // FAIL is reached only if nothing was thrown.
    FAIL();
  } catch (const EResNotFound &e) {
    EXPECT_EQ(e.message(), QStringLiteral("Resource 123 not found"));
  }
  try {
    // Unlike LoadBitmapResource, LoadBitmapImage throws for a missing name, and the message
    // carries the name.
    LoadBitmapImage(QStringLiteral("NO_SUCH_GLYPH"));
    FAIL();
  } catch (const EResNotFound &e) {
    EXPECT_EQ(e.message(), QStringLiteral("Resource NO_SUCH_GLYPH not found"));
  }
}

TEST(Resources, KitCursorsAreInTheScreenTableFromStartUp) {
  // Both kit cursors are in the screen cursor table without any setup in the test, and each is a
  // bitmap cursor with a pixmap.
  for (int n : {crKitHand, crKitDrag}) {
    ASSERT_TRUE(hasScreenCursor(n)) << n;
    EXPECT_EQ(screenCursor(n).shape(), Qt::BitmapCursor);
    EXPECT_FALSE(screenCursor(n).pixmap().isNull());
  }
  EXPECT_EQ(screenCursor(crKitHand).hotSpot(), QPoint(5, 0));
}

TEST_F(ClassicPalette, PaletteRGBResolvesAndMarksTheColour) {
  // A plain colour gets 0x02 as its top byte, and a colour that already has it is returned
  // unchanged. The system colour clBtnShadow resolves through the fixture's palette to 0x808080.
  EXPECT_EQ(PaletteRGB(0x00123456), 0x02123456u);
  EXPECT_EQ(PaletteRGB(0x02123456), 0x02123456u);
  EXPECT_EQ(PaletteRGB(clBtnShadow), 0x02808080u);
}

// CopyParentImage paints into the painter what lies behind the control: the parent's background
// and the siblings created before the control. The control covers parent columns 10 to 15.
TEST(CopyParentImage, PaintsTheParentAndTheSiblingsBelow) {
  QWidget parent;
  parent.resize(40, 20);
  parent.setAutoFillBackground(true);
  QPalette pal;
  pal.setColor(QPalette::Window, Qt::red);
  parent.setPalette(pal);
  auto colouredChild = [&](Qt::GlobalColor c, QRect r) {
    auto *w = new QWidget(&parent);  // owned by parent
    QPalette cp;
    cp.setColor(QPalette::Window, c);
    w->setPalette(cp);
    w->setAutoFillBackground(true);
    w->setGeometry(r);
    return w;
  };
  // Siblings created before the control lie below it, and those created after lie above it.
  colouredChild(Qt::green, QRect(0, 0, 12, 20));  // below, overlaps columns 10..11
  colouredChild(Qt::blue, QRect(30, 0, 10, 20));  // below, no overlap
  QWidget *control = colouredChild(Qt::white, QRect(10, 5, 6, 4));
  colouredChild(Qt::blue, QRect(14, 0, 10, 20));  // above: not copied
  parent.show();
  // The test waits until the parent is exposed, so there are painted contents to copy.
  ASSERT_TRUE(test::exposed(&parent));
  QImage out = canvas(6, 4, kBlack);
  {
    QPainter p(&out);
    CopyParentImage(control, p);
  }
  // Columns 10 and 11 show the green sibling, and the rest shows the red parent. The blue sibling
  // created after the control lies above it and is not copied.
  EXPECT_EQ(rowsOf(out), (std::vector<std::string>(4, "ggrrrr")));
}

TEST(IsThreadWindowActive, OnlyForTheProgramsOwnActiveWindow) {
  QWidget w;
  w.show();
  QApplication::setActiveWindow(&w);
  ASSERT_TRUE(test::active(&w));
  // On the GUI thread, the program's own active window counts.
  EXPECT_TRUE(IsThreadWindowActive());
  bool fromWorker = true;
  // fromWorker starts as true, so a false result proves the call ran and returned false on the
  // worker thread.
  std::thread worker([&] { fromWorker = IsThreadWindowActive(); });
  worker.join();
  EXPECT_FALSE(fromWorker);
  w.close();
}

// A posted event that carries a number, to tell the waiting ones apart.
class NumberedEvent : public QEvent {
 public:
  // User + 11 keeps this type apart from Qt's own event types.
  static constexpr QEvent::Type kType = static_cast<QEvent::Type>(QEvent::User + 11);
  explicit NumberedEvent(int n, Type type = kType) : QEvent(type), number(n) {}
  // The copy keeps the number, so a cloned event can still be told apart.
  NumberedEvent *clone() const override { return new NumberedEvent(*this); }
  int number;
};

class EventLog : public QObject {
 public:
  std::vector<int> numbers;
  int quits = 0;

 protected:
  // The log records numbered events and counts quit events, then passes every event on to
  // QObject::event.
  bool event(QEvent *e) override {
    if (e->type() == NumberedEvent::kType) numbers.push_back(static_cast<NumberedEvent *>(e)->number);
    if (e->type() == QEvent::Quit) ++quits;
    return QObject::event(e);
  }
};

TEST(RemovePendingMessage, RemovesTheFirstWaitingEventOfItsTypeOnly) {
  EventLog target, other;
  for (int n : {1, 2, 3}) QCoreApplication::postEvent(&target, new NumberedEvent(n));
  QCoreApplication::postEvent(&other, new NumberedEvent(9));
  // Only the first waiting event of that type for this target is taken. The event posted to the
  // other object is left alone.
  EXPECT_TRUE(RemovePendingMessage(&target, NumberedEvent::kType));
  // Flushing delivers the remaining posted events in the order they were posted.
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(target.numbers, (std::vector<int>{2, 3}));
  EXPECT_EQ(other.numbers, std::vector<int>{9});
  EXPECT_FALSE(RemovePendingMessage(&target, NumberedEvent::kType)) << "nothing waits any more";

  // Only an event the test accepts is taken; the others wait on in order.
  target.numbers.clear();
  for (int n : {4, 5, 6}) QCoreApplication::postEvent(&target, new NumberedEvent(n));
  // The predicate accepts only event 5, so 4 and 6 stay queued.
  EXPECT_TRUE(RemovePendingMessage(&target, NumberedEvent::kType,
                                   [](const QEvent *e) { return static_cast<const NumberedEvent *>(e)->number == 5; }));
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(target.numbers, (std::vector<int>{4, 6}));
}

TEST(RemovePendingMessage, AQuitThatWasTakenWaitsAgain) {
  EventLog target;
  QCoreApplication::postEvent(&target, new QEvent(QEvent::Quit));
  // The call returns true, yet a taken quit event is posted again, so flushing still delivers
  // exactly one quit.
  EXPECT_TRUE(RemovePendingMessage(&target, QEvent::Quit));
  QCoreApplication::sendPostedEvents(&target, QEvent::Quit);
  EXPECT_EQ(target.quits, 1);
}

}  // namespace
}  // namespace qm
