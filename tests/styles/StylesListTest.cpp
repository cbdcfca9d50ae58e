/*
 * Tests the in-memory rules of a styles list: add keeps names sorted by unsigned byte order and
 * refuses only an exact duplicate, texts are cut to their record fields, delete and indexOf match
 * names exactly, and an index outside the list throws EListError naming it. Lists are built with
 * withNames or, where duplicates or an unsorted order are needed, loaded from an in-memory file,
 * since loading keeps the stored order.
 */
#include <gtest/gtest.h>

#include <QBuffer>

#include "app/core/styles/Styles.h"
#include "platform/base/Exceptions.h"
#include "support/StylesFiles.h"

namespace qm {
namespace {

using Names = std::vector<std::string>;

StyleList withNames(const Names &names) {
  StyleList styles;
  // EXPECT_TRUE flags any name that add refuses, so a case with an accidental duplicate shows up
  // here.
  for (const std::string &n : names) EXPECT_TRUE(styles.add(n, "Arial", 10, 0, false, false, false)) << n;
  return styles;
}

TEST(StylesList, AddKeepsTheListInByteOrder) {
  // Comparison is by unsigned byte: capitals before small letters, a prefix before its longer
  // forms, the empty name first, and 0x7F before 0xE9.
  const struct {
    Names added;
    Names order;
  } cases[] = {
      {{"b", "A", "a"}, {"A", "a", "b"}},
      {{"apple", "Zebra"}, {"Zebra", "apple"}},
      {{"Abc", "Ab", "A"}, {"A", "Ab", "Abc"}},
      {{"Title", "title", "TITLE"}, {"TITLE", "Title", "title"}},
      {{"\xE9t\xE9", "zoo", "\x7F"}, {"zoo", "\x7F", "\xE9t\xE9"}},
      {{"b", ""}, {"", "b"}},
  };
  for (const auto &c : cases) EXPECT_EQ(withNames(c.added).names(), c.order);
}

TEST(StylesList, AddRefusesOnlyAnExactUncutName) {
  StyleList styles = withNames({"Title"});
  EXPECT_FALSE(styles.add("Title", "Courier New", 20, 0xFF, true, true, true));
  EXPECT_EQ(styles.getStyle(0).fontName(), "Arial") << "a refused add changes nothing";
  EXPECT_TRUE(styles.add("title", "Arial", 10, 0, false, false, false));

  const std::string eighty(80, 'x');
  EXPECT_TRUE(styles.add(eighty, "Arial", 10, 0, false, false, false));
  // Compared uncut, so the 81-byte name is new although it is stored as the
  // same 80 bytes.
  EXPECT_TRUE(styles.add(eighty + "y", "Arial", 10, 0, false, false, false));
  // names() shows the stored 80-byte form twice, and adding the 80-byte name again is refused as
  // an exact match of the first entry.
  EXPECT_EQ(styles.names(), (Names{"Title", "title", eighty, eighty}));
  EXPECT_FALSE(styles.add(eighty, "Arial", 10, 0, false, false, false));
}

TEST(StylesList, AddedRecordHoldsTheFieldsWithTextsCut) {
  TStyles styles;
  // The name is cut to 80 bytes and the font to 50; the negative size and the colour's high byte
  // are stored as given.
  ASSERT_TRUE(styles.add(std::string(81, 'N'), std::string(51, 'F'), -7, 0x80000005, false, true, true));
  const auto expected = test::recordBytes(std::string(80, 'N'), std::string(50, 'F'), -7, 0x80000005, 0, 1, 1);
  const auto &got = styles.getStyle(0).bytes();
  EXPECT_EQ(test::Bytes(got.begin(), got.end()), expected);
}

TEST(StylesList, DeleteRemovesTheFirstExactMatchOnly) {
  const test::Bytes first = test::recordBytes("X", "Arial", 1, 0, 0, 0, 0);
  const test::Bytes second = test::recordBytes("X", "Arial", 2, 0, 0, 0, 0);
  const test::Bytes other = test::recordBytes("A", "Arial", 3, 0, 0, 0, 0);
  const auto data = test::stylesFile({first, second, other});
  QByteArray raw(reinterpret_cast<const char *>(data.data()), static_cast<qsizetype>(data.size()));
  QBuffer buffer(&raw);
  ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
  TStyles styles;
  styles.loadFromDevice(buffer);
  EXPECT_EQ(styles.names(), (Names{"X", "X", "A"})) << "loading neither sorts nor merges";

  // Matching is exact: another case, the empty name or a trailing space removes nothing.
  styles.deleteStyle("x");
  styles.deleteStyle("");
  styles.deleteStyle("X ");
  EXPECT_EQ(styles.count(), 3) << "no exact match, nothing removed";
  styles.deleteStyle("X");
  ASSERT_EQ(styles.names(), (Names{"X", "A"}));
  // The X left has size 2, so the first X in list order was the one removed.
  EXPECT_EQ(styles.getStyle(0).size(), 2);
  EXPECT_EQ(styles.indexOf("A"), 1);
  EXPECT_EQ(styles.indexOf("a"), -1);
}

TEST(StylesList, GetStyleOutsideTheListNamesTheIndex) {
  const StyleList styles = withNames({"a", "b"});
  // Indexes past the end and negative ones all throw, with the index in the message.
  for (int index : {2, 5, -1}) {
    try {
      styles.getStyle(index);
      ADD_FAILURE() << index;
    } catch (const EListError &e) {
      EXPECT_EQ(e.message(), QString("List index out of bounds (%1)").arg(index));
    }
  }
  EXPECT_EQ(styles.getStyle(1).name(), "b");
}

}  // namespace
}  // namespace qm
