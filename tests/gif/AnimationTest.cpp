// Animated pictures: frame order, delays, loop counts and disposal methods
// as painters play them, stopping and destroying pictures while painters
// run, and a widget repainted from the painter's back buffer.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <vector>

#include "gif/GIFException.h"
#include "gif/GIFExtensions.h"
#include "gif/GIFFrame.h"
#include "gif/GIFPicture.h"
#include "platform/picture/Bitmap.h"
#include "platform/thread/SyncQueue.h"
#include "platform/thread/ThreadPriority.h"
#include "support/Patience.h"

namespace qm::gif {
namespace {

// Time advances only by the waits the painters ask for. Gated, a wait
// returns only after the test has granted a tick.
class FakeClock : public PainterClock {
 public:
  // The clock installs itself as the painter clock for its whole life and sets it back to null
  // when destroyed. Each test declares the clock before the picture, so the picture and its
  // painters are destroyed while the clock is still installed.
  explicit FakeClock(bool gated = false) : gated_(gated) { setPainterClock(this); }
  ~FakeClock() override { setPainterClock(nullptr); }
  int64_t nowMs() override {
    std::lock_guard lock(mutex_);
    return now_;
  }
  // Returns true when the event fires and false when the wait times out. An unbounded wait (ms <
  // 0) polls the event every real millisecond without end. A timed wait, ungated, polls once
  // without blocking and then jumps fake time ahead by ms: wait(e, 120) at time 0 returns false
  // with now at 120. Gated, it keeps polling until tick() has granted a tick, uses that one tick
  // and then adds ms.
  bool wait(WakeEvent &event, int64_t ms) override {
    for (;;) {
      if (event.wait(ms < 0 || gated_ ? 1 : 0)) return true;
      if (ms < 0) continue;
      std::lock_guard lock(mutex_);
      if (!gated_ || ticks_ > 0) {
        if (gated_) --ticks_;
        now_ += ms;
        return false;
      }
    }
  }
  // Advances fake time at once, without using a tick even when gated.
  void sleep(int64_t ms) override {
    std::lock_guard lock(mutex_);
    now_ += ms;
  }
  // Ticks add up, so two calls let two gated waits elapse.
  void tick() {
    std::lock_guard lock(mutex_);
    ++ticks_;
  }

