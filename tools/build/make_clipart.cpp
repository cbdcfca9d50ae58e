// Draws the button backgrounds shipped in the program's CLIPART/BUTTONS/
// folder and writes them as JPEG files through the program's own writer, so
// every shipped picture is made here.
//   make_clipart <folder>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>
#include <exception>

#include "platform/picture/Bitmap.h"
#include "platform/picture/Jpeg.h"

namespace {

// The painter that draw() uses for a design.
enum class Shape { Bevel, Pill, Glossy, Metal, Stripes, Tab };

// One output picture: name is the JPEG file name, width and height are in pixels, and colour is
// the base colour the shape is shaded from.
struct Design {
  const char *name;
  Shape shape;
  int width;
  int height;
  QColor colour;
};

// The page colour behind rounded shapes: white, as most pages are.
const QColor kPage(255, 255, 255);

// A vertical gradient from 125% lighter at the top to 115% darker at the bottom, framed by two
// rings: the outer ring uses lighter(170) and darker(200), the inner ring lighter(140) and
// darker(160).
void bevel(QPainter &p, const QRect &r, const QColor &c) {
  QLinearGradient g(r.topLeft(), r.bottomLeft());
  g.setColorAt(0, c.lighter(125));
  g.setColorAt(1, c.darker(115));
  p.fillRect(r, g);
  // Two-pixel raised edge: light top-left, dark bottom-right.
  for (int i = 0; i < 2; ++i) {
    // Each ring is inset by one more pixel than the last.
    const QRect e = r.adjusted(i, i, -i, -i);
    p.setPen(c.lighter(170 - 30 * i));
    p.drawLine(e.topLeft(), e.topRight());
    p.drawLine(e.topLeft(), e.bottomLeft());
    p.setPen(c.darker(200 - 40 * i));
    p.drawLine(e.bottomLeft(), e.bottomRight());
    p.drawLine(e.topRight(), e.bottomRight());
  }
}

// The page colour fills the corners left outside the rounded body.
void pill(QPainter &p, const QRect &r, const QColor &c) {
  p.fillRect(r, kPage);
  // The body is inset one pixel so the one-pixel pen stays inside the image. A radius of half its
  // height gives round ends: a 28-high button has a 26-high body with radius 13.
  const QRectF body = QRectF(r).adjusted(1, 1, -1, -1);
  const qreal radius = body.height() / 2;
  QLinearGradient g(body.topLeft(), body.bottomLeft());
  g.setColorAt(0, c.lighter(140));
  g.setColorAt(0.5, c);
  g.setColorAt(1, c.darker(130));
  p.setPen(QPen(c.darker(170), 1));
  p.setBrush(g);
  p.drawRoundedRect(body, radius, radius);
}

void glossy(QPainter &p, const QRect &r, const QColor &c) {
  p.fillRect(r, kPage);
  const QRectF body = QRectF(r).adjusted(1, 1, -1, -1);
  QLinearGradient g(body.topLeft(), body.bottomLeft());
  g.setColorAt(0, c.lighter(115));
  g.setColorAt(1, c.darker(140));
  p.setPen(QPen(c.darker(180), 1));
  p.setBrush(g);
  p.drawRoundedRect(body, 6, 6);
  // The shine over the upper half.
  const QRectF shine(body.left() + 3, body.top() + 2, body.width() - 6, body.height() / 2 - 2);
  QLinearGradient s(shine.topLeft(), shine.bottomLeft());
  s.setColorAt(0, QColor(255, 255, 255, 170));
  s.setColorAt(1, QColor(255, 255, 255, 40));
  p.setPen(Qt::NoPen);
  p.setBrush(s);
  p.drawRoundedRect(shine, 4, 4);
}

void metal(QPainter &p, const QRect &r, const QColor &c) {
  QLinearGradient g(r.topLeft(), r.bottomLeft());
  g.setColorAt(0, c.lighter(160));
  g.setColorAt(0.45, c.lighter(110));
  g.setColorAt(0.55, c.darker(110));
  g.setColorAt(1, c.lighter(130));
  p.fillRect(r, g);
  // Fine brushed lines from a fixed sequence, the same on every build.
  unsigned seed = 12345;
  for (int y = r.top(); y <= r.bottom(); ++y) {
    seed = seed * 1103515245u + 12345u;
    // Uses the high bits of the sequence, so alpha runs from 10 to 34, with one line for each
    // pixel row.
    const int alpha = 10 + int((seed >> 16) % 25);
    p.setPen(QColor(255, 255, 255, alpha));
    p.drawLine(r.left(), y, r.right(), y);
  }
  p.setPen(c.darker(160));
  p.setBrush(Qt::NoBrush);
  // The rectangle is shrunk by one so the outline falls on the last pixel row and column.
  p.drawRect(r.adjusted(0, 0, -1, -1));
}

void stripes(QPainter &p, const QRect &r, const QColor &c) {
  p.fillRect(r, c);
  // The clip keeps the four-pixel pen inside the image; restore drops it again before the border
  // is drawn.
  p.save();
  p.setClipRect(r);
  p.setPen(QPen(c.lighter(118), 4));
  for (int x = -r.height(); x < r.width(); x += 10) p.drawLine(x, r.bottom(), x + r.height(), r.top());
  p.restore();
  p.setPen(c.darker(170));
  p.drawRect(r.adjusted(0, 0, -1, -1));
}

void tab(QPainter &p, const QRect &r, const QColor &c) {
  p.fillRect(r, kPage);
  QPainterPath path;
  // A trapezoid whose top edge is inset by k = 8 pixels on each side; the minus one keeps the
  // right edge on the last pixel column.
  const qreal w = r.width(), h = r.height(), k = 8;
  path.moveTo(0, h);
  path.lineTo(k, 0);
  path.lineTo(w - k - 1, 0);
  path.lineTo(w - 1, h);
  path.closeSubpath();
  QLinearGradient g(0, 0, 0, h);
  g.setColorAt(0, c.lighter(150));
  g.setColorAt(1, c);
  p.setPen(QPen(c.darker(160), 1));
  p.setBrush(g);
  p.drawPath(path);
}

QImage draw(const Design &d) {
  QImage img(d.width, d.height, QImage::Format_RGB32);
  img.fill(kPage);
  QPainter p(&img);
  // Only the curved or slanted shapes are antialiased, so the rectangular shapes keep hard pixel
  // edges.
  p.setRenderHint(QPainter::Antialiasing, d.shape == Shape::Pill || d.shape == Shape::Glossy || d.shape == Shape::Tab);
  const QRect r = img.rect();
  switch (d.shape) {
    case Shape::Bevel: bevel(p, r, d.colour); break;
    case Shape::Pill: pill(p, r, d.colour); break;
    case Shape::Glossy: glossy(p, r, d.colour); break;
    case Shape::Metal: metal(p, r, d.colour); break;
    case Shape::Stripes: stripes(p, r, d.colour); break;
    case Shape::Tab: tab(p, r, d.colour); break;
  }
  return img;
}

// Every file the tool writes, each drawn at its own size and colour.
const Design kDesigns[] = {
    {"blue_bevel_120x28.jpg", Shape::Bevel, 120, 28, QColor(40, 80, 160)},
    {"grey_bevel_88x31.jpg", Shape::Bevel, 88, 31, QColor(192, 192, 192)},
    {"green_bevel_100x30.jpg", Shape::Bevel, 100, 30, QColor(40, 130, 60)},
    {"blue_pill_120x28.jpg", Shape::Pill, 120, 28, QColor(50, 110, 200)},
    {"orange_pill_140x32.jpg", Shape::Pill, 140, 32, QColor(230, 130, 30)},
    {"red_glossy_120x28.jpg", Shape::Glossy, 120, 28, QColor(190, 30, 30)},
    {"teal_glossy_150x40.jpg", Shape::Glossy, 150, 40, QColor(20, 140, 150)},
    {"silver_metal_120x28.jpg", Shape::Metal, 120, 28, QColor(150, 155, 165)},
    {"gold_metal_100x30.jpg", Shape::Metal, 100, 30, QColor(190, 150, 50)},
    {"purple_stripes_140x32.jpg", Shape::Stripes, 140, 32, QColor(110, 60, 150)},
    {"navy_tab_100x30.jpg", Shape::Tab, 100, 30, QColor(30, 50, 120)},
    {"green_tab_120x28.jpg", Shape::Tab, 120, 28, QColor(60, 150, 70)},
};

}  // namespace

// Exits with 2 on wrong usage and 1 when the folder cannot be made or a picture fails to write.
int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_clipart <folder>\n");
    return 2;
  }
  const QString folder = QFile::decodeName(argv[1]);
  // mkpath also succeeds when the folder already exists.
  if (!QDir().mkpath(folder)) {
    std::fprintf(stderr, "make_clipart: cannot create %s\n", argv[1]);
    return 1;
  }
  try {
    for (const Design &d : kDesigns) {
      qm::TBitmap bitmap;
      // Each drawing is converted to a 24-bit bitmap before being handed to the program's JPEG
      // writer.
      bitmap.assign(draw(d), qm::PixelFormat::Bit24);
      qm::TJPEGImage jpeg;
      jpeg.assign(bitmap);
      jpeg.saveToFile(folder + QLatin1Char('/') + QLatin1String(d.name));
    }
  } catch (const std::exception &e) {
    // The first failing picture stops the run; files written before it stay in the folder.
    std::fprintf(stderr, "make_clipart: %s\n", e.what());
    return 1;
  }
  return 0;
}
