/*
 * Paints a banner into a bitmap: a background fill, a one-pixel white line, a strip in the line
 * colour along the bottom, and three texts. A paletted picture is painted on a true-colour canvas
 * and converted back so its pixel format is kept, and a picture with no pixels is left unchanged.
 */
#include "plugins/standard/BannerDrawing.h"

#include <QPainter>
#include <algorithm>

#include "platform/picture/PictureText.h"

namespace qm {

namespace {

constexpr int kStrip = 14;  // white line plus the strip below it

void fillBackground(QImage &image, const BannerSettings &s) {
  const int w = image.width();
  const int h = image.height();
  QPainter p(&image);
  p.fillRect(0, 0, w, h, pictureColor(s.background));
  // For a height of 50, the white line is row 36 and the strip covers rows 37 to 49; pictures
  // shorter than 14 rows get no white line.
  if (h >= kStrip) p.fillRect(0, h - kStrip, w, 1, QColor(Qt::white));
  // For a height below 14, stripTop clamps to 0 and the whole picture takes the line colour.
  const int stripTop = std::max(0, h - kStrip + 1);
  p.fillRect(0, stripTop, w, h - stripTop, pictureColor(s.line));
}

}  // namespace

void DrawBanner(TBitmap &picture, const BannerSettings &s) {
  const int w = picture.width();
  const int h = picture.height();
  if (w <= 0 || h <= 0) return;
  if (picture.image().colorCount() == 0) {
    fillBackground(picture.edit(), s);
  } else {
    // A picture with a colour table keeps its format; its pixels take the
    // nearest entries.
    QImage canvas(w, h, QImage::Format_RGB32);
    fillBackground(canvas, s);
    picture.assign(canvas, picture.pixelFormat());
  }
  // The main text fills the area above the strip with a 3-pixel margin; the title and the URL
  // split the strip at the middle of the width.
  drawText(picture, s.textFont, TextRect{3, 3, w - 3, h - kStrip}, s.text, HAlign::Center, VAlign::Center);
  drawText(picture, s.titleFont, TextRect{3, h - kStrip, w / 2, h - 1}, s.title, HAlign::Left, VAlign::Center);
  drawText(picture, s.urlFont, TextRect{w / 2, h - kStrip, w - 3, h - 1}, s.url, HAlign::Right, VAlign::Center);
}

}  // namespace qm
