// Loads a page file, lays it out at a width and prints the document dump,
// the reading-order text, or writes a PNG of the drawn page.
//
//   htmlview [--width N] [--font NAME]
//            [--dump | --layout | --words | --placed | --cells | --paint | --png FILE] page.htm
//
// --words prints each text section's text on a line; --placed prints every
// word of the laid-out text with its x and y on the page (margins
// included), one a line; --cells prints every table cell's box (inside the
// cell spacing) as painted at 0,0, "table T row R cell C x X y Y w W h H",
// tables in document order, nested ones after their parents. --paint prints
// the document's height and width, then paints the whole page through a
// canvas that draws nothing, asks the hit tests along its left edge and
// the points of characters spread over its text, and
// paints its first and last screen into a small picture (for hostile
// pages that no PNG could hold).
//
// Runs headless (QT_QPA_PLATFORM=offscreen); images are read from regular
// files named relative to the page's folder, as the viewer reads them.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <cstring>
#include <string>

#include "html/control/PlacingCanvas.h"
#include "html/control/QtViewerHost.h"
#include "html/doc/DocumentDump.h"
#include "html/doc/Section.h"
#include "html/doc/Table.h"
#include "html/images/PictureFile.h"
#include "html/images/PictureLoading.h"
#include "html/markup/HtmlErrors.h"
#include "html/parse/HtmlParser.h"
#include "platform/text/Ansi.h"
#include "platform/ui/Application.h"

namespace {

using namespace qm;

// The headless host, with pictures read from files beside the page through
// the image cache.
class PageHost : public HeadlessQtHost {
 public:
  ImageFetch fetchImage(const std::string &source, Transparency requested) override {
    return requestImage(imageCache(), source, requested, [this](const std::string &name) -> const HostStream * {
      const SharedBytes bytes = readPictureFile(folder.filePath(QFile::decodeName(QByteArray::fromStdString(name))));
      if (!bytes.data) return nullptr;
      stream_.data.assign(bytes.span().begin(), bytes.span().end());
      return &stream_;
    });
  }
  void releaseImage(const std::string &source) override { imageCache().release(imageCacheKey(source)); }

  QDir folder;

 private:
  HostStream stream_;
};

// Every section's text in document order, one section a line.
void words(const TCell &cell, std::string &out) {
  for (const auto &block : cell.blocks()) {
    if (auto *s = dynamic_cast<const TSection *>(block.get())) {
      for (char c : s->Text)
        if (c != TSection::kImageChar && c != TSection::kControlChar) out += c;
      out += '\n';
    }
    block->forEachCell([&](TCell &inner) { words(inner, out); });
  }
}

// Every word of the laid-out text sections with where it was placed.
void placed(const TCell &cell, int left, std::string &out) {
  for (const auto &block : cell.blocks()) {
    if (auto *s = dynamic_cast<const TSection *>(block.get())) {
      int y = s->BlockTop;
      for (const LineRec &line : s->Lines) {
        y += line.SpaceAbove;
        for (int i = line.FirstChar; i < line.FirstChar + line.CharsOnLine;) {
          const char c = s->Text[size_t(i)];
          if (c == ' ' || c == TSection::kImageChar || c == TSection::kControlChar) {
            ++i;
            continue;
          }
          int j = i;
          while (j < line.FirstChar + line.CharsOnLine && s->Text[size_t(j)] != ' ' &&
                 s->Text[size_t(j)] != TSection::kImageChar && s->Text[size_t(j)] != TSection::kControlChar)
            ++j;
          const int x = left + line.Indent + s->TextWidth(line.FirstChar, i - line.FirstChar, false);
          out += s->Text.substr(size_t(i), size_t(j - i)) + " " + std::to_string(x) + " " + std::to_string(y) + "\n";
          i = j;
        }
        y += line.TextHeight + line.SpaceBelow;
      }
    }
    block->forEachCell([&](TCell &inner) { placed(inner, left, out); });
  }
}

// The boxes of the cells of every table that was not dropped.
void cells(const TCell &cell, int &number) {
  for (const auto &block : cell.blocks()) {
    if (block->Failed) continue;
    if (auto *t = dynamic_cast<const ThtmlTable *>(block.get())) {
      const int table = number++;
      const int gridTop = t->PaintY + (t->CaptionOnTop ? t->CaptionHeight : 0);
      for (size_t r = 0; r < t->Rows.size(); ++r) {
        int column = 0;
        for (size_t i = 0; i < t->Rows[r]->Cells.size(); ++i) {
          const TCellObj &c = *t->Rows[r]->Cells[i];
          if (c.isFiller()) continue;
          std::printf("table %d row %zu cell %d x %d y %d w %d h %d\n", table, r, column++,
                      t->PaintX + t->columnLeft(int(i)) + t->CellSpacing, gridTop + t->rowTop(int(r)) + t->CellSpacing,
                      c.CellWidth - t->CellSpacing, c.CellHeight - t->CellSpacing);
        }
      }
    }
    block->forEachCell([&](TCell &inner) { cells(inner, number); });
  }
}

int usage() {
  std::fprintf(stderr,
               "usage: htmlview [--width N] [--font NAME] [--dump | --layout | --words | --placed | --cells | "
               "--paint | --png FILE] page.htm\n");
  return 2;
}

}  // namespace

