/*
 * Checks fillsWorkArea, which judges from a window's frame, its work area, its client size and its
 * maximum size whether the window fills the area as a maximized one does, using one table of
 * cases.
 */
#include <gtest/gtest.h>

#include "platform/settings/MaximizedFit.h"

namespace qm {
namespace {

TEST(MaximizedFit, AMaximizedWindowCoversItsWorkArea) {
  constexpr int kAny = 16777215;      // no largest size
  const QRect area(0, 0, 1280, 994);  // a 30-pixel panel at the bottom
  struct Case {
    const char *what;
    QRect frame, workArea;
    QSize size, maximumSize;
    // The result the case expects from fillsWorkArea.
    bool filled;
  } cases[] = {
      {"exactly the work area", area, area, {1280, 970}, {kAny, kAny}, true},
      {"frame edges past the screen", {-4, -4, 1288, 1002}, area, {1280, 974}, {kAny, kAny}, true},
      {"over a panel", {0, 0, 1280, 1024}, area, {1280, 1000}, {kAny, kAny}, true},
      {"work area right of a panel", {64, 0, 1216, 1024}, {64, 0, 1216, 1024}, {1216, 1000}, {kAny, kAny}, true},
      {"on a second screen", {1280, 0, 1024, 768}, {1280, 0, 1024, 768}, {1024, 744}, {kAny, kAny}, true},
      {"sized by the user", {50, 60, 900, 700}, area, {900, 700}, {kAny, kAny}, false},
      {"where it was first placed", {10, 30, 1260, 994}, area, {1260, 994}, {kAny, kAny}, false},
      {"full width, short", {0, 0, 1280, 900}, area, {1280, 900}, {kAny, kAny}, false},
      {"full height, narrow", {0, 0, 1200, 994}, area, {1200, 994}, {kAny, kAny}, false},
      {"one pixel short on the right", {0, 0, 1279, 994}, area, {1279, 994}, {kAny, kAny}, false},
      {"one pixel in from the left", {1, 0, 1279, 994}, area, {1279, 994}, {kAny, kAny}, false},
      {"on the other screen", {1280, 0, 1024, 768}, area, {1024, 744}, {kAny, kAny}, false},
      {"at its largest width", {0, 0, 800, 994}, area, {800, 970}, {800, kAny}, true},
      {"at its largest size", {0, 0, 640, 480}, area, {640, 456}, {640, 456}, true},
      {"short of its largest width", {0, 0, 800, 994}, area, {799, 970}, {800, kAny}, false},
      {"no screen", {50, 60, 900, 700}, QRect(), {900, 700}, {kAny, kAny}, true},
  };
  // As the cases show, each direction counts as filled when the frame spans the work area along it
  // (edges beyond it included) or the size has reached the maximum along it. One pixel short on
  // either side, or a frame on another screen than the area, is not enough. An empty work area
  // counts as filled.
  for (const Case &c : cases) EXPECT_EQ(fillsWorkArea(c.frame, c.workArea, c.size, c.maximumSize), c.filled) << c.what;
}

}  // namespace
}  // namespace qm
