#pragma once
// The lower half of the HTML reader: characters from one of four sources,
// folded line ends and tabs, comments skipped (include commands handed to
// the host), and symbols: tags with attributes, text, entities, single
// characters and the end of the text. One object reads one document; each
// parse uses its own object.
#include <QFile>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "html/markup/Attributes.h"
#include "html/markup/ColourNames.h"
#include "html/markup/Symbols.h"
#include "platform/picture/Color.h"

namespace qm {

// An include command: the command name and its parameters as NAME="value"
// lines; the answer is the text read in place of the comment.
using TIncludeType = std::function<std::string(const std::string &command, const std::vector<std::string> &params)>;

inline constexpr char kEofChar = 26;
inline constexpr size_t kMaxTokenText = 150;
inline constexpr size_t kMaxTextRun = 100;

class HtmlTokenizer {
 public:
  HtmlTokenizer();
  ~HtmlTokenizer();
  HtmlTokenizer(const HtmlTokenizer &) = delete;
  HtmlTokenizer &operator=(const HtmlTokenizer &) = delete;

  // Sources; each resets the reader and reads the first character (which
  // raises EParseError for a text that is one open comment). A file that cannot be opened raises
  // EInOutError.
  void openFile(const QString &fileName);
  void setBuffer(std::string_view bytes);
  void setStrings(const std::vector<std::string> &lines);

  TIncludeType OnInclude;     // set before the source when the text starts with an include
  bool ScriptMode = false;    // no comment skipping while a script body is read
  bool ParagraphGap = false;  // cleared by the symbols that fill a paragraph

  // Symbol state after next().
  Symbol CurrentSymbol = NoSy;
  std::string TokenText;  // text of a text or other-character symbol
  int HeadingLevel = 0;
  TAttributeList Attributes;  // of the last tag that keeps its attributes
  char Ch = 0;                // current character
  char UpperCh = 0;           // its upper-case form

  Symbol next();
  // The folded read with comment skipping.
  void nextChar();
  void skipBlanks();

 private:
  enum class Source { File, Buffer, Strings, Include };

  char rawChar();
  char readFoldedChar();
  void setCurrent(char c);
  void pushBack(char c) { pushed_ = static_cast<unsigned char>(c); }
  int takePushed();
  void skipComment();
  void skipCommentBody();
  void skipToClose();
  void includeCommand();
  bool scanTag();
  bool scanAttribute(TAttribute &attribute, std::string &name);
  std::string scanEntity();
  bool scanText();
  void reset();

  Source source_ = Source::Buffer;
  Source beforeInclude_ = Source::Buffer;
  std::unique_ptr<QFile> file_;
  std::vector<char> fileBuffer_;
  size_t filePos_ = 0;
  std::string buffer_;
  size_t bufPos_ = 0;
  std::vector<std::string> lines_;
  size_t nextLine_ = 0;
  std::string line_;
  size_t linePos_ = 0;
  std::string include_;
  size_t includePos_ = 0;
  int pushed_ = -1;
  bool inComment_ = false;
  bool plainChars_ = false;  // inside an include command's parameters
};

// Tag and attribute names and entity names, for lookups by the grammar.
Symbol tagSymbol(std::string_view upperName, bool endTag);
Symbol attributeSymbol(std::string_view upperName);
// The character of an entity name (case-sensitive), or -1.
int entityChar(std::string_view name);

}  // namespace qm
