/*
 * Turns a character source (an opened file read in blocks, a byte buffer, or a list of lines) into
 * the symbols the grammar reads, matching tag and attribute names against fixed tables and
 * decoding character entities. Characters rise through layers: rawChar pulls from the current
 * source and splices in include text, readFoldedChar folds line ends and tabs and serves one
 * pushed-back character, nextChar also drops comments, and next() classifies what starts at the
 * current character. Ch and UpperCh hold one character of lookahead, so each open call resets all
 * state and reads the first character before next() may run. Reaching the end of input inside a
 * comment raises EParseError.
 */
#include "html/parse/HtmlTokenizer.h"

#include <array>
#include <charconv>

#include "html/markup/HtmlErrors.h"
#include "platform/text/StringList.h"

namespace qm {

namespace {

constexpr char CR = '\r', LF = '\n';
// Bytes requested per file read; a short read is used as is, and an empty one means the end.
constexpr size_t kFileBlock = 2000;

// Tag names with their start symbols, searched in this order; `keeps` marks
// the start tags whose attributes are stored. Only tags up to TR have end
// tags.
struct TagEntry {
  std::string_view name;
  Symbol sym;
  bool keeps;
};

constexpr std::array<TagEntry, 64> kTags = {{
    // clang-format off
    {"HTML", HtmlSy, false}, {"TITLE", TitleSy, false}, {"BODY", BodySy, true},
    {"HEAD", HeadSy, false}, {"B", BSy, false}, {"I", ISy, false}, {"H", HeadingSy, true},
    {"EM", EmSy, false}, {"STRONG", StrongSy, false}, {"U", USy, false}, {"CITE", CiteSy, false},
    {"VAR", VarSy, false}, {"TT", TTSy, false}, {"CODE", CodeSy, false}, {"KBD", KbdSy, false},
    {"SAMP", SampSy, false}, {"OL", OLSy, true}, {"UL", ULSy, true}, {"DIR", DirSy, false},
    {"MENU", MenuSy, false}, {"DL", DLSy, false}, {"A", ASy, true}, {"ADDRESS", AddressSy, false},
    {"BLOCKQUOTE", BlockQuoteSy, false}, {"PRE", PreSy, false}, {"CENTER", CenterSy, false},
    {"TABLE", TableSy, true}, {"TD", TDSy, true}, {"TH", THSy, true}, {"CAPTION", CaptionSy, true},
    {"FORM", FormSy, true}, {"TEXTAREA", TextAreaSy, true}, {"SELECT", SelectSy, true},
    {"OPTION", OptionSy, true}, {"FONT", FontSy, true}, {"SUB", SubSy, false},
    {"SUP", SupSy, false}, {"BIG", BigSy, false}, {"SMALL", SmallSy, false}, {"P", PSy, true},
    {"MAP", MapSy, true}, {"FRAMESET", FrameSetSy, true}, {"NOFRAMES", NoFramesSy, false},
    {"SCRIPT", ScriptSy, true}, {"DIV", DivSy, true}, {"S", SSy, false},
    {"STRIKE", StrikeSy, false}, {"TR", TRSy, true}, {"LI", LISy, false}, {"BR", BRSy, true},
    {"HR", HRSy, true}, {"DD", DDSy, false}, {"DT", DTSy, false}, {"IMG", ImageSy, true},
    {"BASE", BaseSy, true}, {"BUTTON", ButtonSy, false}, {"INPUT", InputSy, true},
    {"SELECTED", SelectedSy, false}, {"BASEFONT", BaseFontSy, true}, {"AREA", AreaSy, true},
    {"FRAME", FrameSy, true}, {"BGSOUND", BgSoundSy, true}, {"WRAP", WrapSy, true},
    // clang-format on
    {"META", MetaSy, true},
}};

// Every start symbol stands in the table exactly once.
constexpr bool eachTagOnce() {
  // Checked at compile time over every start symbol from HtmlSy to MetaSy, so a symbol without a
  // row, or with two rows, stops the build.
  for (int sym = HtmlSy; sym <= MetaSy; ++sym) {
    int n = 0;
    for (const TagEntry &t : kTags) n += t.sym == sym;
    if (n != 1) return false;
  }
  return true;
}
static_assert(eachTagOnce());

// Linear search in table order on a name the scanner has already upper-cased, so tag matching
// ignores case in the markup.
constexpr const TagEntry *findTag(std::string_view name) {
  for (const TagEntry &t : kTags)
    if (t.name == name) return &t;
  return nullptr;
}

// A symbol with no row, such as UnknownTagSy, keeps no attributes.
constexpr bool keepsAttributes(Symbol s) {
  for (const TagEntry &t : kTags)
    if (t.sym == s) return t.keeps;
  return false;
}

struct NamedSymbol {
  std::string_view name;
  Symbol sym;
};

// Upper-case attribute names searched front to back by attributeSymbol; the first row with a
// matching name decides.
constexpr std::array<NamedSymbol, 58> kAttributes = {{
    // clang-format off
    {"HREF", HrefSy}, {"NAME", NameSy}, {"SRC", SrcSy}, {"ALT", AltSy}, {"ALIGN", AlignSy},
    {"TEXT", TextAttrSy}, {"BGCOLOR", BgColorSy}, {"LINK", LinkSy}, {"BACKGROUND", BackgroundSy},
    {"COLSPAN", ColSpanSy}, {"ROWSPAN", RowSpanSy}, {"BORDER", BorderSy},
    {"CELLPADDING", CellPaddingSy}, {"CELLSPACING", CellSpacingSy}, {"VALIGN", VAlignSy},
    {"WIDTH", WidthSy}, {"START", StartSy}, {"VALUE", ValueSy}, {"TYPE", TypeSy},
    {"CHECKBOX", CheckBoxSy}, {"RADIO", RadioSy}, {"METHOD", MethodSy}, {"ACTION", ActionSy},
    {"CHECKED", CheckedSy}, {"SIZE", SizeSy}, {"MAXLENGTH", MaxLengthSy}, {"COLS", ColsSy},
    {"ROWS", RowsSy}, {"MULTIPLE", MultipleSy}, {"VALUE", ValueSy}, {"SELECTED", SelectedSy},
    {"FACE", FaceSy}, {"COLOR", ColorSy}, {"TRANSP", TranspSy}, {"CLEAR", ClearSy},
    {"ISMAP", IsMapSy}, {"BORDERCOLOR", BorderColorSy}, {"USEMAP", UseMapSy}, {"SHAPE", ShapeSy},
    {"COORDS", CoordsSy}, {"NOHREF", NoHrefSy}, {"HEIGHT", HeightSy}, {"PLAIN", PlainSy},
    {"TARGET", TargetSy}, {"NORESIZE", NoResizeSy}, {"SCROLLING", ScrollingSy},
    {"HSPACE", HSpaceSy}, {"LANGUAGE", LanguageSy}, {"FRAMEBORDER", FrameBorderSy},
    {"MARGINWIDTH", MarginWidthSy}, {"MARGINHEIGHT", MarginHeightSy}, {"LOOP", LoopSy},
    {"ONCLICK", OnClickSy}, {"WRAP", WrapSy}, {"NOSHADE", NoShadeSy}, {"HTTP-EQUIV", HttpEqSy},
    {"CONTENT", ContentSy}, {"ENCTYPE", EncTypeSy},
    // clang-format on
}};

// Case-sensitive entity names; entityChar turns a name's index into its code, so the order of this
// list is the mapping itself and rows must not be moved or inserted.
constexpr std::array<std::string_view, 100> kEntities = {
    "amp",    "lt",     "gt",     "quot",   "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",
    "brvbar", "sect",   "uml",    "copy",   "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",
    "deg",    "plusmn", "sup2",   "sup3",   "acute",  "micro",  "para",   "middot", "cedil",  "sup1",
    "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave", "Aacute", "Acirc",  "Atilde",
    "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave", "Iacute",
    "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",   "times",
    "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute",
    "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",
    "igrave", "iacute", "icirc",  "iuml",   "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde",
    "ouml",   "divide", "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
// CR counts as blank because readFoldedChar has already made every line end a single CR and every
// tab a space.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == CR; }

// A decimal number with an optional sign; 0 for anything else.
int32_t decimalOrZero(std::string_view s) {
  int32_t v = 0;
  const char *first = s.data(), *last = s.data() + s.size();
  // One leading '+' is skipped, since from_chars rejects it; a second sign, trailing characters or
  // an out-of-range value give 0: "+12" gives 12, "-3" gives -3, "12px" and "++5" give 0.
  if (first != last && *first == '+') ++first;
  if (first == last || *first == '+') return 0;
  auto [ptr, ec] = std::from_chars(first, last, v);
  return ec == std::errc() && ptr == last ? v : 0;
}

}  // namespace

// An end tag is recognised only for a tag that has an end form; otherwise, and for an unknown or
// empty name as in "</>", the result is UnknownTagSy.
Symbol tagSymbol(std::string_view name, bool endTag) {
  const TagEntry *t = findTag(name);
  if (!t) return UnknownTagSy;
  if (!endTag) return t->sym;
  return hasEndTag(t->sym) ? endSymbol(t->sym) : UnknownTagSy;
}

Symbol attributeSymbol(std::string_view name) {
  for (const NamedSymbol &a : kAttributes)
    if (a.name == name) return a.sym;
  return UnknownAttrSy;
}

int entityChar(std::string_view name) {
  static constexpr int kFirst[4] = {38, 60, 62, 34};
  for (size_t i = 0; i < kEntities.size(); ++i) {
    if (kEntities[i] != name) continue;
    // The first four names map through kFirst; every later name maps to its index plus 156, so
    // "nbsp" (index 4) gives 160 and "yuml" (index 99) gives 255.
    return i < 4 ? kFirst[i] : int(i + 1 + 155);
  }
  return -1;
}

HtmlTokenizer::HtmlTokenizer() = default;
HtmlTokenizer::~HtmlTokenizer() = default;

// Clears every position and flag so one tokenizer can be reused; source_ is set by the open call
// that follows, and pushed_ = -1 means no character is pushed back.
void HtmlTokenizer::reset() {
  file_.reset();
  fileBuffer_.clear();
  filePos_ = 0;
  buffer_.clear();
  bufPos_ = 0;
  lines_.clear();
  nextLine_ = 0;
  line_.clear();
  linePos_ = 0;
  include_.clear();
  includePos_ = 0;
  pushed_ = -1;
  inComment_ = false;
  plainChars_ = false;
  ScriptMode = false;
  ParagraphGap = false;
  CurrentSymbol = NoSy;
  TokenText.clear();
  HeadingLevel = 0;
  Attributes.clear();
  Ch = UpperCh = 0;
}

void HtmlTokenizer::openFile(const QString &fileName) {
  reset();
  auto f = std::make_unique<QFile>(fileName);
  // The error code differs by whether the file exists; reset has already discarded the previous
  // source.
  if (!f->open(QIODevice::ReadOnly)) throw EInOutError(f->exists() ? 5 : 2);
  file_ = std::move(f);
  source_ = Source::File;
  // Primes Ch with the first character: next() classifies from the current character and never
  // reads first.
  nextChar();
}

void HtmlTokenizer::setBuffer(std::string_view bytes) {
  reset();
  buffer_.assign(bytes);
  source_ = Source::Buffer;
  nextChar();
}

void HtmlTokenizer::setStrings(const std::vector<std::string> &lines) {
  reset();
  lines_ = lines;
  source_ = Source::Strings;
  nextChar();
}

char HtmlTokenizer::rawChar() {
  // Loops only so that an exhausted include falls back to the source it interrupted and reads on
  // from there; every other case returns.
  for (;;) {
    switch (source_) {
      case Source::File:
        if (filePos_ >= fileBuffer_.size()) {
          // file_ is null after reset, so with no file open the end comes at once.
          if (!file_) return kEofChar;
          fileBuffer_.resize(kFileBlock);
          const qint64 n = file_->read(fileBuffer_.data(), qint64(kFileBlock));
          // A read error raises; an empty read ends the input, and each later call reads again and
          // gets the end again.
          if (n < 0) throw EInOutError(100);
          fileBuffer_.resize(size_t(n));
          filePos_ = 0;
          if (n == 0) return kEofChar;
        }
        return fileBuffer_[filePos_++];
      case Source::Buffer: return bufPos_ < buffer_.size() ? buffer_[bufPos_++] : kEofChar;
      case Source::Strings:
        if (linePos_ >= line_.size()) {
          if (nextLine_ < lines_.size()) {
            line_ = lines_[nextLine_++];
            // Each line gets a CR, so a list of lines reads like text with line ends; after the
            // last line a one-character line of kEofChar is served on every call, keeping the end
            // sticky.
            line_ += CR;
          } else {
            line_.assign(1, kEofChar);
          }
          linePos_ = 0;
        }
        return line_[linePos_++];
      case Source::Include:
        if (includePos_ < include_.size()) return include_[includePos_++];
        include_.clear();
        includePos_ = 0;
        // One saved source is enough because skipComment runs no include command while the source
        // is Include.
        source_ = beforeInclude_;
        break;
    }
  }
}

int HtmlTokenizer::takePushed() {
  const int c = pushed_;
  pushed_ = -1;
  return c;
}

void HtmlTokenizer::setCurrent(char c) {
  Ch = c;
  UpperCh = upperCase(c);
}

char HtmlTokenizer::readFoldedChar() {
  // The pushed-back slot is emptied before any raw read, keeping characters in order. CR LF, LF
  // CR, a lone CR and a lone LF each become one CR: "\n\n" gives two CRs, because the second LF is
  // not the partner of the first and is pushed back.
  const int p = takePushed();
  char c = p >= 0 ? static_cast<char>(p) : rawChar();
  if (c == LF || c == CR) {
    const char pair = c == LF ? CR : LF;
    const int q = takePushed();
    const char n = q >= 0 ? static_cast<char>(q) : rawChar();
    if (n != pair) pushBack(n);
    c = CR;
  } else if (c == '\t') {
    c = ' ';
  }
  setCurrent(c);
  // The end of input inside a comment is an error rather than an end, which is how an unterminated
  // comment reaches the caller.
  if (c == kEofChar && inComment_) throw EParseError();
  return c;
}

void HtmlTokenizer::nextChar() {
  readFoldedChar();
  // In script mode and while an include command is read, "<!" stays text.
  if (ScriptMode || plainChars_) return;
  while (Ch == '<') {
    const int p = takePushed();
    const char peek = p >= 0 ? static_cast<char>(p) : rawChar();
    // Only "<!" starts a comment; otherwise the peeked character returns to the slot and Ch stays
    // '<' for scanTag.
    if (peek != '!') {
      pushBack(peek);
      return;
    }
    skipComment();
    // Loops because a comment may directly follow another; the character after each closing '>'
    // becomes Ch, and it may come from spliced include text.
    readFoldedChar();
  }
}

void HtmlTokenizer::skipComment() {
  // Reads with readFoldedChar, not nextChar, so "<!" inside a comment is plain text. "<!--#" with
  // an include handler outside included text runs an include command, "<!--" otherwise skips to
  // "-->", and any other "<!" skips to the next '>'; Ch ends on that '>'.
  inComment_ = true;
  readFoldedChar();
  if (Ch == '-') {
    readFoldedChar();
    if (Ch == '-') {
      readFoldedChar();
      if (Ch == '#' && OnInclude && source_ != Source::Include) includeCommand();
      else skipCommentBody();
      inComment_ = false;
      return;
    }
  }
  skipToClose();
  inComment_ = false;
}

void HtmlTokenizer::skipToClose() {
  while (Ch != '>') readFoldedChar();
}

// From the current character to the end of a "--" ... "-->" comment.
void HtmlTokenizer::skipCommentBody() {
  // Needs two dashes, any further dashes, then only spaces or CRs before '>': "-- >" and "--->"
  // close, "- ->" and "-- x >" do not. A character that breaks the pattern is tested again as a
  // fresh start.
  for (;;) {
    if (Ch != '-') {
      readFoldedChar();
      continue;
    }
    readFoldedChar();
    if (Ch != '-') continue;
    do readFoldedChar();
    while (Ch == '-');
    while (Ch == ' ' || Ch == CR) readFoldedChar();
    if (Ch == '>') return;
  }
}

void HtmlTokenizer::includeCommand() {
  // Stops nextChar from treating "<!" as a comment while the command is read. Letters after '#'
  // form the command, each attribute becomes NAME="text" with the name upper-cased, and the rest
  // up to "-->" is skipped.
  plainChars_ = true;
  std::string command;
  readFoldedChar();
  while (isLetter(Ch)) {
    if (command.size() < kMaxTokenText) command += Ch;
    readFoldedChar();
  }
  std::vector<std::string> params;
  TAttribute a;
  std::string name;
  while (scanAttribute(a, name)) params.push_back(name + "=\"" + a.Text + "\"");
  skipCommentBody();
  plainChars_ = false;
  std::string text = OnInclude(command, params);
  // An empty result leaves the source unchanged; otherwise the returned text is read before
  // whatever followed the comment's '>', then the old source resumes.
  if (!text.empty()) {
    include_ = std::move(text);
    includePos_ = 0;
    beforeInclude_ = source_;
    source_ = Source::Include;
  }
}

void HtmlTokenizer::skipBlanks() {
  while (isBlank(Ch)) nextChar();
}

Symbol HtmlTokenizer::next() {
  TokenText.clear();
  // Tries in order: end of input, a tag, an entity, a text run; a character none accept, such as a
  // stray '>' or a control character, becomes a one-character OtherCharSy.
  if (Ch == kEofChar) {
    CurrentSymbol = EofSy;
  } else if (!scanTag()) {
    if (Ch == '&') {
      CurrentSymbol = TextSy;
      TokenText = scanEntity();
    } else if (!scanText()) {
      CurrentSymbol = OtherCharSy;
      TokenText.assign(1, Ch);
      nextChar();
    }
  }
  // A pending ParagraphGap is cleared by any of these nine symbols and kept through every other
  // symbol.
  if (ParagraphGap) {
    switch (CurrentSymbol) {
      case BRSy:
      case HeadingSy:
      case HRSy:
      case ImageSy:
      case TextSy:
      case TableSy:
      case InputSy:
      case TextAreaSy:
      case SelectSy: ParagraphGap = false; break;
      default: break;
    }
  }
  return CurrentSymbol;
}

bool HtmlTokenizer::scanTag() {
  if (UpperCh != '<') return false;
  nextChar();
  bool endTag = false;
  if (Ch == '/') {
    endTag = true;
    nextChar();
  } else if (!isLetter(Ch)) {
    CurrentSymbol = TextSy;
    TokenText = '<';
    return true;
  }
  std::string name;
  while (isLetter(Ch)) {
    // An over-long name is truncated but all its letters are still consumed.
    if (name.size() < kMaxTokenText) name += UpperCh;
    nextChar();
  }
  CurrentSymbol = tagSymbol(name, endTag);
  skipBlanks();
  HeadingLevel = 0;
  // The level is the digit after "H", with blanks allowed between: "<H2>" and "<H 2>" both give 2;
  // any other character leaves 0.
  if ((CurrentSymbol == HeadingSy || CurrentSymbol == endSymbol(HeadingSy)) && Ch >= '1' && Ch <= '6') {
    HeadingLevel = Ch - '0';
    nextChar();
  }
  // Attributes is cleared only for start tags that keep attributes, so after an end tag or a
  // non-keeping tag it still holds the last keeping tag's list. Attributes are scanned either way,
  // so a '>' inside quotes does not end the tag.
  const bool keep = !endTag && keepsAttributes(CurrentSymbol);
  if (keep) Attributes.clear();
  TAttribute a;
  std::string attrName;
  while (scanAttribute(a, attrName))
    if (keep) Attributes.add(a);
  while (Ch != '>' && Ch != kEofChar) nextChar();
  if (Ch == '>') nextChar();
  return true;
}

bool HtmlTokenizer::scanAttribute(TAttribute &a, std::string &name) {
  skipBlanks();
  // Returns false, consuming only blanks, when no name starts here. BORDER defaults to Value 1 and
  // every other attribute to 0, so a bare BORDER means a border of 1.
  if (!isLetter(Ch)) return false;
  name.clear();
  while (isLetter(Ch) || Ch == '-') {
    if (name.size() < kMaxTokenText) name += UpperCh;
    nextChar();
  }
  a.Which = attributeSymbol(name);
  skipBlanks();
  a.Value = a.Which == BorderSy ? 1 : 0;
  a.Text.clear();
  if (Ch != '=') return true;
  nextChar();
  skipBlanks();
  // Quoted values keep case, drop CRs, decode entities and lose surrounding bytes up to 32; Value
  // is read with one trailing '%' removed, so " 50% " gives Text "50%" and Value 50. A missing
  // closing quote runs to the end of input.
  if (Ch == '"' || Ch == '\'') {
    const char quote = Ch;
    std::string text;
    nextChar();
    while (Ch != quote && Ch != kEofChar) {
      if (Ch == CR) {
        nextChar();
      } else if (Ch == '&') {
        text += scanEntity();
      } else {
        text += Ch;
        nextChar();
      }
    }
    if (Ch == quote) nextChar();
    size_t b = 0, e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= 32) ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= 32) --e;
    a.Text = text.substr(b, e - b);
    std::string number = a.Text;
    if (const size_t pct = number.find('%'); pct != std::string::npos && pct + 1 == number.size()) number.pop_back();
    a.Value = decimalOrZero(number);
  } else if (Ch == '+' || Ch == '-' || isDigit(Ch)) {
    std::string text;
    while (!isBlank(Ch) && Ch != '%' && Ch != '>' && Ch != kEofChar) {
      text += UpperCh;
      nextChar();
    }
    skipBlanks();
    a.Value = decimalOrZero(text);
    if (Ch == '%') {
      text += '%';
      nextChar();
    }
    a.Text = text;
  } else {
    // Any other unquoted value keeps its case up to a blank or '>', so "HREF=a/b.htm>" gives
    // "a/b.htm".
    std::string text;
    while (!isBlank(Ch) && Ch != '>' && Ch != kEofChar) {
      text += Ch;
      nextChar();
    }
    a.Text = text;
  }
  return true;
}

