#include <gtest/gtest.h>

#include <cctype>
#include <random>

#include "html/images/UrlNames.h"

namespace qm {
namespace {

TEST(UrlNames, ConvertsUrlsToFileNames) {
  const struct {
    const char *url, *file;
  } cases[] = {
      {"my%20page.htm", "my page.htm"},
      {"%20a.htm", "%20a.htm"},  // leading % stops decoding
      {"a%zz%20b", "a%zz%20b"},  // non-hex pair stops decoding
      {"a%41%42", "aAB"},
      {"a%4", "a%4"},  // fewer than two characters after %
      {"file:///C|/Web/Pages/Index.HTM", "c:\\web\\pages\\index.htm"},
      {"file://D|/X/y.gif", "d:\\x\\y.gif"},
      {"file:///some/dir/", "\\some\\dir\\"},  // no drive: the root stays
      {"FILE:///Web/Pic.GIF", "\\web\\pic.gif"},
      {"file:///e:/x.htm", "e:\\x.htm"},
      {"file://dir/a.htm", "dir\\a.htm"},
      {"Images/Logo.GIF", "images\\logo.gif"},
      {"Logo.GIF", "Logo.GIF"},              // no "/": case kept
      {"dir%2Ffile.HTM", "dir\\file.htm"},   // decoded "/" counts
      {"a%20b%00.gif%41", "a b%00.gif%41"},  // no NUL: decoding stops at "%00"
      {"x%01y", "x\x01y"},                   // other codes are decoded
      {"x%2541", "xA"},                      // a decoded "%" is decoded again
      {"x%252541", "xA"},
      {"x%2525", "x%"},
      {"x%25zz%41", "x%zz%41"},
      {"%2541", "%2541"},
  };
  for (const auto &c : cases) EXPECT_EQ(htmlToDos(c.url), c.file) << c.url;
}

// Escapes decoded as written: again and again the first "%" of the text.
std::string decodedByRepeatedSearch(std::string s) {
  auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
  for (;;) {
    const size_t p = s.find('%');
    if (p == std::string::npos || p == 0 || s.size() - p < 3 || !hex(s[p + 1]) || !hex(s[p + 2])) return s;
    if (s[p + 1] == '0' && s[p + 2] == '0') return s;
    s[p] = static_cast<char>(std::stoi(s.substr(p + 1, 2), nullptr, 16));
    s.erase(p + 1, 2);
  }
}

TEST(UrlNames, EscapesDecodeAsTheRepeatedSearchDoes) {
  const std::string alphabet = "%%%254120az";  // never "/" (no "F")
  std::mt19937 rng(17);
  for (int round = 0; round < 20000; ++round) {
    std::string url(rng() % 12, ' ');
    for (char &c : url) c = alphabet[rng() % alphabet.size()];
    ASSERT_EQ(htmlToDos(url), decodedByRepeatedSearch(url)) << url;
  }
  std::string many = "a";
  for (int i = 0; i < 100000; ++i) many += "%41";
  EXPECT_EQ(htmlToDos(many), std::string(100001, 'A').replace(0, 1, "a"));
}

// Local file names keep the case they are written in.
TEST(UrlNames, FileNamesCanKeepTheirCase) {
  const struct {
    const char *url, *file;
  } cases[] = {
      {"file:///C|/Web/Pages/Index.HTM", "C:\\Web\\Pages\\Index.HTM"},
      {"FILE://D|/X/y.gif", "D:\\X\\y.gif"},
      {"file:///Some/Dir/", "\\Some\\Dir\\"},
      {"file:///home/Me/My%20Page.htm", "\\home\\Me\\My Page.htm"},
      {"Images/Logo.GIF", "Images\\Logo.GIF"},
      {"Two%20Words/A.htm", "Two Words\\A.htm"},
      {"Logo.GIF", "Logo.GIF"},
  };
  for (const auto &c : cases) EXPECT_EQ(htmlToDosKeepingCase(c.url), c.file) << c.url;
}

TEST(UrlNames, ServerRootGoesBeforeRootedNames) {
  EXPECT_EQ(htmlServerToDos("/site/a.htm", "C:\\root"), "C:\\root\\site\\a.htm");
  EXPECT_EQ(htmlServerToDos("site/a.htm", "C:\\root"), "site\\a.htm");
  // A file URL says where the file is already.
  EXPECT_EQ(htmlServerToDos("file:///site/a.htm", "C:\\root"), "\\site\\a.htm");
  EXPECT_EQ(htmlServerToDos("File:///C|/a.htm", "C:\\root"), "c:\\a.htm");
}

TEST(UrlNames, TrimRemovesControlCharactersAndBlanks) {
  EXPECT_EQ(trimBlanks(std::string("\t\r\n x y \x01", 9)), "x y");
  EXPECT_EQ(trimBlanks("   "), "");
}

}  // namespace
}  // namespace qm
