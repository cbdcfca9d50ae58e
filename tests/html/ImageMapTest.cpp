#include <gtest/gtest.h>

#include "html/doc/ImageMap.h"
#include "html/doc/Symbols.h"

namespace qm {
namespace {

TAttributeList area(std::initializer_list<std::pair<Symbol, const char *>> attrs) {
  TAttributeList list;
  for (const auto &[sym, text] : attrs) list.add({sym, 0, text});
  return list;
}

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

TEST(ImageMap, AreasWithTooFewCoordinatesAreDropped) {
  TMapItem map;
  map.addArea(area({{HrefSy, "r"}, {CoordsSy, "0,0,10"}}));
  map.addArea(area({{HrefSy, "c"}, {ShapeSy, "CIRCLE"}, {CoordsSy, "5,5"}}));
  map.addArea(area({{HrefSy, "p"}, {ShapeSy, "polygon"}, {CoordsSy, "0,0,10,0,10"}}));
  EXPECT_EQ(map.areaCount(), 0u);
}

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
  EXPECT_EQ(urlAt(map, 58, 58), "-");
  EXPECT_EQ(urlAt(map, 102, 2), "poly|");
  EXPECT_EQ(urlAt(map, 118, 18), "-");
  EXPECT_EQ(map.areaCount(), 5u);
}

}  // namespace
}  // namespace qm
