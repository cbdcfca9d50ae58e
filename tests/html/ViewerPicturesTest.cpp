/*
 * Tests the built-in error and delayed pictures, the two viewer cursors, and drawing a picture
 * through a 1-bit mask. In a mask, a white pixel keeps the destination and a black pixel draws the
 * picture. drawThroughMask is compared, at several scales, with an AND-then-OR raster sequence
 * built with QPainter raster operations. maskedPicture is expected to turn white mask pixels into
 * alpha 0. QtViewerCanvas::drawPicture must give exactly the pixels of drawing the same bitmaps
 * and GIF directly.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QPainter>

#include "html/control/QtViewerHost.h"
#include "html/images/MaskedDrawing.h"
#include "html/images/ViewerGIF.h"
#include "html/images/ViewerPictures.h"
#include "platform/ui/ScreenCursors.h"

namespace qm {
namespace {

// The alpha byte is ignored, so only the RGB value decides whether a mask pixel is white.
bool white(const TBitmap &mask, int x, int y) { return (mask.image().pixel(x, y) & 0xFFFFFF) == 0xFFFFFF; }

TEST(ViewerPictures, ErrorAndDelayedPicturesFromTheResources) {
  const ViewerPictures &p = viewerPictures();
  EXPECT_EQ(p.error.width(), 16);
  EXPECT_EQ(p.error.height(), 16);
  EXPECT_EQ(p.errorMask.pixelFormat(), PixelFormat::Bit1);
  ASSERT_EQ(p.errorMask.image().size(), p.error.image().size());
  EXPECT_TRUE(white(p.errorMask, 0, 0)) << "outside the page is transparent";
  EXPECT_FALSE(white(p.errorMask, 1, 1)) << "the page's edge is drawn";
  EXPECT_FALSE(white(p.errorMask, 3, 5)) << "the cross is drawn";
  EXPECT_NE(p.error.image().pixel(4, 5) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_FALSE(p.delayed.isEmpty());
  // The delayed picture must be narrower than 24 pixels.
  EXPECT_LT(p.delayed.width(), 24) << "smaller than the ALT box, which holds it";
}

TEST(ViewerPictures, CursorsOneAndTwoAreSetAtStartUp) {
  ASSERT_TRUE(hasScreenCursor(crViewerLink));
  ASSERT_TRUE(hasScreenCursor(crViewerText));
  const QCursor link = screenCursor(crViewerLink), text = screenCursor(crViewerText);
  EXPECT_EQ(link.shape(), Qt::BitmapCursor);
  EXPECT_EQ(text.shape(), Qt::BitmapCursor);
  // The link cursor's hot spot is checked at (5,1), and the text cursor is 5x16.
  EXPECT_EQ(link.hotSpot(), QPoint(5, 1));
  EXPECT_EQ(text.pixmap().size(), QSize(5, 16));
}

QImage canvas(QSize size) {
  QImage img(size, QImage::Format_RGB32);
  for (int y = 0; y < size.height(); ++y)
    for (int x = 0; x < size.width(); ++x) img.setPixel(x, y, qRgb(x * 20, 200, y * 30));
  return img;
}

// The raster sequence the mask stands for: the destination ANDed with the
// mask, then ORed with the picture where the mask is black.
QImage rasterSequence(QImage dest, const TBitmap &picture, const TBitmap &mask, const QRect &target) {
  const QImage m = mask.image().convertToFormat(QImage::Format_RGB32);
  QImage p = picture.image().convertToFormat(QImage::Format_RGB32);
  // Picture pixels under white mask pixels are cleared to black first, so the OR pass leaves the
  // ANDed destination there.
  for (int y = 0; y < p.height(); ++y)
    for (int x = 0; x < p.width(); ++x)
      if ((m.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF) p.setPixel(x, y, qRgb(0, 0, 0));
  QPainter painter(&dest);
  painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
  // Both passes draw into the same target, so mask and picture are scaled together. Under white,
  // AND keeps the destination and OR adds black. Under black, AND clears to black and OR adds the
  // picture's colour.
  painter.drawImage(target, m);
  painter.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
  painter.drawImage(target, p);
  return dest;
}

TEST(MaskedDrawing, AlphaEqualsTheRasterSequence) {
  TBitmap picture(3, 2, PixelFormat::Bit24);
  const QRgb colours[6] = {qRgb(255, 0, 0),     qRgb(0, 0, 0),    qRgb(1, 2, 3),
                           qRgb(255, 255, 255), qRgb(9, 99, 199), qRgb(128, 0, 255)};
  for (int i = 0; i < 6; ++i) picture.edit().setPixel(i % 3, i / 3, colours[i]);
  QImage m(3, 2, QImage::Format_Mono);
  // Index 0 is black (draw) and index 1 is white (hole). After fill(0), only (1,0) and (0,1) are
  // holes.
  m.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
  m.fill(0);
  m.setPixel(1, 0, 1);
  m.setPixel(0, 1, 1);
  TBitmap mask;
  mask.assign(m, PixelFormat::Bit1);
  // The targets scale the 3x2 picture by 1, by 2, and by 3 across and 4 down.
  for (const QRect target : {QRect(0, 0, 3, 2), QRect(1, 1, 6, 4), QRect(2, 0, 9, 8)}) {
    QImage ours = canvas(QSize(12, 9));
    const QImage theirs = rasterSequence(ours, picture, mask, target);
    QPainter painter(&ours);
    drawThroughMask(painter, picture, mask, target);
    painter.end();
    EXPECT_EQ(ours, theirs) << target.width();
  }
  // At 2x: whole 2x2 blocks, the canvas under the white mask pixels.
  QImage out = canvas(QSize(6, 4));
  const QImage under = out;
  QPainter painter(&out);
  drawThroughMask(painter, picture, mask, out.rect());
  painter.end();
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) {
      // At 2x each source pixel covers a 2x2 block. For example, (5,3) is in block (2,1) and must
      // show colours[1*3+2], which is (128,0,255).
      const bool hole = (x / 2 == 1 && y / 2 == 0) || (x / 2 == 0 && y / 2 == 1);
      EXPECT_EQ(out.pixel(x, y), hole ? under.pixel(x, y) : colours[y / 2 * 3 + x / 2]) << x << "," << y;
    }
}

TEST(MaskedDrawing, ErrorPictureThroughItsMask) {
  const ViewerPictures &p = viewerPictures();
  QImage out(20, 20, QImage::Format_RGB32);
  out.fill(qRgb(0, 0, 255));
  QPainter painter(&out);
  // The picture is offset by (4,4). Output (4,4) is error pixel (0,0), which is a hole, so the
  // blue stays. Output (5,5) shows error pixel (1,1). Output (3,3) lies outside the target.
  drawThroughMask(painter, p.error, p.errorMask, QRect(4, 4, 16, 16));
  painter.end();
  EXPECT_EQ(out.pixel(4, 4), qRgb(0, 0, 255));
  EXPECT_EQ(out.pixel(5, 5), p.error.image().pixel(1, 1));
  EXPECT_EQ(out.pixel(3, 3), qRgb(0, 0, 255));
  const QImage shown = maskedPicture(p.error.image(), p.errorMask.image());
  EXPECT_EQ(qAlpha(shown.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(shown.pixel(1, 1)), 255);
  // Forcing the alpha byte on makes the comparison depend on the RGB values only.
  EXPECT_EQ(maskedPicture(p.error.image(), QImage()).pixel(0, 0) | 0xFF000000, p.error.image().pixel(0, 0))
      << "no mask: opaque";
}

TEST(MaskedDrawing, QtCanvasDrawsMaskedBitmapsAndViewerGifs) {
  const ViewerPictures &p = viewerPictures();
  QtTextMeasurer measurer;
  QImage viaCanvas(40, 40, QImage::Format_RGB32), direct(40, 40, QImage::Format_RGB32);
  viaCanvas.fill(qRgb(0, 128, 0));
  direct.fill(qRgb(0, 128, 0));
  QFile f(QStringLiteral(QM_TEST_FIXTURES "/viewergif/transparent-previous.gif"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  bool notAnimated = false;
  auto gif = TViewerGIF::CreateGifFromStream(
      std::span(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size())), notAnimated);
  ASSERT_TRUE(gif);
  // The GIF is made visible before either drawing, so both paths paint it in the same state.
  gif->SetVisible(true);
  {
    QPainter painter(&viaCanvas);
    QtViewerCanvas canvas(painter, measurer);
    canvas.drawPicture(p.error, &p.errorMask, QRect(0, 0, 32, 32));
    canvas.drawPicture(*gif, nullptr, QRect(8, 20, 24, 18));
    canvas.drawPicture(p.delayed, nullptr, QRect(30, 0, 10, 10));
  }
  {
    QPainter painter(&direct);
    drawThroughMask(painter, p.error, p.errorMask, QRect(0, 0, 32, 32));
    gif->PaintScaled(painter, QRect(8, 20, 24, 18));
    painter.drawImage(QRect(30, 0, 10, 10), p.delayed.image());
  }
  // Drawing through the canvas must give exactly the pixels of drawThroughMask, PaintScaled and a
  // plain drawImage for an unmasked bitmap.
  EXPECT_EQ(viaCanvas, direct);
  EXPECT_EQ(viaCanvas.pixel(0, 0), qRgb(0, 128, 0)) << "the error picture's corner is clear";
  EXPECT_EQ(viaCanvas.pixel(8 + 23, 20), qRgb(0, 128, 0)) << "the GIF's transparent half";
  EXPECT_EQ(viaCanvas.pixel(8, 37), qRgb(255, 0, 0)) << "the GIF's opaque half";
}

}  // namespace
}  // namespace qm