std::string HtmlTokenizer::scanEntity() {
  // Called with Ch on '&'; when nothing decodes, the original text comes back so no input is lost.
  nextChar();
  if (Ch == '#') {
    nextChar();
    std::string digits;
    // At most six digits are taken. Codes 9, 10 and 32 to 255 become one character, 9 turned into
    // a space: "&#169;" gives byte 169, while "&#8364;" and "&#0;" come back unchanged.
    while (isDigit(Ch) && digits.size() < 6) {
      digits += Ch;
      nextChar();
    }
    bool semi = false;
    if (Ch == ';') {
      semi = true;
      nextChar();
    }
    const int n = digits.empty() ? -1 : decimalOrZero(digits);
    if (n == 9 || n == 10 || (n >= 32 && n <= 255)) return std::string(1, n == 9 ? ' ' : static_cast<char>(n));
    else return "&#" + digits + (semi ? ";" : "");
  } else if (isLetter(Ch) || isDigit(Ch)) {
    std::string name;
    // Names are case-sensitive and read up to seven letters or digits; no listed name is that
    // long, so a seventh returns the text unchanged and the rest follows as plain text. A known
    // name decodes with or without ';'.
    while ((isLetter(Ch) || isDigit(Ch)) && name.size() < 7) {
      name += Ch;
      nextChar();
    }
    if (name.size() == 7) return "&" + name;
    bool semi = false;
    if (Ch == ';') {
      semi = true;
      nextChar();
    }
    const int c = entityChar(name);
    if (c >= 0) return std::string(1, static_cast<char>(c));
    else return "&" + name + (semi ? ";" : "");
  }
  // '&' before anything else is literal; the next character is left for the next symbol.
  return "&";
}

bool HtmlTokenizer::scanText() {
  // Control characters other than CR, and '&', '<' and '>', end a run. Each run of spaces and CRs
  // becomes one space, so "a \r b" reads "a b"; longer text than kMaxTextRun arrives as several
  // TextSy symbols.
  auto stops = [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u <= 12) || (u >= 14 && u <= 31) || c == '&' || c == '<' || c == '>';
  };
  if (stops(Ch)) return false;
  CurrentSymbol = TextSy;
  while (TokenText.size() < kMaxTextRun && !stops(Ch)) {
    if (Ch == ' ' || Ch == CR) {
      TokenText += ' ';
      do nextChar();
      while (Ch == ' ' || Ch == CR);
    } else {
      TokenText += Ch;
      nextChar();
    }
  }
  return true;
}

}  // namespace qm