 private:
  std::mutex mutex_;
  // Starts at 0, so every recorded time counts milliseconds from the clock's creation.
  int64_t now_ = 0;
  int ticks_ = 0;
  bool gated_;
};

// Runs the GUI thread's events until `done` holds; false when it never
// does (a safety net against hanging, not a timing check).
bool pumpUntil(const std::function<bool()> &done) {
  // Each poll runs pending Qt events, then the SyncQueue's queued work, then sleeps about a
  // millisecond so that painter threads get time to run.
  return test::waitUntil(done, [] {
    QCoreApplication::processEvents();
    SyncQueue::instance().pump();
    test::sleepAMillisecond();
  });
}

const QRgb kRed = qRgb(255, 0, 0), kBlue = qRgb(0, 0, 255), kGrey = qRgb(51, 51, 51), kGreen = qRgb(0, 255, 0),
           kYellow = qRgb(255, 255, 0);

// A frame of one cube colour, with a graphic control extension.
std::unique_ptr<TGIFFrame> solidFrame(TGIFPicture &pic, QRect area, QRgb colour, int delay, int disposal) {
  // The colour is filled into a 24-bit bitmap that is copied into the frame. The frame is placed
  // at the area's top-left corner, and its delay and disposal go into a graphic control extension
  // owned by the frame.
  TBitmap bmp(area.width(), area.height(), PixelFormat::Bit24);
  bmp.edit().fill(QColor(colour));
  auto frame = std::make_unique<TGIFFrame>(&pic);
  frame->copyFrom(bmp);
  frame->setLeft(area.left());
  frame->setTop(area.top());
  auto gce = std::make_unique<TGIFGraphicControlExtension>(frame.get());
  gce->setDelay(delay);
  gce->setDisposal(disposal);
  frame->extensions().add(std::move(gce));
  return frame;
}

// Attaches a loop-count application extension to one frame; the tests always put it on frame 0.
void addLoop(TGIFFrame &frame, int loops) {
  auto ext = std::make_unique<TGIFAppExtNSLoop>(&frame);
  ext->loops = loops;
  frame.extensions().add(std::move(ext));
}

// Full-screen frames of alternating colours.
void addFrames(TGIFPicture &pic, const std::vector<int> &delays) {
  // Even indices are red and odd ones blue, all 2x2 at the origin with disposal 1: {0, 2, 5000}
  // gives red, blue, red.
  for (size_t i = 0; i < delays.size(); ++i)
    pic.addFrame(solidFrame(pic, QRect(0, 0, 2, 2), i % 2 ? kBlue : kRed, delays[i], 1));
}

// Holds the frame index and fake-clock time of each OnPaint, plus how often the start, loop and
// end notifications fired.
struct Record {
  std::vector<int> frames;
  std::vector<int64_t> times;
  int starts = 0, loops = 0, ends = 0;
};

// The handlers capture r by reference, so r must outlive every painter of pic. With the default
// stopAfter of -1 the size never matches and the painter is never stopped.
void watch(TGIFPicture &pic, Record &r, int stopAfter = -1) {
  pic.OnStartPaint = [&r](TGIFPainter &) { ++r.starts; };
  pic.OnLoop = [&r](TGIFPainter &) { ++r.loops; };
  pic.OnEndPaint = [&r](TGIFPainter &) { ++r.ends; };
  pic.OnPaint = [&r, stopAfter](TGIFPainter &p) {
    r.frames.push_back(p.currentFrame());
    r.times.push_back(painterClock().nowMs());
    if (int(r.frames.size()) == stopAfter) p.stopPainting();
  };
}

// Draws onto an image canvas and lets the painter run until it ends.
void play(TGIFPicture &pic, QImage &canvas) {
  {
    // The QPainter is scoped so that it ends before pumping; draw only starts the painter, and the
    // pump then waits for the picture to report that it has none.
    QPainter p(&canvas);
    pic.draw(p, canvas.rect());
  }
  ASSERT_TRUE(pumpUntil([&] { return pic.painter() == nullptr; }));
}

TEST(Animation, DelaysFollowTheGraphicControlExtension) {
  struct Case {
    int delay;
    int syncUnits, asyncUnits;
  };
  // Each case gives a delay and the units expected for a synchronous and an asynchronous painter.
  // Delays 1 to 3 become 3 units, 0 becomes 10, 7 stays 7, and only the synchronous painter caps
  // 5000 at 1000.
  for (const Case &c : std::vector<Case>{{0, 10, 10}, {1, 3, 3}, {2, 3, 3}, {3, 3, 3}, {7, 7, 7}, {5000, 1000, 5000}}) {
    TGIFPicture pic;
    auto frame = solidFrame(pic, QRect(0, 0, 1, 1), kRed, c.delay, 1);
    EXPECT_EQ(frameDelayUnits(*frame, true), c.syncUnits) << c.delay;
    EXPECT_EQ(frameDelayUnits(*frame, false), c.asyncUnits) << c.delay;
  }
  struct Wait {
    int units;
    int64_t lateness;
    int speed;
    int64_t ms;
  };
  // From the table, a unit is worth 12 ms at speed 100, so 10 units give 120 ms. Speed divides the
  // wait (200 gives 60, 300 gives 40, and 1 unit at 300 gives 4), and lateness is then subtracted,
  // even below zero: 120 - 200 = -80.
  for (const Wait &w : std::vector<Wait>{{10, 0, 100, 120},
                                         {10, 0, 200, 60},
                                         {3, 0, 100, 36},
                                         {10, 20, 100, 100},
                                         {10, 0, 300, 40},
                                         {1, 0, 300, 4},
                                         {10, 200, 100, -80}})
    EXPECT_EQ(frameWaitMs(w.units, w.lateness, w.speed), w.ms) << w.units << " " << w.lateness << " " << w.speed;
}

TEST(Animation, FramesPlayInOrderAtTheirDelays) {
  struct Case {
    bool async;
    int speed;
    std::vector<int64_t> times;
  };
  // Delays 0, 2 and 5000 (10, 3 and 5000 units; 1000 when synchronous),
  // played twice; a synchronous painter first waits one unit.
  const std::vector<Case> cases = {
      {true, 100, {0, 120, 156, 60156, 60276, 60312}},
      {true, 200, {0, 60, 78, 30078, 30138, 30156}},
      {false, 100, {12, 132, 168, 12168, 12288, 12324}},
      {false, 200, {6, 66, 84, 6084, 6144, 6162}},
  };
  // Worked for asynchronous play at speed 100: waits of 120, 36 and 60000 ms give frame times 0,
  // 120, 156, 60156, then 60276 and 60312 on the second pass. A synchronous painter waits 12 ms
  // first and uses 12000 for the capped delay.
  for (const Case &c : cases) {
    FakeClock clock;
    TGIFPicture pic;
    addFrames(pic, {0, 2, 5000});
    // A count of 2 plays the sequence twice, which shows as one OnLoop between the passes.
    addLoop(pic.images().frames(0), 2);
    pic.SpeedPercent = c.speed;
    pic.DrawOptions = DrawOption::Animate | DrawOption::Loop;
    pic.DrawOptions.setFlag(DrawOption::Async, c.async);
    Record r;
    watch(pic, r);
    QImage canvas(2, 2, QImage::Format_RGB32);
    play(pic, canvas);
    EXPECT_EQ(r.frames, (std::vector<int>{0, 1, 2, 0, 1, 2})) << c.async << " " << c.speed;
    EXPECT_EQ(r.times, c.times) << c.async << " " << c.speed;
    EXPECT_EQ(r.starts, 1);
    EXPECT_EQ(r.loops, 1);
    EXPECT_EQ(r.ends, 1);
    // The last frame stays in the back buffer and reaches the canvas.
    EXPECT_EQ(pic.bitmap()->image().pixel(1, 1), kRed);
  }
}

TEST(Animation, LoopCountsAndLoopOptions) {
  struct Case {
    const char *what;
    bool async;
    int loops;  // -1: no loop extension
    DrawOptionSet options;
    int stopAfter;
    std::vector<int> frames;
    int ends;
  };
  const DrawOptionSet loop = DrawOption::Animate | DrawOption::Loop;
  // When a painter is stopped from OnPaint (stopAfter 7 and 5), OnEndPaint never fires, hence ends
  // 0. Count 0 loops only for an asynchronous painter; a synchronous one plays it once.
  const std::vector<Case> cases = {
      {"count 0 plays without end when asynchronous", true, 0, loop, 7, {0, 1, 0, 1, 0, 1, 0}, 0},
      {"count 0 plays once when synchronous", false, 0, loop, -1, {0, 1}, 1},
      {"count 3 plays three times", true, 3, loop, -1, {0, 1, 0, 1, 0, 1}, 1},
      {"count 3 synchronous", false, 3, loop, -1, {0, 1, 0, 1, 0, 1}, 1},
      {"without the loop option the frames play once", true, 2, DrawOption::Animate, -1, {0, 1}, 1},
      {"no extension plays once", true, -1, loop, -1, {0, 1}, 1},
      {"loop forever", false, -1, loop | DrawOption::LoopForever, 5, {0, 1, 0, 1, 0}, 0},
  };
  for (const Case &c : cases) {
    FakeClock clock;
    TGIFPicture pic;
    // Two frames with 4-unit delays.
    addFrames(pic, {4, 4});
    if (c.loops >= 0) addLoop(pic.images().frames(0), c.loops);
    pic.DrawOptions = c.options;
    pic.DrawOptions.setFlag(DrawOption::Async, c.async);
    Record r;
    watch(pic, r, c.stopAfter);
    QImage canvas(2, 2, QImage::Format_RGB32);
    play(pic, canvas);
    EXPECT_EQ(r.frames, c.frames) << c.what;
    EXPECT_EQ(r.ends, c.ends) << c.what;
  }
}

TEST(Animation, DisposalMethodsOnPixels) {
  // Frame 0 fills the 3x1 screen in red with the disposal under test;
  // frame 1 puts blue in the middle (disposal 2, so that every painter has
  // a background buffer). The canvas is grey, the background colour green.
  struct Case {
    int disposal;
    bool transparent;
    std::vector<QRgb> afterFirst, afterSecond;
  };
  // Disposals 0 and 1 keep red and 2 restores the green background, or the grey canvas when
  // Transparent is set. Disposal 3 brings back the grey canvas, while with disposal 5 the red
  // frame never shows in the buffer.
  const std::vector<Case> cases = {
      {0, false, {kRed, kRed, kRed}, {kRed, kBlue, kRed}},     {1, false, {kRed, kRed, kRed}, {kRed, kBlue, kRed}},
      {2, false, {kRed, kRed, kRed}, {kGreen, kBlue, kGreen}}, {2, true, {kRed, kRed, kRed}, {kGrey, kBlue, kGrey}},
      {3, false, {kRed, kRed, kRed}, {kGrey, kBlue, kGrey}},   {5, false, {kGrey, kGrey, kGrey}, {kGrey, kBlue, kGrey}},
  };
  auto row = [](const QImage &img) {
    std::vector<QRgb> px;
    // Alpha is forced to full so that the buffer's pixels compare equal to the qRgb constants
    // whatever its alpha byte holds.
    for (int x = 0; x < img.width(); ++x) px.push_back(img.pixel(x, 0) | 0xFF000000u);
    return px;
  };
  for (bool async : {true, false})
    for (const Case &c : cases) {
      FakeClock clock;
      TGIFPicture pic;
      pic.addFrame(solidFrame(pic, QRect(0, 0, 3, 1), kRed, 5, c.disposal));
      pic.addFrame(solidFrame(pic, QRect(1, 0, 1, 1), kBlue, 5, 2));
      // The same red, green and blue as kGreen, without the alpha byte.
      pic.Background = 0x0000FF00;
      pic.DrawOptions = DrawOption::Animate;
      pic.DrawOptions.setFlag(DrawOption::Async, async).setFlag(DrawOption::Transparent, c.transparent);
      std::vector<std::vector<QRgb>> shown;
      // shown[0] is taken from the back buffer when frame 1 is announced, while it still holds
      // frame 0, and shown[1] when painting ends.
      pic.OnPaint = [&](TGIFPainter &p) {
        if (p.currentFrame() == 1) shown.push_back(row(pic.bitmap()->image()));
      };
      pic.OnEndPaint = [&](TGIFPainter &) { shown.push_back(row(pic.bitmap()->image())); };
      QImage canvas(3, 1, QImage::Format_RGB32);
      canvas.fill(kGrey);
      play(pic, canvas);
      ASSERT_EQ(shown.size(), 2u) << c.disposal;
      EXPECT_EQ(shown[0], c.afterFirst) << "disposal " << c.disposal << " async " << async;
      EXPECT_EQ(shown[1], c.afterSecond) << "disposal " << c.disposal << " async " << async;
    }
}

// A single frame is drawn straight onto the canvas: no painter is made and OnStartPaint never
// fires. The 2x2 frame is scaled to the 4x4 rect, which is why the far corner (3, 3) is blue.
TEST(Animation, OneFramePicturesDrawWithoutAPainter) {
  TGIFPicture pic;
  pic.addFrame(solidFrame(pic, QRect(0, 0, 2, 2), kBlue, 5, 1));
  int starts = 0;
  pic.OnStartPaint = [&](TGIFPainter &) { ++starts; };
  QImage canvas(4, 4, QImage::Format_RGB32);
  canvas.fill(kGrey);
  {
    QPainter p(&canvas);
    pic.draw(p, canvas.rect());
  }
  EXPECT_EQ(starts, 0);
  EXPECT_EQ(pic.painter(), nullptr);
  EXPECT_EQ(canvas.pixel(3, 3), kBlue);
}

TEST(Animation, StoppingOrDestroyingWhilePainting) {
  enum class How { Destroy, Clear, StopFromNotification, DestroyWhileWaitingWithoutEnd };
  // Each way ends a painter that plays a loop of count 0 under the picture's default draw options.
  for (How how : {How::Destroy, How::Clear, How::StopFromNotification, How::DestroyWhileWaitingWithoutEnd}) {
    FakeClock clock;
    auto pic = std::make_unique<TGIFPicture>();
    addFrames(*pic, {3, 3, 3});
    addLoop(pic->images().frames(0), 0);
    // Speed 0 is the case where the picture is destroyed while its painter waits, so only one
    // frame is waited for.
    if (how == How::DestroyWhileWaitingWithoutEnd) pic->SpeedPercent = 0;
    int frames = 0;
    pic->OnPaint = [&](TGIFPainter &) {
      ++frames;
      if (how == How::StopFromNotification && frames == 4) pic->stopPainter();
    };
    QImage canvas(2, 2, QImage::Format_RGB32);
    {
      QPainter p(&canvas);
      pic->draw(p, canvas.rect());
    }
    // Four frames means one frame past the end of the three-frame sequence, so the painter has
    // already looped.
    const int wanted = how == How::DestroyWhileWaitingWithoutEnd ? 1 : 4;
    ASSERT_TRUE(pumpUntil([&] { return frames >= wanted; }));
    switch (how) {
      case How::Destroy:
      // pic is declared after clock, so resetting it here, with its painter still running, happens
      // while the clock is still installed.
      case How::DestroyWhileWaitingWithoutEnd: pic.reset(); break;
      case How::Clear:
        // clear ends the painter before it returns, and drops all frames.
        pic->clear();
        EXPECT_EQ(pic->painter(), nullptr);
        EXPECT_TRUE(pic->isEmpty());
        break;
      case How::StopFromNotification:
        // The painter was stopped inside the fourth OnPaint, so no fifth frame may be counted.
        ASSERT_TRUE(pumpUntil([&] { return pic->painter() == nullptr; }));
        EXPECT_EQ(frames, 4);
        break;
    }
  }
}

TEST(Animation, AFailedFrameEndsThePainterAndIsRaisedByTheNextDraw) {
  for (bool async : {true, false}) {
    FakeClock clock;
    TGIFPicture pic;
    addFrames(pic, {3, 3});
    // No colour table anywhere: rendering the first frame fails.
    for (size_t i = 0; i < pic.images().count(); ++i) pic.images().frames(i).colorMap().clear();
    pic.DrawOptions = DrawOption::Animate | DrawOption::Loop;
    pic.DrawOptions.setFlag(DrawOption::Async, async);
    QImage canvas(2, 2, QImage::Format_RGB32);
    // This painter lives for the whole iteration, so both draws use it.
    QPainter p(&canvas);
    // Turns a GIFException thrown by draw into its message; an empty string means draw returned
    // normally.
    auto drawAndCatch = [&]() -> std::string {
      try {
        pic.draw(p, canvas.rect());
      } catch (const GIFException &e) {
        return e.what();
      }
      return {};
    };
    std::string message = drawAndCatch();
    // An asynchronous painter fails on its own thread, so the first draw returns quietly and the
    // error is only raised by the next draw once the painter has ended. A synchronous draw throws
    // at once.
    if (async) {
      EXPECT_EQ(message, "");
      ASSERT_TRUE(pumpUntil([&] { return pic.painter() == nullptr; }));
      message = drawAndCatch();
    }
    EXPECT_EQ(message, "No global or local color table defined") << async;
    EXPECT_EQ(pic.painter(), nullptr);
  }
}

class PictureWidget : public QWidget {
 public:
  explicit PictureWidget(TGIFPicture &pic) : pic_(pic) {}

