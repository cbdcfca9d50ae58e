// Line breaking of a text section around the cell's floats.
#include <algorithm>

#include "html/doc/Section.h"
#include "html/geometry/Extent.h"

namespace qm {

// Counts how many characters from start fit in width, walking images, form controls and text
// pieces in turn. Floats met while only floats are on the line are placed at y at once: their
// width counts in used and their height raises floatHeight. Floats met after content go to
// pending, and finishLine places them below the line. An object that would overflow is not
// counted, so the result may be 0; LayOut then takes at least one character.
int TSection::fitLine(int width, std::vector<TImageObj *> &pending, int &floatHeight, IndentManagerBasic &floats, int y,
                      int max, int start) {
  const int end = start + max;
  int used = 0, n = 0;
  bool onlyFloats = true;  // nothing but floats met on the line yet
  for (int p = start; p < end;) {
    if (const TImageObj *constImage = imageAt(p)) {
      TImageObj *image = Images.at(p);
      if (image->floats()) {
        if (onlyFloats) {
          image->placeFloat(floats, y);
          used += image->ObjWidth + image->HSpace;
          floatHeight = std::max(floatHeight, image->ObjHeight);
        } else {
          pending.push_back(image);
        }
      } else {
        used += constImage->ObjWidth;
        if (used > width) break;
        onlyFloats = false;
      }
      ++n;
      ++p;
    } else if (const TFormControlObj *control = controlAt(p)) {
      used += control->width();
      if (used > width) break;
      onlyFloats = false;
      ++n;
      ++p;
    } else {
      // Text runs from p to q; fitPiece gives how many of its characters fit in the room left, and
      // a short count ends the line inside the piece.
      const int q = pieceEnd(p, end);
      const int k = fitPiece(p, q - p, width - used);
      n += k;
      used += extent(p, p + k);
      if (k > 0) onlyFloats = false;
      if (k < q - p) break;
      p = q;
    }
    if (used > width) break;
  }
  return n;
}

// Builds the LineRec for the n characters from start, then adds its height to BlockHeight and y.
// Floats held in pending are placed at the new y below the line, and pending is emptied for the
// next line.
void TSection::finishLine(int start, int n, std::vector<TImageObj *> &pending, int floatHeight,
                          IndentManagerBasic &floats, int &y) {
  LineRec line;
  line.FirstChar = start;
  line.CharsOnLine = n;
  const int end = start + n;
  // 1. Text height and descent of the runs the line touches, unless it
  // holds objects only.
  bool objectsOnly = true;
  // The scan stops at the first character that is neither image nor control.
  for (int p = start; p < end && objectsOnly; ++p) objectsOnly = imageAt(p) || controlAt(p);
  if (!objectsOnly) {
    int index = 0;
    Fonts.getFontObjAt(start, index);
    // The runs are taken from the one holding start through each run that begins before end. The
    // line is as tall as the tallest of them and as deep as the deepest.
    for (size_t r = size_t(index); r < Fonts.count() && Fonts[r].Pos < end; ++r) {
      line.TextHeight = std::max(line.TextHeight, Fonts[r].FontHeight());
      line.Descent = std::max(line.Descent, Fonts[r].Descent());
    }
  }
  // 2. and 3. Room for images and controls above and below the text.
  int above = 0, below = 0;
  for (int p = nextObject(start); p < end; p = nextObject(p + 1)) {
    if (const TImageObj *image = imageAt(p)) {
      // lineSpace reports how far the image reaches above and below the text, given the text's
      // height and descent.
      const LineSpace space = image->lineSpace(line.TextHeight, line.Descent);
      above = std::max(above, space.above);
      below = std::max(below, space.below);
    } else if (TFormControlObj *control = Text[size_t(p)] == kControlChar ? Controls.at(p) : nullptr) {
      // What a control needs beyond the text height goes above the line. A baseline-aligned
      // control also rises by the descent, since it stands on the baseline rather than the line's
      // bottom. YValue gets the line's top, which is taken before this line's height is added.
      int c = control->height() - line.TextHeight;
      if (control->baselineAligned()) c += line.Descent;
      above = std::max(above, c);
      control->YValue = y;
    }
  }
  // 4. Alignment on the width without trailing blanks.
  const int left = floats.leftIndent(y), right = floats.rightSide(y);
  if (Align == al::Left || preformatted_) {
    line.Indent = left;
  } else {
    // Width without trailing blanks. With left 0, right 400 and w 100, centred gives indent 150
    // and right-aligned gives 299.
    const int w = widthOf(start, n, true);
    line.Indent = Align == al::Centre ? std::max(left, (right + left - w) / 2) : right - w - 1;
  }
  // 5.
  line.SpaceAbove = above;
  line.SpaceBelow = below;
  const int height = line.TextHeight + above + below;
  BlockHeight = addExtent(BlockHeight, height);
  y = addExtent(y, height);
  // 6. Floats met on the line go below it.
  line.PaintHeight = std::max(height, floatHeight);
  for (TImageObj *image : pending) {
    image->placeFloat(floats, y);
    line.PaintHeight = std::max(line.PaintHeight, image->ObjHeight + height);
  }
  pending.clear();
  Lines.push_back(line);
}

// Lays out from the top y, numbering characters from index. It clears the lines, breaks the text
// into lines around the floats, and returns BlockHeight. index comes back past the last character.
int TSection::LayOut(int y, int &index, int &maxWidth, IndentManagerBasic &floats) {
  // 1.
  BlockTop = y;
  FirstIndex = index;
  BlockHeight = 0;
  Lines.clear();
  floats.setLevel(y, ListLevel);
  // 2.
  if (CharCount == 0) {
    // An empty section takes only the height needed to clear floats.
    BlockHeight = PaintHeight = ClearHeight(y, floats);
    PaintAbove = PaintBelow = 0;
    maxWidth = 0;
    return BlockHeight;
  }
  // 3.
  StartIndent = floats.leftIndent(y);
  maxWidth = floats.Width;
  // maxWidth is at least floats.Width and at least the widest image or control plus the list
  // indent.
  const int room = floats.rightSide(y) - floats.leftIndent(y);
  measureImages(room);
  for (const auto &image : Images) maxWidth = std::max(maxWidth, image->ObjWidth + listIndent());
  for (const TFormControlObj *control : Controls) maxWidth = std::max(maxWidth, control->width() + listIndent());
  ensurePrefix();
  // 4. The lines.
  std::vector<TImageObj *> pending;
  // The clearance becomes a line with no characters whose height is the gap.
  if (const int clear = ClearHeight(y, floats); clear > 0) {
    LineRec gap;
    gap.TextHeight = gap.PaintHeight = clear;
    Lines.push_back(gap);
    BlockHeight = addExtent(BlockHeight, clear);
    y = addExtent(y, clear);
  }
  auto isBlank = [&](int p) { return Text[size_t(p)] == ' '; };
  auto isObject = [&](int p) { return imageAt(p) || controlAt(p); };
  for (int start = 0; start < CharCount;) {
    const int width = lineWidth(floats.rightSide(y) - floats.leftIndent(y));
    const int remaining = CharCount - start;
    int floatHeight = 0;
    // At least one character per line, so the loop always advances even when nothing fits.
    int n = std::max(1, fitLine(width, pending, floatHeight, floats, y, remaining, start));
    if (n < remaining) {
      // With "ab cd" and room for four characters, n is 4 and ends on 'c'. Scanning back finds the
      // blank at offset 2, so the line is "ab " and "cd" starts the next one.
      if (isBlank(start + n - 1)) {
        // The line ends in a blank: it takes the blanks that follow.
        while (start + n < CharCount && isBlank(start + n)) ++n;
      } else if (!isObject(start + n)) {
        // Back to the last blank or object; a word too long for the line
        // stands alone with its trailing blanks.
        int back = start + n - 1;
        while (back > start && !isBlank(back) && !isObject(back)) --back;
        if (back > start) {
          n = back - start + 1;
        } else {
          while (start + n < CharCount && !isBlank(start + n) && !isObject(start + n)) ++n;
          while (start + n < CharCount && isBlank(start + n)) ++n;
        }
      }
    }
    finishLine(start, n, pending, floatHeight, floats, y);
    start += n;
  }
  // 5.
  index = FirstIndex + CharCount;
  // 6. A list item reaches below the floats indented beyond its level.
  if (ListLevel > 0) BlockHeight = std::max(BlockHeight, floats.belowCurrentLevel() - BlockTop);
  // 7.
  PaintHeight = std::max(BlockHeight, floats.getFloatBottom() - BlockTop);
  notePaintReach();
  return BlockHeight;
}

}  // namespace qm
