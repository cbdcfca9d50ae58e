/*
 * Defines the small blocks a document is built from. Paragraph gaps, heading gaps and the
 * horizontal rule are fixed-height blocks; RefreshOwn sizes each one in proportion to the default
 * font size, and TFixedBlock::LayOut hands that height to the base layout. The rule reads its
 * attributes once in its constructor and paints itself in Draw, either as a filled bar or as a
 * two-tone outline. Preformatted text appends its input unbroken and reports unwrapped widths. The
 * list items differ only in their marker: a 5x5 bullet pattern, the base TSection marker, or a
 * number drawn in the item's first font. markerRows gives the vertical span each marker covers.
 */
#include "html/doc/SmallSections.h"

#include <algorithm>
#include <array>

#include "html/doc/DumpWriter.h"
#include "html/geometry/Extent.h"
#include "html/geometry/ListMarkers.h"
#include "html/markup/ColourNames.h"
#include "platform/picture/PictureFont.h"
#include "platform/text/StringList.h"

namespace qm {

namespace {

// SIZE outside 1..20 leaves the default thickness of 2.
constexpr int kMaxRuleThickness = 20;
constexpr int kRuleMargin = 10;
constexpr int kMaxPixels = 100000;  // no attribute size beyond this

// Scales n given for a 12-point default font; with DefFontSize 24, 14 becomes 28.
int scaled(int n, const TSectionList &doc) { return int(mulDiv(n, doc.Defaults.DefFontSize, 12)); }

constexpr TColor kWhite = 0xFFFFFF, kSilver = 0xC0C0C0;

// Button face, white, silver, or the window colour while that is white.
bool lightBackground(const TSectionList &doc) {
  const TColor back = doc.BackColour;
  // With the top bit set, the low byte is a system colour index rather than an RGB value.
  if (back & 0x80000000u) {
    const uint8_t index = uint8_t(back & 0xFF);
    return index == kColorBtnFace || (index == kColorWindow && doc.resolve(systemColor(kColorWindow)) == kWhite);
  }
  return (back & 0xFFFFFF) == kWhite || (back & 0xFFFFFF) == kSilver;
}

// Each of the five rows uses its low five bits, with 0x10 as the leftmost column. Each run of set
// bits is filled as one rectangle one pixel high: 0x0E gives one rectangle of width 3 starting at
// left+1.
void drawPattern(ViewerCanvas &canvas, const BulletPattern &pattern, int left, int top, TColor colour) {
  for (int row = 0; row < 5; ++row)
    for (int col = 0; col < 5;) {
      if (!(pattern[size_t(row)] & (0x10 >> col))) {
        ++col;
        continue;
      }
      int end = col;
      while (end < 5 && (pattern[size_t(row)] & (0x10 >> end))) ++end;
      canvas.fillRect(QRect(left + col, top + row, end - col, 1), colour);
      col = end;
    }
}

}  // namespace

int TFixedBlock::LayOut(int y, int &index, int &maxWidth, IndentManagerBasic &floats) {
  BlockTop = y;
  // The base LayOut is called with BlockHeight already at the fixed height.
  BlockHeight = FixedHeight;
  return TSectionBase::LayOut(y, index, maxWidth, floats);
}

void TParagraphSpace::RefreshOwn() { FixedHeight = scaled(14, *Owner); }

void TParagraphSpace::dump(DumpWriter &out, int depth) const {
  out.line(depth, "paragraph-space " + std::to_string(FixedHeight));
}

void THeadingSpace::RefreshOwn() {
  // Indexed by Level clamped to 0..6. A level-1 heading gets 16 at a 12-point default, and a
  // heading tag with no digit gets 8.
  constexpr std::array<int, 7> kTwelfths = {8, 16, 12, 10, 8, 6, 4};
  FixedHeight = scaled(kTwelfths[size_t(std::clamp(Level, 0, 6))], *Owner);
}

void THeadingSpace::dump(DumpWriter &out, int depth) const {
  out.line(depth, "heading-space " + std::to_string(Level) + " " + std::to_string(FixedHeight));
}

THorzLine::THorzLine(TSectionList *owner, const TAttributeList &attributes) : TFixedBlock(owner) {
  for (const TAttribute &a : attributes) {
    switch (a.Which) {
      case SizeSy:
        if (a.Value >= 1 && a.Value <= kMaxRuleThickness) Thickness = a.Value;
        break;
      case WidthSy:
        if (a.Value > 0) {
          // A percent is kept only from 1 to 100. Pixel widths are capped at kMaxPixels.
          if (a.Text.find('%') != std::string::npos) {
            Percent = true;
            if (a.Value <= 100) Width = a.Value;
          } else {
            Width = std::min(a.Value, kMaxPixels);
          }
        }
        break;
      case AlignSy: {
        // Only the first ten characters are compared, lower-cased. Any value other than left or
        // right keeps the rule centred.
        const std::string v = lowerCase(std::string_view(a.Text).substr(0, 10));
        if (v == "left") Align = al::Left;
        if (v == "right") Align = al::Right;
        break;
      }
      // A colour that fails to parse keeps any colour parsed earlier.
      case ColorSy: HasColour = parseColor(a.Text, Colour) || HasColour; break;
      case NoShadeSy: NoShade = true; break;
      default: break;
    }
  }
}

// At a 12-point default with thickness 2, the block is 20 high; each extra pixel of thickness adds
// one.
void THorzLine::RefreshOwn() { FixedHeight = scaled(20, *Owner) + Thickness - 2; }

void THorzLine::dump(DumpWriter &out, int depth) const {
  std::string t = "rule thickness=" + std::to_string(Thickness) + " width=" + std::to_string(Width) +
                  (Percent ? "%" : "") + " align=" + DumpWriter::alignName(Align);
  if (HasColour) t += " colour=" + DumpWriter::colour(Colour);
  if (NoShade) t += " noshade";
  out.line(depth, t);
}

int THorzLine::Draw(ViewerCanvas &canvas, const QRect &clip, IndentManagerBasic &floats, int, int y) {
  BlockTop = y;
  const int result = addExtent(y, BlockHeight);
  // top is in view coordinates; a rule wholly outside the clip is not painted, but its bottom is
  // still returned.
  const int top = y - Owner->YOffset;
  if (top > clip.bottom() || top + FixedHeight <= clip.top()) return result;
  const int left = floats.leftIndent(y), right = floats.rightSide(y);
  int x1 = left + kRuleMargin, x2 = right - kRuleMargin;
  if (Width >= 0) {
    // With 600 pixels between the indents and Width 50%, the rule is 300 wide; centred, x1 is
    // left+150.
    const int w = Percent ? int(int64_t(right - left) * Width / 100) : Width;
    x1 = Align == al::Left ? left : Align == al::Right ? right - w : left + (right - left - w) / 2;
    x2 = x1 + w;
  }
  // The rule sits in the middle of the block's height.
  const int edge = top + (FixedHeight - Thickness) / 2;
  if (HasColour) {
    canvas.fillRect(QRect(x1, edge, x2 - x1, Thickness), Owner->resolve(Colour | kPaletteRelative));
  } else {
    const int bottom = edge + Thickness - 1;
    const TColor white = 0xFFFFFF, black = 0;
    const TColor back = Owner->BackColour;
    // White means the background is RGB white, or is the window system colour and that resolves to
    // white.
    const bool onWhite =
        (!(back & 0x80000000u) && (back & 0xFFFFFF) == white) ||
        ((back & 0x80000000u) && (back & 0xFF) == kColorWindow && Owner->resolve(systemColor(kColorWindow)) == white);
    const TColor shadow = NoShade ? black : Owner->resolve(systemColor(kColorBtnShadow));
    // On white the highlight colour would not show, so silver is used. NOSHADE draws all four
    // sides black.
    const TColor light = NoShade ? black : onWhite ? 0xC0C0C0 : Owner->resolve(systemColor(kColorBtnHighlight));
    // Left and top sides use the shadow colour, right and bottom the light one, which gives a
    // sunken outline.
    canvas.line(QPoint(x1, bottom), QPoint(x1, edge), shadow);
    canvas.line(QPoint(x1, edge), QPoint(x2, edge), shadow);
    canvas.line(QPoint(x2, edge), QPoint(x2, bottom), light);
    canvas.line(QPoint(x2, bottom), QPoint(x1, bottom), light);
  }
  return result;
}

TPreFormated::TPreFormated(TSectionList *owner, int listLevel, uint8_t align, const TUrlTarget &link,
                           const TMyFont &font, uint8_t styleBits)
    : TSection(owner, listLevel, align, link, font, styleBits) {
  preformatted_ = true;
}

void TPreFormated::AddText(std::string_view text) {
  // widthsChanged is called so the owner's cached widths are measured again.
  if (text.empty() || full()) return;
  Text.append(text);
  CharCount = int(Text.size());
  Owner->widthsChanged();
}

void TPreFormated::complete() {
  if (CharCount == 0) AddText(" ");
  TSection::complete();
}

void TPreFormated::MinMaxWidths(int &min, int &max) {
  measureImages(0);
  // Unwrapped text is as wide as it gets; the minimum is capped at kMinWidthCap, so a long line
  // does not force its column wider than that.
  max = addExtent(TextWidth(0, CharCount, false), listIndent());
  min = std::min(max, kMinWidthCap);
}

TUListItem::TUListItem(TSectionList *owner, int listLevel, const TUrlTarget &link, const TMyFont &font,
                       uint8_t styleBits)
    : TSection(owner, listLevel, al::Left, link, font, styleBits) {
  ListType = lt::Bulleted;
}

void TUListItem::drawMarker(ViewerCanvas &canvas, const LineRec &line, int cellX, int, int lineBottom) {
  if (NoBullet) return;
  const int y0 = Owner->YOffset;
  // The bullet is centred 8 pixels left of the start indent and half the text height above the
  // line's bottom. The 5x5 pattern starts 2 pixels up and left of that centre.
  const int cx = cellX + StartIndent - 8, cy = lineBottom - line.TextHeight / 2 - y0;
  if (lightBackground(*Owner)) drawPattern(canvas, kFilledBullet, cx - 2, cy - 2, bulletColour(ListLevel));
  else drawPattern(canvas, kHollowBullet, cx - 2, cy - 2, Owner->resolve(Owner->Defaults.FontColour));
}

std::pair<int64_t, int64_t> TUListItem::markerRows(const LineRec &line, int, int lineBottom) const {
  // These are the pattern's five rows, from cy-2 up to but not including cy+3.
  const int64_t cy = int64_t(lineBottom) - line.TextHeight / 2;
  return {cy - 2, cy + 3};
}

TDListItem::TDListItem(TSectionList *owner, int listLevel, const TUrlTarget &link, const TMyFont &font,
                       uint8_t styleBits)
    : TUListItem(owner, listLevel, link, font, styleBits) {
  ListType = lt::Definition;
}

void TDListItem::drawMarker(ViewerCanvas &canvas, const LineRec &line, int cellX, int baseline, int lineBottom) {
  // Skips TUListItem's bullet and uses the base section marker.
  TSection::drawMarker(canvas, line, cellX, baseline, lineBottom);
}

std::pair<int64_t, int64_t> TDListItem::markerRows(const LineRec &line, int baseline, int lineBottom) const {
  return TSection::markerRows(line, baseline, lineBottom);
}

TOListItem::TOListItem(TSectionList *owner, int listLevel, const TUrlTarget &link, const TMyFont &font,
                       uint8_t styleBits, char style, int64_t number)
    : TUListItem(owner, listLevel, link, font, styleBits), NumberStyle(style), ItemNumber(number) {
  ListType = lt::Ordered;
  // The marker font is copied from the first font at construction, so later font changes in the
  // text do not reach the number.
  MarkerFont.assign(Fonts[0].font());
}

void TOListItem::RefreshFonts() {
  TUListItem::RefreshFonts();
  // The document defaults are applied again whenever fonts are refreshed.
  MarkerFont.applyDefaults(Owner->Defaults, Owner->Defaults.FontColour);
}

std::string TOListItem::dumpKind() const {
  return "item ordered " + std::string(1, NumberStyle) + std::to_string(ItemNumber);
}

void TOListItem::drawMarker(ViewerCanvas &canvas, const LineRec &, int cellX, int baseline, int) {
  const std::string marker = listMarkerText(NumberStyle, ItemNumber);
  const ViewerFont font = MarkerFont.viewerFont();
  const int right = cellX + StartIndent - 5;
  // The text is right-aligned: it starts its own measured width left of right.
  canvas.drawText(right - Owner->measurer().width(font, marker), baseline - Owner->YOffset, marker, font,
                  Owner->resolve(MarkerFont.Color), std::nullopt);
}

std::pair<int64_t, int64_t> TOListItem::markerRows(const LineRec &, int baseline, int) const {
  const FontMetrics &m = Owner->measurer().measure(MarkerFont.viewerFont()).metrics;
  // The number covers the font's ascent above the baseline and its descent below it.
  return {int64_t(baseline) - m.ascent, int64_t(baseline) + m.descent};
}

}  // namespace qm
