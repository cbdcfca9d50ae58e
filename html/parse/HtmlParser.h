#pragma once
// The upper half of the HTML reader: the grammar that pulls symbols from
// the tokenizer and builds a document of sections, lists, rules, tables,
// forms, image maps and anchors. It never rejects markup: what it does not
// know it skips. One parser object builds one document at a time and owns
// its tokenizer, font stack and building state.
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "html/doc/Section.h"
#include "html/parse/FontStack.h"
#include "html/parse/HtmlTokenizer.h"

namespace qm {

class ThtmlTable;

// A script's language and text (line ends as CR LF).
using TScriptEvent = std::function<void(const std::string &language, std::string script)>;
// BGSOUND: the source, the loop count and false.
using TSoundType = std::function<void(const std::string &source, int loop, bool terminate)>;
// META: HTTP-EQUIV, NAME and CONTENT.
using TMetaType =
    std::function<void(const std::string &httpEquiv, const std::string &name, const std::string &content)>;

// The document's events, each optional.
struct ParseEvents {
  TScriptEvent OnScript;
  TSoundType OnSoundRequest;
  TMetaType OnMeta;
  TIncludeType OnInclude;
};

// What the control reads after a parse.
struct ParseResult {
  std::string Title;
  std::string Base;
  std::string BaseTarget;
};

class HtmlParser {
 public:
  // Lists, CENTER/DIV blocks and tables nest at most this deep together;
  // beyond it their openers are skipped.
  static constexpr int kMaxNesting = 200;

  explicit HtmlParser(TSectionList &document, ParseEvents events = {});
  ~HtmlParser();
  HtmlParser(const HtmlParser &) = delete;
  HtmlParser &operator=(const HtmlParser &) = delete;

  // An unterminated comment raises EParseError; the document keeps what
  // was built.
  ParseResult ParseHtmlFromStrings(const std::vector<std::string> &lines);
  ParseResult ParseHtmlFromBuffer(std::string_view bytes);
  // As above, but an unterminated comment only ends the document. A file
  // that cannot be read raises EInOutError.
  ParseResult ParseHtmlFromFile(const QString &fileName);
  ParseResult ParsePlainTextFromStrings(const std::vector<std::string> &lines);
  ParseResult ParsePlainTextFromFile(const QString &fileName);
  // A document of one image whose source is the file name, whatever
  // characters it holds.
  ParseResult ParseImageDocument(const std::string &fileName);
  // What the last parse took in, also when it raised.
  const ParseResult &result() const { return result_; }

  // Called with every symbol the grammar reads and the nesting depth, for
  // tracing.
  std::function<void(Symbol, int nesting)> OnSymbol;

 private:
  using Terminators = std::vector<Symbol>;
  enum class Mode { Html, PlainText };

  ParseResult run(const std::function<void()> &openSource, Mode mode);
  void begin();
  void finish();

  // Symbols.
  Symbol sy() const { return tok_.CurrentSymbol; }
  void next();
  const TAttributeList &attrs() const { return tok_.Attributes; }

  // Grammar rules.
  void body(int indent, const Terminators &term);
  // The symbols shared by the body grammar and lists; true when handled.
  bool common(int indent);
  void paragraph(int indent);
  void lineBreak(int indent);
  void headingStart(int indent);
  void headingEnd();
  void styleTag();
  void anchor(int indent);
  void centerOrDiv(int indent, const Terminators &term);
  // Returns whether the list ended on a list end tag.
  bool list(int depth, Symbol tag, const Terminators &term);
  void preformatted(int indent);
  void table(int indent);
  void options(TFormControlObj *control);
  void textArea(TFormControlObj *control);
  void imageMap();
  void script();
  void plainText();
  // FONT, BASEFONT, BIG and SMALL; true when a font was pushed.
  bool fontTag(Symbol tag);
  void bodyTag();
  // Acts of the common symbols that do not read on (also used inside PRE).
  void addImage(int indent);
  void addControl(int indent, Symbol tag);
  void newForm();
  void linkStart();
  void closeLink();

  // Building.
  void startSection(int indent, uint8_t align);
  void ensureSection(int indent) {
    if (!section_) startSection(indent, align_);
  }
  void endSection();
  void changeFont();
  void changeLink(const TUrlTarget *link);
  RunStyle runStyle() const { return {styleBits_, subSup_}; }
  ThtmlForm &currentForm();
  bool nestingFull() const { return nesting_ >= kMaxNesting; }

  TSectionList &doc_;
  ParseEvents events_;
  HtmlTokenizer tok_;
  FontStack fonts_;
  TCell *cell_ = nullptr;
  std::unique_ptr<TSection> section_;
  TUrlTarget link_;
  bool inLink_ = false;
  bool linkPushed_ = false;
  uint8_t align_ = al::Left;
  uint8_t styleBits_ = 0;
  uint8_t subSup_ = 0;
  bool pre_ = false;
  int baseFontSize_ = 3;
  ThtmlForm *form_ = nullptr;
  ParseResult result_;
  int nesting_ = 0;
  bool stopped_ = false;  // the body has ended: nothing more is read
};

}  // namespace qm
