// Links, images and character positions under a point of a text section.
#include "html/doc/ImageMap.h"
#include "html/doc/Section.h"

namespace qm {

int TSection::lineAtY(int y, int &lineTop) const {
  int top = 0;
  for (size_t i = 0; i < Lines.size(); ++i) {
    const LineRec &line = Lines[i];
    const int bottom = top + line.TextHeight + line.SpaceAbove + line.SpaceBelow;
    if (y >= top && y < bottom) {
      lineTop = top;
      return int(i);
    }
    top = bottom;
  }
  return -1;
}

bool TSection::ImageAt(int x, int y, ImageHit &hit) {
  const int docY = y + BlockTop;
  for (const auto &image : Images)
    if (x >= image->DrawX && x < image->DrawX + image->ImageWidth && docY >= image->DrawY &&
        docY < image->DrawY + image->ImageHeight) {
      hit.image = image.get();
      hit.x = x - image->DrawX;
      hit.y = docY - image->DrawY;
      return true;
    }
  return false;
}

bool TSection::LinkAt(int x, int y, LinkHit &hit) {
  ImageHit image;
  if (ImageAt(x, y, image)) {
    TImageObj &obj = *image.image;
    if (auto *input = dynamic_cast<TImageFormControlObj *>(obj.FormControl)) {
      input->XClick = image.x;
      input->YClick = image.y;
      hit.formControl = input;
      return true;
    }
    if (obj.UseMap) {
      for (const auto &map : Owner->MapItems)
        if (map->MapName == obj.MapName) {
          if (auto target = map->getURL(image.x, image.y)) {
            hit.target = *target;
            return true;
          }
          return false;
        }
    }
    int run = 0;
    const TFontObj *font = Fonts.getFontObjAt(obj.Pos, run);
    if (font && !font->UrlTarget.Url.empty()) {
      hit.target = font->UrlTarget;
      if (obj.IsMap)
        hit.target.Url += "?" + std::to_string(image.x) + "," + std::to_string(image.y);
      return true;
    }
  }
  int lineTop = 0;
  const int i = lineAtY(y, lineTop);
  if (i < 0) return false;
  const LineRec &line = Lines[size_t(i)];
  if (x < line.PaintX) return false;
  const int k = FitCount(x - line.PaintX, line.CharsOnLine, line.FirstChar);
  if (k >= line.CharsOnLine) return false;
  int run = 0;
  const TFontObj *font = Fonts.getFontObjAt(line.FirstChar + k, run);
  if (!font || font->UrlTarget.Url.empty()) return false;
  hit.target = font->UrlTarget;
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
    if (2 * (x - hit.caretX) > w) {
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
    y += line.TextHeight + line.SpaceAbove + line.SpaceBelow;
  }
  return false;
}

}  // namespace qm
