/*
 * Checks the text helpers: line splitting and joining, comparison and case change that fold only
 * ASCII letters, trimming, and the word and field helpers that cut a string at any byte of a
 * CharSet. Most tests run a case table through one loop and print the input when a check fails, so
 * a new edge case is one more table row.
 */
#include <gtest/gtest.h>

#include "platform/text/StringList.h"
#include "platform/text/Words.h"

namespace qm {
namespace {

using Lines = std::vector<std::string>;

TEST(StringList, SplitsAtEveryKindOfLineEnd) {
  struct Case {
    std::string text;
    Lines lines;
  };
  // A CR LF pair is one line end, and a lone CR or LF is one too. A final line end adds no empty
  // line, and NUL and high bytes pass through. Trace of "a\r\r\nb\n\n": CR ends "a", CR LF ends
  // "", LF ends "b", and the last LF ends "".
  const Case cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\n", {"a"}},
      {"\n", {""}},
      {"\r\n\r\n", {"", ""}},
      {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"a\n\rb", {"a", "", "b"}},  // LF CR is two line ends
      {"a\r\r\nb\n\n", {"a", "", "b", ""}},
      {std::string("x\0y\n", 4), {std::string("x\0y", 3)}},
      {"\xE9t\xE9\r\n\x80", {"\xE9t\xE9", "\x80"}},
  };
  for (const auto &c : cases) EXPECT_EQ(splitLines(c.text), c.lines) << c.text;
}

TEST(StringList, JoinsWithCrLfAfterEveryLine) {
  EXPECT_EQ(joinLines({}), "");
  EXPECT_EQ(joinLines({""}), "\r\n");
  EXPECT_EQ(joinLines({"New Group", "Other"}), "New Group\r\nOther\r\n");
  // Lines without breaks survive a join and a split.
  const Lines groups = {"a", "", "b c", "\xFF"};
  // The round trip holds only because no line contains CR or LF. joinLines puts CR LF after every
  // line, including the last, and splitLines drops that trailing end again.
  EXPECT_EQ(splitLines(joinLines(groups)), groups);
}

TEST(StringList, ComparesNamesWithoutAsciiCase) {
  EXPECT_EQ(compareText("main", "MAIN"), 0);
  EXPECT_LT(compareText("abc", "ABD"), 0);
  EXPECT_GT(compareText("b", "A"), 0);
  // A string that is a prefix of the other sorts first, whatever the case.
  EXPECT_LT(compareText("ab", "ABC"), 0);
  // This matches comparing upper-cased bytes: 'Z' (0x5A) is below '_' (0x5F), while a lower-cased
  // 'z' (0x7A) would sort above it.
  EXPECT_LT(compareText("Z", "_"), 0);  // '_' sorts after the upper-case letters
  EXPECT_TRUE(sameText("NormPos", "NORMPOS"));
  EXPECT_FALSE(sameText("\xE9", "\xC9"));  // only ASCII letters fold
  EXPECT_EQ(upperCase("aZ\xE9-q"), "AZ\xE9-Q");
  EXPECT_EQ(lowerCase("aZ\xC9-Q@["), "az\xC9-q@[");  // '@' and '[' stand beside the letters
  EXPECT_EQ(upperCase('q'), 'Q');
  // '`' (0x60) and '{' (0x7B) sit just outside 'a'..'z', so a range check that is off by one shows
  // up here.
  EXPECT_EQ(upperCase('`'), '`');
  EXPECT_EQ(upperCase('{'), '{');
  EXPECT_EQ(trim(" \t a b \r\n"), "a b");
  EXPECT_EQ(trim("   "), "");
}

// Runs of delimiters count as one gap, and delimiters at either end add no word. nthWord counts
// from 1 and gives "" for 0 or past the end. nthWordStart gives the word's 1-based position, or 0
// when there is no such word. In "10,20,-30,40", "20" starts at 4, "40" starts at 11, and word 5
// gives 0.
TEST(Words, CountAndPickWords) {
  const CharSet comma{','};
  const CharSet blanks{' ', ',', '[', ']'};
  struct Case {
    std::string s;
    const CharSet *delims;
    int count;
    std::vector<std::pair<int, std::string>> words;  // n -> word
    std::vector<std::pair<int, int>> starts;         // n -> position
  };
  const Case cases[] = {
      {"", &comma, 0, {{1, ""}, {0, ""}}, {{1, 0}}},
      {",,,", &comma, 0, {{1, ""}}, {{1, 0}}},
      {"10,20,-30,40",
       &comma,
       4,
       {{1, "10"}, {3, "-30"}, {4, "40"}, {5, ""}, {0, ""}},
       {{1, 1}, {2, 4}, {4, 11}, {5, 0}}},
      {",a,,bc,", &comma, 2, {{1, "a"}, {2, "bc"}}, {{1, 2}, {2, 5}}},
      {"[fsBold, fsItalic]", &blanks, 2, {{1, "fsBold"}, {2, "fsItalic"}}, {{2, 10}}},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(countWords(c.s, *c.delims), c.count) << c.s;
    for (const auto &[n, w] : c.words) EXPECT_EQ(nthWord(n, c.s, *c.delims), w) << c.s << " #" << n;
    for (const auto &[n, p] : c.starts) EXPECT_EQ(nthWordStart(n, c.s, *c.delims), p) << c.s << " #" << n;
  }
}

// pos is 1-based. Each call returns the text up to the next delimiter and moves pos just past it,
// so the empty field between two adjacent ';' comes back as "". At the end, pos stays at length +
// 1 (here 5) and the result is "".
TEST(Words, NextFieldWalksThroughEmptyFields) {
  const CharSet semi{';'};
  int pos = 1;
  EXPECT_EQ(nextField("a;;b", pos, semi), "a");
  EXPECT_EQ(pos, 3);
  EXPECT_EQ(nextField("a;;b", pos, semi), "");
  EXPECT_EQ(pos, 4);
  EXPECT_EQ(nextField("a;;b", pos, semi), "b");
  EXPECT_EQ(pos, 5);
  EXPECT_EQ(nextField("a;;b", pos, semi), "");
  EXPECT_EQ(pos, 5);
}

// Matches are replaced left to right without overlap, and the inserted text is never searched
// again. So "a" to "aa" ends at "aaaa", and "aaa" with "aa" gives "ba". An empty search text
// leaves the input as it is.
TEST(Words, ReplaceAllDoesNotRescan) {
  struct Case {
    const char *s, *find, *repl, *expected;
  };
  const Case cases[] = {{"aa", "a", "aa", "aaaa"}, {"aaa", "aa", "b", "ba"}, {"x.y.z", ".", "", "xyz"},
                        {"abc", "", "Q", "abc"},   {"", "a", "b", ""},       {"Item%d", "%d", "12", "Item12"}};
  for (const auto &c : cases) EXPECT_EQ(replaceAll(c.s, c.find, c.repl), c.expected) << c.s;
}

}  // namespace
}  // namespace qm
