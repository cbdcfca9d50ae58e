/*
 * Checks that MakeIdentifier turns each blank, apostrophe, comma and period into one underscore,
 * keeping hyphens and ampersands, and leaves an empty string empty.
 */
#include <gtest/gtest.h>

#include "app/util/MakeIdentifier.h"

namespace qm {
namespace {

TEST(MakeIdentifier, ReplacesBlanksApostrophesCommasAndPeriods) {
  const std::pair<const char *, const char *> cases[] = {
      {"Standard Banner", "Standard_Banner"},
      {"Joe's 3D, v1.2", "Joe_s_3D__v1_2"},
      {"X-Ray & Co", "X-Ray_&_Co"},
      {"", ""},
  };
  for (auto [in, out] : cases) EXPECT_EQ(MakeIdentifier(in), out) << in;
}

}  // namespace
}  // namespace qm
