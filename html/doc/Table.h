#pragma once
// A TABLE: rows of cells, each cell a TCell of blocks, and a caption cell.
//
// Layout here is the simple form: the caption and the cells' contents laid
// out one after another at the table's full width, in reading order. The
// attributes are all read so that column layout can build on them.
#include <cstdint>
#include <memory>
#include <vector>

#include "html/doc/SectionList.h"

namespace qm {

// One TD or TH.
class TCellObj {
 public:
  TCellObj(TSectionList *document, const TAttributeList &attributes);

  int ColSpan = 1;  // 0 marks a filler covered by a spanning cell
  int RowSpan = 1;
  int CellWidth = 0;
  int CellHeight = 0;
  int ContentHeight = 0;
  int HeightAttr = 0;
  int WidthAttr = 0;  // pixels, or per mille when WidthIsPercent
  bool WidthIsPercent = false;
  uint8_t VAlign = 1;  // 0 top, 1 middle, 2 bottom
  int VOffset = 0;     // of the content from the cell's top
  std::unique_ptr<TCell> Content;
};

// One TR.
class TCellList {
 public:
  std::vector<std::unique_ptr<TCellObj>> Cells;
  int RowHeight = 0;
  int SpanHeight = 0;
  bool HasColour = false;
  TColor Colour = 0;
  void ReadAttributes(const TAttributeList &attributes);
};

class ThtmlTable : public TSectionBase {
 public:
  static constexpr int kMaxColumns = 30;

  ThtmlTable(TSectionList *document, int listLevel, TCell *container, uint8_t align,
             const TAttributeList &attributes);
  ~ThtmlTable() override;

  std::vector<std::unique_ptr<TCellList>> Rows;
  std::unique_ptr<TCellObj> CaptionCell;
  bool CaptionOnTop = true;
  TCell *Container;
  int ListLevel;
  bool Border = false;
  bool Floating = false;
  uint8_t Align;
  int CellPadding = 1;
  int CellSpacing = 2;
  int HSpace = 5;
  int WidthAttr = 0;
  bool WidthIsPercent = false;
  bool HasBgColour = false;
  TColor BgColour = 0;
  bool HasBorderColour = false;
  TColor BorderColour = 0;

  int LayOut(int y, int &index, int &maxWidth, IndentManagerBasic &floats) override;
  int Draw(ViewerCanvas &canvas, const QRect &clip, IndentManagerBasic &floats, int x, int y) override;
  bool LinkAt(int x, int y, LinkHit &hit) override;
  bool ImageAt(int x, int y, ImageHit &hit) override;
  int IndexAt(int x, int y, IndexHit &hit) override;
  int FindText(int from, std::string_view text, bool matchCase) const override;
  bool IndexToPoint(int index, QPoint &point) const override;
  bool CharAt(int index, char &ch, const TSectionBase *&block) const override;
  void RefreshFonts() override;
  void MinMaxWidths(int &min, int &max) override;
  std::string CopySelection() const override;
  void forEachCell(const std::function<void(TCell &)> &visit) override;

 private:
  // The cells in reading order: the caption on top, the rows' cells, the
  // caption at the bottom.
  std::vector<TCell *> readingOrder() const;
  std::vector<int> tops_;  // of each cell in reading order, from the table's top
  int left_ = 0;           // of the cells, from the cell's left edge
};

}  // namespace qm
