// The viewer's GIF decoder and animator on fixtures made with gifsicle and
// ImageMagick (tools/generate/make_viewergif_fixtures.sh), its pixels checked frame by
// frame against Qt's own GIF reader, and on hostile files built here.
#include <gtest/gtest.h>

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "gif/GifTestSupport.h"
#include "html/images/PictureFile.h"
#include "html/images/ViewerGIF.h"
#include "support/ChildProcess.h"
#include "support/MemoryLimits.h"

namespace qm {
namespace {

QString fixturePath(const char *name) { return QStringLiteral(QM_TEST_FIXTURES "/viewergif/") + name; }

std::vector<uint8_t> fixture(const char *name) {
  QFile f(fixturePath(name));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
  const QByteArray all = f.readAll();
  return std::vector<uint8_t>(all.begin(), all.end());
}

// A clock the tests move by hand.
struct FakeClock {
  int64_t now = 5000;
  MillisecondClock clock() {
    return [this] { return now; };
  }
};

std::unique_ptr<TViewerGIF> open(std::span<const uint8_t> data, MillisecondClock clock = steadyMilliseconds) {
  bool notAnimated = false;
  return TViewerGIF::CreateGifFromStream(data, notAnimated, std::move(clock));
}

// Every frame as Qt's reader composes it.
std::vector<QImage> qtFrames(const QString &path) {
  QImageReader reader(path, "gif");
  std::vector<QImage> frames;
  for (QImage img; reader.read(&img);) frames.push_back(img.convertToFormat(QImage::Format_ARGB32));
  return frames;
}
std::vector<QImage> qtFrames(std::span<const uint8_t> data) {
  QFile::remove(QStringLiteral(QM_TEST_BINARY_DIR "/viewergif-probe.gif"));
  QFile f(QStringLiteral(QM_TEST_BINARY_DIR "/viewergif-probe.gif"));
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(reinterpret_cast<const char *>(data.data()), qint64(data.size()));
  f.close();
  return qtFrames(f.fileName());
}

// The first pixel where two pictures differ (fully transparent pixels are
// all alike), or "" when they agree.
std::string firstDifference(const QImage &ours, const QImage &theirs) {
  const QImage a = ours.convertToFormat(QImage::Format_ARGB32), b = theirs.convertToFormat(QImage::Format_ARGB32);
  if (a.size() != b.size())
    return "size " + std::to_string(a.width()) + "x" + std::to_string(a.height()) + " vs " + std::to_string(b.width()) +
           "x" + std::to_string(b.height());
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      if (qAlpha(p) == 0) p = 0;
      if (qAlpha(q) == 0) q = 0;
      if (p != q) {
        char text[80];
        std::snprintf(text, sizeof text, "(%d,%d): %08x vs %08x", x, y, p, q);
        return text;
      }
    }
  return "";
}

TEST(ViewerGifStructure, FramesLoopsAndDelaysFromTheFile) {
  const struct {
    const char *file;
    int frames, loops, width, height, delay2;
  } cases[] = {
      {"loop3.gif", 2, 3, 8, 6, 100},      {"noloop.gif", 2, 1, 8, 6, 100},           {"forever.gif", 2, 0, 8, 6, 0},
      {"frames300.gif", 256, 1, 2, 2, 50}, {"dispose-previous.gif", 3, 0, 8, 6, 100},
  };
  for (const auto &c : cases) {
    bool notAnimated = true;
    auto gif = TViewerGIF::CreateGifFromStream(fixture(c.file), notAnimated);
    ASSERT_TRUE(gif) << c.file;
    EXPECT_FALSE(notAnimated) << c.file;
    EXPECT_EQ(gif->FrameCount(), c.frames) << c.file;
    EXPECT_TRUE(gif->Animated()) << c.file;
    EXPECT_EQ(gif->LoopCount(), c.loops) << c.file;
    EXPECT_EQ(gif->ScreenWidth(), c.width) << c.file;
    EXPECT_EQ(gif->ScreenHeight(), c.height) << c.file;
    EXPECT_EQ(gif->Frame(2).FrameDelay, c.delay2) << c.file;
    EXPECT_EQ(gif->CurrentFrame(), 1);
    EXPECT_FALSE(gif->Empty());
    EXPECT_FALSE(gif->Visible()) << "made visible by the image that shows it";
  }
  auto previous = open(fixture("dispose-previous.gif"));
  const TFrame &f2 = previous->Frame(2);
  EXPECT_EQ(f2.FrameDisposal, 3);
  EXPECT_TRUE(f2.FrameTransparent);
  EXPECT_EQ(QRect(f2.FrameLeft, f2.FrameTop, f2.FrameWidth, f2.FrameHeight), QRect(2, 2, 4, 3));
  EXPECT_EQ(open(fixture("dispose-background.gif"))->Frame(2).FrameDisposal, 2);
  EXPECT_TRUE(previous->AnyTransparent());

  bool notAnimated = false;
  auto still = TViewerGIF::CreateGifFromFile(fixturePath("interlaced.gif"), notAnimated);
  ASSERT_TRUE(still);
  EXPECT_TRUE(notAnimated);
  EXPECT_TRUE(still->Frame(1).FrameInterlaced);
  EXPECT_EQ(TViewerGIF::CreateGifFromFile(fixturePath("missing.gif"), notAnimated), nullptr);

  std::vector<uint8_t> gix = fixture("loop3.gif");
  gix[2] = 'X';
  EXPECT_EQ(open(gix), nullptr);
}

// Qt restores a disposed area to the background colour under an opaque first
// frame, where the viewer clears it (and paints it black): that case is
// checked on its own below.
TEST(ViewerGifPixels, EveryFrameAgreesWithQtsReader) {
  for (const char *name : {"loop3.gif", "dispose-none.gif", "dispose-previous.gif", "transparent-background.gif",
                           "transparent-previous.gif", "interlaced.gif", "frames300.gif"}) {
    auto gif = open(fixture(name));
    ASSERT_TRUE(gif) << name;
    const std::vector<QImage> theirs = qtFrames(fixturePath(name));
    ASSERT_GE(int(theirs.size()), gif->FrameCount()) << name;
    for (int n = 1; n <= gif->FrameCount(); ++n) {
      gif->SetCurrentFrame(n);
      EXPECT_EQ(firstDifference(gif->Surface(), theirs[size_t(n - 1)]), "") << name << " frame " << n;
    }
  }
}

TEST(ViewerGifPixels, InterlacedRowsLandInOrder) {
  auto gif = open(fixture("interlaced.gif"));
  ASSERT_TRUE(gif);
  const TFrame &f = gif->Frame(1);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(f.Image.pixel(x, y), f.Colours[size_t(y)]) << x << "," << y;
}

TEST(ViewerGifPixels, MaskIsWhiteExactlyAtTheTransparentIndex) {
  auto gif = open(fixture("dispose-none.gif"));
  const TFrame &f = gif->Frame(2);  // blue 4x3 with a transparent top-left corner
  ASSERT_TRUE(f.FrameTransparent);
  const QImage mask = f.Mask(), picture = f.Picture();
  ASSERT_EQ(mask.size(), QSize(4, 3));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) {
      const bool hole = x == 0 && y == 0;
      EXPECT_EQ(mask.pixelIndex(x, y), hole ? 1 : 0) << x << "," << y;
      EXPECT_EQ(picture.pixel(x, y), hole ? qRgb(0, 0, 0) : qRgb(0, 0, 255)) << x << "," << y;
    }
  EXPECT_EQ(gif->Frame(1).Mask(), QImage());
  const QRgb hole = f.Colours[f.FrameTransparentIndex];
  EXPECT_EQ(qRgb(f.TransparentRed, f.TransparentGreen, f.TransparentBlue), hole);
}

