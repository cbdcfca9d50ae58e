#include "html/doc/Table.h"

#include <algorithm>
#include <cstdlib>

#include "html/doc/ColourNames.h"

namespace qm {

namespace {

constexpr int kMaxPixels = 100000;
constexpr int kMaxPadding = 50, kMaxSpacing = 40, kMaxHSpace = 20;

std::string upperOf(std::string s) {
  for (char &c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// WIDTH as pixels, or as per mille with "%" (1 to 100 percent).
void readWidth(const TAttribute &a, int &width, bool &percent, bool anyPixels) {
  if (a.Text.find('%') != std::string::npos) {
    if (a.Value >= 1 && a.Value <= 100) {
      width = a.Value * 10;
      percent = true;
    }
  } else if (a.Value > 0 || anyPixels) {
    width = std::clamp(a.Value, 0, kMaxPixels);
  }
}

}  // namespace

TCellObj::TCellObj(TSectionList *document, const TAttributeList &attributes)
    : Content(std::make_unique<TCell>(document)) {
  for (const TAttribute &a : attributes) {
    switch (a.Which) {
      case ColSpanSy:
        if (a.Value > 1) ColSpan = std::min(a.Value, ThtmlTable::kMaxColumns + 1);
        break;
      case RowSpanSy:
        if (a.Value > 1) RowSpan = std::min(a.Value, kMaxPixels);
        break;
      case HeightSy: HeightAttr = std::clamp(a.Value, 0, kMaxPixels); break;
      case WidthSy: readWidth(a, WidthAttr, WidthIsPercent, false); break;
      case BgColorSy: Content->HasColour = parseColor(a.Text, Content->Colour) || Content->HasColour; break;
      default: break;
    }
  }
}

void TCellList::ReadAttributes(const TAttributeList &attributes) {
  if (const TAttribute *c = attributes.find(BgColorSy)) HasColour = parseColor(c->Text, Colour);
}

ThtmlTable::ThtmlTable(TSectionList *document, int listLevel, TCell *container, uint8_t align,
                       const TAttributeList &attributes)
    : TSectionBase(document), CaptionCell(std::make_unique<TCellObj>(document, TAttributeList())),
      Container(container), ListLevel(listLevel), Align(align) {
  bool spacingGiven = false;
  for (const TAttribute &a : attributes) {
    switch (a.Which) {
      case AlignSy: {
        const std::string v = upperOf(a.Text);
        if (v == "CENTER") Align = 2;
        if (v == "LEFT") Align = 1, Floating = true;
        if (v == "RIGHT") Align = 3, Floating = true;
        break;
      }
      case BgColorSy: HasBgColour = parseColor(a.Text, BgColour) || HasBgColour; break;
      case BorderSy: Border = a.Value > 0; break;
      case CellPaddingSy:
        if (a.Value >= 0) CellPadding = std::min(a.Value, kMaxPadding);
        break;
      case CellSpacingSy:
        if (a.Value >= 0) {
          CellSpacing = std::min(a.Value, kMaxSpacing);
          spacingGiven = true;
        }
        break;
      case WidthSy: readWidth(a, WidthAttr, WidthIsPercent, true); break;
      case BorderColorSy: HasBorderColour = parseColor(a.Text, BorderColour) || HasBorderColour; break;
      case HSpaceSy: HSpace = int(std::min<int64_t>(std::llabs(int64_t(a.Value)), kMaxHSpace)); break;
      default: break;
    }
  }
  if (Border && spacingGiven) CellSpacing = std::max(1, CellSpacing + 2);
}

ThtmlTable::~ThtmlTable() = default;

std::vector<TCell *> ThtmlTable::readingOrder() const {
  std::vector<TCell *> cells;
  if (CaptionOnTop) cells.push_back(CaptionCell->Content.get());
  for (const auto &row : Rows)
    for (const auto &cell : row->Cells) cells.push_back(cell->Content.get());
  if (!CaptionOnTop) cells.push_back(CaptionCell->Content.get());
  return cells;
}

void ThtmlTable::forEachCell(const std::function<void(TCell &)> &visit) {
  for (TCell *cell : readingOrder()) visit(*cell);
}

int ThtmlTable::LayOut(int y, int &index, int &maxWidth, IndentManagerBasic &floats) {
  BlockTop = y;
  FirstIndex = index;
  floats.setLevel(y, ListLevel);
  left_ = floats.leftIndent(y) - floats.LeftEdge;
  const int avail = std::max(0, floats.rightSide(y) - floats.leftIndent(y));
  tops_.clear();
  int height = 0;
  maxWidth = 0;
  for (TCell *cell : readingOrder()) {
    tops_.push_back(height);
    int cellMax = 0;
    height += cell->LayOut(y + height, index, cellMax, avail);
    maxWidth = std::max(maxWidth, cellMax + left_);
  }
  CharCount = index - FirstIndex;
  BlockHeight = PaintHeight = height;
  return BlockHeight;
}

int ThtmlTable::Draw(ViewerCanvas &canvas, const QRect &clip, IndentManagerBasic &floats, int x, int y) {
  const auto cells = readingOrder();
  for (size_t i = 0; i < cells.size() && i < tops_.size(); ++i)
    cells[i]->Draw(canvas, clip, x + left_, y + tops_[i], floats.ClipWidth);
  return y + BlockHeight;
}

bool ThtmlTable::LinkAt(int x, int y, LinkHit &hit) {
  const auto cells = readingOrder();
  for (size_t i = 0; i < cells.size() && i < tops_.size(); ++i)
    if (cells[i]->LinkAt(x, y - tops_[i], hit)) return true;
  return false;
}

bool ThtmlTable::ImageAt(int x, int y, ImageHit &hit) {
  const auto cells = readingOrder();
  for (size_t i = 0; i < cells.size() && i < tops_.size(); ++i)
    if (cells[i]->ImageAt(x, y - tops_[i], hit)) return true;
  return false;
}

int ThtmlTable::IndexAt(int x, int y, IndexHit &hit) {
  const auto cells = readingOrder();
  for (size_t i = cells.size(); i-- > 0;) {
    if (i >= tops_.size() || y < tops_[i]) continue;
    const int found = cells[i]->IndexAt(x, y - tops_[i], hit);
    hit.caretY += tops_[i];
    return found;
  }
  return -1;
}

int ThtmlTable::FindText(int from, std::string_view text, bool matchCase) const {
  for (TCell *cell : readingOrder())
    if (const int found = cell->FindText(from, text, matchCase); found >= 0) return found;
  return -1;
}

bool ThtmlTable::IndexToPoint(int index, QPoint &point) const {
  for (TCell *cell : readingOrder())
    if (cell->IndexToPoint(index, point)) return true;
  return false;
}

bool ThtmlTable::CharAt(int index, char &ch, const TSectionBase *&block) const {
  if (index < FirstIndex || index >= FirstIndex + CharCount) return false;
  for (TCell *cell : readingOrder())
    if (cell->CharAt(index, ch, block)) return true;
  return false;
}

void ThtmlTable::RefreshFonts() {
  for (const auto &row : Rows)
    for (const auto &cell : row->Cells) cell->Content->RefreshFonts();
  CaptionCell->Content->RefreshFonts();
}

void ThtmlTable::MinMaxWidths(int &min, int &max) {
  min = max = 0;
  for (TCell *cell : readingOrder()) {
    int cmin = 0, cmax = 0;
    cell->MinMaxWidths(cmin, cmax);
    min = std::max(min, cmin);
    max = std::max(max, cmax);
  }
}

std::string ThtmlTable::CopySelection() const {
  std::string text;
  for (TCell *cell : readingOrder()) text += cell->CopySelection();
  return text;
}

}  // namespace qm
