// The viewer's GIF decoder and animator on arbitrary bytes: created, stepped
// through its frames on a fake clock, painted small, and (when small)
// copied and turned into a still picture. Crashes, hangs and unbounded
// allocations are not fine.
#include <QImage>
#include <QPainter>
#include <cstddef>
#include <cstdint>

#include "fuzz/InputBudget.h"
#include "fuzz/ViewerPictureCeiling.h"
#include "html/images/ViewerGIF.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const qm::fuzz::InputBudget budget(size, qm::fuzz::kViewerPictureCeiling);
  int64_t now = 0;
  bool notAnimated = false;
  auto gif = qm::TViewerGIF::CreateGifFromStream(std::span(data, size), notAnimated, [&now] { return now; });
  if (!gif) return 0;
  gif->SetVisible(true);
  QImage canvas(12, 10, QImage::Format_RGB32);
  canvas.fill(0xFF336699);
  QPainter painter(&canvas);
  gif->SetAnimate(true);
  for (int i = 0; i < gif->FrameCount() + 3; ++i) {
    now += 70000;
    gif->Step();
    gif->PaintScaled(painter, QRect(1, 1, 10, 7));
  }
  // Each of these takes a picture of the screen's size again: small ones only.
  if (int64_t(gif->width()) * gif->height() > (int64_t(1) << 20)) return 0;
  auto copy = qm::TViewerGIF::CreateCopy(*gif);
  copy->SetCurrentFrame(0);
  copy->SetCurrentFrame(copy->FrameCount() + 1);
  copy->PaintScaled(painter, QRect(-3, 2, 40, 3));
  gif->StillPicture();
  gif->StillMask();
  return 0;
}
