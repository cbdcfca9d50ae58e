// Links, images and character positions under a point of a text section.
#include "html/doc/ImageMap.h"
#include "html/doc/Section.h"
#include "html/geometry/Extent.h"

namespace qm {

int TSection::lineAtY(int y, int &lineTop) const {
  int top = 0;
  for (size_t i = 0; i < Lines.size(); ++i) {
    const LineRec &line = Lines[i];
    const int bottom = addExtent(top, line.TextHeight + line.SpaceAbove + line.SpaceBelow);
    if (y >= top && y < bottom) {
      lineTop = top;
      return int(i);
    }
    top = bottom;
  }
  return -1;
}

bool TSection::ImageAt(int x, int y, ImageHit &hit) {
  hit.image = Images.imageAt(x, addExtent(y, BlockTop), hit.x, hit.y);
  return hit.image;
}

bool TSection::LinkAt(int x, int y, LinkHit &hit) {
  // 1. An image under the point: an image input, a link, or an image map.
  if (ImageClick image; Images.click(x, addExtent(y, BlockTop), Owner->MapItems, image)) {
    // The point goes to the input only when the control clicks it: a hit
    // test changes nothing.
    if (image.formControl) {
      hit.formControl = image.formControl;
      hit.formPoint = QPoint(image.x, image.y);
      return true;
    }
    int run = 0;
    const TFontObj *font = Fonts.getFontObjAt(image.pos, run);
    if (font && !font->UrlTarget().Url.empty()) {
      hit.target = font->UrlTarget();
      if (image.isMap)
        hit.target.Url.append("?").append(std::to_string(image.x)).append(",").append(std::to_string(image.y));
      return true;
    }
    if (image.mapFound)
      if (auto target = image.map->getURL(image.x, image.y)) {
        hit.target = *target;
        return true;
      }
  }
  // 2. A link in the text.
  int lineTop = 0;
  const int i = lineAtY(y, lineTop);
  if (i < 0) return false;
  const LineRec &line = Lines[size_t(i)];
  if (x < line.PaintX) return false;
  const int k = FitCount(x - line.PaintX, line.CharsOnLine, line.FirstChar);
  if (k >= line.CharsOnLine) return false;
  int run = 0;
  const TFontObj *font = Fonts.getFontObjAt(line.FirstChar + k, run);
  if (!font || font->UrlTarget().Url.empty()) return false;
  hit.target = font->UrlTarget();
  return true;
}

int TSection::IndexAt(int x, int y, IndexHit &hit) {
  int lineTop = 0;
  const int i = lineAtY(y, lineTop);
  if (i < 0) return -1;
  const LineRec &line = Lines[size_t(i)];
  hit.lineHeight = line.TextHeight;
  hit.caretY = lineTop;
  if (x < line.PaintX) {
    hit.inText = false;
    hit.caretX = line.PaintX;
    return FirstIndex + line.FirstChar;
  }
  int k = FitCount(x - line.PaintX, line.CharsOnLine, line.FirstChar);
  hit.caretX = line.PaintX + TextWidth(line.FirstChar, k, false);
  hit.inText = k < line.CharsOnLine;
  if (k < line.CharsOnLine) {
    // Past the left half of the next character, the caret goes behind it.
    const int w = TextWidth(line.FirstChar + k, 1, false);
    if (2 * (int64_t(x) - hit.caretX) > w) {
      ++k;
      hit.caretX += w;
    }
  }
  return FirstIndex + line.FirstChar + k;
}

bool TSection::IndexToPoint(int index, QPoint &point) const {
  const int i = index - FirstIndex;
  if (CharCount == 0 || i < 0 || i >= CharCount) return false;
  int y = BlockTop;
  for (const LineRec &line : Lines) {
    if (i >= line.FirstChar && i < line.FirstChar + line.CharsOnLine) {
      point = QPoint(line.Indent + TextWidth(line.FirstChar, i - line.FirstChar, false), y);
      return true;
    }
    y = addExtent(y, line.TextHeight + line.SpaceAbove + line.SpaceBelow);
  }
  return false;
}

}  // namespace qm