 protected:
  // Every paint event draws the picture over the widget's whole rect.
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    pic_.draw(p, rect());
  }

 private:
  TGIFPicture &pic_;
};

TEST(Animation, WidgetRepaintsFromTheBackBufferAsFramesArrive) {
  // The gated clock holds the painter at frame 0 until the test ticks.
  FakeClock clock(true);
  TGIFPicture pic;
  pic.addFrame(solidFrame(pic, QRect(0, 0, 4, 4), kRed, 5, 1));
  pic.addFrame(solidFrame(pic, QRect(2, 0, 2, 4), kYellow, 5, 1));
  addLoop(pic.images().frames(0), 0);
  int changes = 0;
  PictureWidget widget(pic);
  // Each change both counts and schedules a repaint, so every grab after a change shows the newest
  // back buffer.
  pic.OnChange = [&] {
    ++changes;
    widget.update();
  };
  widget.resize(8, 8);
  widget.show();
  // Showing the widget paints it, which starts the painter; the first change follows frame 0.
  ASSERT_TRUE(pumpUntil([&] { return changes >= 1; }));
  QImage shot = widget.grab().toImage();
  // The 4x4 picture is scaled onto the 8x8 widget, so (1, 1) shows picture pixel (0, 0) and (6, 6)
  // shows (3, 3), which frame 1 (columns 2 and 3) turns yellow.
  EXPECT_EQ(shot.pixel(1, 1), kRed);
  EXPECT_EQ(shot.pixel(6, 6), kRed);
  // One tick lets the wait after frame 0 elapse, so frame 1 gets drawn.
  clock.tick();
  ASSERT_TRUE(pumpUntil([&] { return changes >= 2; }));
  shot = widget.grab().toImage();
  EXPECT_EQ(shot.pixel(1, 1), kRed);
  EXPECT_EQ(shot.pixel(6, 6), kYellow);
  // stopPainters ends the painter before it returns.
  pic.stopPainters();
  EXPECT_EQ(pic.painter(), nullptr);
}

TEST(Animation, APictureFreedFromItsOwnNotificationLetsItsPainterEnd) {
  enum class From { Paint, Change };
  for (bool async : {true, false})
    for (From from : {From::Paint, From::Change}) {
      FakeClock clock;
      auto pic = std::make_unique<TGIFPicture>();
      addFrames(*pic, {3, 3, 3});
      addLoop(pic->images().frames(0), 0);
      pic->DrawOptions = DrawOption::Animate | DrawOption::Loop;
      pic->DrawOptions.setFlag(DrawOption::Async, async);
      int calls = 0;
      // Dropped at the second frame, while the painter plays.
      auto drop = [&] {
        if (++calls == 2) pic.reset();
      };
      // OnChange takes no arguments, so drop can be assigned to it as it is.
      if (from == From::Paint) pic->OnPaint = [&](TGIFPainter &) { drop(); };
      else pic->OnChange = drop;
      QImage canvas(2, 2, QImage::Format_RGB32);
      {
        QPainter p(&canvas);
        pic->draw(p, canvas.rect());
      }
      const char *what = from == From::Paint ? "from OnPaint" : "from OnChange";
      ASSERT_TRUE(pumpUntil([&] { return !pic; })) << what << " async " << async;
      // The painter left behind ends by itself and is freed.
      ASSERT_TRUE(pumpUntil([&] { return detachedPainterCount() == 0; })) << what << " async " << async;
      // Exactly two calls: once the picture is freed, no notification reaches the test again.
      EXPECT_EQ(calls, 2) << what << " async " << async;
    }
}

// Records the nice value of the thread that waits for its next frame.
class NiceRecordingClock : public FakeClock {
 public:
  // errno is cleared first because getpriority can return -1 as a real nice value; only when errno
  // stays 0 is the result recorded. SYS_gettid gives the calling thread's id, which Linux accepts
  // with PRIO_PROCESS to read that one thread.
  bool wait(WakeEvent &event, int64_t ms) override {
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)));
    if (errno == 0) painterNice = nice;
    return FakeClock::wait(event, ms);
  }
  // Records which thread waits for render work, then waits as the base clock does.
  bool waitForWork(WorkSemaphore &work, int64_t ms) override {
    renderThread = id_t(syscall(SYS_gettid));
    return PainterClock::waitForWork(work, ms);
  }
  // -100 lies outside the nice range of -20 to 19, so it marks a value never read.
  std::atomic<int> painterNice{-100};
  std::atomic<id_t> renderThread{0};
};

