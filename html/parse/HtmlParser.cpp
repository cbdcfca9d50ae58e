/*
 * A recursive-descent parser that turns the tokenizer's symbols into blocks of a TSectionList.
 * body drives the top loop. common handles the inline symbols that body, lists and table cells
 * share. list, table and centerOrDiv recurse, each with a set of terminator symbols that ends the
 * inner loop without consuming the symbol, so the caller can handle it. section_ is the open
 * section that text goes into; endSection moves it into cell_, which points at the document or at
 * the content of a table cell or caption. Fonts, style bits, alignment and the link are shared
 * state that each new section copies. PRE, TEXTAREA, SCRIPT and plain text read characters
 * directly through tok_.Ch.
 */
#include "html/parse/HtmlParser.h"

#include <algorithm>

#include "html/doc/ImageMap.h"
#include "html/doc/SmallSections.h"
#include "html/doc/Table.h"
#include "html/images/UrlNames.h"
#include "html/markup/ColourNames.h"
#include "html/markup/HtmlErrors.h"
#include "platform/text/StringList.h"

namespace qm {

namespace {

// The character readers below see each line end as this character.
constexpr char CR = '\r';
constexpr size_t kAlignChars = 10;
constexpr size_t kCellAlignChars = 9;
constexpr size_t kFaceChars = 50;
constexpr size_t kOptionChars = 80;
// Pending PRE and plain text is handed to the section once it passes 200 characters, so the buffer
// stays short.
constexpr size_t kPreChunk = 200;
// Script text is read at most 100 plain characters per pass of its loop.
constexpr size_t kScriptRun = 100;
// No al:: value is 0, so 0 means the row gave no usable ALIGN.
constexpr int kNoRowAlign = 0;

// Any one of these ends the innermost list, whatever kind it is: for example a </UL> ends an OL.
const std::vector<Symbol> kListEnds = {endSymbol(OLSy),   endSymbol(ULSy), endSymbol(DirSy),
                                       endSymbol(MenuSy), endSymbol(DLSy), endSymbol(BlockQuoteSy)};
// These end the body of a cell or a caption and return control to table().
const std::vector<Symbol> kCellTerminators = {endSymbol(TableSy),  TDSy, endSymbol(TDSy), TRSy,
                                              endSymbol(TRSy),     THSy, endSymbol(THSy), CaptionSy,
                                              endSymbol(CaptionSy)};

bool in(Symbol s, const std::vector<Symbol> &set) { return std::find(set.begin(), set.end(), s) != set.end(); }

std::vector<Symbol> joined(const std::vector<Symbol> &a, const std::vector<Symbol> &b) {
  std::vector<Symbol> out = a;
  out.insert(out.end(), b.begin(), b.end());
  return out;
}

// An absent attribute and an empty one both give an empty text.
std::string textOf(const TAttributeList &attributes, Symbol which) {
  const TAttribute *a = attributes.find(which);
  return a ? a->Text : std::string();
}

// ALIGN of P, H and DIV: left, center or right; else the given alignment.
uint8_t alignOf(const TAttributeList &attributes, uint8_t otherwise) {
  const TAttribute *a = attributes.find(AlignSy);
  if (!a) return otherwise;
  // The comparison ignores case and uses at most the first 10 characters, so "CENTER" works but
  // "centered" does not.
  const std::string v = lowerCase(std::string_view(a->Text).substr(0, kAlignChars));
  return v == "left" ? al::Left : v == "center" ? al::Centre : v == "right" ? al::Right : otherwise;
}

// Takes start symbols only; callers pass startOf(s) so that end tags are recognised too.
bool isStyleTag(Symbol s) {
  switch (int(s)) {
    // clang-format off
    case BSy: case StrongSy: case ISy: case EmSy: case CiteSy: case VarSy: case USy: case SSy: case StrikeSy:
      return true;
    // clang-format on
    default: return false;
  }
}

// The style bit a style tag (or its end tag) sets or clears.
uint8_t styleBitOf(Symbol start) {
  // S, STRIKE and any other symbol fall through to StrikeOut, so call this only after isStyleTag.
  switch (start) {
    case BSy:
    case StrongSy: return fs::Bold;
    case ISy:
    case EmSy:
    case CiteSy:
    case VarSy: return fs::Italic;
    case USy: return fs::Underline;
    default: return fs::StrikeOut;
  }
}

// For example endSymbol(BSy) gives BSy back; symbols outside the end-tag range come back
// unchanged.
Symbol startOf(Symbol s) { return s >= HtmlEndSy && s <= TREndSy ? Symbol(s - kEndTagOffset) : s; }
bool isEnd(Symbol s) { return s >= HtmlEndSy && s <= TREndSy; }

// Control characters of raw text never stand for objects.
char plainChar(char c) {
  // Tabs and other control bytes become spaces, except CR, which marks a line end. Bytes of 128
  // and above are kept.
  const auto u = static_cast<unsigned char>(c);
  return u < 32 && c != CR ? ' ' : c;
}

// Keeps a counter raised while a nested rule runs.
struct Nest {
  // Being RAII, the counter also falls back when the nested rule throws.
  explicit Nest(int &n) : n_(n) { ++n_; }
  ~Nest() { --n_; }
  Nest(const Nest &) = delete;
  Nest &operator=(const Nest &) = delete;
  int &n_;
};

}  // namespace

HtmlParser::HtmlParser(TSectionList &document, ParseEvents events) : doc_(document), events_(std::move(events)) {}

HtmlParser::~HtmlParser() = default;

// ---- Entry points and state ---------------------------------------------

void HtmlParser::begin() {
  // Blocks first go straight into the document; table cells later redirect cell_.
  cell_ = &doc_;
  auto base = std::make_unique<TMyFont>();
  base->applyDefaults(doc_.Defaults, doc_.Defaults.FontColour);
  base->setNominalSize(doc_.Defaults, 12);
  fonts_.reset(std::move(base));
  link_.clear();
  inLink_ = false;
  // FONT SIZE 3 is the base size that relative "+n" and "-n" sizes count from.
  baseFontSize_ = 3;
  result_ = ParseResult();
  align_ = al::Left;
  styleBits_ = 0;
  subSup_ = 0;
  pre_ = false;
  form_ = nullptr;
  nesting_ = 0;
  stopped_ = false;
  section_.reset();
  // section_ was reset just above, so startSection's endSection adds nothing left over from an
  // earlier parse.
  startSection(0, al::Left);
  tok_.OnInclude = events_.OnInclude;
}

void HtmlParser::finish() {
  // The open section is attached before cell_ is cleared; after this, endSection drops sections
  // instead of attaching them.
  endSection();
  fonts_.clear();
  link_.clear();
  cell_ = nullptr;
}

ParseResult HtmlParser::run(const std::function<void()> &openSource, Mode mode) {
  begin();
  // finish runs on both paths, so the last section is attached even when a source or rule throws;
  // the exception is then passed on.
  try {
    openSource();
    if (mode == Mode::Html) {
      // The first symbol is loaded here because body begins by reading sy().
      next();
      body(0, {});
    } else {
      plainText();
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
  return result_;
}

ParseResult HtmlParser::ParseHtmlFromStrings(const std::vector<std::string> &lines) {
  return run([&] { tok_.setStrings(lines); }, Mode::Html);
}

ParseResult HtmlParser::ParseHtmlFromBuffer(std::string_view bytes) {
  return run([&] { tok_.setBuffer(bytes); }, Mode::Html);
}

ParseResult HtmlParser::ParseHtmlFromFile(const QString &fileName) {
  try {
    return run([&] { tok_.openFile(fileName); }, Mode::Html);
  } catch (const EParseError &) {
    // An open comment at the end of a file keeps what was parsed so far; run has already attached
    // it. Parsing from strings or a buffer passes this error on instead.
    return result_;
  }
}

ParseResult HtmlParser::ParsePlainTextFromStrings(const std::vector<std::string> &lines) {
  return run([&] { tok_.setStrings(lines); }, Mode::PlainText);
}

ParseResult HtmlParser::ParsePlainTextFromFile(const QString &fileName) {
  try {
    return run([&] { tok_.openFile(fileName); }, Mode::PlainText);
  } catch (const EParseError &) {
    return result_;
  }
}

// A document holding one image whose SRC is the file name; no tokenizer is used.
ParseResult HtmlParser::ParseImageDocument(const std::string &fileName) {
  begin();
  TAttributeList image;
  image.add({SrcSy, 0, fileName});
  section_->AddImage(image, cell_);
  finish();
  return result_;
}

void HtmlParser::next() {
  // After </BODY> every call reports EofSy without reading, so all the nested loops end.
  if (stopped_) {
    tok_.CurrentSymbol = EofSy;
    return;
  }
  tok_.next();
  if (OnSymbol) OnSymbol(sy(), nesting_);
}

// ---- Building -----------------------------------------------------------

void HtmlParser::startSection(int indent, uint8_t align) {
  endSection();
  // The new section takes the current link, top font and style bits.
  section_ = std::make_unique<TSection>(&doc_, indent, align, link_, fonts_.top(), styleBits_);
  subSup_ = 0;
}

void HtmlParser::endSection() {
  // With cell_ null, as after finish, the section is destroyed instead of attached.
  if (section_ && cell_) cell_->AddBlock(std::move(section_));
  section_.reset();
}

void HtmlParser::changeFont() {
  // Does nothing when no section is open.
  if (section_) section_->ChangeFont(fonts_.top(), runStyle());
}

void HtmlParser::changeLink(const TUrlTarget *link) {
  if (section_) section_->ChangeLink(fonts_.top(), runStyle(), link);
}

ThtmlForm &HtmlParser::currentForm() {
  // Controls outside a FORM share one form without attributes, made on first use and kept until
  // </FORM> or a new FORM.
  if (!form_) {
    doc_.Forms.push_back(std::make_unique<ThtmlForm>(&doc_, TAttributeList()));
    form_ = doc_.Forms.back().get();
  }
  return *form_;
}

// ---- The body grammar ---------------------------------------------------

void HtmlParser::body(int indent, const Terminators &term) {
  while (sy() != EofSy && sy() != endSymbol(BodySy)) {
    const Symbol s = sy();
    // A terminator is left unconsumed for the caller that passed it.
    if (in(s, term)) return;
    switch (int(s)) {
      case TitleSy:
        // Each TITLE replaces the last one; consecutive text tokens are joined, and the first
        // other symbol, such as </TITLE>, is handled by the loop.
        result_.Title.clear();
        next();
        while (sy() == TextSy) {
          result_.Title += tok_.TokenText;
          next();
        }
        break;
      case BodySy: bodyTag(); break;
      case HRSy:
        endSection();
        cell_->AddBlock(std::make_unique<THorzLine>(&doc_, attrs()));
        next();
        break;
      case BaseSy:
        result_.Base = textOf(attrs(), HrefSy);
        result_.BaseTarget = textOf(attrs(), TargetSy);
        next();
        break;
      case OLSy:
      case ULSy:
      case DirSy:
      case MenuSy:
      case DLSy:
        // At the nesting limit the list tag is skipped and its contents are parsed at the current
        // level.
        if (nestingFull()) {
          next();
        } else if (list(1, s, term)) {
          next();
        }
        break;
      case BlockQuoteSy:
        if (nestingFull()) {
          next();
          break;
        }
        endSection();
        if (list(1, s, term)) next();
        break;
      case CenterSy:
      case DivSy: centerOrDiv(indent, term); break;
      case BgSoundSy:
        if (events_.OnSoundRequest && attrs().find(SrcSy)) {
          const TAttribute *loop = attrs().find(LoopSy);
          // Without LOOP the sound plays once.
          events_.OnSoundRequest(textOf(attrs(), SrcSy), loop ? loop->Value : 1, false);
        }
        next();
        break;
      case MetaSy:
        if (events_.OnMeta)
          events_.OnMeta(textOf(attrs(), HttpEqSy), textOf(attrs(), NameSy), textOf(attrs(), ContentSy));
        next();
        break;
      default:
        if (!common(indent)) next();
        break;
    }
  }
  if (sy() == endSymbol(BodySy)) {
    // Nothing after the body's end is shown.
    stopped_ = true;
    next();
  }
}

void HtmlParser::bodyTag() {
  // BODY counts only at top level in a document with no blocks yet; otherwise it is skipped.
  if (cell_ != &doc_ || !doc_.empty()) {
    next();
    return;
  }
  // What came before the body is dropped, with everything it registered.
  if (section_) {
    section_->unregister();
    section_.reset();
  }
  TColor c = 0;
  if (const TAttribute *a = attrs().find(TextAttrSy); a && parseColor(a->Text, c)) {
    fonts_.top().Color = c | kPaletteRelative;
    fonts_.top().changed();
    // TEXT changes both the current font and the default colour that later fonts copy.
    doc_.Defaults.FontColour = c | kPaletteRelative;
  }
  if (const TAttribute *a = attrs().find(LinkSy); a && parseColor(a->Text, c))
    doc_.Defaults.HotSpotColour = c | kPaletteRelative;
  if (const TAttribute *a = attrs().find(BgColorSy); a && parseColor(a->Text, c))
    doc_.SetBackground(c | kPaletteRelative);
  if (const TAttribute *a = attrs().find(BackgroundSy)) doc_.SetBackgroundImage(a->Text);
  const TUrlTarget noLink;
  // The body's section starts from the base font and no link.
  section_ = std::make_unique<TSection>(&doc_, 0, align_, noLink, fonts_.base(), styleBits_);
  subSup_ = 0;
  next();
}

void HtmlParser::centerOrDiv(int indent, const Terminators &term) {
  if (nestingFull()) {
    next();
    return;
  }
  Nest nest(nesting_);
  const uint8_t saved = align_;
  endSection();
  // CENTER always centres; DIV takes its ALIGN and otherwise keeps the current alignment.
  align_ = sy() == CenterSy ? al::Centre : alignOf(attrs(), align_);
  startSection(indent, align_);
  next();
  // Either end tag closes either tag, so "<DIV><CENTER></DIV>" ends at the </DIV>.
  body(indent, joined(term, {endSymbol(CenterSy), endSymbol(DivSy)}));
  endSection();
  align_ = saved;
  startSection(indent, align_);
  // An outer terminator is left for the caller; only the two end tags are consumed here.
  if (sy() == endSymbol(CenterSy) || sy() == endSymbol(DivSy)) next();
}

// ---- Common symbols -----------------------------------------------------

bool HtmlParser::common(int indent) {
  // Returns false for a symbol it does not handle, and the caller then skips it.
  const Symbol s = sy();
  if (isStyleTag(startOf(s))) {
    styleTag();
    return true;
  }
  switch (int(s)) {
    case PSy:
    case endSymbol(PSy): paragraph(indent); return true;
    case SubSy:
    case SupSy:
      ensureSection(indent);
      // 1 means subscript and 2 superscript.
      subSup_ = s == SubSy ? 1 : 2;
      changeFont();
      next();
      return true;
    case endSymbol(SubSy):
    case endSymbol(SupSy):
      subSup_ = 0;
      changeFont();
      next();
      return true;
    case BRSy: lineBreak(indent); return true;
    case HeadingSy: headingStart(indent); return true;
    case endSymbol(HeadingSy): headingEnd(); return true;
    case TTSy:
    case CodeSy:
    case KbdSy:
    case SampSy:
      // With the stack full the current font stays, but the rest of the case still runs.
      if (TMyFont *f = fonts_.pushCopy()) {
        f->Name = doc_.Defaults.DefPreFontName;
        f->Fixed = true;
        f->setNominalSize(doc_.Defaults, kFixedPitchSize);
      }
      changeFont();
      next();
      return true;
    case endSymbol(TTSy):
    case endSymbol(CodeSy):
    case endSymbol(KbdSy):
    case endSymbol(SampSy):
    case endSymbol(FontSy):
    case endSymbol(BigSy):
    case endSymbol(SmallSy):
      // One pop for each of these end tags; pop never removes the base font.
      fonts_.pop();
      changeFont();
      next();
      return true;
    case AddressSy:
      endSection();
      if (TMyFont *f = fonts_.pushCopy()) {
        f->Style = static_cast<uint8_t>(f->Style | fs::Italic);
        f->changed();
      }
      startSection(indent, align_);
      next();
      return true;
    case endSymbol(AddressSy):
      endSection();
      fonts_.pop();
      next();
      return true;
    case PreSy: preformatted(indent); return true;
    case ImageSy:
      addImage(indent);
      next();
      return true;
    case ASy:
      anchor(indent);
      next();
      return true;
    case endSymbol(ASy):
      closeLink();
      changeLink(nullptr);
      next();
      return true;
    case TextSy:
      ensureSection(indent);
      section_->AddText(tok_.TokenText);
      next();
      return true;
    case TableSy:
      if (nestingFull()) next();
      else table(indent);
      return true;
    case InputSy:
      addControl(indent, s);
      next();
      return true;
    // SELECT, TEXTAREA, PRE, tables, maps and scripts read up to their own end, so no next follows
    // them here.
    case SelectSy: addControl(indent, s); return true;
    case FormSy:
      newForm();
      next();
      return true;
    case endSymbol(FormSy):
      form_ = nullptr;
      next();
      return true;
    case TextAreaSy: addControl(indent, s); return true;
    case FontSy:
    case BaseFontSy:
    case BigSy:
    case SmallSy:
      if (fontTag(s)) changeFont();
      next();
      return true;
    case MapSy: imageMap(); return true;
    case ScriptSy: script(); return true;
    default: return false;
  }
}

void HtmlParser::paragraph(int indent) {
  endSection();
  // No space is added while the tokenizer's ParagraphGap is set, so a run of paragraph tags gives
  // one space.
  if (!tok_.ParagraphGap) cell_->AddBlock(std::make_unique<TParagraphSpace>(&doc_));
  uint8_t taken = sy() == PSy ? alignOf(attrs(), align_) : align_;
  tok_.skipBlanks();
  tok_.ParagraphGap = true;
  next();
  // The ALIGN of the last tag in the run is the one used: "<P><P ALIGN=right>" gives one
  // right-aligned section.
  while (sy() == PSy || sy() == endSymbol(PSy)) {
    taken = sy() == PSy ? alignOf(attrs(), align_) : align_;
    tok_.skipBlanks();
    tok_.ParagraphGap = true;
    next();
  }
  startSection(indent, taken);
}

void HtmlParser::styleTag() {
  const Symbol s = sy();
  const uint8_t bit = styleBitOf(startOf(s));
  // Bits are set and cleared, not counted: in "<B><B>x</B>y", y is already not bold.
  if (isEnd(s)) styleBits_ = static_cast<uint8_t>(styleBits_ & ~bit);
  else styleBits_ = static_cast<uint8_t>(styleBits_ | bit);
  changeFont();
  next();
}

void HtmlParser::lineBreak(int indent) {
  uint8_t align = align_;
  if (section_) {
    section_->MakeNonEmpty();
    // The next line keeps the alignment of the section the break ends, not the current align_.
    align = section_->Align;
  }
  endSection();
  startSection(indent, align);
  section_->SetClear(attrs());
  next();
}

void HtmlParser::headingStart(int indent) {
  // A full stack skips the whole heading, so the pushCopy below always succeeds.
  if (fonts_.full()) {
    next();
    return;
  }
  const int level = std::clamp(tok_.HeadingLevel, 0, 6);
  endSection();
  TMyFont *f = fonts_.pushCopy();
  // For example H2 gives 18 points and bold; level 0 gives 12 points and no bold.
  f->setNominalSize(doc_.Defaults, kHeadingSizes[size_t(level)]);
  if (level > 0) {
    f->Style = static_cast<uint8_t>(f->Style | fs::Bold);
    f->changed();
  }
  cell_->AddBlock(std::make_unique<THeadingSpace>(&doc_, level));
  startSection(indent, alignOf(attrs(), align_));
  next();
}

void HtmlParser::headingEnd() {
  // An end tag with nothing above the base font adds no space and pops nothing.
  if (fonts_.depth() > 1) {
    endSection();
    cell_->AddBlock(std::make_unique<THeadingSpace>(&doc_, std::clamp(tok_.HeadingLevel, 0, 6)));
    fonts_.pop();
  }
  next();
}

void HtmlParser::addImage(int indent) {
  ensureSection(indent);
  section_->AddImage(attrs(), cell_);
}

void HtmlParser::addControl(int indent, Symbol tag) {
  ensureSection(indent);
  TFormControlObj *control = section_->AddFormControl(tag, cell_, attrs(), currentForm());
  // SELECT and TEXTAREA read their contents at once, up to their end tags.
  if (tag == SelectSy) options(control);
  if (tag == TextAreaSy) textArea(control);
}

void HtmlParser::newForm() {
  doc_.Forms.push_back(std::make_unique<ThtmlForm>(&doc_, attrs()));
  form_ = doc_.Forms.back().get();
}

void HtmlParser::anchor(int indent) {
  const TAttributeList a = attrs();
  // A later HREF closes the link left open by an earlier <A>, so links never nest.
  for (const TAttribute &attr : a) {
    if (attr.Which == HrefSy) {
      closeLink();
      link_.Url = attr.Text;
      link_.Target = textOf(a, TargetSy);
      linkStart();
    } else if (attr.Which == NameSy) {
      ensureSection(indent);
      // Anchor names are stored upper-cased.
      doc_.addAnchor(upperCase(attr.Text), section_.get());
    }
  }
}

void HtmlParser::linkStart() {
  inLink_ = true;
  // A push refused by a full stack is not popped at the link's end.
  linkPushed_ = false;
  if (TMyFont *f = fonts_.pushCopy()) {
    f->Style = static_cast<uint8_t>(f->Style | fs::Underline);
    f->Color = doc_.Defaults.HotSpotColour | kPaletteRelative;
    f->changed();
    linkPushed_ = true;
  }
  changeLink(&link_);
}

void HtmlParser::closeLink() {
  // Does nothing outside a link, so a stray </A> is harmless.
  if (!inLink_) return;
  link_.clear();
  inLink_ = false;
  if (linkPushed_) fonts_.pop();
  changeLink(nullptr);
}

bool HtmlParser::fontTag(Symbol tag) {
  if (tag == BigSy || tag == SmallSy) {
    const auto &sizes = kFontSizes;
    // BIG and SMALL move one step in kFontSizes, and only when the top size is in that table. For
    // example 12 becomes 14 with BIG; at 36 BIG does nothing.
    const auto it = std::find(sizes.begin(), sizes.end(), fonts_.top().NominalSize);
    if (it == sizes.end()) return false;
    const auto pos = it - sizes.begin();
    if (tag == BigSy && pos == 6) return false;
    if (tag == SmallSy && pos == 0) return false;
    TMyFont *f = fonts_.pushCopy();
    if (!f) return false;
    f->setNominalSize(doc_.Defaults, sizes[size_t(pos + (tag == BigSy ? 1 : -1))]);
    return true;
  }
  int size = 0;
  bool hasColour = false;
  TColor colour = 0;
  std::string face;
  for (const TAttribute &a : attrs()) {
    if (a.Which == SizeSy) {
      int64_t v = a.Value;
      // A signed text such as "+2" counts from baseFontSize_: with a base of 3 it gives 5, which
      // is 18 points. The result is clamped, so SIZE=9 gives 7.
      if (a.Text.size() > 1 && (a.Text[0] == '+' || a.Text[0] == '-')) v += baseFontSize_;
      size = int(std::clamp<int64_t>(v, 1, 7));
      // BASEFONT stores the number even when the check below stops it from pushing a font.
      if (tag == BaseFontSy) baseFontSize_ = size;
    } else if (a.Which == ColorSy && tag == FontSy) {
      // A colour that fails to parse does not undo an earlier valid COLOR.
      hasColour = parseColor(a.Text, colour) || hasColour;
    } else if (a.Which == FaceSy && tag == FontSy && !a.Text.empty()) {
      std::string f = a.Text.substr(0, kFaceChars);
      // Only the first face is used: "Arial, Helvetica" gives "Arial".
      f = trimBlanks(f.substr(0, f.find(',')));
      if (!f.empty()) face = f;
    }
  }
  // BASEFONT pushes a font only at top level before any block has been added.
  if (tag == BaseFontSy && (cell_ != &doc_ || !doc_.empty())) return false;
  TMyFont *f = fonts_.pushCopy();
  if (!f) return false;
  if (hasColour) f->Color = colour | kPaletteRelative;
  // Inside PRE the smaller fixed-pitch sizes are used.
  if (size > 0) f->setNominalSize(doc_.Defaults, (pre_ ? kPreFontSizes : kFontSizes)[size_t(size - 1)]);
  if (!face.empty()) f->Name = face;
  f->changed();
  return true;
}

// ---- Lists --------------------------------------------------------------

bool HtmlParser::list(int depth, Symbol tag, const Terminators &term) {
  Nest nest(nesting_);
  const bool ordered = tag == OLSy;
  int64_t number = 1;
  char style = '1';
  bool plain = false;
  if (ordered) {
    // A negative START is ignored; only the first character of TYPE is kept.
    if (const TAttribute *s = attrs().find(StartSy); s && s->Value >= 0) number = s->Value;
    if (const TAttribute *t = attrs().find(TypeSy); t && !t->Text.empty()) style = t->Text[0];
  } else if (tag == ULSy) {
    plain = attrs().find(PlainSy) != nullptr;
  }
  endSection();
  next();
  // Content between items is indented like the last item: one level out after DT.
  int b = depth;
  while (!in(sy(), kListEnds) && sy() != EofSy) {
    const Symbol s = sy();
    if (in(s, term)) {
      endSection();
      // The open item is attached, and the outer terminator is left for the caller.
      return false;
    }
    switch (int(s)) {
      case LISy: {
        endSection();
        std::unique_ptr<TUListItem> item;
        if (ordered)
          item = std::make_unique<TOListItem>(&doc_, depth, link_, fonts_.top(), styleBits_, style, number++);
        else item = std::make_unique<TUListItem>(&doc_, depth, link_, fonts_.top(), styleBits_);
        item->NoBullet = plain;
        section_ = std::move(item);
        subSup_ = 0;
        tok_.skipBlanks();
        next();
        // A P straight after LI is skipped, so the item starts without a paragraph space.
        if (sy() == PSy) next();
        b = depth;
        break;
      }
      case DTSy:
      case DDSy: {
        endSection();
        // A term sits one level to the left of its definition.
        const int d = s == DTSy ? depth - 1 : depth;
        section_ = std::make_unique<TDListItem>(&doc_, d, link_, fonts_.top(), styleBits_);
        subSup_ = 0;
        b = d;
        next();
        break;
      }
      case OLSy:
      case ULSy:
      case DirSy:
      case MenuSy:
      case DLSy:
      case BlockQuoteSy:
        if (nestingFull()) {
          next();
          break;
        }
        if (s == BlockQuoteSy) endSection();
        if (list(depth + 1, s, term)) next();
        break;
      case HRSy:
        endSection();
        cell_->AddBlock(std::make_unique<THorzLine>(&doc_, attrs()));
        next();
        break;
      case TableSy:
        if (nestingFull()) {
          next();
          break;
        }
        if (section_ && section_->CharCount == 0) section_->MakeNonEmpty();
        table(b);
        break;
      case CenterSy:
      // body handles CENTER or DIV itself and returns at a list end or at EOF, which this loop
      // then sees.
      case DivSy: body(b, joined(joined(term, kListEnds), {EofSy})); break;
      default:
        if (!common(b)) next();
        break;
    }
  }
  endSection();
  // true means a list end tag is current and the caller should consume it.
  return in(sy(), kListEnds);
}

// ---- Preformatted text --------------------------------------------------

void HtmlParser::preformatted(int indent) {
  // Reads characters directly so that blanks and line ends stay as they are; each line becomes its
  // own TPreFormated section.
  endSection();
  if (TMyFont *f = fonts_.pushCopy()) {
    f->Name = doc_.Defaults.DefPreFontName;
    f->Fixed = true;
    f->setNominalSize(doc_.Defaults, kFixedPitchSize);
  }
  auto startPre = [&] {
    section_ = std::make_unique<TPreFormated>(&doc_, indent, al::Left, link_, fonts_.top(), styleBits_);
    subSup_ = 0;
  };
  startPre();
  pre_ = true;
  std::string text;
  auto flush = [&] {
    if (!text.empty() && section_) section_->AddText(text);
    text.clear();
  };
  auto breakLine = [&] {
    flush();
    endSection();
    startPre();
  };
  for (;;) {
    const char c = tok_.Ch;
    if (c == kEofChar) break;
    if (c == CR) {
      breakLine();
      tok_.nextChar();
      continue;
    }
    if (c == '&') {
      // The tokenizer reads the whole entity and leaves its text in TokenText.
      tok_.next();
      text += tok_.TokenText;
      if (text.size() > kPreChunk) flush();
      continue;
    }
    if (c != '<') {
      text += plainChar(c);
      if (text.size() > kPreChunk) flush();
      tok_.nextChar();
      continue;
    }
    tok_.next();
    const Symbol s = sy();
    if (OnSymbol) OnSymbol(s, nesting_);
    // A cell end tag also ends PRE, so an unclosed PRE cannot spread across table cells.
    if (s == endSymbol(PreSy) || s == endSymbol(TDSy) || s == endSymbol(THSy)) break;
    if (s == PSy || s == BRSy) {
      breakLine();
      // A CR right after P or BR is skipped, so the tag and the line end make one break, not two.
      if (tok_.Ch == CR) tok_.nextChar();
      continue;
    }
    // Text read so far is flushed before the tag takes effect, so it keeps its font and style.
    flush();
    if (isStyleTag(startOf(s))) {
      const uint8_t bit = styleBitOf(startOf(s));
      styleBits_ = static_cast<uint8_t>(isEnd(s) ? styleBits_ & ~bit : styleBits_ | bit);
      changeFont();
      continue;
    }
    switch (int(s)) {
      case ImageSy: addImage(indent); break;
      case ASy: anchor(indent); break;
      case endSymbol(ASy):
        closeLink();
        changeLink(nullptr);
        break;
      case InputSy:
      case SelectSy:
      case TextAreaSy: addControl(indent, s); break;
      case FormSy: newForm(); break;
      case endSymbol(FormSy): form_ = nullptr; break;
      case MapSy: imageMap(); break;
      case ScriptSy: script(); break;
      case FontSy:
      case BaseFontSy:
        if (fontTag(s)) changeFont();
        break;
      case endSymbol(FontSy):
        fonts_.pop();
        changeFont();
        break;
      default: break;  // every other tag is dropped
    }
  }
  flush();
  endSection();
  pre_ = false;
  // Removes the fixed-pitch font pushed at the start.
  fonts_.pop();
  next();
}

// ---- Tables -------------------------------------------------------------

void HtmlParser::table(int indent) {
  Nest nest(nesting_);
  closeLink();
  // Fonts pushed inside cells are popped back to this depth at each cell and at the end of the
  // table.
  const int depth = fonts_.depth();
  TCell *const outer = cell_;
  const uint8_t savedAlign = align_;
  const uint8_t savedBits = styleBits_;
  endSection();
  auto tbl = std::make_unique<ThtmlTable>(&doc_, indent, outer, align_, attrs());
  std::unique_ptr<TCellList> row;
  uint8_t rowAlign = kNoRowAlign, rowVAlign = 1;
  std::unique_ptr<TCellObj> pending;
  bool inCaption = false;

  auto finishCell = [&] {
    // A cell that comes before any TR gets a row made for it.
    if (pending) {
      endSection();
      if (!row) row = std::make_unique<TCellList>();
      row->Cells.push_back(std::move(pending));
    }
    if (inCaption) {
      endSection();
      inCaption = false;
    }
    cell_ = outer;
  };
  auto addRow = [&] {
    if (row) tbl->Rows.push_back(std::move(row));
  };
  auto vAlignOf = [&](uint8_t otherwise) -> uint8_t {
    const TAttribute *v = attrs().find(VAlignSy);
    if (!v) return otherwise;
    const std::string s = lowerCase(v->Text);
    // top and baseline give 0, middle 1, bottom 2; rows default to 1.
    return s == "top" || s == "baseline" ? 0 : s == "middle" ? 1 : s == "bottom" ? 2 : otherwise;
  };
  // Whatever happened, the table stays in the document with what was built.
  auto attach = [&] {
    closeLink();
    fonts_.popTo(depth);
    finishCell();
    addRow();
    cell_ = outer;
    outer->AddBlock(std::move(tbl));
    styleBits_ = savedBits;
    align_ = savedAlign;
  };
  try {
    next();
    while (sy() != endSymbol(TableSy) && sy() != EofSy) {
      const Symbol s = sy();
      switch (int(s)) {
        case TDSy:
        case THSy: {
          closeLink();
          fonts_.popTo(depth);
          styleBits_ = savedBits;
          finishCell();
          if (!row) {
            row = std::make_unique<TCellList>();
            rowAlign = kNoRowAlign;
            rowVAlign = 1;
          }
          // The row's ALIGN is used first, then TD left and TH centre; the cell's own ALIGN
          // overrides both. For example "<TR ALIGN=right><TH>" gives right.
          uint8_t cellAlign = rowAlign != kNoRowAlign ? rowAlign : s == TDSy ? al::Left : al::Centre;
          if (s == THSy) styleBits_ = static_cast<uint8_t>(styleBits_ | fs::Bold);
          else styleBits_ = static_cast<uint8_t>(styleBits_ & ~fs::Bold);
          if (const TAttribute *a = attrs().find(AlignSy)) {
            const std::string v = lowerCase(std::string_view(a->Text).substr(0, kCellAlignChars));
            if (v == "left") cellAlign = al::Left;
            if (v == "center") cellAlign = al::Centre;
            if (v == "right") cellAlign = al::Right;
          }
          pending = std::make_unique<TCellObj>(&doc_, attrs());
          pending->VAlign = vAlignOf(rowVAlign);
          // Redirecting cell_ sends everything body builds into this cell.
          cell_ = pending->Content.get();
          align_ = cellAlign;
          tok_.skipBlanks();
          next();
          tok_.ParagraphGap = true;
          // body stops at the next cell, row, caption or table end, which this loop then handles.
          body(0, kCellTerminators);
          break;
        }
        case endSymbol(TDSy):
        case endSymbol(THSy):
          finishCell();
          next();
          break;
        case TRSy:
          closeLink();
          finishCell();
          addRow();
          row = std::make_unique<TCellList>();
          // Only left, center or right become a row alignment; any other value means none.
          rowAlign = attrs().find(AlignSy) ? alignOf(attrs(), kNoRowAlign) : kNoRowAlign;
          rowVAlign = vAlignOf(1);
          row->ReadAttributes(attrs());
          next();
          break;
        case endSymbol(TRSy):
          closeLink();
          finishCell();
          addRow();
          next();
          break;
        case CaptionSy: {
          closeLink();
          fonts_.popTo(depth);
          styleBits_ = savedBits;
          finishCell();
          // The caption goes on top unless ALIGN is "bottom", in any case.
          if (const TAttribute *a = attrs().find(AlignSy)) tbl->CaptionOnTop = !sameText(a->Text, "bottom");
          cell_ = tbl->CaptionCell->Content.get();
          inCaption = true;
          align_ = al::Centre;
          next();
          body(0, kCellTerminators);
          finishCell();
          if (sy() == endSymbol(CaptionSy)) next();
          break;
        }
        case TextSy:
          // Text between cells is shown before the table.
          if (!pending && !inCaption) {
            align_ = savedAlign;
            // cell_ is the outer cell here, so this text's blocks are added there ahead of the
            // table, which attach adds last.
            body(indent, kCellTerminators);
            endSection();
            break;
          }
          next();
          break;
        default: next(); break;
      }
    }
  } catch (...) {
    attach();
    throw;
  }
  attach();
  // Consumes </TABLE>; at EOF this only reports EofSy again.
  next();
}

// ---- SELECT options, TEXTAREA content, maps and scripts -----------------

void HtmlParser::options(TFormControlObj *control) {
  // If the control is not a list box, the options are still read through but dropped.
  auto *box = dynamic_cast<TListBoxFormControlObj *>(control);
  bool open = false;
  TOptionObj option;
  std::string text;
  auto flush = [&] {
    const std::string t = trimBlanks(text);
    if (open && !t.empty() && box) {
      option.Text = t;
      box->addOption(option);
    }
    text.clear();
  };
  next();
  while (sy() != endSymbol(SelectSy) && sy() != EofSy) {
    if (sy() == TextSy && open) {
      text += tok_.TokenText;
      // Option text is capped at 80 characters.
      if (text.size() > kOptionChars) text.resize(kOptionChars);
    } else if (sy() == OptionSy) {
      flush();
      open = true;
      // The option's own VALUE and SELECTED, taken as it opens.
      option = TOptionObj();
      if (const TAttribute *v = attrs().find(ValueSy)) {
        option.Value = v->Text.substr(0, kOptionChars);
        option.HasValue = true;
      }
      option.Selected = attrs().find(SelectedSy) != nullptr;
    } else if (sy() == endSymbol(OptionSy)) {
      flush();
      open = false;
    }
    next();
  }
  flush();
  if (control) control->reset();
  // Inside PRE that loop reads the following characters itself, so no symbol is read ahead here.
  if (!pre_) next();
}

// Reads raw characters: tags stay as literal text, entities are decoded, and each CR ends a line.
void HtmlParser::textArea(TFormControlObj *control) {
  std::vector<std::string> lines;
  std::string line;
  for (;;) {
    const char c = tok_.Ch;
    if (c == kEofChar) break;
    if (c == CR) {
      lines.push_back(line);
      line.clear();
      tok_.nextChar();
    } else if (c == '<') {
      std::string token(1, '<');
      tok_.nextChar();
      // The token ends at a blank, CR or ">", so "</TEXTAREA >" also closes, and the rest up to
      // ">" is skipped.
      while (tok_.Ch != ' ' && tok_.Ch != CR && tok_.Ch != '>' && tok_.Ch != kEofChar) {
        token += tok_.Ch;
        tok_.nextChar();
      }
      if (sameText(token, "</textarea")) {
        while (tok_.Ch != '>' && tok_.Ch != kEofChar) tok_.nextChar();
        if (tok_.Ch == '>') tok_.nextChar();
        break;
      }
      // The character that ended the token is read on the next pass of the loop.
      line += token;
    } else if (c == '&') {
      tok_.next();
      line += tok_.TokenText;
    } else {
      line += c;
      tok_.nextChar();
    }
  }
  // A final line is kept only if it is not empty.
  if (!line.empty()) lines.push_back(line);
  if (auto *area = dynamic_cast<TTextAreaFormControlObj *>(control)) {
    area->InitialLines = std::move(lines);
    area->reset();
  }
  if (!pre_) next();
}

void HtmlParser::imageMap() {
  auto map = std::make_unique<TMapItem>();
  map->MapName = upperCase(textOf(attrs(), NameSy));
  next();
  while (sy() != endSymbol(MapSy) && sy() != EofSy) {
    if (sy() == AreaSy) map->addArea(attrs());
    next();
  }
  // A map cut short by EOF is dropped; map names are stored upper-cased.
  if (sy() == endSymbol(MapSy)) doc_.MapItems.push_back(std::move(map));
  if (!pre_) next();
}

void HtmlParser::script() {
  // Without a handler the script is skipped symbol by symbol up to </SCRIPT>.
  if (!events_.OnScript) {
    next();
    while (sy() != endSymbol(ScriptSy) && sy() != EofSy) next();
    if (!pre_) next();
    return;
  }
  const std::string language = textOf(attrs(), LanguageSy);
  struct ScriptMode {
    explicit ScriptMode(HtmlTokenizer &t) : tok(t) { tok.ScriptMode = true; }
    ~ScriptMode() { tok.ScriptMode = false; }
    ScriptMode(const ScriptMode &) = delete;
    ScriptMode &operator=(const ScriptMode &) = delete;
    HtmlTokenizer &tok;
  };
  std::string text;
  bool closed = false;
  {
    // ScriptMode switches the tokenizer's flag back off when the block ends, even when an
    // exception leaves it.
    ScriptMode mode(tok_);
    for (;;) {
      const char c = tok_.Ch;
      if (c == kEofChar) break;
      if (c == CR) {
        text += "\r\n";
        tok_.nextChar();
      } else if (c == '<') {
        std::string token(1, '<');
        tok_.nextChar();
        // At most 8 characters, exactly the length of "</script"; for example "</scripts>" does
        // not match and stays in the text.
        while (token.size() < 8 && (tok_.Ch == '/' || (tok_.UpperCh >= 'A' && tok_.UpperCh <= 'Z'))) {
          token += tok_.Ch;
          tok_.nextChar();
        }
        if (sameText(token, "</script") && tok_.Ch == '>') {
          closed = true;
          break;
        }
        text += token;
      } else {
        for (size_t n = 0; n < kScriptRun && tok_.Ch != CR && tok_.Ch != '<' && tok_.Ch != kEofChar; ++n) {
          text += tok_.Ch;
          tok_.nextChar();
        }
      }
    }
  }
  events_.OnScript(language, std::move(text));
  // The character after ">" is read with comments skipped again.
  if (closed) tok_.nextChar();
  if (!pre_) next();
}

// ---- Plain text ---------------------------------------------------------

void HtmlParser::plainText() {
  // The section opened by begin is destroyed without being added.
  section_.reset();
  if (TMyFont *f = fonts_.pushCopy()) {
    f->Name = doc_.Defaults.DefPreFontName;
    f->Fixed = true;
    f->setNominalSize(doc_.Defaults, kFixedPitchSize);
  }
  auto startPre = [&] { section_ = std::make_unique<TPreFormated>(&doc_, 0, al::Left, link_, fonts_.top(), 0); };
  startPre();
  std::string text;
  for (;;) {
    const char c = tok_.Ch;
    if (c == kEofChar) break;
    // Each CR ends the current line's section and starts a new one.
    if (c == CR) {
      section_->AddText(text);
      text.clear();
      endSection();
      startPre();
    } else {
      text += plainChar(c);
      if (text.size() > kPreChunk) {
        section_->AddText(text);
        text.clear();
      }
    }
    tok_.nextChar();
  }
  // The last line is added even when it is empty.
  section_->AddText(text);
  endSection();
}

}  // namespace qm