TEST(ViewerGifPixels, DisposalRestoresOrClearsTheFramesArea) {
  // Frame 2 (blue, at 2,2, 4x3) is replaced by frame 3 (yellow, at 3,1, 4x3):
  // (2,3) lies under frame 2 only.
  const QPoint under2Only(2, 3);
  auto none = open(fixture("dispose-none.gif"));
  auto background = open(fixture("dispose-background.gif"));
  auto previous = open(fixture("dispose-previous.gif"));
  auto overTransparent = open(fixture("transparent-background.gif"));
  const QRgb before = previous->Surface().pixel(under2Only);
  for (TViewerGIF *g : {none.get(), background.get(), previous.get(), overTransparent.get()}) {
    g->SetCurrentFrame(2);
    EXPECT_EQ(g->Surface().pixel(under2Only), qRgb(0, 0, 255));
    g->SetCurrentFrame(3);
  }
  EXPECT_EQ(none->Surface().pixel(under2Only), qRgb(0, 0, 255));
  EXPECT_EQ(previous->Surface().pixel(under2Only), before);
  EXPECT_EQ(qAlpha(background->Surface().pixel(under2Only)), 0);
  EXPECT_EQ(qAlpha(overTransparent->Surface().pixel(under2Only)), 0);
}

QImage canvas(QSize size, QRgb colour) {
  QImage img(size, QImage::Format_RGB32);
  img.fill(colour);
  return img;
}

TEST(ViewerGifPainting, OpaqueFirstFrameScalesAsAnExactCopy) {
  auto gif = open(fixture("loop3.gif"));
  gif->SetVisible(true);
  const QImage theirs = qtFrames(fixturePath("loop3.gif")).front();
  QImage out = canvas(QSize(20, 16), qRgb(255, 0, 0));
  {
    QPainter p(&out);
    gif->PaintScaled(p, QRect(2, 2, 16, 12));
  }
  EXPECT_EQ(gif->PaintedRect(), QRect(2, 2, 16, 12));
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 20; ++x) {
      const bool inside = x >= 2 && x < 18 && y >= 2 && y < 14;
      const QRgb want = inside ? theirs.pixel((x - 2) / 2, (y - 2) / 2) : qRgb(255, 0, 0);
      ASSERT_EQ(out.pixel(x, y), want) << x << "," << y;
    }
}

TEST(ViewerGifPainting, TransparentPixelsShowTheBackgroundAndNothingWhenHidden) {
  auto gif = open(fixture("transparent-background.gif"));  // red left half, transparent right half
  QImage out = canvas(QSize(8, 6), qRgb(0, 0, 0));
  {
    QPainter p(&out);
    p.fillRect(out.rect(), QBrush(Qt::green, Qt::Dense4Pattern));  // a tiled background
  }
  const QImage background = out;
  {
    QPainter p(&out);
    gif->PaintScaled(p, out.rect());
  }
  EXPECT_EQ(out, background) << "not visible yet";
  gif->SetVisible(true);
  {
    QPainter p(&out);
    gif->PaintScaled(p, out.rect());
  }
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x)
      ASSERT_EQ(out.pixel(x, y), x < 4 ? qRgb(255, 0, 0) : background.pixel(x, y)) << x << "," << y;
}