int niceOf(id_t thread) {
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, thread);
  // Returns -100 when the thread's nice value can't be read.
  return errno == 0 ? nice : -100;
}

// A two-frame picture read from a file, so that no frame is rendered yet.
std::unique_ptr<TGIFPicture> unrenderedPicture() {
  TGIFPicture made;
  addFrames(made, {3, 3});
  ByteWriter out;
  made.saveToStream(out);
  auto pic = std::make_unique<TGIFPicture>();
  ByteReader in(out.data());
  pic->loadFromStream(in);
  return pic;
}

TEST(Animation, PaintersAndTheirRenderingRunAtThePainterPriority) {
  // The process's own nice value is the base that priorities 1 to 3 are counted from.
  const int base = niceOf(id_t(getpid()));
  ASSERT_NE(base, -100);
  struct Case {
    uint8_t priority;
    int nice;
  } cases[] = {{0, 19}, {1, std::min(base + 10, 19)}, {2, std::min(base + 5, 19)}, {3, base}};
  for (const Case &c : cases) {
    NiceRecordingClock clock;
    auto pic = unrenderedPicture();
    pic->PainterPriority = c.priority;
    pic->DrawOptions = DrawOption::Async | DrawOption::Animate;
    // The pool renders the second frame ahead, on the GUI thread, while
    // its render thread waits at the painter's priority.
    int renderNice = -100;
    // Reads the render thread's nice value when rendering starts, but only once that thread has
    // been seen waiting for work.
    pic->OnProgress = [&](const void *, ProgressStage stage, int, const std::string &message) {
      if (message == "Rendering..." && stage == ProgressStage::Starting && clock.renderThread != 0)
        renderNice = niceOf(clock.renderThread);
    };
    QImage canvas(2, 2, QImage::Format_RGB32);
    play(*pic, canvas);
    EXPECT_EQ(clock.painterNice, c.nice) << int(c.priority);
    // Render threads take a request's priority only where they can come
    // back from it (as root in CI).
    ASSERT_NE(renderNice, -100) << "the pool rendered the second frame";
    if (threadPriorityReversible()) {
      EXPECT_EQ(renderNice, c.nice) << int(c.priority);
      // Back to normal between requests.
      EXPECT_EQ(niceOf(clock.renderThread), base) << int(c.priority);
    }
  }
}

