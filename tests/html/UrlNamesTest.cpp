#include <gtest/gtest.h>

#include "html/images/UrlNames.h"

namespace qm {
namespace {

TEST(UrlNames, ConvertsUrlsToFileNames) {
  const struct {
    const char *url, *file;
  } cases[] = {
      {"my%20page.htm", "my page.htm"},
      {"%20a.htm", "%20a.htm"},                        // leading % stops decoding
      {"a%zz%20b", "a%zz%20b"},                        // non-hex pair stops decoding
      {"a%41%42", "aAB"},
      {"a%4", "a%4"},                                  // fewer than two characters after %
      {"file:///C|/Web/Pages/Index.HTM", "c:\\web\\pages\\index.htm"},
      {"file://D|/X/y.gif", "d:\\x\\y.gif"},
      {"Images/Logo.GIF", "images\\logo.gif"},
      {"Logo.GIF", "Logo.GIF"},                        // no "/": case kept
      {"dir%2Ffile.HTM", "dir\\file.htm"},             // decoded "/" counts
      {"a%20b%00.gif%41", "a b%00.gif%41"},            // no NUL: decoding stops at "%00"
      {"x%01y", "x\x01y"},                             // other codes are decoded
  };
  for (const auto &c : cases) EXPECT_EQ(htmlToDos(c.url), c.file) << c.url;
}

TEST(UrlNames, ServerRootGoesBeforeRootedNames) {
  EXPECT_EQ(htmlServerToDos("/site/a.htm", "C:\\root"), "C:\\root\\site\\a.htm");
  EXPECT_EQ(htmlServerToDos("site/a.htm", "C:\\root"), "site\\a.htm");
}

TEST(UrlNames, TrimRemovesControlCharactersAndBlanks) {
  EXPECT_EQ(trimBlanks(std::string("\t\r\n x y \x01", 9)), "x y");
  EXPECT_EQ(trimBlanks("   "), "");
}

}  // namespace
}  // namespace qm
