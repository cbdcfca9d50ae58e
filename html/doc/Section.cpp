/*
 * Holds one block of running text and the work done on it: building its text, font runs, images
 * and form controls as the parser feeds them, then measuring, fitting and querying that text.
 * Images and controls each take one placeholder character in Text, so positions in Text, run
 * starts and object positions share one numbering. Widths come from a lazily rebuilt table of
 * advance sums (ensurePrefix), which TextWidth, FitCount and MinMaxWidths refresh before walking
 * the text piece by piece, where a piece is text of one run up to the next object. Font changes
 * clear the table's fresh flag, and text growth changes its length; either one forces a rebuild on
 * the next measurement.
 */
#include "html/doc/Section.h"

#include <algorithm>

#include "html/geometry/Extent.h"
#include "platform/picture/PictureFont.h"
#include "platform/text/StringList.h"

namespace qm {

namespace {

// Only this many leading characters of an INPUT's TYPE are lowercased and compared.
constexpr size_t kTypeChars = 20;
// Only this many leading characters of CLEAR are lowercased and compared.
constexpr size_t kClearChars = 15;

}  // namespace

TSection::TSection(TSectionList *owner, int listLevel, uint8_t align, const TUrlTarget &link, const TMyFont &font,
                   uint8_t styleBits)
    : TSectionBase(owner), Align(align), ListLevel(listLevel) {
  // The first run starts at position 0, so every later position has a run covering it.
  TMyFont first = font;
  first.Style = static_cast<uint8_t>(first.Style | styleBits);
  Fonts.add(first, 0, owner->measurer()).setUrlTarget(link);
}

TSection::~TSection() = default;

bool TSection::dropsLeadingBlank() {
  // A trailing blank means a new leading blank would double it, and an empty text means it would
  // open the section.
  if (Text.empty() || Text.back() == ' ') return true;
  // Only floating images so far: the text starts beside them. Text only
  // grows, so the floats found at the start stay there and each character
  // is looked at once, not once per piece added.
  while (leadingFloats_ < Text.size()) {
    // A placeholder character is looked up as an image; a control or ordinary character ends the
    // scan, so the blank is kept.
    const TImageObj *image = Text[leadingFloats_] == kImageChar ? Images.at(int(leadingFloats_)) : nullptr;
    if (!image || !image->floats()) return false;
    ++leadingFloats_;
  }
  return true;
}

void TSection::AddText(std::string_view text) {
  if (text.empty() || full()) return;
  if (text.front() == ' ' && dropsLeadingBlank()) text.remove_prefix(1);
  Text.append(text);
  // CharCount follows Text's length, so the prefix table's size check sees growth and is rebuilt.
  CharCount = int(Text.size());
  Owner->widthsChanged();
}

void TSection::MakeNonEmpty() {
  // A section holding only an image or control already has height, so only a truly empty one gets
  // the blank.
  if (CharCount > 0) return;
  Text.assign(1, ' ');
  CharCount = 1;
  Owner->widthsChanged();
}

void TSection::complete() {
  Text.shrink_to_fit();
  Fonts.shrink();
}

void TSection::unregister() {
  // Controls are taken out of both the owner's list and their form before the base class drops
  // anchors and inner cells.
  for (const auto &image : Images) image->unregister();
  // Image inputs are among the controls too.
  for (TFormControlObj *control : Controls) {
    std::erase(Owner->FormControls, control);
    control->Form->removeControl(control);
  }
  TSectionBase::unregister();
}

void TSection::ChangeFont(const TMyFont &font, RunStyle style) {
  TFontObj *run = &Fonts[Fonts.count() - 1];
  // A last run that starts at the end covers no characters yet, so it is reused instead of leaving
  // an empty run behind.
  if (run->Pos == CharCount) {
    run->font().assign(font);
  } else {
    TFontObj &next = Fonts.add(font, CharCount, Owner->measurer());
    // The new run takes over the link of the run before it, so a font change inside a link stays
    // part of that link.
    next.shareUrlTarget(Fonts[Fonts.count() - 2]);
    run = &next;
  }
  TMyFont &f = run->font();
  f.Style = static_cast<uint8_t>(f.Style | style.styleBits);
  run->SScript = style.subSup;
  // Sub- and superscripts are set at three quarters of the size: a 16 becomes 12.
  if (style.subSup != 0) f.Size = int(mulDiv(f.Size, 3, 4));
  f.changed();
  // Advances of every later character may differ, so the sum table must be rebuilt even though its
  // length is unchanged.
  prefixFresh_ = false;
  Owner->widthsChanged();
}

void TSection::ChangeLink(const TMyFont &font, RunStyle style, const TUrlTarget *link) {
  ChangeFont(font, style);
  TFontObj &run = Fonts[Fonts.count() - 1];
  // Without a link the run gets an empty target, ending any link it inherited in ChangeFont.
  run.setUrlTarget(link ? *link : TUrlTarget());
}

TImageObj *TSection::AddImage(const TAttributeList &attributes, TCell *cell) {
  if (full()) return nullptr;
  // The image records CharCount before its placeholder is appended, so its position is the
  // placeholder's index.
  TImageObj &image = Images.add(std::make_unique<TImageObj>(Owner, cell, CharCount, attributes));
  Text += kImageChar;
  CharCount = int(Text.size());
  Owner->widthsChanged();
  return &image;
}

TFormControlObj *TSection::AddFormControl(Symbol tag, TCell *cell, const TAttributeList &attributes, ThtmlForm &form) {
  if (full()) return nullptr;
  std::unique_ptr<TFormControlObj> made;
  std::string type;
  if (tag == InputSy) {
    const TAttribute *t = attributes.find(TypeSy);
    // A missing TYPE leaves an empty string, which falls through to a plain edit control.
    type = t ? lowerCase(std::string_view(t->Text).substr(0, kTypeChars)) : std::string();
    if (type == "submit" || type == "reset" || type == "button")
      made = std::make_unique<TButtonFormControlObj>(Owner, form, CharCount, attributes, type);
    else if (type == "radio")
      made = std::make_unique<TRadioButtonFormControlObj>(Owner, form, CharCount, attributes, cell);
    else if (type == "checkbox") made = std::make_unique<TCheckBoxFormControlObj>(Owner, form, CharCount, attributes);
    else if (type == "hidden") made = std::make_unique<THiddenFormControlObj>(Owner, form, CharCount, attributes);
    else if (type == "image") made = std::make_unique<TImageFormControlObj>(Owner, form, CharCount, attributes);
    else made = std::make_unique<TEditFormControlObj>(Owner, form, CharCount, attributes, type == "password");
  } else if (tag == SelectSy) {
    const TAttribute *size = attributes.find(SizeSy);
    // MULTIPLE or a SIZE above 1 makes a list box; SIZE 1 or none makes a drop-down.
    const bool list = attributes.find(MultipleSy) || (size && size->Value > 1);
    if (list) made = std::make_unique<TListBoxFormControlObj>(Owner, form, CharCount, attributes);
    else made = std::make_unique<TComboFormControlObj>(Owner, form, CharCount, attributes);
  } else {
    made = std::make_unique<TTextAreaFormControlObj>(Owner, form, CharCount, attributes);
  }
  TFormControlObj &control = form.addControl(std::move(made));
  Owner->FormControls.push_back(&control);
  // Hidden inputs take no character and never enter Controls, so layout and width code never meets
  // them; SELECT and TEXTAREA leave type empty and take the character branch.
  if (type == "hidden") {
    HiddenControls.add(&control);
  } else {
    if (type == "image") {
      // Drawn and hit as an image; its own character, of no size, follows
      // the image's.
      if (TImageObj *image = AddImage(attributes, cell)) image->FormControl = &control;
      // With the image placeholder appended first, the control's position moves one past it: an
      // image input at 10 puts the image at 10 and the control at 11.
      control.Pos = CharCount;
    }
    Controls.add(&control);
    Text += kControlChar;
    CharCount = int(Text.size());
  }
  Owner->widthsChanged();
  return &control;
}

void TSection::SetClear(const TAttributeList &attributes) {
  const TAttribute *clear = attributes.find(ClearSy);
  if (!clear) {
    ClearMode = cm::None;
    return;
  }
  const std::string v = lowerCase(std::string_view(clear->Text).substr(0, kClearChars));
  // Any value other than "left" or "right", including an empty one, clears both sides.
  ClearMode = v == "left" ? cm::Left : v == "right" ? cm::Right : cm::All;
}

// Images are only looked up where the placeholder stands, so plain text positions cost a character
// compare.
const TImageObj *TSection::imageAt(int pos) const { return Text[size_t(pos)] == kImageChar ? Images.at(pos) : nullptr; }

const TFormControlObj *TSection::controlAt(int pos) const {
  return Text[size_t(pos)] == kControlChar ? Controls.at(pos) : nullptr;
}

// Whichever object list has the nearer next position decides.
int TSection::nextObject(int pos) const { return std::min(Images.nextAt(pos), Controls.nextAt(pos)); }

int TSection::pieceEnd(int pos, int end) const {
  int index = 0;
  const TFontObj *run = Fonts.getFontObjAt(pos, index);
  int stop = end;
  // A piece never crosses into the next run, so one run's advances cover it.
  if (run && size_t(index) + 1 < Fonts.count()) stop = std::min(stop, Fonts[size_t(index) + 1].Pos);
  // Searching from pos + 1 lets a piece start at pos while stopping before the next object.
  return std::min(stop, nextObject(pos + 1));
}

void TSection::ensurePrefix() const {
  // The table is reused only when both its length and its fonts are current.
  if (prefix_ && prefixCount_ == CharCount && prefixFresh_) return;
  if (!prefix_ || prefixCount_ != CharCount) {
    prefix_ = std::make_unique<int[]>(size_t(CharCount) + 1);
    prefixCount_ = CharCount;
  }
  prefix_[0] = 0;
  size_t run = 0;
  for (int i = 0; i < CharCount; ++i) {
    while (run + 1 < Fonts.count() && Fonts[run + 1].Pos <= i) ++run;
    int w = 0;
    // Objects add 0: with advances 7 and 8 for "ab", the table is {0, 7, 15} and extent(0, 2) is
    // 15.
    if (!imageAt(i) && !controlAt(i)) w = Fonts[run].measure().advance[static_cast<unsigned char>(Text[size_t(i)])];
    prefix_[size_t(i) + 1] = prefix_[size_t(i)] + w;
  }
  prefixFresh_ = true;
}

int TSection::overhangAt(int pos) const {
  int overhang = 0;
  Fonts.getFontAt(pos, overhang);
  return overhang;
}

int TSection::TextWidth(int start, int count, bool stripTrailing) const {
  ensurePrefix();
  return widthOf(start, count, stripTrailing);
}

int TSection::widthOf(int start, int count, bool stripTrailing) const {
  start = std::clamp(start, 0, CharCount);
  count = std::clamp(count, 0, CharCount - start);
  if (stripTrailing)
    while (count > 1 && Text[size_t(start + count - 1)] == ' ') --count;
  // Thousands of wide images or controls pass an int.
  int64_t width = 0;
  const int end = start + count;
  for (int p = start; p < end;) {
    if (const TImageObj *image = imageAt(p)) {
      // Floating images sit beside the text and add no width to the line.
      if (!image->floats()) width += image->ObjWidth;
      ++p;
    } else if (const TFormControlObj *control = controlAt(p)) {
      width += control->width();
      ++p;
    } else {
      const int q = pieceEnd(p, end);
      // Each piece's overhang, taken from the font at its start, is subtracted once.
      width += extent(p, q) - overhangAt(p);
      p = q;
    }
  }
  return addExtent(width, 0);
}

int TSection::fitPiece(int from, int length, int room) const {
  // The largest count whose extent fits; the probe may take the whole piece.
  const int overhang = overhangAt(from);
  int low = 0, high = length - 1;
  while (low <= high) {
    // The probe leans to the upper half so a whole piece can be tested; for length 4 it tries 2,
    // then 3, then 4, returning 4 when all fit and 0 when even 1 does not.
    const int probe = (low + high) / 2 + 1;
    // A probe that does not fit is ruled out along with everything above it.
    if (extent(from, from + probe) - overhang > room) high = probe - 2;
    else low = probe;
  }
  return low;
}

int TSection::FitCount(int width, int count, int start) const {
  ensurePrefix();
  start = std::clamp(start, 0, CharCount);
  count = std::clamp(count, 0, CharCount - start);
  const int end = start + count;
  int used = 0, n = 0;
  for (int p = start; p < end;) {
    if (const TImageObj *image = imageAt(p)) {
      // A floating image counts as a character but uses no width, so it never stops the fit.
      if (!image->floats()) {
        used += image->ObjWidth;
        if (used > width) break;
      }
      ++n;
      ++p;
    } else if (const TFormControlObj *control = controlAt(p)) {
      used += control->width();
      if (used > width) break;
      ++n;
      ++p;
    } else {
      const int q = pieceEnd(p, end);
      const int k = fitPiece(p, q - p, width - used);
      n += k;
      used += extent(p, p + k);
      // A piece that only partly fits ends the line there; no later piece is tried.
      if (k < q - p) break;
      p = q;
    }
  }
  return n;
}

int TSection::ClearHeight(int y, const IndentManagerBasic &floats) const {
  // Rows still covered by floats below y, never negative: a left clear at 100 from y 40 gives 59.
  const int left = std::max(0, floats.getClearLeft() - y - 1);
  const int right = std::max(0, floats.getClearRight() - y - 1);
  switch (ClearMode) {
    case cm::Left: return left;
    case cm::Right: return right;
    case cm::All: return std::max(left, right);
    default: return 0;
  }
}

void TSection::RefreshFonts() {
  // After the defaults are set, subscript and superscript runs are shrunk to three quarters again,
  // as ChangeFont did.
  Fonts.setDefaults(Owner->Defaults);
  for (size_t i = 0; i < Fonts.count(); ++i) {
    TFontObj &run = Fonts[i];
    if (run.SScript != 0) {
      run.font().Size = int(mulDiv(run.font().Size, 3, 4));
      run.font().changed();
    }
  }
  prefixFresh_ = false;
  Owner->widthsChanged();
  RefreshOwn();
}

void TSection::measureImages(int room) {
  for (const auto &image : Images) {
    int run = 0;
    image->Measure(room, Fonts.getFontObjAt(image->Pos, run));
  }
}

void TSection::MinMaxWidths(int &min, int &max) {
  min = max = 0;
  if (CharCount == 0) return;
  // Room 0 sizes images without the width of the last layout, as a table's width pass needs.
  measureImages(0);
  int64_t floatSum = 0;
  for (const auto &image : Images) {
    // Percent-wide images follow the available width, so they set neither minimum nor float sum.
    if (image->PercentWidth) continue;
    if (image->floats()) floatSum += image->ObjWidth + image->HSpace;
    else min = std::max(min, image->ObjWidth);
  }
  ensurePrefix();
  // The maximum is the whole text on one line plus every float side by side plus the list indent.
  max = addExtent(floatSum + widthOf(0, CharCount, false), listIndent());
  for (int p = 0; p < CharCount;) {
    while (p < CharCount && (Text[size_t(p)] == ' ' || imageAt(p))) ++p;
    int q = p;
    while (q < CharCount && Text[size_t(q)] != ' ' && !imageAt(q)) ++q;
    if (q > p) min = std::max(min, widthOf(p, q - p, false));
    p = q;
  }
  // Floats and list indent widen the minimum too, since the widest word still sits beside them.
  min = addExtent(min + floatSum, listIndent());
}

int TSection::FindText(int from, std::string_view text, bool matchCase) const {
  if (text.empty()) return -1;
  // A start before the section searches from its first character; results are document indexes.
  const int begin = std::max(0, from - FirstIndex);
  for (int i = begin; i + int(text.size()) <= CharCount; ++i) {
    const std::string_view here = std::string_view(Text).substr(size_t(i), text.size());
    if (matchCase ? here == text : sameText(here, text)) return FirstIndex + i;
  }
  return -1;
}

bool TSection::CharAt(int index, char &ch, const TSectionBase *&block) const {
  const int i = index - FirstIndex;
  // Only characters inside the section: an empty section before a word
  // must not answer for the word's first letter.
  if (i < 0 || i >= CharCount) return false;
  ch = Text[size_t(i)];
  block = this;
  return true;
}

std::string TSection::CopySelection() const {
  // The selection is clipped to the section; placeholders of images and controls are left out of
  // the copy.
  const int from = std::max(0, Owner->SelStart - FirstIndex);
  const int to = std::min(CharCount, Owner->SelEnd - FirstIndex);
  std::string out;
  for (int i = from; i < to; ++i)
    if (!imageAt(i) && !controlAt(i)) out += Text[size_t(i)];
  return out;
}

}  // namespace qm