// Direct drawing paints the canvas image itself. After the translation by 1, the rect (1, 1, 2, 2)
// covers image pixels (2, 1) to (3, 2), and frame 1's column 1 lands on image x = 3.
TEST(Animation, DrawingDirectlyPaintsTheCanvasImageAsFramesArrive) {
  for (bool async : {true, false}) {
    FakeClock clock(true);
    TGIFPicture pic;
    pic.addFrame(solidFrame(pic, QRect(0, 0, 2, 2), kRed, 5, 1));
    pic.addFrame(solidFrame(pic, QRect(1, 0, 1, 2), kBlue, 5, 1));
    pic.DrawOptions = DrawOption::Animate | DrawOption::Direct;
    pic.DrawOptions.setFlag(DrawOption::Async, async);
    QImage canvas(6, 4, QImage::Format_RGB32);
    canvas.fill(kGrey);
    // Seen from the second frame's notification, before it is drawn.
    std::vector<QRgb> beforeSecond;
    pic.OnPaint = [&](TGIFPainter &p) {
      if (p.currentFrame() == 1) beforeSecond = {canvas.pixel(2, 1), canvas.pixel(3, 2)};
    };
    {
      QPainter p(&canvas);
      p.translate(1, 0);
      pic.draw(p, QRect(1, 1, 2, 2));  // (2, 1) to (3, 2) of the image
    }
    // The asynchronous case waits for frame 0 to reach the canvas, then ticks once so that frame 1
    // follows. The synchronous draw has both frames on the canvas by the time it returns, as the
    // checks below show.
    if (async) {
      ASSERT_TRUE(pumpUntil([&] { return canvas.pixel(3, 2) == kRed; }));
      clock.tick();
      ASSERT_TRUE(pumpUntil([&] { return pic.painter() == nullptr; }));
    }
    EXPECT_EQ(beforeSecond, (std::vector<QRgb>{kRed, kRed})) << async;
    EXPECT_EQ(canvas.pixel(2, 1), kRed) << async;
    EXPECT_EQ(canvas.pixel(3, 2), kBlue) << async;
    // Pixels outside the target rect stay grey.
    EXPECT_EQ(canvas.pixel(1, 1), kGrey) << async;
    EXPECT_EQ(canvas.pixel(4, 2), kGrey) << async;
  }
}

