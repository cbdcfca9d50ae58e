/*
 * Checks fitPlacement, which takes a stored window rectangle as four 64-bit edges plus the
 * screens' bounding rectangle and returns where the window may go, or no placement. Per the
 * tables, a rectangle that shows is kept, one that shows nowhere is moved inside the screens, one
 * larger than them is cut to their size, and a right edge left of the left edge or empty screens
 * give none.
 */
#include <gtest/gtest.h>

#include <climits>

#include "platform/settings/PlacementFit.h"

namespace qm {
namespace {

TEST(PlacementFit, KeepsWhatShowsAndFitsWhatCannot) {
  const QRect screens(0, 0, 1024, 768);
  struct Case {
    const char *what;
    // 64-bit so edges at the 32-bit limits, and spans between them over four billion wide, pass
    // without overflow.
    int64_t left, top, right, bottom;
    std::optional<QRect> fitted;
  } cases[] = {
      {"inside", 20, 40, 520, 440, QRect(20, 40, 500, 400)},
      {"partly off the right edge", 900, 700, 1300, 1000, QRect(900, 700, 400, 300)},
      {"partly above and left", -50, -20, 200, 100, QRect(-50, -20, 250, 120)},
      {"no width", 600, 40, 520, 440, std::nullopt},
      {"bottom above top", 20, 440, 520, 40, QRect(20, 440, 500, 0)},
      {"the widest 32-bit span", INT_MIN, 0, INT_MAX, 100, QRect(0, 0, 1024, 100)},
      {"the tallest 32-bit span", 10, INT_MIN, 110, INT_MAX, QRect(10, 0, 100, 768)},
      {"far right and below", INT_MAX - 600, INT_MAX - 500, INT_MAX, INT_MAX, QRect(424, 268, 600, 500)},
      {"far left and above", INT_MIN, INT_MIN, INT_MIN + 300, INT_MIN + 200, QRect(0, 0, 300, 200)},
      {"just beside the screens", 1024, 0, 1124, 100, QRect(924, 0, 100, 100)},
  };
  // A rectangle just past the right edge, 1024..1124, moves to 924..1024; a bottom above the top
  // gives a zero-height placement rather than none.
  for (const Case &c : cases) EXPECT_EQ(fitPlacement(c.left, c.top, c.right, c.bottom, screens), c.fitted) << c.what;
}

TEST(PlacementFit, ScreensThatDoNotStartAtTheOrigin) {
  const QRect screens(-1280, 0, 2560, 1024);  // a second screen to the left
  EXPECT_EQ(fitPlacement(-1000, 10, -500, 400, screens), QRect(-1000, 10, 500, 390));
  // Far left of the screens, it moves to their left edge at -1280 and keeps its size.
  EXPECT_EQ(fitPlacement(-5000, 10, -4500, 400, screens), QRect(-1280, 10, 500, 390));
  EXPECT_EQ(fitPlacement(0, 0, 100, 100, QRect()), std::nullopt);
}

}  // namespace
}  // namespace qm
