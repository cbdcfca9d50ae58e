#pragma once
// Compares a cell's or table's point and character of each index with those
// a plain walk standing for it finds.
#include <gtest/gtest.h>

#include <QPoint>
#include <string>

#include "html/doc/SectionList.h"

namespace qm::test {

struct CharacterCounts {
  int points = 0, chars = 0;
};

// Every index from first to last, both included.
template <class Queried, class PlainPoint, class PlainChar>
void compareCharacters(const Queried &queried, int first, int last, const std::string &what, PlainPoint plainPoint,
                       PlainChar plainChar, CharacterCounts &counts) {
  for (int index = first; index <= last; ++index) {
    SCOPED_TRACE(what + " index " + std::to_string(index));
    QPoint fastPoint(-1, -1), walkedPoint(-1, -1);
    const bool placed = queried.IndexToPoint(index, fastPoint);
    ASSERT_EQ(placed, plainPoint(index, walkedPoint));
    EXPECT_EQ(fastPoint, walkedPoint);
    counts.points += placed;
    char fastCh = 0, walkedCh = 0;
    const TSectionBase *fastBlock = nullptr, *walkedBlock = nullptr;
    const bool found = queried.CharAt(index, fastCh, fastBlock);
    ASSERT_EQ(found, plainChar(index, walkedCh, walkedBlock));
    EXPECT_EQ(fastCh, walkedCh);
    EXPECT_EQ(fastBlock, walkedBlock);
    counts.chars += found;
  }
}

}  // namespace qm::test