TEST(ViewerGifPainting, OpaqueFirstFrameShowsClearedAreasBlack) {
  auto gif = open(fixture("opaque-then-background.gif"));
  ASSERT_TRUE(gif && gif->AnyTransparent());
  gif->SetVisible(true);
  gif->SetCurrentFrame(2);
  gif->SetCurrentFrame(3);  // frame 2's whole area was cleared
  QImage out = canvas(QSize(9, 7), qRgb(255, 0, 0));
  {
    QPainter p(&out);
    gif->PaintScaled(p, out.rect());
  }
  const QRect third = gif->Frame(3).rect();
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x)
      ASSERT_EQ(out.pixel(x, y), third.contains(x, y) ? qRgb(255, 255, 0) : qRgb(0, 0, 0)) << x << "," << y;
}

TEST(ViewerGifPainting, HugeTargetsAreScaledNotComposed) {
  auto gif = open(fixture("transparent-background.gif"));
  gif->SetVisible(true);
  QImage out = canvas(QSize(10, 10), qRgb(0, 0, 255));
  {
    QPainter p(&out);
    gif->PaintScaled(p, QRect(0, 0, 30000, 30000));  // only the top-left corner lands on the canvas
  }
  EXPECT_EQ(gif->Surface().size(), QSize(8, 6));
  EXPECT_EQ(out.pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(out.pixel(9, 9), qRgb(255, 0, 0));
}

TEST(ViewerGifStill, SingleFrameAsBitmapAndMask) {
  auto gif = open(fixture("transparent-background.gif"));
  auto picture = gif->StillPicture();
  auto mask = gif->StillMask();
  ASSERT_TRUE(picture && mask);
  EXPECT_EQ(picture->image().pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(picture->image().pixel(7, 0), qRgb(0, 0, 0));
  EXPECT_EQ(mask->image().pixelIndex(0, 0), 0);
  EXPECT_EQ(mask->image().pixelIndex(7, 0), 1);
  EXPECT_EQ(open(fixture("loop3.gif"))->StillMask(), nullptr);

  ByteWriter out;
  gif->saveToStream(out);
  TBitmap back;
  ByteReader in(out.data());
  back.loadFromStream(in);
  EXPECT_EQ(back.image().convertToFormat(QImage::Format_RGB32), picture->image().convertToFormat(QImage::Format_RGB32));

  TViewerGIF loaded;
  const std::vector<uint8_t> bytes = fixture("loop3.gif");
  ByteReader gifIn(bytes);
  loaded.loadFromStream(gifIn);
  EXPECT_EQ(loaded.FrameCount(), 2);
  std::vector<uint8_t> bad = bytes;
  bad[0] = 'X';
  ByteReader badIn(bad);
  EXPECT_ANY_THROW(loaded.loadFromStream(badIn));
  EXPECT_EQ(loaded.FrameCount(), 2) << "a failed read leaves the picture as it was";
}

// Steps until the picture changes or `limit` ticks of `tick` ms pass;
// returns the number of ticks taken (limit + 1 when nothing changed).
int ticksToChange(TViewerGIF &gif, FakeClock &clock, int tick, int limit) {
  for (int n = 1; n <= limit; ++n) {
    clock.now += tick;
    if (gif.Step()) return n;
  }
  return limit + 1;
}

TEST(ViewerGifTiming, FirstStepHoldsThenTheDelayPaces) {
  FakeClock clock;
  auto gif = open(fixture("loop3.gif"), clock.clock());  // 100 ms a frame
  gif->SetAnimate(true);
  EXPECT_TRUE(gif->SkipNextStep());
  clock.now += 50;
  EXPECT_FALSE(gif->Step());
  EXPECT_TRUE(gif->SkipNextStep()) << "before the delay nothing happens";
  clock.now += 50;
  EXPECT_FALSE(gif->Step());
  EXPECT_FALSE(gif->SkipNextStep()) << "the first due step only clears the hold";
  EXPECT_EQ(gif->CurrentFrame(), 1);
  clock.now += 50;
  EXPECT_FALSE(gif->Step());
  clock.now += 50;
  QImage out = canvas(QSize(8, 6), 0);
  QPainter p(&out);
  gif->PaintScaled(p, QRect(3, 4, 8, 6));
  EXPECT_TRUE(gif->PaintedFlag);
  EXPECT_EQ(gif->Step(), std::optional<QRect>(QRect(3, 4, 8, 6)));
  EXPECT_EQ(gif->CurrentFrame(), 2);
  gif->RecordPaint(QRect(7, 7, 16, 12));  // painted elsewhere through a canvas
  clock.now += 100;
  EXPECT_EQ(gif->Step(), std::optional<QRect>(QRect(7, 7, 16, 12)));

  FakeClock fast;
  auto zero = open(fixture("forever.gif"), fast.clock());  // delay 0
  zero->SetAnimate(true);
  EXPECT_EQ(ticksToChange(*zero, fast, 50, 10), 2) << "one tick holds frame 1";
  for (int i = 0; i < 5; ++i) EXPECT_EQ(ticksToChange(*zero, fast, 50, 10), 1) << i;
}

TEST(ViewerGifTiming, LoopCountDecidesWhereItStops) {
  const struct {
    const char *file;
    int changes;  // frame changes before it stops; -1: never stops
  } cases[] = {{"loop3.gif", 5}, {"noloop.gif", 1}, {"forever.gif", -1}};
  for (const auto &c : cases) {
    FakeClock clock;
    auto gif = open(fixture(c.file), clock.clock());
    gif->SetAnimate(true);
    int changes = 0;
    for (int i = 0; i < 1000 && gif->Animating(); ++i) {
      clock.now += 100;
      if (gif->Step()) ++changes;
    }
    if (c.changes < 0) {
      EXPECT_TRUE(gif->Animating()) << c.file;
      continue;
    }
    EXPECT_FALSE(gif->Animating()) << c.file;
    EXPECT_EQ(changes, c.changes) << c.file;
    EXPECT_EQ(gif->CurrentFrame(), gif->FrameCount()) << c.file << " stops on its last frame";
  }
}

TEST(ViewerGifTiming, SpeedScalesTheDelayAndZeroIsGuarded) {
  FakeClock clock;
  auto gif = open(fixture("loop3.gif"), clock.clock());
  gif->SetSpeed(200);  // 50 ms a frame
  gif->SetAnimate(true);
  EXPECT_EQ(ticksToChange(*gif, clock, 25, 20), 4) << "held once, then 50 ms";
  EXPECT_EQ(ticksToChange(*gif, clock, 25, 20), 2);
  gif->SetSpeed(0);
  EXPECT_EQ(gif->Speed(), 1);
  clock.now += 50;
  gif->Step();  // the next delay, 100 ms at 1 %, is 10 s
  EXPECT_EQ(ticksToChange(*gif, clock, 1000, 20), 10);
}

TEST(ViewerGifCopy, CopiesAnimateOnTheirOwn) {
  FakeClock clock;
  auto original = open(fixture("dispose-previous.gif"), clock.clock());
  original->SetCurrentFrame(2);
  auto copy = TViewerGIF::CreateCopy(*original);
  EXPECT_TRUE(copy->IsCopy());
  EXPECT_FALSE(original->IsCopy());
  EXPECT_EQ(copy->CurrentFrame(), 1);
  EXPECT_EQ(copy->FrameCount(), 3);
  auto fresh = open(fixture("dispose-previous.gif"));
  EXPECT_EQ(firstDifference(copy->Surface(), fresh->Surface()), "");
  copy->SetAnimate(true);
  for (int i = 0; i < 6; ++i) {
    clock.now += 100;
    copy->Step();
  }
  EXPECT_NE(copy->CurrentFrame(), 2);
  EXPECT_EQ(original->CurrentFrame(), 2);
  fresh->SetCurrentFrame(2);
  EXPECT_EQ(firstDifference(original->Surface(), fresh->Surface()), "") << "the original's surface is its own";
  original.reset();
  clock.now += 100;
  copy->Step();  // the copy outlives what it came from
  EXPECT_EQ(copy->FrameCount(), 3);
}

// ---- Hostile files, built byte by byte -------------------------------------

// Pixels as literal codes (minSize 2 or more), with a clear before the code
// size would grow: after clear - 1 codes it does.
std::vector<std::pair<int, int>> literalCodes(int minSize, const std::vector<int> &pixels) {
  const int clear = 1 << minSize, size = minSize + 1;
  std::vector<std::pair<int, int>> codes;
  for (size_t i = 0; i < pixels.size(); ++i) {
    if (i % size_t(clear - 2) == 0) codes.push_back({clear, size});
    codes.push_back({pixels[i], size});
  }
  codes.push_back({clear + 1, size});
  return codes;
}

struct GifBuilder {
  std::vector<uint8_t> bytes{'G', 'I', 'F', '8', '9', 'a'};

  GifBuilder &screen(int w, int h, int globalBits) {
    put16(w);
    put16(h);
    bytes.insert(bytes.end(), {uint8_t(globalBits ? 0x80 | (globalBits - 1) : 0), 0, 0});
    for (int i = 0; i < (globalBits ? 1 << globalBits : 0); ++i)
      bytes.insert(bytes.end(), {uint8_t(i * 40), uint8_t(255 - i * 40), uint8_t(i)});
    return *this;
  }
  GifBuilder &raw(std::initializer_list<uint8_t> b) {
    bytes.insert(bytes.end(), b);
    return *this;
  }
  GifBuilder &frame(int w, int h, bool interlaced, int minSize, const std::vector<std::pair<int, int>> &codes) {
    bytes.push_back(',');
    put16(0);
    put16(0);
    put16(w);
    put16(h);
    bytes.push_back(interlaced ? 0x40 : 0);
    const auto data = gif::test::packCodes(minSize, codes);
    bytes.insert(bytes.end(), data.begin(), data.end());
    return *this;
  }
  // A frame at (left, top) whose pixels are literal codes of 4 bits (the
  // screen's table has 16 colours).
  GifBuilder &frameAt(int left, int top, int w, int h, const std::vector<int> &pixels) {
    bytes.push_back(',');
    for (const int v : {left, top, w, h}) put16(v);
    bytes.push_back(0);
    const auto data = gif::test::packCodes(4, literalCodes(4, pixels));
    bytes.insert(bytes.end(), data.begin(), data.end());
    return *this;
  }
  // The graphic control extension before a frame; `transparent` -1 for none.
  GifBuilder &control(int disposal, int transparent = -1, int delay = 10) {
    return raw({0x21, 0xF9, 4, uint8_t(disposal << 2 | (transparent >= 0 ? 1 : 0)), uint8_t(delay), 0,
                uint8_t(std::max(transparent, 0)), 0});
  }
  GifBuilder &loops(int count) {
    raw({0x21, 0xFF, 11});
    for (const char c : std::string_view("NETSCAPE2.0")) bytes.push_back(uint8_t(c));
    return raw({3, 1, uint8_t(count), uint8_t(count >> 8), 0});
  }
  std::vector<uint8_t> end() {
    bytes.push_back(';');
    return bytes;
  }
  void put16(int v) { bytes.insert(bytes.end(), {uint8_t(v), uint8_t(v >> 8)}); }
};

// Palette index of each pixel of frame 1, by its colour in the frame's table
// (-1 for a colour not in it).
std::vector<int> indexes(const TViewerGIF &gif) {
  const TFrame &f = gif.Frame(1);
  std::vector<int> out;
  for (int y = 0; y < f.Image.height(); ++y)
    for (int x = 0; x < f.Image.width(); ++x) {
      const auto at = std::find(f.Colours.begin(), f.Colours.end(), f.Image.pixel(x, y));
      out.push_back(at == f.Colours.end() ? -1 : int(at - f.Colours.begin()));
    }
  return out;
}

TEST(ViewerGifHostile, BuiltFilesAgreeWithQtWhenValid) {
  const std::vector<int> pixels = {1, 2, 3, 0, 3, 2, 1, 0, 1, 1, 2, 2};
  for (int minSize : {2, 8}) {
    const auto gif = GifBuilder().screen(4, 3, 2).frame(4, 3, false, minSize, literalCodes(minSize, pixels)).end();
    auto ours = open(gif);
    ASSERT_TRUE(ours);
    EXPECT_EQ(indexes(*ours), pixels);
    const auto theirs = qtFrames(gif);
    ASSERT_EQ(theirs.size(), 1u);
    EXPECT_EQ(firstDifference(ours->Surface(), theirs[0]), "");
  }
  // One row interlaced: the passes that start below it are skipped.
  const auto oneRow = GifBuilder().screen(4, 1, 2).frame(4, 1, true, 2, literalCodes(2, {3, 2, 1, 3})).end();
  auto ours = open(oneRow);
  ASSERT_TRUE(ours);
  EXPECT_EQ(indexes(*ours), (std::vector<int>{3, 2, 1, 3}));
  EXPECT_EQ(firstDifference(ours->Surface(), qtFrames(oneRow).at(0)), "");
  // Two rows interlaced: row 1 comes from the fourth pass.
  auto twoRows = open(GifBuilder().screen(2, 2, 2).frame(2, 2, true, 2, literalCodes(2, {1, 2, 3, 3})).end());
  EXPECT_EQ(indexes(*twoRows), (std::vector<int>{1, 2, 3, 3}));
}

TEST(ViewerGifHostile, BadCodesEndTheFramesData) {
  const int clear = 4, end = 5;
  const struct {
    const char *what;
    std::vector<std::pair<int, int>> codes;
    std::vector<int> pixels;  // of a 4x1 frame
  } cases[] = {
      {"a code above the next free one", {{clear, 3}, {1, 3}, {7, 3}, {2, 3}, {2, 3}, {end, 3}}, {1, 0, 0, 0}},
      {"a first code above clear", {{clear, 3}, {6, 3}, {1, 3}, {end, 3}}, {0, 0, 0, 0}},
      {"a first code after clear above it", {{clear, 3}, {2, 3}, {clear, 3}, {7, 3}, {1, 3}}, {2, 0, 0, 0}},
      {"an early end", {{clear, 3}, {3, 3}, {end, 3}, {1, 3}}, {3, 0, 0, 0}},
      {"the code that is being defined", {{clear, 3}, {1, 3}, {6, 3}, {end, 3}}, {1, 1, 1, 0}},
      {"no end code", {{clear, 3}, {2, 3}, {2, 3}, {2, 3}}, {2, 2, 2, 0}},
      {"many clears first", {{clear, 3}, {clear, 3}, {clear, 3}, {1, 3}, {2, 3}, {3, 3}, {1, 4}}, {1, 2, 3, 1}},
  };
  for (const auto &c : cases) {
    auto gif = open(GifBuilder().screen(4, 1, 2).frame(4, 1, false, 2, c.codes).end());
    ASSERT_TRUE(gif) << c.what;
    EXPECT_EQ(indexes(*gif), c.pixels) << c.what;
  }
}

TEST(ViewerGifHostile, DeepChainsStayInTheStack) {
  // Repeating KwKwK codes build a chain as long as the table allows.
  std::vector<std::pair<int, int>> codes = {{256, 9}, {7, 9}};
  int next = 258, size = 9;
  while (next < 4096) {
    codes.push_back({next, size});
    if (++next == (1 << size) && size < 12) ++size;
  }
  for (int i = 0; i < 40; ++i) codes.push_back({4095, 12});
  // 7 once, chains of 2 to 3839 pixels, then 40 more of the longest: the
  // frame fills just before the data ends.
  auto gif = open(GifBuilder().screen(4096, 1837, 8).frame(4096, 1837, false, 8, codes).end());
  ASSERT_TRUE(gif);
  const QImage &image = gif->Frame(1).Image;
  EXPECT_EQ(image.pixel(4095, 1836), gif->Frame(1).Colours[7]);
  EXPECT_EQ(image.pixel(0, 0), gif->Frame(1).Colours[7]);
}

TEST(ViewerGifHostile, RefusedOrPartialButNeverOutOfBounds) {
  const auto pixels = literalCodes(2, {1, 1, 1, 1});
  const struct {
    const char *what;
    std::vector<uint8_t> data;
    int frames;  // 0: no image
  } cases[] = {
      {"code size 12", GifBuilder().screen(4, 1, 2).frame(4, 1, false, 12, {{4096, 13}}).end(), 0},
      {"code size 0", GifBuilder().screen(4, 1, 2).frame(4, 1, false, 0, {{1, 1}}).end(), 0},
      {"code size 9", GifBuilder().screen(4, 1, 2).frame(4, 1, false, 9, {{512, 10}}).end(), 0},
      {"a 65535 x 65535 frame", GifBuilder().screen(4, 1, 2).frame(65535, 65535, false, 2, pixels).end(), 0},
      {"a 65535 x 65535 screen", GifBuilder().screen(65535, 65535, 2).frame(4, 1, false, 2, pixels).end(), 0},
      {"a frame far off the screen",
       GifBuilder().screen(4, 1, 2).raw({',', 0xFF, 0xFF, 0xFF, 0xFF, 4, 0, 4, 0, 0, 2, 1, 0, 0}).end(), 0},
      {"no frame", GifBuilder().screen(4, 1, 2).end(), 0},
      {"a short NETSCAPE block",
       GifBuilder()
           .screen(4, 1, 2)
           .raw({'!', 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 1, 7, 0})
           .frame(4, 1, false, 2, pixels)
           .end(),
       1},
      {"an unknown extension label ends the blocks",
       GifBuilder()
           .screen(4, 1, 2)
           .frame(4, 1, false, 2, pixels)
           .raw({'!', 0x42, 1, 0, 0})
           .frame(4, 1, false, 2, pixels)
           .end(),
       1},
      {"stray zero bytes after a frame",
       GifBuilder().screen(4, 1, 2).frame(4, 1, false, 2, pixels).raw({0, 0}).frame(4, 1, false, 2, pixels).end(), 1},
  };
  for (const auto &c : cases) {
    auto gif = open(c.data);
    EXPECT_EQ(gif ? gif->FrameCount() : 0, c.frames) << c.what;
  }
  auto shortLoop = open(cases[7].data);
  ASSERT_TRUE(shortLoop);
  EXPECT_EQ(shortLoop->LoopCount(), 1);
}

TEST(ViewerGifHostile, MissingColourTablesAreBlack) {
  std::vector<int> pixels(8, 200);
  auto gif = open(GifBuilder().screen(4, 2, 0).frame(4, 2, false, 8, literalCodes(8, pixels)).end());
  ASSERT_TRUE(gif);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(gif->Frame(1).Image.pixel(x, y), qRgb(0, 0, 0));
  // A two-entry table and pixel 3: black, not a read past the table.
  auto small = open(GifBuilder().screen(2, 1, 1).frame(2, 1, false, 2, literalCodes(2, {1, 3})).end());
  ASSERT_TRUE(small);
  EXPECT_EQ(small->Frame(1).Image.pixel(0, 0), small->Frame(1).Colours[1]);
  EXPECT_EQ(small->Frame(1).Image.pixel(1, 0), qRgb(0, 0, 0));
}

TEST(ViewerGifBudget, FlatPicturesShowHoweverSmallTheirFiles) {
  for (const char *name : {"flat-2100.gif", "flat-3000.gif", "flat-4096.gif"}) {
    const std::vector<uint8_t> file = fixture(name);
    EXPECT_LT(file.size(), size_t(16) << 10) << name;
    auto gif = open(file);
    ASSERT_TRUE(gif) << name;
    const int side = gif->ScreenWidth();
    EXPECT_EQ(gif->ScreenHeight(), side) << name;
    EXPECT_EQ(gif->Surface().pixel(side - 1, side - 1), qRgb(128, 128, 128)) << name;
    EXPECT_EQ(firstDifference(gif->Surface(), qtFrames(fixturePath(name)).at(0)), "") << name;
    EXPECT_EQ(gif->PicturePixels(), 2 * int64_t(side) * side) << "the frame and the screen";
    EXPECT_EQ(gif->CopyPixels(), int64_t(side) * side) << "the screen";
  }
  // A frame one column past 16 M pixels is refused, before any is made.
  EXPECT_EQ(open(GifBuilder().screen(4097, 4096, 2).frame(4097, 4096, false, 2, literalCodes(2, {1})).end()), nullptr);
}

TEST(ViewerGifBudget, ALongerFileBuysNoLargerPicture) {
  // Two frames of 16 M pixels that restore what they cover, on a screen of
  // 16 M: 80 M pixels of pictures. A long comment made the file pay for
  // them once; the picture's own bound refuses them however long the file.
  GifBuilder file;
  file.screen(4096, 4096, 2).raw({0x21, 0xFE});
  for (int i = 0; i < 400; ++i) {
    file.bytes.push_back(255);
    file.bytes.insert(file.bytes.end(), 255, 'c');
  }
  file.bytes.push_back(0);
  for (int i = 0; i < 2; ++i)
    file.raw({0x21, 0xF9, 4, 3 << 2, 0, 0, 0, 0}).frame(4096, 4096, false, 2, literalCodes(2, {1, 1, 1, 1}));
  const std::vector<uint8_t> bytes = file.end();
  ASSERT_GT(bytes.size(), size_t(100) << 10);
  EXPECT_EQ(open(bytes), nullptr);
}

int64_t pixelsOf(const QImage &image) { return int64_t(image.width()) * image.height(); }

TEST(ViewerGifBudget, SteppingHoldsNoPictureBeyondTheCeiling) {
  // A fuzzer's find: a 4096 x 4096 frame, then one that restores what it
  // covers, on a screen 4096 wide, looping: frames, copy and screen are the
  // ceiling exactly, and a step may not hold one picture more in passing.
  const QByteArray found = QByteArray::fromBase64(
      "R0lGODlhABAAAAAA/yH/C05FVFNDQVBFMi4wAwEAAAAsAAAAAAAQABAAAgKEAQAh+TIuMAMBAAAAIfkEAAoA/wAsAAAAAAAAAgKEAQAh+"
      "QQACgD/ACwAAAAAABAAEAAEAAIA/wAsAAAAAAAQABAAAoQB");
  // Empty frames that restore what they cover have nothing to keep.
  GifBuilder empty;
  empty.screen(4096, 4096, 2).frame(4096, 4096, false, 2, literalCodes(2, {1}));
  for (int i = 0; i < 3; ++i) empty.raw({0x21, 0xF9, 4, 3 << 2, 0, 0, 0, 0}).frame(0, 0, false, 2, literalCodes(2, {}));
  const struct {
    const char *what;
    std::vector<uint8_t> data;
  } cases[] = {
      {"the fuzzer's file", std::vector<uint8_t>(found.begin(), found.end())},
      {"empty frames restoring the screen", empty.end()},
  };
  for (const auto &c : cases) {
    FakeClock clock;
    const test::ResidentPeak peak;
    auto gif = open(c.data, clock.clock());
    ASSERT_TRUE(gif) << c.what;
    gif->SetAnimate(true);
    for (int i = 0; i < 2 * gif->FrameCount() + 2; ++i) {
      clock.now += 100000;
      gif->Step();
    }
    int64_t held = pixelsOf(gif->Surface());
    for (int n = 1; n <= gif->FrameCount(); ++n) held += pixelsOf(gif->Frame(n).Image) + pixelsOf(gif->Frame(n).Saved);
    EXPECT_EQ(held, gif->PicturePixels()) << c.what;
    EXPECT_LE(held, TViewerGIF::kMaxPicturePixels) << c.what;
    // Pictures made and dropped within a step count too; the slack is half
    // of one screen.
    EXPECT_LE(peak.growth(), TViewerGIF::kMaxPicturePixels * 4 + (int64_t(32) << 20)) << c.what;
  }
}

TEST(ViewerGifFiles, OnlyRegularFilesWithinTheCapAreRead) {
  QTemporaryDir dir;
  const QString fifo = dir.filePath("fifo.gif"), large = dir.filePath("large.gif");
  ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  {
    // A valid GIF at the start of a file one byte beyond the cap.
    QFile f(large);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const std::vector<uint8_t> gif = fixture("forever.gif");
    f.write(reinterpret_cast<const char *>(gif.data()), qint64(gif.size()));
    ASSERT_TRUE(f.resize(kMaxPictureFileBytes + 1));  // sparse: takes no disk
  }
  bool notAnimated = false;
  EXPECT_NE(TViewerGIF::CreateGifFromFile(fixturePath("forever.gif"), notAnimated), nullptr);
  for (const QString &path : {QStringLiteral("/dev/zero"), fifo, dir.path(), large}) {
    // In a child with bounds on its time and memory, so that a read that
    // never ends fails the test instead of holding it up.
    const int code = test::exitCodeInChild(
        [&] {
          if (test::kAddressSpaceBounds) test::boundAddressSpaceGrowth(size_t(512) << 20);
          bool single = false;
          return TViewerGIF::CreateGifFromFile(path, single) ? 1 : 0;
        },
        {std::chrono::seconds(10), std::chrono::seconds(10)});
    EXPECT_EQ(code, 0) << path.toStdString();
  }
}

TEST(ViewerGifHostile, EveryTruncationIsHandled) {
  const std::vector<uint8_t> whole = fixture("dispose-previous.gif");
  int withFrames = 0;
  for (size_t n = 0; n < whole.size(); ++n) {
    const std::span<const uint8_t> cut(whole.data(), n);
    auto gif = open(cut);
    if (!gif) continue;
    ++withFrames;
    EXPECT_GE(gif->FrameCount(), 1) << n;
    EXPECT_LE(gif->FrameCount(), 3) << n;
    gif->SetVisible(true);
    QImage out = canvas(QSize(8, 6), 0);
    QPainter p(&out);
    gif->PaintScaled(p, out.rect());
    for (int f = 1; f <= gif->FrameCount(); ++f) gif->SetCurrentFrame(f);
  }
  EXPECT_GT(withFrames, 0) << "a file cut inside its later frames keeps its first";
  // Cut inside frame 1's descriptor or colour data: no image.
  EXPECT_EQ(open(std::span(whole.data(), 13)), nullptr);
  EXPECT_EQ(open(std::span(whole.data(), 5)), nullptr);
}

// ---- Looping ---------------------------------------------------------------

// A w x h frame's pixels: colour `first` in the top-left corner, then each
// pixel one colour on (mod 15, so 15 stays for the holes); every `hole`-th
// pixel (0: none) is colour 15.
std::vector<int> pattern(int w, int h, int first, int hole = 0) {
  std::vector<int> out;
  for (int i = 0; i < w * h; ++i) out.push_back(hole && i % hole == 0 ? 15 : (first + i) % 15);
  return out;
}

// The screen after each frame change of `passes` passes of the animation,
// frame 1 of the first pass as composed on load.
std::vector<QImage> screens(std::span<const uint8_t> data, int passes) {
  FakeClock clock;
  auto gif = open(data, clock.clock());
  if (!gif) return {};
  std::vector<QImage> out{gif->Surface().copy()};
  gif->SetAnimate(true);
  for (int tick = 0; tick < 1000 && int(out.size()) < passes * gif->FrameCount() && gif->Animating(); ++tick) {
    clock.now += 1000;
    if (gif->Step()) out.push_back(gif->Surface().copy());
  }
  return out;
}

// On an 8 x 6 screen whose first frame leaves some of it uncovered or clear.
struct LoopCase {
  const char *what;
  std::vector<uint8_t> gif;
};
std::vector<LoopCase> loopCases() {
  const auto start = [] { return GifBuilder().screen(8, 6, 4); };
  return {
      {"a first frame that covers part of the screen", start()
                                                           .loops(0)
                                                           .frameAt(0, 0, 3, 2, pattern(3, 2, 1))
                                                           .control(1)
                                                           .frameAt(2, 1, 5, 4, pattern(5, 4, 4))
                                                           .control(0)
                                                           .frameAt(5, 3, 3, 3, pattern(3, 3, 9))
                                                           .end()},
      {"a transparent first frame", start()
                                        .loops(0)
                                        .control(1, 15)
                                        .frameAt(0, 0, 8, 6, pattern(8, 6, 2, 3))
                                        .control(1)
                                        .frameAt(1, 1, 6, 4, pattern(6, 4, 7))
                                        .control(1, 15)
                                        .frameAt(3, 2, 4, 4, pattern(4, 4, 5, 2))
                                        .end()},
      {"a first frame that restores what it covers", start()
                                                         .loops(0)
                                                         .control(3)
                                                         .frameAt(1, 1, 4, 3, pattern(4, 3, 3))
                                                         .control(1)
                                                         .frameAt(2, 2, 5, 3, pattern(5, 3, 8))
                                                         .control(1, 15)
                                                         .frameAt(0, 3, 6, 3, pattern(6, 3, 11, 4))
                                                         .end()},
      {"a last frame that restores what it covers", start()
                                                        .loops(0)
                                                        .control(1, 15)
                                                        .frameAt(0, 0, 6, 4, pattern(6, 4, 1, 2))
                                                        .control(1)
                                                        .frameAt(3, 2, 5, 4, pattern(5, 4, 6))
                                                        .control(3, 15)
                                                        .frameAt(2, 1, 4, 4, pattern(4, 4, 12, 3))
                                                        .end()},
      {"a middle frame that restores and one that clears", start()
                                                               .loops(2)
                                                               .control(1)
                                                               .frameAt(0, 0, 4, 6, pattern(4, 6, 2))
                                                               .control(3, 15)
                                                               .frameAt(2, 1, 5, 4, pattern(5, 4, 9, 2))
                                                               .control(2)
                                                               .frameAt(4, 2, 4, 4, pattern(4, 4, 13))
                                                               .control(1, 15)
                                                               .frameAt(1, 4, 7, 2, pattern(7, 2, 4, 3))
                                                               .end()},
  };
}

TEST(ViewerGifLooping, EveryPassShowsWhatTheFirstShowed) {
  for (const LoopCase &c : loopCases()) {
    SCOPED_TRACE(c.what);
    auto gif = open(c.gif);
    ASSERT_TRUE(gif);
    const int count = gif->FrameCount();
    const std::vector<QImage> shown = screens(c.gif, 2);
    ASSERT_EQ(int(shown.size()), 2 * count);
    for (int n = 0; n < count; ++n)
      EXPECT_EQ(firstDifference(shown[size_t(count + n)], shown[size_t(n)]), "") << "frame " << n + 1;
    // Frame by frame, as a layout restarts an animation, the same.
    for (int pass = 0; pass < 2; ++pass)
      for (int n = 1; n <= count; ++n) {
        gif->SetCurrentFrame(n);
        EXPECT_EQ(firstDifference(gif->Surface(), shown[size_t(n - 1)]), "") << "pass " << pass << " frame " << n;
      }
    // A relayout restarts from whatever frame shows, the middle ones too.
    for (int from = 2; from <= count; ++from) {
      gif->SetCurrentFrame(from);
      gif->SetCurrentFrame(1);
      EXPECT_EQ(firstDifference(gif->Surface(), shown[0]), "") << "restarted from frame " << from;
    }
  }
}

// The copy a frame keeps of what lies under it is written over on later
// turns: on a turn that reaches the frame by another way, it restores what
// lay under it then, as a first copy would.
TEST(ViewerGifLooping, ARestoringFrameKeepsWhatLayUnderItOnEveryTurn) {
  // Frame 3 restores what it covers: the second time it comes after frame
  // 1 alone, so what it keeps differs from the first time.
  const std::vector<uint8_t> data = GifBuilder()
                                        .screen(8, 6, 4)
                                        .loops(0)
                                        .control(1, 15)
                                        .frameAt(0, 0, 8, 6, pattern(8, 6, 1, 4))
                                        .control(1)
                                        .frameAt(2, 1, 5, 4, pattern(5, 4, 6))
                                        .control(3, 15)
                                        .frameAt(3, 2, 4, 3, pattern(4, 3, 11, 5))
                                        .control(1)
                                        .frameAt(0, 5, 2, 1, pattern(2, 1, 3))
                                        .end();
  auto turned = open(data);
  ASSERT_TRUE(turned);
  for (const int n : {2, 3, 4, 1, 3, 4}) turned->SetCurrentFrame(n);
  auto fresh = open(data);
  for (const int n : {3, 4}) fresh->SetCurrentFrame(n);
  EXPECT_EQ(firstDifference(turned->Surface(), fresh->Surface()), "");
  EXPECT_NE(firstDifference(turned->Surface(), screens(data, 1).back()), "")
      << "the turn that skips frame 2 must show something else, or the case shows nothing";
}

}  // namespace
}  // namespace qm
