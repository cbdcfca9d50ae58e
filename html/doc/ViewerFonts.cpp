/*
 * Holds a font's settings and the text runs that use them. Each TMyFont change calls changed(),
 * which tells the TFontObj run that owns the font to fetch its measure again from the measurer.
 * TFontList keeps its runs in ascending Pos order, which its binary searches rely on, and answers
 * which run, font or run length covers a character position. setDefaults reapplies the document's
 * font defaults to every run, with a colour chosen by whether the run is a link.
 */
#include "html/doc/ViewerFonts.h"

#include <algorithm>

#include "html/markup/ColourNames.h"
#include "platform/picture/PictureFont.h"

namespace qm {

// Copies the font's settings but not owner_, so this font stays tied to its own run, which is then
// told to remeasure.
void TMyFont::assign(const TMyFont &source) {
  NominalSize = source.NominalSize;
  Fixed = source.Fixed;
  Name = source.Name;
  Size = source.Size;
  Color = source.Color;
  Style = source.Style;
  Charset = source.Charset;
  changed();
}

void TMyFont::setNominalSize(const FontDefaults &doc, int n) {
  NominalSize = n;
  // Size is the nominal size scaled by DefFontSize/12: nominal 12 with a default of 10 gives 10,
  // and nominal 18 gives 15.
  Size = static_cast<int>(mulDiv(n, doc.DefFontSize, 12));
  changed();
}

void TMyFont::applyDefaults(const FontDefaults &doc, TColor color) {
  Name = Fixed ? doc.DefPreFontName : doc.DefFontName;
  Charset = doc.Charset;
  Size = static_cast<int>(mulDiv(NominalSize, doc.DefFontSize, 12));
  Color = color | kPaletteRelative;
  changed();
}

// A font that belongs to no run has nothing to notify.
void TMyFont::changed() const {
  if (owner_.run) owner_.run->fontChanged();
}

TFontObj::TFontObj(const TMyFont &font, int start, const TextMeasurer &measurer)
    : Pos(start), font_(font), measurer_(measurer) {
  // The run's copy of the font points back to this run, so later changes to it update measure_.
  font_.owner_.run = this;
  fontChanged();
}

TFontObj::TFontObj(TFontObj &&other) noexcept
    : Pos(other.Pos),
      SScript(other.SScript),
      link_(std::move(other.link_)),
      font_(other.font_),
      measurer_(other.measurer_),
      measure_(other.measure_) {
  // The moved font still names the source run as its owner, so it is pointed at the new object.
  font_.owner_.run = this;
}

const TUrlTarget &TFontObj::noLink() {
  static const TUrlTarget none;
  return none;
}

void TFontObj::setUrlTarget(const TUrlTarget &target) {
  // A target with neither URL nor target name means no link, and UrlTarget() then presumably
  // answers with noLink().
  if (target.Url.empty() && target.Target.empty()) link_.reset();
  else link_ = std::make_shared<const TUrlTarget>(target);
}

void TFontObj::fontChanged() { measure_ = &measurer_.measure(font_.viewerFont()); }

const TFontObj *TFontList::getFontObjAt(int pos, int &index) const {
  index = -1;
  if (runs_.empty()) return nullptr;
  // after is the first run that starts beyond pos. The run before it covers pos, and index is
  // clamped to 0 so a pos ahead of the first run gets the first run. With runs at 0, 5 and 9, pos
  // 7 gives index 1.
  const auto after =
      std::upper_bound(runs_.begin(), runs_.end(), pos, [](int p, const TFontObj &run) { return p < run.Pos; });
  index = std::max(0, int(after - runs_.begin()) - 1);
  return &runs_[size_t(index)];
}

const TMyFont *TFontList::getFontAt(int pos, int &overhang) const {
  int index;
  const TFontObj *run = getFontObjAt(pos, index);
  overhang = run ? run->Overhang() : 0;
  return run ? &run->font() : nullptr;
}

int TFontList::getFontCountAt(int pos, int length) const {
  const auto after =
      std::upper_bound(runs_.begin(), runs_.end(), pos, [](int p, const TFontObj &run) { return p < run.Pos; });
  // The count runs from pos to the next run's start, or to length when pos is in the last run.
  // With runs at 0, 5 and 9, pos 7 gives 2.
  return after == runs_.end() ? length - pos : after->Pos - pos;
}

void TFontList::setDefaults(const FontDefaults &doc) {
  // Link runs take the hot-spot colour and all other runs take the plain font colour.
  for (TFontObj &run : runs_)
    run.font().applyDefaults(doc, run.UrlTarget().Url.empty() ? doc.FontColour : doc.HotSpotColour);
}

}  // namespace qm
