/*
 * The cases fit a rule where priorities 0 to 6 add 19, 10, 5, 0, -5, -10 or -20 to the process's
 * nice value, clamped to -20..19, and other priorities keep the process's nice value; for example,
 * 1 at 15 gives 10 + 15 = 25, clamped to 19.
 */
#include <gtest/gtest.h>

#include "platform/thread/ThreadPriority.h"

namespace qm {
namespace {

TEST(ThreadPriority, ScaleAsNiceValues) {
  struct Case {
    int priority, processNice, nice;
  } cases[] = {
      {0, 0, 19},  {1, 0, 10}, {2, 0, 5},   {3, 0, 0},    {4, 0, -5}, {5, 0, -10},
      {6, 0, -20}, {3, 7, 7},  {1, 15, 19}, {6, 10, -10}, {9, 2, 2},  {-1, 2, 2},
  };
  for (const Case &c : cases)
    EXPECT_EQ(niceForPriority(c.priority, c.processNice), c.nice) << c.priority << " " << c.processNice;
}

}  // namespace
}  // namespace qm
