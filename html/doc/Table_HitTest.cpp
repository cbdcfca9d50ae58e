// Links, images and characters under a point of a table: the caption or
// the grid cell there answers.
#include "html/doc/Table.h"
#include "html/geometry/Extent.h"

namespace qm {

// Chooses the caption or the grid by y. It then checks x against that part's span as last painted.
// The grid's right edge counts as inside, but the caption's does not. With the caption on top and
// 20 high, a y of 35 becomes grid y 15.
ThtmlTable::Part ThtmlTable::partAt(int x, int &y) const {
  if (Failed || y < 0 || y >= PaintHeight) return Part::None;
  const bool inGrid = x >= PaintX && x <= addExtent(PaintX, GridWidth);
  const bool inCaption = x >= captionPaintX_ && x < addExtent(captionPaintX_, TotalWidth);
  if (CaptionOnTop) {
    if (y < CaptionHeight) return inCaption ? Part::Caption : Part::None;
    y -= CaptionHeight;
    return inGrid ? Part::Grid : Part::None;
  }
  if (y < GridHeight) return inGrid ? Part::Grid : Part::None;
  y -= GridHeight;
  return inCaption ? Part::Caption : Part::None;
}

// Each row's extent runs from its top down by SpanHeight. This lets a point inside a rowspan cell
// that reaches into lower rows still find that cell's row.
const ExtentTree &ThtmlTable::rowExtents() const {
  if (rowExtents_) return *rowExtents_;
  auto extents = std::make_unique<ExtentTree>();
  extents->build(Rows.size(), [this](size_t k) {
    return ExtentTree::Extent{rowTop(int(k)), addExtent(rowTop(int(k)), Rows[k]->SpanHeight)};
  });
  rowExtents_ = std::move(extents);
  return *rowExtents_;
}

TCellObj *ThtmlTable::cellAt(int x, int y, int &contentTop) const {
  // Only rows whose cells reach down to y, spans included, are looked at.
  TCellObj *found = nullptr;
  // Returning true from the visitor stops the search at the first matching cell.
  rowExtents().visit(y, [&](size_t k) {
    const int top = rowTop(int(k));
    const auto &cells = Rows[k]->Cells;
    for (size_t i = 0; i < cells.size(); ++i) {
      TCellObj &cell = *cells[i];
      if (cell.isFiller()) continue;
      const int left = addExtent(PaintX, columnLeft(int(i)));
      if (x >= left && x < addExtent(left, cell.CellWidth) && y >= top && y < addExtent(top, cell.CellHeight)) {
        // For example, a row top of 40 with padding 1, spacing 2 and VOffset 5 gives a content top
        // of 48.
        contentTop = addExtent(top, int64_t(CellPadding) + CellSpacing + cell.VOffset);
        found = &cell;
        return true;
      }
    }
    return false;
  });
  return found;
}

TCell *ThtmlTable::contentAt(int x, int &y, int &top) const {
  switch (partAt(x, y)) {
    // partAt has already made y relative to the caption.
    case Part::Caption: top = CaptionOnTop ? 0 : GridHeight; return CaptionCell->Content.get();
    case Part::Grid: {
      int contentTop = 0;
      TCellObj *cell = cellAt(x, y, contentTop);
      if (!cell) return nullptr;
      y -= contentTop;
      top = addExtent(contentTop, CaptionOnTop ? CaptionHeight : 0);
      return cell->Content.get();
    }
    case Part::None: break;
  }
  return nullptr;
}

bool ThtmlTable::LinkAt(int x, int y, LinkHit &hit) {
  int top = 0;
  TCell *content = contentAt(x, y, top);
  return content && content->LinkAt(x, y, hit);
}

bool ThtmlTable::ImageAt(int x, int y, ImageHit &hit) {
  int top = 0;
  TCell *content = contentAt(x, y, top);
  return content && content->ImageAt(x, y, hit);
}

int ThtmlTable::IndexAt(int x, int y, IndexHit &hit) {
  int top = 0;
  TCell *content = contentAt(x, y, top);
  if (!content) return -1;
  const int found = content->IndexAt(x, y, hit);
  // The caret y from the content is moved into table coordinates by adding the content's top.
  hit.caretY = addExtent(hit.caretY, top);
  return found;
}

}  // namespace qm
