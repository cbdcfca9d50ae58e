#include "html/images/UrlNames.h"

#include "platform/text/StringList.h"

namespace qm {

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decoding takes the first "%" of the text each time, so a decoded "%" (from
// "%25") is itself the next one taken. One pass does the same: text before
// the current "%" is final and holds no "%", and a decoded "%" is written
// back in front of the rest.
void decodeEscapes(std::string &s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] != '%') {
      out += s[i++];
      continue;
    }
    // A leading "%" or one without two characters after it stops decoding.
    if (out.empty() || s.size() - i < 3) break;
    const int hi = hexDigit(s[i + 1]), lo = hexDigit(s[i + 2]);
    // "%00" stops it too: a NUL would cut the name short where it meets the system.
    if (hi < 0 || lo < 0 || hi + lo == 0) break;
    const char c = static_cast<char>(hi * 16 + lo);
    i += 2;
    if (c == '%') {
      s[i] = c;  // taken again as the next "%"
    } else {
      out += c;
      ++i;
    }
  }
  out.append(s, i, std::string::npos);
  s = std::move(out);
}

bool startsWithDrive(std::string_view s) {
  const bool letter = !s.empty() && ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z'));
  return letter && s.size() > 1 && (s[1] == '|' || s[1] == ':');
}

std::string toDos(std::string_view url, bool keepCase) {
  std::string s(url);
  decodeEscapes(s);
  if (s.find('/') == std::string::npos) return s;
  const std::string lower = lowerCase(s);
  if (!keepCase) s = lower;
  size_t p = lower.find("file:///");
  if (p != std::string::npos) {
    // "file:///C|/..." names a drive; any other path after the third "/"
    // starts at the root, and that "/" stays.
    s.erase(p, startsWithDrive(std::string_view(s).substr(p + 8)) ? 8 : 7);
  } else if ((p = lower.find("file://")) != std::string::npos) {
    s.erase(p, 7);
  }
  for (char &c : s) {
    if (c == '|') c = ':';
    else if (c == '/') c = '\\';
  }
  return s;
}

}  // namespace

std::string trimBlanks(std::string_view text) { return std::string(trim(text)); }

std::string htmlToDos(std::string_view url) { return toDos(url, false); }

std::string htmlToDosKeepingCase(std::string_view url) { return toDos(url, true); }

bool isFileUrl(std::string_view url) { return sameText(trim(url).substr(0, 7), "file://"); }

std::string htmlServerToDos(std::string_view url, std::string_view serverRoot) {
  std::string s = htmlToDos(url);
  if (!s.empty() && s[0] == '\\' && !isFileUrl(url)) s.insert(0, serverRoot);
  return s;
}

}  // namespace qm