TEST(Animation, DrawingDirectlyOnAWidgetsCanvasUsesTheBackBuffer) {
  FakeClock clock(true);
  TGIFPicture pic;
  pic.addFrame(solidFrame(pic, QRect(0, 0, 2, 2), kRed, 5, 1));
  pic.addFrame(solidFrame(pic, QRect(1, 0, 1, 2), kBlue, 5, 1));
  pic.DrawOptions = DrawOption::Async | DrawOption::Animate | DrawOption::Direct;
  QPixmap pixmap(2, 2);
  pixmap.fill(kGrey);
  {
    QPainter p(&pixmap);
    pic.draw(p, pixmap.rect());  // waits for the first frame, then shows it
  }
  EXPECT_EQ(pixmap.toImage().pixel(1, 1), kRed);
  clock.tick();
  // After the draw, later frames go only into the back buffer: it turns blue while the pixmap
  // keeps red.
  ASSERT_TRUE(pumpUntil([&] { return pic.painter() == nullptr; }));
  EXPECT_EQ(pic.bitmap()->image().pixel(1, 1), kBlue);
  EXPECT_EQ(pixmap.toImage().pixel(1, 1), kRed);
}

TEST(Animation, KeepingTheDeviceEndsThePainterOnceItsTargetIsGone) {
  enum class Target { BackBuffer, Image };
  for (Target target : {Target::BackBuffer, Target::Image})
    for (bool keep : {true, false}) {
      FakeClock clock(true);
      TGIFPicture pic;
      // Disposal 2: the painter draws through a background buffer.
      pic.addFrame(solidFrame(pic, QRect(0, 0, 2, 2), kRed, 5, 2));
      pic.addFrame(solidFrame(pic, QRect(1, 0, 1, 2), kBlue, 5, 2));
      pic.DrawOptions = DrawOption::Async | DrawOption::Animate;
      // KeepDC and the target vary independently; Direct selects the canvas image as the target.
      pic.DrawOptions.setFlag(DrawOption::KeepDC, keep).setFlag(DrawOption::Direct, target == Target::Image);
      int changes = 0;
      pic.OnChange = [&] { ++changes; };
      QImage canvas(2, 2, QImage::Format_RGB32);
      canvas.fill(kGrey);
      {
        QPainter p(&canvas);
        pic.draw(p, canvas.rect());
      }
      ASSERT_TRUE(pumpUntil([&] { return changes == 1; }));
      // The back buffer dropped (a size set again), or the image emptied.
      if (target == Target::BackBuffer) pic.setWidth(pic.width());
      else canvas = QImage();
      // Only changes after the tick count, once the target has been dropped.
      const int before = changes;
      clock.tick();
      ASSERT_TRUE(pumpUntil([&] { return pic.painter() == nullptr; }));
      const char *what = target == Target::BackBuffer ? "back buffer" : "image";
      const int drawnAfter = changes - before;
      // Without the option a painter on the back buffer draws on a new one;
      // one on an image no longer has anything to draw on.
      EXPECT_EQ(drawnAfter, keep || target == Target::Image ? 0 : 1) << what << " keep " << keep;
    }
}

