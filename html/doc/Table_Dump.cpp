// The dump of a table: its attributes, then the caption and the rows with
// their cells, each cell's blocks deeper; after layout the columns and the
// boxes of rows and cells.
#include "html/doc/DumpWriter.h"
#include "html/doc/Table.h"

namespace qm {

// Writes the header line first. Numbers from layout are added only when the writer asks for them
// and the table is prepared and not failed. Widths given in per mille carry a "permille" suffix.
void ThtmlTable::dump(DumpWriter &out, int depth) const {
  std::string head = "table rows=" + std::to_string(Rows.size()) + " align=" + DumpWriter::alignName(Align);
  if (Floating) head += " float";
  if (Border) head += " border";
  head += " padding=" + std::to_string(CellPadding) + " spacing=" + std::to_string(CellSpacing);
  // For example, a WidthAttr of 500 with WidthIsPercent set prints " width=500permille".
  if (WidthAttr) head += " width=" + std::to_string(WidthAttr) + (WidthIsPercent ? "permille" : "");
  if (HasBgColour) head += " bgcolor=" + DumpWriter::colour(BgColour);
  out.line(depth, head);
  const bool laidOut = out.layout() && Prepared && !Failed;
  if (laidOut) {
    std::string columns;
    for (size_t i = 0; i < Widths.size(); ++i) {
      columns += (i ? " " : "") + std::to_string(Widths[i]);
      // Only columns with a percentage show it, as in "120 80(250permille)".
      if (i < Percents.size() && Percents[i] > 0) columns += "(" + std::to_string(Percents[i]) + "permille)";
    }
    out.line(depth + 1, "@ columns=[" + columns + "] x=" + std::to_string(X) + " gridx=" + std::to_string(GridX) +
                            " grid=" + std::to_string(GridWidth) + "x" + std::to_string(GridHeight) +
                            " total=" + std::to_string(TotalWidth) + " caption=" + std::to_string(CaptionHeight));
  }
  // An empty caption is left out of the dump.
  if (!CaptionCell->Content->empty()) {
    out.line(depth + 1, std::string("caption ") + (CaptionOnTop ? "top" : "bottom"));
    CaptionCell->Content->dump(out, depth + 2);
  }
  for (const auto &row : Rows) {
    std::string r = "row" + (row->HasColour ? " bgcolor=" + DumpWriter::colour(row->Colour) : std::string());
    if (laidOut) r += " height=" + std::to_string(row->RowHeight) + " span=" + std::to_string(row->SpanHeight);
    out.line(depth + 1, r);
    for (const auto &c : row->Cells) {
      // A filler is one line with no content beneath it.
      if (c->isFiller()) {
        out.line(depth + 2, "filler");
        continue;
      }
      std::string h = "cell";
      if (c->ColSpan != 1) h += " colspan=" + std::to_string(c->ColSpan);
      if (c->RowSpan != 1) h += " rowspan=" + std::to_string(c->RowSpan);
      // VAlign is printed as its number: 0 for top, 1 for middle, 2 for bottom.
      h += " valign=" + std::to_string(c->VAlign);
      if (c->WidthAttr) h += " width=" + std::to_string(c->WidthAttr) + (c->WidthIsPercent ? "permille" : "");
      if (c->Content->HasColour) h += " bgcolor=" + DumpWriter::colour(c->Content->Colour);
      // Each cell's laid-out box, content height and vertical offset follow the "@" mark.
      if (laidOut)
        h += " @ " + std::to_string(c->CellWidth) + "x" + std::to_string(c->CellHeight) +
             " content=" + std::to_string(c->ContentHeight) + " voffset=" + std::to_string(c->VOffset);
      out.line(depth + 2, h);
      c->Content->dump(out, depth + 3);
    }
  }
}

}  // namespace qm
