#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "ParsedDoc.h"
#include "html/control/QtViewerHost.h"

namespace qm::test {
namespace {

constexpr QRgb kWhite = 0xFFFFFFFF, kSilver = 0xFFC0C0C0, kGrey = 0xFF808080, kRed = 0xFFFF0000, kLime = 0xFF00FF00;

// A page laid out over the fixed metrics and painted with the Qt canvas
// into a white image at x 0; the table is the first block with a height.
struct Painted : ParsedDoc {
  QImage image;
  ThtmlTable *table = nullptr;

  Painted(const std::string &html, int width, int yOffset = 0) : ParsedDoc(html) {
    layOut(width);
    for (const auto &b : doc.blocks())
      if (auto *t = dynamic_cast<ThtmlTable *>(b.get()); t && !table) table = t;
    doc.SetYOffset(yOffset);
    image = QImage(width, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QtTextMeasurer measurer;
    QtViewerCanvas canvas(painter, measurer);
    doc.DrawDocument(canvas, image.rect(), 0, 0, width);
  }
  QRgb at(int x, int y) const { return image.pixel(x, y); }
  // The painted box of a cell: inside its spacing, window pixels.
  QRect box(size_t row, size_t column) const {
    const TCellObj &c = *table->Rows.at(row)->Cells.at(column);
    const int top = table->BlockTop + table->CaptionHeight + table->rowTop(int(row)) - doc.YOffset;
    const int left = table->PaintX + table->columnLeft(int(column));
    return QRect(left + table->CellSpacing, top + table->CellSpacing, c.CellWidth - table->CellSpacing,
                 c.CellHeight - table->CellSpacing);
  }
  QRect grid() const {
    return QRect(table->PaintX, table->BlockTop + table->CaptionHeight - doc.YOffset, table->GridWidth,
                 table->GridHeight);
  }
};

TEST(TablePaint, CellsWithoutContentHaveNoBackgroundOrFrame) {
  Painted p("<table border=1 bgcolor=lime><tr><td><td>x</table>", 200);
  const QRect empty = p.box(0, 0), full = p.box(0, 1);
  ASSERT_GT(empty.width(), 0);
  // The empty cell and its frame's place stay white.
  for (int y = empty.top() - 1; y <= empty.bottom() + 1; ++y)
    for (int x = empty.left() - 1; x <= empty.right() + 1; ++x) ASSERT_EQ(p.at(x, y), kWhite) << x << "," << y;
  // Its neighbour has both: the background at a corner, the sunken frame.
  EXPECT_EQ(p.at(full.right(), full.bottom()), kLime);
  EXPECT_EQ(p.at(full.left() - 1, full.center().y()), kGrey);
  EXPECT_EQ(p.at(full.right() + 1, full.center().y()), kSilver);
}

TEST(TablePaint, BorderColourFillsExactlyTheSpacing) {
  for (const int yOffset : {0, 7}) {
    Painted p("<table bordercolor=red cellspacing=4><tr><td>a<td>bb<tr><td colspan=2>c</table>", 200, yOffset);
    const QRect grid = p.grid();
    const QRect boxes[] = {p.box(0, 0), p.box(0, 1), p.box(1, 0)};
    int red = 0;
    for (int y = 0; y < p.image.height(); ++y)
      for (int x = 0; x < p.image.width(); ++x) {
        bool inCell = false;
        for (const QRect &b : boxes) inCell = inCell || b.contains(x, y);
        const bool spacing = grid.contains(x, y) && !inCell;
        ASSERT_EQ(p.at(x, y) == kRed, spacing) << x << "," << y << " offset " << yOffset;
        red += spacing;
      }
    EXPECT_GT(red, 0);
  }
}

TEST(TablePaint, BorderDrawsARaisedTableAndSunkenCells) {
  const struct {
    const char *body;
    QRgb light;
  } cases[] = {
      {"", kSilver},                    // on white the light edge is silver
      {"<body bgcolor=navy>", kWhite},  // otherwise the button highlight
  };
  for (const auto &c : cases) {
    Painted p(std::string(c.body) + "<table border=1 cellspacing=6><tr><td>a<td>b</table>", 200);
    const QRect g = p.grid();
    const int midY = g.center().y(), midX = g.left() + 3;
    // The table: light left and top, shadow right and bottom.
    EXPECT_EQ(p.at(g.left(), midY), c.light) << c.body;
    EXPECT_EQ(p.at(midX, g.top()), c.light) << c.body;
    EXPECT_EQ(p.at(g.right(), midY), kGrey) << c.body;
    EXPECT_EQ(p.at(midX, g.bottom()), kGrey) << c.body;
    // Each cell: shadow left and top, light right and bottom, one pixel
    // outside its box.
    for (size_t column = 0; column < 2; ++column) {
      const QRect b = p.box(0, column);
      EXPECT_EQ(p.at(b.left() - 1, b.center().y()), kGrey) << column;
      EXPECT_EQ(p.at(b.center().x(), b.top() - 1), kGrey) << column;
      EXPECT_EQ(p.at(b.right() + 1, b.center().y()), c.light) << column;
      EXPECT_EQ(p.at(b.center().x(), b.bottom() + 1), c.light) << column;
      // Inside the spacing, between the frames, nothing is drawn.
      EXPECT_EQ(p.at(b.left() - 3, b.center().y()), kWhite) << column;
    }
  }
}

TEST(TablePaint, BackgroundsFillTheCellsNotTheSpacing) {
  Painted p("<table bgcolor=lime cellspacing=3><tr><td>a<td bgcolor=red>b</table>", 200);
  const QRect first = p.box(0, 0), second = p.box(0, 1);
  EXPECT_EQ(p.at(first.left(), first.top()), kLime);
  EXPECT_EQ(p.at(first.right(), first.bottom()), kLime);
  EXPECT_EQ(p.at(second.left(), second.bottom()), kRed);
  EXPECT_EQ(p.at(first.left() - 1, first.top()), kWhite);
  EXPECT_EQ(p.at(first.right() + 1, first.top()), kWhite);
  EXPECT_EQ(p.at(first.left(), first.top() - 1), kWhite);
}

// Drawing places the cells below the scroll offset and skips rows out of
// the clip.
TEST(TablePaint, RowsOutsideTheClipAreNotPainted) {
  ParsedDoc p("<table><tr><td bgcolor=red>a<tr><td bgcolor=lime>b<tr><td bgcolor=blue>c</table>");
  p.layOut(200);
  p.doc.SetYOffset(18);
  RecordingCanvas canvas;
  // Rows are 18 high from y 0: with the offset the second row is at the
  // window's top and the clip holds it alone.
  p.doc.DrawDocument(canvas, QRect(0, 2, 200, 14), 0, 0, 200);
  EXPECT_EQ(canvas.only("fill"), std::vector<std::string>{"fill 2,2 8x16 #00FF00"});
  EXPECT_EQ(canvas.only("text").size(), 1u);
}

}  // namespace
}  // namespace qm::test
