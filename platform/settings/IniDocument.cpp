/*
 * Holds an INI text as a list of lines, each with the ending it had, and answers every lookup by
 * scanning those lines through classify, so no index can go stale. Writes edit the list in place:
 * they replace a value, insert a key or append a section. bytes() then joins the texts and endings
 * back together.
 */
#include "platform/settings/IniDocument.h"

#include <limits>

#include "platform/text/StringList.h"

namespace qm {
namespace {

// The views point into the classified line's text and stay valid only while that text is
// unchanged.
struct Parsed {
  enum Kind { Other, Header, Key } kind = Other;
  std::string_view name;   // section or key name
  std::string_view value;  // raw value, trimmed
};

Parsed classify(std::string_view line) {
  const std::string_view t = trim(line);
  if (!t.empty() && t.front() == '[') {
    const std::string_view inner = t.substr(1);
    const size_t close = inner.rfind(']');
    // The name runs to the last ']', or to the end of the line without one, so "[ Main ] ; note"
    // gives "Main"; headers are checked before comments.
    return {Parsed::Header, trim(close == std::string_view::npos ? inner : inner.substr(0, close)), {}};
  }
  if (t.empty() || t.front() == ';') return {};
  const size_t eq = t.find('=');
  if (eq == std::string_view::npos) return {};
  // Only the first '=' splits: "a = b = c" gives key "a" and value "b = c".
  return {Parsed::Key, trim(t.substr(0, eq)), trim(t.substr(eq + 1))};
}

std::string unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return std::string(v.substr(1, v.size() - 2));
  return std::string(v);
}

// Appends rather than chaining operator+: GCC 12 at -O3 takes the chain for
// an overlapping copy (-Wrestrict).
std::string enclosed(char open, std::string_view text, char close) {
  std::string s;
  s.reserve(text.size() + 2);
  s += open;
  s += text;
  s += close;
  return s;
}

bool hasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

void checkNames(std::string_view section, std::string_view key) {
  // A '=' in a key would make it read back as a shorter key, and a line break would split the
  // line; a blank key is refused too.
  if (hasLineBreak(section) || hasLineBreak(key) || key.find('=') != std::string_view::npos || trim(key).empty())
    throw EIniFileError(QStringLiteral("Invalid INI section or key name"));
}

}  // namespace

std::optional<int32_t> parseIniInteger(std::string_view text) {
  std::string_view t = text;
  bool negative = false;
  // The sign comes before any base prefix: "-$10" gives -16, while "$-10" fails.
  if (!t.empty() && (t.front() == '-' || t.front() == '+')) {
    negative = t.front() == '-';
    t.remove_prefix(1);
  }
  int base = 10;
  if (!t.empty() && t.front() == '$') {
    base = 16;
    t.remove_prefix(1);
  } else if (t.size() >= 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
    base = 16;
    t.remove_prefix(2);
  }
  if (t.empty()) return std::nullopt;
  int64_t v = 0;
  for (char c : t) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return std::nullopt;
    v = v * base + d;
    // Checked after every digit, so v stays at most 4294967295 before the next multiply and the
    // int64 cannot overflow.
    if (v > int64_t(std::numeric_limits<uint32_t>::max())) return std::nullopt;
  }
  if (negative) v = -v;
  // Hexadecimal may name the full 32 bits; decimal must fit a signed value.
  if (base == 16 && !negative && v > std::numeric_limits<int32_t>::max()) return int32_t(uint32_t(v));
  // "$FFFFFFFF" became -1 above, while "4294967295" and "-$FFFFFFFF" fail here and "-2147483648"
  // passes.
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return std::nullopt;
  return int32_t(v);
}

IniDocument IniDocument::parse(std::string_view bytes) {
  IniDocument doc;
  size_t start = 0, i = 0;
  while (i < bytes.size()) {
    const char c = bytes[i];
    if (c != '\r' && c != '\n') {
      ++i;
      continue;
    }
    // CR LF counts as one ending and a lone CR or LF as one each: "a\r\nb\nc" gives "a" with CR
    // LF, "b" with LF and "c" with none.
    const size_t eolLen = (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ? 2 : 1;
    // Endings point to string literals, never into bytes, which may not outlive the document.
    const std::string_view eol = eolLen == 2 ? "\r\n" : c == '\r' ? "\r" : "\n";
    doc.lines_.push_back({std::string(bytes.substr(start, i - start)), eol});
    i += eolLen;
    start = i;
  }
  // A last line without an ending keeps an empty one, so bytes() gives back the input exactly;
  // empty input gives no lines.
  if (start < bytes.size()) doc.lines_.push_back({std::string(bytes.substr(start)), {}});
  return doc;
}

std::string IniDocument::bytes() const {
  std::string out;
  for (const auto &l : lines_) {
    out += l.text;
    out += l.eol;
  }
  return out;
}

std::optional<IniDocument::Range> IniDocument::findSection(std::string_view section) const {
  for (size_t i = 0; i < lines_.size(); ++i) {
    const Parsed p = classify(lines_[i].text);
    // Only the first matching header counts; its range ends at the next header of any name, and
    // lines before the first header belong to no section.
    if (p.kind != Parsed::Header || !sameText(p.name, trim(section))) continue;
    size_t end = i + 1;
    while (end < lines_.size() && classify(lines_[end].text).kind != Parsed::Header) ++end;
    return Range{i, end};
  }
  return std::nullopt;
}

std::optional<size_t> IniDocument::findKey(const Range &r, std::string_view key) const {
  for (size_t i = r.header + 1; i < r.end; ++i) {
    const Parsed p = classify(lines_[i].text);
    if (p.kind == Parsed::Key && sameText(p.name, trim(key))) return i;
  }
  return std::nullopt;
}

std::string_view IniDocument::newEol() const {
  for (const auto &l : lines_)
    if (!l.eol.empty()) return l.eol;
  return "\r\n";
}

std::optional<std::string> IniDocument::value(std::string_view section, std::string_view key) const {
  const auto r = findSection(section);
  if (!r) return std::nullopt;
  const auto k = findKey(*r, key);
  if (!k) return std::nullopt;
  return unquote(classify(lines_[*k].text).value);
}

std::string IniDocument::readString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue) const {
  auto v = value(section, key);
  return v ? std::move(*v) : std::string(defaultValue);
}

