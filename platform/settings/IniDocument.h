#pragma once
// The text of an INI file, kept line by line as it was read, so that reading
// and writing back an unchanged file gives the same bytes and a change
// touches only the lines it must.
//
// Reading: a line whose first non-blank byte is '[' starts a section, named
// by the text up to the line's last ']' (blanks around it dropped); a line
// with '=' inside a section is a key (text before the first '=') and its
// value (the rest), both without surrounding blanks, and a value enclosed in
// a pair of double quotes or of apostrophes loses that pair. Section and key
// names compare without ASCII case; the first match counts. Other lines are
// kept and ignored.
//
// Writing: a changed key keeps its line and its spelling; a new key goes
// after the section's last key; a new section goes at the end, after an empty
// line. New lines end like the file's first line, CR LF in a new file.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Exceptions.h"

namespace qm {

class EIniFileError : public Exception {
  using Exception::Exception;
};

class IniDocument {
 public:
  IniDocument() = default;
  static IniDocument parse(std::string_view bytes);
  std::string bytes() const;

  std::optional<std::string> value(std::string_view section, std::string_view key) const;
  std::string readString(std::string_view section, std::string_view key, std::string_view defaultValue) const;
  // A decimal, "$"-hex or "0x"-hex 32-bit integer; anything else gives the default.
  int32_t readInteger(std::string_view section, std::string_view key, int32_t defaultValue) const;
  bool readBool(std::string_view section, std::string_view key, bool defaultValue) const;

  // Section and key names hold no line break, a key no '='; a value no line
  // break. Anything else raises EIniFileError.
  void writeString(std::string_view section, std::string_view key, std::string_view value);
  void writeInteger(std::string_view section, std::string_view key, int32_t value);
  void writeBool(std::string_view section, std::string_view key, bool value);

  bool sectionExists(std::string_view section) const;
  bool valueExists(std::string_view section, std::string_view key) const;
  // Key names of the section in file order.
  std::vector<std::string> readSection(std::string_view section) const;
  // Section names in file order.
  std::vector<std::string> readSections() const;
  // Removes every section of that name with all its lines.
  void eraseSection(std::string_view section);
  void deleteKey(std::string_view section, std::string_view key);

  // A value that begins and ends with a double quote, or with an apostrophe,
  // wrapped in one more pair of double quotes, so that it reads back as it
  // was written.
  static std::string protectQuotes(std::string_view value);

 private:
  struct Line {
    std::string text;
    std::string_view eol;  // "\r\n", "\n", "\r" or "" (static texts)
  };
  struct Range {
    size_t header;  // index of the section's header line
    size_t end;     // one past its last line
  };

  std::optional<Range> findSection(std::string_view section) const;
  std::optional<size_t> findKey(const Range &r, std::string_view key) const;
  std::string_view newEol() const;

  std::vector<Line> lines_;
};

// Parses the integer forms readInteger accepts.
std::optional<int32_t> parseIniInteger(std::string_view text);

}  // namespace qm
