#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <algorithm>
#include <string>
#include <vector>

#include "widgets/SortList.h"

namespace qm {
namespace {

// Items are a key digit and a tag letter ("1a"); only the key is compared.
int byKey(const std::string &a, const std::string &b) { return a[0] - b[0]; }

TEST(SortList, EqualKeysComeOutInTheQuicksortsOrder) {
  // Worked through by hand from the middle-pivot partitioning.
  const struct {
    std::vector<std::string> in, out;
  } cases[] = {
      {{}, {}},
      {{"1a"}, {"1a"}},
      {{"1a", "1b"}, {"1b", "1a"}},
      {{"1a", "1b", "1c"}, {"1c", "1b", "1a"}},
      {{"2a", "1a", "2b", "1b"}, {"1b", "1a", "2a", "2b"}},
      {{"3a", "1a", "2a"}, {"1a", "2a", "3a"}},
      {{"1a", "2a", "1b", "2b", "1c"}, {"1b", "1c", "1a", "2b", "2a"}},
  };
  for (const auto &c : cases) {
    std::vector<std::string> list = c.in;
    SortList(list, byKey);
    EXPECT_EQ(list, c.out) << ::testing::PrintToString(c.in);
  }
}

TEST(SortList, SortsAnyListAndKeepsItsItems) {
  QRandomGenerator rng(15);
  for (int round = 0; round < 200; ++round) {
    std::vector<int> list(size_t(rng.bounded(40)));
    for (int &v : list) v = rng.bounded(8);
    std::vector<int> expected = list;
    std::sort(expected.begin(), expected.end());
    SortList(list, [](int a, int b) { return a - b; });
    EXPECT_EQ(list, expected);
  }
}

}  // namespace
}  // namespace qm