int main(int argc, char **argv) {
  QGuiApplication app(argc, argv);
  installFontSubstitutions();
  int width = 600;
  std::string mode = "--layout", png, page, font = "Times New Roman";
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--width" && i + 1 < argc) width = std::atoi(argv[++i]);
    else if (a == "--png" && i + 1 < argc) mode = a, png = argv[++i];
    else if (a == "--font" && i + 1 < argc) font = argv[++i];
    else if (a == "--dump" || a == "--layout" || a == "--words" || a == "--placed" || a == "--cells" || a == "--paint")
      mode = a;
    else if (!a.empty() && a[0] != '-') page = a;
    else return usage();
  }
  if (page.empty() || width <= 0) return usage();
  PageHost host;
  host.folder = QFileInfo(QFile::decodeName(page.c_str())).absoluteDir();
  TSectionList doc(host);
  doc.SetDefaults(font, "Courier New", 0xFFFFFF, 0xFF0000, 0, 12);
  HtmlParser parser(doc);
  try {
    parser.ParseHtmlFromFile(QFile::decodeName(page.c_str()));
  } catch (const Exception &e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  int maxWidth = 0;
  constexpr int kMargin = 10, kTop = 5;
  const int height = doc.LayOutDocument(kTop, width, maxWidth);
  for (const QString &e : host.errors) std::fprintf(stderr, "%s\n", e.toUtf8().constData());
  if (mode == "--cells") {
    PlacingCanvas canvas;  // paints nothing: drawing only records where the blocks went
    doc.DrawDocument(canvas, QRect(0, 0, std::max(width, maxWidth), height + kTop + 1), 0, 0, width);
    int number = 0;
    cells(doc, number);
  } else if (mode == "--paint") {
    std::printf("height %d width %d\n", height, maxWidth);
    PlacingCanvas canvas;
    doc.DrawDocument(canvas, QRect(0, 0, std::max(width, maxWidth), height + kTop + 1), kMargin, kTop, width);
    const int steps = 8;
    for (int i = 0; i <= steps; ++i) {
      const int y = int(int64_t(height) * i / steps);
      IndexHit hit;
      LinkHit link;
      ImageHit image;
      doc.IndexAt(kMargin + 1, y, hit);
      doc.LinkAt(kMargin + 1, y, link);
      doc.ImageAt(kMargin + 1, y, image);
      QPoint point;
      doc.IndexToPoint(int(int64_t(doc.CharCount) * i / steps), point);
    }
    QImage image(320, 240, QImage::Format_RGB32);
    for (const int top : {0, std::max(0, height + kTop - image.height())}) {
      image.fill(Qt::white);
      QPainter painter(&image);
      QtViewerCanvas screen(painter, host.measurer);
      doc.SetYOffset(top);
      doc.DrawDocument(screen, image.rect(), kMargin, kTop, width);
    }
  } else if (mode == "--placed") {
    std::string out;
    placed(doc, kMargin, out);
    std::fwrite(out.data(), 1, out.size(), stdout);
  } else if (mode == "--words") {
    std::string out;
    words(doc, out);
    std::fwrite(out.data(), 1, out.size(), stdout);
  } else if (mode == "--png") {
    QImage image(std::max(width, maxWidth) + 2 * kMargin, std::max(1, height + 2 * kTop), QImage::Format_RGB32);
    const TColor back = doc.resolve(doc.BackColour);
    image.fill(QColor(int(back & 0xFF), int((back >> 8) & 0xFF), int((back >> 16) & 0xFF)));
    QPainter painter(&image);
    QtViewerCanvas canvas(painter, host.measurer);
    doc.DrawDocument(canvas, image.rect(), kMargin, kTop, width);
    painter.end();
    if (!image.save(QString::fromStdString(png))) return 1;
  } else {
    const std::string out = dumpDocument(doc, {mode == "--layout"});
    std::fwrite(out.data(), 1, out.size(), stdout);
  }
  return 0;
}
