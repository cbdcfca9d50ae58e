#pragma once
// The small blocks: gaps after paragraphs and around headings, the
// horizontal rule, preformatted lines and the three kinds of list item.
#include <cstdint>
#include <string>
#include <utility>

#include "html/doc/Section.h"

namespace qm {

// A block of fixed height, recomputed from the default font size.
class TFixedBlock : public TSectionBase {
 public:
  using TSectionBase::TSectionBase;
  int FixedHeight = 0;
  int LayOut(int y, int &index, int &maxWidth, IndentManagerBasic &floats) override;
};

class TParagraphSpace : public TFixedBlock {
 public:
  explicit TParagraphSpace(TSectionList *owner) : TFixedBlock(owner) {}
  void RefreshOwn() override;
  void dump(DumpWriter &out, int depth) const override;
};

class THeadingSpace : public TFixedBlock {
 public:
  THeadingSpace(TSectionList *owner, int level) : TFixedBlock(owner), Level(level) {}
  int Level;  // 1..6, 0 for a heading tag without a digit
  void RefreshOwn() override;
  void dump(DumpWriter &out, int depth) const override;
};

class THorzLine : public TFixedBlock {
 public:
  THorzLine(TSectionList *owner, const TAttributeList &attributes);
  int Thickness = 2;
  int Width = -1;  // -1: the full width less margins
  uint8_t Align = al::Centre;
  TColor Colour = 0;
  bool HasColour = false;
  bool NoShade = false;
  bool Percent = false;
  void RefreshOwn() override;
  int Draw(ViewerCanvas &canvas, const QRect &clip, IndentManagerBasic &floats, int x, int y) override;
  void dump(DumpWriter &out, int depth) const override;
};

// One line of PRE or plain text: leading blanks kept, never wrapped.
class TPreFormated : public TSection {
 public:
  static constexpr int kMinWidthCap = 500;

  TPreFormated(TSectionList *owner, int listLevel, uint8_t align, const TUrlTarget &link, const TMyFont &font,
               uint8_t styleBits);
  void AddText(std::string_view text) override;
  void MinMaxWidths(int &min, int &max) override;
  int lineWidth(int) const override { return kPreWidth; }
  // Still empty, it takes one blank, so that it keeps a line.
  void complete() override;

 protected:
  std::string dumpKind() const override { return "pre"; }
};

// Draws a bullet: filled in its level's colour on a light background,
// hollow in the text colour on any other.
class TUListItem : public TSection {
 public:
  TUListItem(TSectionList *owner, int listLevel, const TUrlTarget &link, const TMyFont &font, uint8_t styleBits);
  bool NoBullet = false;

 protected:
  std::string dumpKind() const override { return NoBullet ? "item plain" : "item bullet"; }
  void drawMarker(ViewerCanvas &canvas, const LineRec &line, int cellX, int baseline, int lineBottom) override;
  std::pair<int64_t, int64_t> markerRows(const LineRec &line, int baseline, int lineBottom) const override;
};

// Draws no marker.
class TDListItem : public TUListItem {
 public:
  TDListItem(TSectionList *owner, int listLevel, const TUrlTarget &link, const TMyFont &font, uint8_t styleBits);

 protected:
  std::string dumpKind() const override { return "item definition"; }
  void drawMarker(ViewerCanvas &canvas, const LineRec &line, int cellX, int baseline, int lineBottom) override;
  std::pair<int64_t, int64_t> markerRows(const LineRec &line, int baseline, int lineBottom) const override;
};

// Draws its number, ending five pixels left of its indent.
class TOListItem : public TUListItem {
 public:
  TOListItem(TSectionList *owner, int listLevel, const TUrlTarget &link, const TMyFont &font, uint8_t styleBits,
             char style, int64_t number);
  char NumberStyle;
  int64_t ItemNumber;
  // The section's first font before any change: the number is drawn in it.
  TMyFont MarkerFont;
  void RefreshFonts() override;

 protected:
  std::string dumpKind() const override;
  void drawMarker(ViewerCanvas &canvas, const LineRec &line, int cellX, int baseline, int lineBottom) override;
  std::pair<int64_t, int64_t> markerRows(const LineRec &line, int baseline, int lineBottom) const override;
};

}  // namespace qm
