#include <gtest/gtest.h>

#include <QFile>

#include "ViewerTestDoc.h"
#include "html/images/ViewerGIF.h"

namespace qm::test {
namespace {

std::vector<uint8_t> animation() {
  QFile f(QStringLiteral(QM_TEST_FIXTURES "/viewergif/forever.gif"));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray all = f.readAll();
  return std::vector<uint8_t>(all.begin(), all.end());
}

TEST(DocumentAnimation, OnlyImagesPaintedLastStepAndTheyGoOnWhereTheyStopped) {
  int64_t now = 10000;
  TViewerGIF gif([&] { return now; });
  ASSERT_TRUE(gif.Decode(animation()));
  ASSERT_EQ(gif.FrameCount(), 2);
  TestDoc t;
  t.section("text");
  t.layOut(100);
  EXPECT_FALSE(t.doc.animating());

  t.doc.AnimatedImages.push_back(&gif);
  t.layOut(100);
  EXPECT_TRUE(t.doc.animating());
  EXPECT_TRUE(gif.Animating());
  EXPECT_EQ(gif.CurrentFrame(), 1);

  RecordingCanvas canvas;
  auto paint = [&](bool drawsTheImage) {
    t.doc.DrawDocument(canvas, QRect(0, 0, 100, 100), 0, 0, 100);
    if (drawsTheImage) gif.RecordPaint(QRect(0, 0, 8, 6));  // as the image's drawing does
  };
  paint(false);
  for (int tick = 0; tick < 10; ++tick) {
    now += 1000;
    EXPECT_TRUE(t.doc.AnimationTick().empty());
  }
  EXPECT_EQ(gif.CurrentFrame(), 1);

  // Painted, it steps (its first frame is held for one extra step).
  paint(true);
  now += 1000;
  EXPECT_TRUE(t.doc.AnimationTick().empty());
  EXPECT_EQ(gif.CurrentFrame(), 1);
  now += 1000;
  EXPECT_EQ(t.doc.AnimationTick().size(), 1u);
  EXPECT_EQ(gif.CurrentFrame(), 2);
  EXPECT_EQ(t.host.invalidated.size(), 1u);

  // Scrolled away: it waits on frame 2, then goes on from there.
  paint(false);
  for (int tick = 0; tick < 10; ++tick) {
    now += 1000;
    t.doc.AnimationTick();
  }
  EXPECT_EQ(gif.CurrentFrame(), 2);
  paint(true);
  now += 1000;
  t.doc.AnimationTick();
  EXPECT_EQ(gif.CurrentFrame(), 1);
  EXPECT_EQ(t.host.invalidated.size(), 2u);

  // A new layout starts every animation from its first frame.
  gif.SetCurrentFrame(2);
  t.layOut(100);
  EXPECT_EQ(gif.CurrentFrame(), 1);
  EXPECT_TRUE(gif.Animating());
  t.doc.ClearDocument();
  EXPECT_FALSE(t.doc.animating());
}

}  // namespace
}  // namespace qm::test
