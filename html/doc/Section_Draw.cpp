// Painting of a text section: runs, selection and objects, and the marker a
// list item draws beside its first line.
#include <algorithm>
#include <tuple>

#include "html/doc/Section.h"
#include "html/geometry/Extent.h"

namespace qm {

namespace {

// Where the line's images stand, from the text's top.
ImageLine imageLine(const LineRec &line, int textTop) { return {textTop, textTop, line.TextHeight, line.Descent}; }

// How far a run's baseline moves: superscripts up, subscripts down.
int scriptShift(const TFontObj &run) {
  if (run.SScript == 2) return -(run.FontHeight() / 3);
  if (run.SScript == 1) return run.Descent() / 2 + 1;
  return 0;
}

// The bottom of a line's box, its spacing included.
int64_t boxBottom(const LineRec &line, int lineTop) {
  return int64_t(lineTop) + line.TextHeight + line.SpaceAbove + line.SpaceBelow;
}

int controlTop(const TFormControlObj &control, const LineRec &line, int baseline) {
  return baseline + line.Descent - control.height() - (control.baselineAligned() ? line.Descent : 0);
}

}  // namespace

void TSection::notePaintReach() {
  int64_t top = BlockTop, bottom = int64_t(BlockTop) + PaintHeight;
  int y = BlockTop;
  bool marker = false;
  // Lines, runs and objects all go in text order: one cursor each.
  size_t firstRun = 0;
  int nextObj = Lines.empty() ? 0 : nextObject(Lines.front().FirstChar);
  for (const LineRec &line : Lines) {
    const int lineTop = y, end = line.FirstChar + line.CharsOnLine;
    y = addExtent(y, line.TextHeight + line.SpaceAbove);
    const int baseline = y - line.Descent;
    int64_t from = lineTop, to = int64_t(lineTop) + line.TextHeight + line.SpaceAbove + line.SpaceBelow;
    if (nextObj < end) {
      std::tie(from, to) = objectRows(line, baseline, lineTop);
      nextObj = nextObject(end);
    }
    while (firstRun + 1 < Fonts.count() && Fonts[firstRun + 1].Pos <= line.FirstChar) ++firstRun;
    if (line.TextHeight > 0) {
      // The glyphs of every run the line touches, raised or lowered.
      for (size_t r = firstRun; r < Fonts.count() && Fonts[r].Pos < end; ++r) {
        const TFontObj &run = Fonts[r];
        const int64_t runBaseline = int64_t(baseline) + scriptShift(run);
        from = std::min(from, runBaseline - (run.tmHeight() - run.Descent()));
        to = std::max(to, runBaseline + run.Descent());
      }
    }
    if (!marker && line.CharsOnLine > 0) {
      const auto [markerFrom, markerTo] = markerRows(line, baseline, y);
      from = std::min(from, markerFrom);
      to = std::max(to, markerTo);
      marker = true;
    }
    top = std::min(top, from);
    bottom = std::max(bottom, to);
    y = addExtent(y, line.SpaceBelow);
  }
  PaintAbove = int(std::min<int64_t>(BlockTop - top, kMaxExtent));
  PaintBelow = int(std::min<int64_t>(bottom - (int64_t(BlockTop) + PaintHeight), kMaxExtent));
}

void TSection::drawRun(ViewerCanvas &canvas, const TFontObj &run, int x, int baseline, int lineTop, const LineRec &line,
                       const IndentManagerBasic &floats, int from, int to, bool selected) {
  const int y0 = Owner->YOffset;
  const int shift = scriptShift(run);
  TColor ink = Owner->resolve(run.font().Color);
  std::optional<TColor> opaque;
  if (selected) {
    opaque = ink;
    ink = Owner->resolve(Owner->BackColour);
  }
  const bool clipped = preformatted_ && floats.ClipWidth > 0;
  if (clipped)
    canvas.pushClip(
        QRect(floats.LeftEdge, lineTop - y0, floats.ClipWidth, line.TextHeight + line.SpaceAbove + line.SpaceBelow));
  canvas.drawText(x - run.Overhang() / 2, baseline + shift - y0,
                  std::string_view(Text).substr(size_t(from), size_t(to - from)), run.font().viewerFont(), ink, opaque);
  if (clipped) canvas.popClip();
}

std::pair<int64_t, int64_t> TSection::lineRows(const LineRec &line, int baseline, int lineTop, bool objects) const {
  auto [top, bottom] =
      objects ? objectRows(line, baseline, lineTop) : std::pair<int64_t, int64_t>(lineTop, boxBottom(line, lineTop));
  // Glyphs may pass their font's height (raised superscripts, tall
  // accents), never by a whole line of the tallest run.
  top = std::min(top, int64_t(lineTop) - line.TextHeight);
  bottom = std::max(bottom, int64_t(lineTop) + line.TextHeight + line.SpaceAbove + line.SpaceBelow + line.TextHeight);
  return {top, bottom};
}

std::pair<int64_t, int64_t> TSection::objectRows(const LineRec &line, int baseline, int lineTop) const {
  const int64_t textTop = int64_t(baseline) + line.Descent - line.TextHeight;
  const int64_t lineBottom = boxBottom(line, lineTop);
  int64_t top = lineTop, bottom = lineBottom;
  auto join = [&](int64_t from, int64_t to) {
    top = std::min(top, from);
    bottom = std::max(bottom, to);
  };
  const int end = line.FirstChar + line.CharsOnLine;
  for (int p = nextObject(line.FirstChar); p < end; p = nextObject(p + 1)) {
    if (const TImageObj *image = imageAt(p)) {
      ImageLine at = imageLine(line, int(textTop));
      // A float stands at the line's top, or at its bottom when something
      // comes before it: it may reach from the one to below the other.
      if (image->floats()) at.top = int(lineBottom);
      const auto [from, to] = image->paintedRows(at);
      join(image->floats() ? lineTop : from, to);
    } else if (const TFormControlObj *control = controlAt(p)) {
      const int64_t controlY = controlTop(*control, line, baseline);
      join(controlY, controlY + control->height());
    }
  }
  return {top, bottom};
}

void TSection::drawPieces(ViewerCanvas &canvas, const LineRec &line, int cellX, int baseline, int lineTop,
                          IndentManagerBasic &floats, const QRect &clip, bool paint) {
  const int y0 = Owner->YOffset;
  const int textTop = baseline + line.Descent - line.TextHeight;
  const int lineBottom = lineTop + line.TextHeight + line.SpaceAbove + line.SpaceBelow;
  const bool selecting = Owner->SelStart < Owner->SelEnd;
  const int selStart = Owner->SelStart - FirstIndex, selEnd = Owner->SelEnd - FirstIndex;
  const int end = line.FirstChar + line.CharsOnLine;
  bool lineStarted = false;  // something other than a float drawn yet
  int x = cellX + line.Indent;
  for (int p = line.FirstChar; p < end;) {
    if (TImageObj *image = Text[size_t(p)] == kImageChar ? Images.at(p) : nullptr) {
      int run = 0;
      const TColor runColour = Owner->resolve(Fonts.getFontObjAt(p, run)->font().Color);
      ImageLine at = imageLine(line, textTop);
      if (image->floats()) at.top = lineStarted ? lineBottom : lineTop;
      const int imageX = image->floats() ? floats.LeftEdge + image->FloatX : x;
      if (paint) image->Draw(canvas, imageX, at, runColour);
      else image->Place(imageX, at);
      if (!image->floats()) {
        x += image->ObjWidth;
        lineStarted = true;
      }
      ++p;
    } else if (TFormControlObj *control = Text[size_t(p)] == kControlChar ? Controls.at(p) : nullptr) {
      const int top = controlTop(*control, line, baseline);
      // Only a control in sight gets its widget placed: a page of thousands
      // would otherwise show them all on every paint.
      if (QRect(x, top - y0, control->width(), control->height()).intersects(clip)) {
        control->Shown = true;
        if (control->showsWidget()) canvas.placeControl(*control, QPoint(x, top - y0));
      }
      x += control->width();
      lineStarted = true;
      ++p;
    } else {
      int q = pieceEnd(p, end);
      if (selecting) {
        if (selStart > p && selStart < q) q = selStart;
        if (selEnd > p && selEnd < q) q = selEnd;
      }
      int index = 0;
      const TFontObj &run = *Fonts.getFontObjAt(p, index);
      if (paint)
        drawRun(canvas, run, x, baseline, lineTop, line, floats, p, q, selecting && p >= selStart && p < selEnd);
      x += extent(p, q) - run.Overhang();
      lineStarted = true;
      p = q;
    }
  }
}

int TSection::Draw(ViewerCanvas &canvas, const QRect &clip, IndentManagerBasic &floats, int x, int y) {
  const int result = addExtent(y, BlockHeight);
  if (!paintMeets(clip, y - Owner->YOffset)) return result;
  bool markerDrawn = false;
  // Lines and objects go in text order: one cursor for the objects.
  int nextObj = Lines.empty() ? 0 : nextObject(Lines.front().FirstChar);
  for (LineRec &line : Lines) {
    const int lineTop = y, end = line.FirstChar + line.CharsOnLine;
    y = addExtent(y, line.TextHeight + line.SpaceAbove);
    const int baseline = y - line.Descent;
    if (!markerDrawn && line.CharsOnLine > 0) {
      drawMarker(canvas, line, x, baseline, y);
      markerDrawn = true;
    }
    const bool objects = nextObj < end;
    if (objects) nextObj = nextObject(end);
    const auto [first, last] = lineRows(line, baseline, lineTop, objects);
    if (last - Owner->YOffset > clip.top() && first - Owner->YOffset <= clip.bottom())
      drawPieces(canvas, line, x, baseline, lineTop, floats, clip, true);
    else if (objects && Images.nextAt(line.FirstChar) < end)
      drawPieces(canvas, line, x, baseline, lineTop, floats, clip, false);  // its images note where they stand
    line.PaintX = x + line.Indent;
    line.PaintY = y - line.TextHeight;
    y = addExtent(y, line.SpaceBelow);
  }
  return result;
}

}  // namespace qm
