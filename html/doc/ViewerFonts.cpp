#include "html/doc/ViewerFonts.h"

#include <QFontMetrics>

#include "platform/picture/PictureFont.h"

namespace qm {

namespace {
constexpr TColor kPaletteRelative = 0x02000000;
}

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

QFont TMyFont::qfont() const {
  FontSpec spec;
  spec.name = Name;
  spec.size = Size;
  spec.bold = Style & fs::Bold;
  spec.italic = Style & fs::Italic;
  spec.underline = Style & fs::Underline;
  QFont f = pictureFont(spec);
  f.setStrikeOut(Style & fs::StrikeOut);
  return f;
}

TFontObj::TFontObj(std::unique_ptr<TMyFont> font, int start) : Pos(start), font_(std::move(font)) {
  font_->OnChange = [this] { fontChanged(); };
  fontChanged();
}

void TFontObj::fontChanged() {
  const QFontMetrics fm(font_->qfont());
  tmHeight = fm.height();
  FontHeight = tmHeight + std::max(0, fm.leading());
  Descent = fm.descent();
  Overhang = 0;  // only simulated styles of raster fonts overhang
}

TFontObj *TFontList::getFontObjAt(int pos, int &index) const {
  index = -1;
  if (runs_.empty()) return nullptr;
  index = 0;
  for (size_t i = 0; i < runs_.size() && runs_[i]->Pos <= pos; ++i) index = static_cast<int>(i);
  return runs_[size_t(index)].get();
}

TMyFont *TFontList::getFontAt(int pos, int &overhang) const {
  int index;
  TFontObj *run = getFontObjAt(pos, index);
  overhang = run ? run->Overhang : 0;
  return run ? &run->font() : nullptr;
}

int TFontList::getFontCountAt(int pos, int length) const {
  for (const auto &run : runs_)
    if (run->Pos > pos) return run->Pos - pos;
  return length - pos;
}

void TFontList::setDefaults(const FontDefaults &doc) {
  for (const auto &run : runs_)
    run->font().applyDefaults(doc, run->UrlTarget.Url.empty() ? doc.FontColour : doc.HotSpotColour);
}

}  // namespace qm