TEST(Animation, AQuitWhileASynchronousPainterWaitsEndsIt) {
  FakeClock clock;
  TGIFPicture pic;
  addFrames(pic, {3, 3, 3});
  // Synchronous, since Async is not set.
  pic.DrawOptions = DrawOption::Animate;
  int frames = 0;
  pic.OnPaint = [&](TGIFPainter &) {
    // The quit is queued, so it is handled in the painter's wait after frame 2 rather than inside
    // this notification.
    if (++frames == 2)
      QMetaObject::invokeMethod(
          QCoreApplication::instance(), [] { QCoreApplication::exit(7); }, Qt::QueuedConnection);
  };
  QImage canvas(2, 2, QImage::Format_RGB32);
  // The single-shot draws once exec's event loop is running, so the synchronous painter plays
  // inside that loop.
  QTimer::singleShot(0, [&] {
    QPainter p(&canvas);
    pic.draw(p, canvas.rect());
  });
  // The quit reaches the painter in its wait after the second frame; the
  // application's loop ends with the same code.
  EXPECT_EQ(QCoreApplication::exec(), 7);
  // Frame 3 is never painted, because the quit ended the painter first.
  EXPECT_EQ(frames, 2);
  EXPECT_EQ(pic.painter(), nullptr);
}

}  // namespace
}  // namespace qm::gif