int32_t IniDocument::readInteger(std::string_view section, std::string_view key, int32_t defaultValue) const {
  const auto v = value(section, key);
  if (!v) return defaultValue;
  // A present value that is not a number also gives the default.
  return parseIniInteger(*v).value_or(defaultValue);
}

bool IniDocument::readBool(std::string_view section, std::string_view key, bool defaultValue) const {
  return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniDocument::writeString(std::string_view section, std::string_view key, std::string_view value) {
  checkNames(section, key);
  // A line break would turn the value into more than one line when read back.
  if (hasLineBreak(value)) throw EIniFileError(QStringLiteral("Invalid INI value"));
  const std::string_view eol = newEol();
  const auto r = findSection(section);
  if (!r) {
    if (!lines_.empty()) {
      // A last line without an ending gets one first, else the header would join it; a blank line
      // goes between unless the last line is already blank.
      if (lines_.back().eol.empty()) lines_.back().eol = eol;
      if (!trim(lines_.back().text).empty()) lines_.push_back({{}, eol});
    }
    lines_.push_back({enclosed('[', section, ']'), eol});
    lines_.push_back({std::string(key) + "=" + std::string(value), eol});
    return;
  }
  if (const auto k = findKey(*r, key)) {
    Line &line = lines_[*k];
    const size_t eq = line.text.find('=');
    // Everything up to and including '=' is kept, so "Key = old" becomes "Key =new".
    line.text = line.text.substr(0, eq + 1) + std::string(value);
    return;
  }
  size_t at = r->header + 1;
  // The new key follows the section's last key, so trailing blanks and comments stay at the
  // section's end; with no keys it goes right after the header.
  for (size_t i = r->header + 1; i < r->end; ++i)
    if (classify(lines_[i].text).kind == Parsed::Key) at = i + 1;
  // The line before the insertion may be the file's last and have no ending; it gets one so the
  // new line stays separate.
  if (lines_[at - 1].eol.empty()) lines_[at - 1].eol = eol;
  lines_.insert(lines_.begin() + ptrdiff_t(at), Line{std::string(key) + "=" + std::string(value), eol});
}

void IniDocument::writeInteger(std::string_view section, std::string_view key, int32_t value) {
  writeString(section, key, std::to_string(value));
}

void IniDocument::writeBool(std::string_view section, std::string_view key, bool value) {
  writeString(section, key, value ? "1" : "0");
}

bool IniDocument::sectionExists(std::string_view section) const { return findSection(section).has_value(); }

bool IniDocument::valueExists(std::string_view section, std::string_view key) const {
  return value(section, key).has_value();
}

std::vector<std::string> IniDocument::readSection(std::string_view section) const {
  std::vector<std::string> keys;
  if (const auto r = findSection(section)) {
    for (size_t i = r->header + 1; i < r->end; ++i) {
      const Parsed p = classify(lines_[i].text);
      if (p.kind == Parsed::Key) keys.emplace_back(p.name);
    }
  }
  return keys;
}

std::vector<std::string> IniDocument::readSections() const {
  std::vector<std::string> names;
  for (const auto &l : lines_) {
    const Parsed p = classify(l.text);
    if (p.kind == Parsed::Header) names.emplace_back(p.name);
  }
  return names;
}

void IniDocument::eraseSection(std::string_view section) {
  // Each pass removes the first section of that name, from its header up to the next header,
  // comments included, until none is left.
  while (const auto r = findSection(section))
    lines_.erase(lines_.begin() + ptrdiff_t(r->header), lines_.begin() + ptrdiff_t(r->end));
}

void IniDocument::deleteKey(std::string_view section, std::string_view key) {
  if (const auto r = findSection(section))
    if (const auto k = findKey(*r, key)) lines_.erase(lines_.begin() + ptrdiff_t(*k));
}

std::string IniDocument::protectQuotes(std::string_view value) {
  // A value 'x' with its apostrophes is written as "'x'", and unquote strips only the added pair.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    return enclosed('"', value, '"');
  return std::string(value);
}

}  // namespace qm
