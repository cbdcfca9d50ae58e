/*
 * Checks how an image map turns a pixel into a link: areas are added from hand-built attribute
 * lists, and getURL is asked about chosen points. The tests cover rectangles, circles and
 * polygons, areas with missing or garbled coordinates, the order in which areas are tried, and
 * coordinates near the 32-bit limits. Polygon hits are compared pixel by pixel with Qt's
 * winding-fill region of the same random shapes.
 */
#include <gtest/gtest.h>

#include <QPolygon>
#include <QRegion>
#include <random>

#include "html/doc/ImageMap.h"
#include "html/markup/Symbols.h"

namespace qm {
namespace {

// Each symbol and text becomes one attribute, in the given order, and the middle field is always
// passed as 0.
TAttributeList area(std::initializer_list<std::pair<Symbol, const char *>> attrs) {
  TAttributeList list;
  for (const auto &[sym, text] : attrs) list.add({sym, 0, text});
  return list;
}

// Folds a hit into one string, "url|target", so a test checks link and target at once. "-" means
// getURL found no area, and an area without TARGET gives "url|".
std::string urlAt(const TMapItem &map, int x, int y) {
  auto t = map.getURL(x, y);
  return t ? t->Url + "|" + t->Target : "-";
}

TEST(ImageMap, RectangleIncludesItsRightAndBottomEdges) {
  TMapItem map;
  map.addArea(area({{HrefSy, "a.htm"}, {CoordsSy, "0, 0, 10, 10"}, {TargetSy, "main"}}));
  EXPECT_EQ(urlAt(map, 10, 10), "a.htm|main");
  EXPECT_EQ(urlAt(map, 0, 0), "a.htm|main");
  EXPECT_EQ(urlAt(map, 11, 5), "-");
}

// Each area gives fewer numbers than its shape takes (3 for a rectangle, 2 for a circle, 5 for a
// polygon), so none of them is kept.
TEST(ImageMap, AreasWithTooFewCoordinatesAreDropped) {
  TMapItem map;
  map.addArea(area({{HrefSy, "r"}, {CoordsSy, "0,0,10"}}));
  map.addArea(area({{HrefSy, "c"}, {ShapeSy, "CIRCLE"}, {CoordsSy, "5,5"}}));
  map.addArea(area({{HrefSy, "p"}, {ShapeSy, "polygon"}, {CoordsSy, "0,0,10,0,10"}}));
  EXPECT_EQ(map.areaCount(), 0u);
}

// Shape names are read in any case, and "Circ" counts as a circle. The first area that holds a
// point answers for it, so at 2,2 the NOHREF area hides the rectangle under it and no link is
// found.
TEST(ImageMap, ShapesAndFirstAreaWins) {
  TMapItem map;
  map.addArea(area({{HrefSy, "x"}, {NoHrefSy, ""}, {CoordsSy, "0,0,4,4"}}));  // no link
  map.addArea(area({{HrefSy, "rect"}, {CoordsSy, "0,0,20,20"}}));
  map.addArea(area({{HrefSy, "circle"}, {ShapeSy, "Circ"}, {CoordsSy, "50,50,10"}}));
  map.addArea(area({{HrefSy, "poly"}, {ShapeSy, "POLY"}, {CoordsSy, "100,0,120,0,100,20"}}));
  map.addArea(area({{HrefSy, "bad"}, {CoordsSy, "abc, 30 ,  40  ,x"}}));  // 0,30,40,0
  EXPECT_EQ(urlAt(map, 2, 2), "-");
  EXPECT_EQ(urlAt(map, 10, 10), "rect|");
  EXPECT_EQ(urlAt(map, 50, 59), "circle|");
  // 58,58 is 8 across and 8 down from the centre, and 64 + 64 = 128 is more than the radius
  // squared, 100. 50,59 is only 9 away.
  EXPECT_EQ(urlAt(map, 58, 58), "-");
  EXPECT_EQ(urlAt(map, 102, 2), "poly|");
  EXPECT_EQ(urlAt(map, 118, 18), "-");
  EXPECT_EQ(map.areaCount(), 5u);
}

TEST(ImageMap, PolygonsHoldThePixelsOfAWindingRuleRegion) {
  // Qt's region of the same polygon serves as the reference on small shapes.
  std::mt19937 rng(7);
  // 200 seeded shapes of 3 to 8 points inside a 30 by 30 square, so outlines that cross themselves
  // turn up. The grid from -1 to 31 also covers the pixels just outside each shape.
  for (int round = 0; round < 200; ++round) {
    QPolygon poly;
    std::string coords;
    const int n = 3 + int(rng() % 6);
    for (int i = 0; i < n; ++i) {
      const int x = int(rng() % 30), y = int(rng() % 30);
      poly << QPoint(x, y);
      coords += (i ? "," : "") + std::to_string(x) + "," + std::to_string(y);
    }
    TMapItem map;
    map.addArea(area({{HrefSy, "p"}, {ShapeSy, "poly"}, {CoordsSy, coords.c_str()}}));
    const QRegion region(poly, Qt::WindingFill);
    for (int y = -1; y < 32; ++y)
      for (int x = -1; x < 32; ++x)
        ASSERT_EQ(urlAt(map, x, y) == "p|", region.contains(QPoint(x, y))) << coords << " at " << x << "," << y;
  }
}

TEST(ImageMap, LargeAndExtremeCoordinatesCostNothingExtra) {
  TMapItem map;
  // A five-pointed star drawn point over point: its centre winds twice.
  map.addArea(area({{HrefSy, "star"},
                    {ShapeSy, "poly"},
                    {CoordsSy, "150000,55000,179389,145451,102447,89549,197553,89549,120611,145451"}}));
  map.addArea(area({{HrefSy, "square"}, {ShapeSy, "poly"}, {CoordsSy, "0,0,100000,0,100000,100000,0,100000"}}));
  map.addArea(area({{HrefSy, "huge circle"}, {ShapeSy, "circle"}, {CoordsSy, "0,0,2147483647"}}));
  map.addArea(area({{HrefSy, "far circle"}, {ShapeSy, "circle"}, {CoordsSy, "-2147483648,-2147483648,5"}}));
  EXPECT_EQ(urlAt(map, 150000, 105000), "star|");
  EXPECT_EQ(urlAt(map, 99999, 99999), "square|");
  EXPECT_EQ(urlAt(map, 50000, 0), "square|");
  EXPECT_EQ(urlAt(map, 100000, 50000), "huge circle|");  // the square's right edge is outside it
  EXPECT_EQ(urlAt(map, 150000, 60000), "star|");
  // The huge circle must not answer at either corner: both lie about 3.04e9 from the origin,
  // beyond its radius of 2147483647, and that holds only if the squared distances do not wrap at
  // 32 bits.
  EXPECT_EQ(urlAt(map, -2147483647 - 1, -2147483647 - 1), "-");
  EXPECT_EQ(urlAt(map, 2147483647, 2147483647), "-");
}

TEST(ImageMap, CirclesAreDiscsAroundTheirCentrePixel) {
  TMapItem map;
  map.addArea(area({{HrefSy, "c"}, {ShapeSy, "circle"}, {CoordsSy, "10,10,2"}}));
  map.addArea(area({{HrefSy, "none"}, {ShapeSy, "circle"}, {CoordsSy, "40,40,-3"}}));
  const char *rows[] = {
      ".......",  //
      "..###..",  //
      ".#####.",  //
      ".#####.",  //
      ".#####.",  //
      "..###..",  //
      ".......",
  };
  // The disc is sampled on the 7 by 7 square from 7,7 around the centre 10,10. With radius 2,
  // pixel 9,8 (offsets 1 and 2) is inside, while 8,8 (offsets 2 and 2) is outside.
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 7; ++x) EXPECT_EQ(urlAt(map, 7 + x, 7 + y) == "c|", rows[y][x] == '#') << x << "," << y;
  // A negative radius gives a circle that holds no pixel, not even its centre.
  for (int d = -4; d <= 4; ++d) EXPECT_EQ(urlAt(map, 40 + d, 40), "-");
}

}  // namespace
}  // namespace qm
