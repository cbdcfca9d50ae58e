// Builds the example project of the program folder with the program's own
// code: two folders holding two buttons drawn from the shipped clip art, a
// label, an image and a banner drawn by the banner plug-in's drawing, and a
// page whose pictures name those objects as folder/name, so the page view
// has something to show. The program cannot create pages, so the page's
// HTML comes from a file.
//   make_example <page.htm> <clip-art folder> <project file>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "app/core/model/QmBanner.h"
#include "app/core/model/QmButton.h"
#include "app/core/model/QmImage.h"
#include "app/core/model/QmLabel.h"
#include "app/core/model/QmPage.h"
#include "app/core/model/StyleFont.h"
#include "app/model/Project.h"
#include "platform/io/FileIO.h"
#include "platform/picture/Jpeg.h"
#include "platform/picture/PictureText.h"
#include "platform/ui/Application.h"
#include "plugins/standard/BannerDrawing.h"

namespace {

using namespace qm;

StyleRecord style(const char *name, const char *font, int32_t points, TColor colour, bool bold) {
  StyleRecord s;
  s.setName(name);
  s.setFontName(font);
  s.setSize(points);
  s.setColor(colour);
  s.setBold(bold);
  s.setUnchanged(true);
  return s;
}

// A caption drawn centred on a clip-art background, as the clip-art dialog
// draws one.
std::unique_ptr<TqmButton> button(const QString &clipArt, const char *name, const StyleRecord &s) {
  TJPEGImage jpeg;
  jpeg.loadFromFile(clipArt);
  auto b = std::make_unique<TqmButton>();
  b->Name = name;
  b->Caption = name;
  b->Style = s;
  b->setBitmap(jpeg.bitmap());
  drawText(b->Bitmap, styleFont(s), TextRect{0, 0, b->Bitmap.width(), b->Bitmap.height()}, b->Caption, HAlign::Center,
           VAlign::Center);
  return b;
}

std::unique_ptr<TqmLabel> label(const char *name, const char *caption, const StyleRecord &s) {
  auto l = std::make_unique<TqmLabel>();
  l->Name = name;
  l->Caption = caption;
  l->Style = s;
  l->Bitmap.setSize(240, 30);
  l->Bitmap.edit().fill(pictureColor(l->Color));
  drawText(l->Bitmap, styleFont(s), TextRect{0, 0, 240, 30}, caption, HAlign::Center, VAlign::Center);
  return l;
}

// A sun over hills under a morning sky.
std::unique_ptr<TqmImage> sunrise() {
  QImage picture(140, 120, QImage::Format_RGB32);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, 120);
  sky.setColorAt(0, QColor(40, 70, 150));
  sky.setColorAt(0.75, QColor(250, 180, 110));
  p.fillRect(picture.rect(), sky);
  QRadialGradient sun(70, 78, 26);
  sun.setColorAt(0, QColor(255, 250, 200));
  sun.setColorAt(1, QColor(250, 140, 40));
  p.setPen(Qt::NoPen);
  p.setBrush(sun);
  p.drawEllipse(QPointF(70, 78), 22, 22);
  p.setBrush(QColor(50, 110, 60));
  p.drawEllipse(QPointF(20, 130), 70, 40);
  p.setBrush(QColor(30, 90, 50));
  p.drawEllipse(QPointF(120, 128), 60, 34);
  p.end();
  auto i = std::make_unique<TqmImage>();
  i->Name = "Sunrise";
  i->Bitmap.assign(picture);
  return i;
}

std::unique_ptr<TqmBanner> banner() {
  BannerSettings s;
  s.background = rgbColor(0, 64, 128);
  s.line = rgbColor(0, 0, 128);
  s.text = "QuartzMint Example";
  s.title = "An example site";
  s.url = "www.example.com";
  s.textFont = {"Arial", 22, rgbColor(255, 255, 255), true, false, false};
  s.titleFont = {"Arial", 8, rgbColor(255, 255, 0), false, false, false};
  s.urlFont = {"Arial", 8, rgbColor(255, 255, 255), false, true, false};
  auto b = std::make_unique<TqmBanner>();
  b->Name = "Top";
  b->Bitmap.setSize(468, 60);
  DrawBanner(b->Bitmap, s);
  return b;
}

void build(const QString &pagePath, const QString &clipArt, const QString &projectPath) {
  const StyleRecord onButton = style("Button", "Arial", 10, rgbColor(255, 255, 255), true);
  const StyleRecord heading = style("Heading", "Arial", 14, rgbColor(0, 0, 128), true);

  TProject project;
  project.addGroup("Buttons");
  project.addGroup("Pictures");
  project.addObject("Buttons", button(clipArt + QStringLiteral("/blue_bevel_120x28.jpg"), "Home", onButton));
  project.addObject("Buttons", button(clipArt + QStringLiteral("/green_bevel_100x30.jpg"), "Contact", onButton));
  project.addObject("Pictures", label("Greeting", "Welcome to our site", heading));
  project.addObject("Pictures", sunrise());
  project.addObject("Pictures", banner());
  auto page = std::make_unique<TqmPage>();
  page->Name = "Welcome";
  const std::vector<uint8_t> html = readWholeFile(pagePath);
  page->HTML.assign(html.begin(), html.end());
  project.addObject("", std::move(page));
  project.saveToFile(projectPath);
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_example <page.htm> <clip-art folder> <project file>\n");
    return 2;
  }
  qm::Application app(argc, argv);
  try {
    build(QFile::decodeName(argv[1]), QFile::decodeName(argv[2]), QFile::decodeName(argv[3]));
  } catch (const std::exception &e) {
    std::fprintf(stderr, "make_example: %s\n", e.what());
    return 1;
  }
  return 0;
}
