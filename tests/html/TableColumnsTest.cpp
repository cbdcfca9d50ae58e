#include <gtest/gtest.h>

#include <numeric>
#include <random>

#include "html/geometry/TableColumns.h"

namespace qm {
namespace {

std::string show(const std::vector<ColumnSpec> &columns) {
  std::string s;
  for (const ColumnSpec &c : columns)
    s += "(" + std::to_string(c.Min) + "," + std::to_string(c.Max) + "," + std::to_string(c.Percent) + ")";
  return s;
}

std::string show(const std::vector<int> &widths) {
  std::string s;
  for (const int w : widths) s += (s.empty() ? "" : " ") + std::to_string(w);
  return s;
}

int64_t sumOf(const std::vector<int> &widths) { return std::accumulate(widths.begin(), widths.end(), int64_t(0)); }

TEST(TableColumns, ScaledRoundsToNearestAndSurvivesAZeroDivisor) {
  const struct {
    int64_t a, b, c, expected;
  } cases[] = {
      {398, 500, 1000, 199}, {398, 400, 1000, 159},  // 159.2
      {5, 1, 2, 3},          {-5, 1, 2, -3},         // halves away from zero
      {7, 1, 0, 0},          {1000000000, 31000000, 1000, 31000000000000},
  };
  for (const auto &c : cases) EXPECT_EQ(scaled(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

// Pad 4 is the default cell padding 1 twice plus the spacing 2.
TEST(TableColumns, ColumnWidthsTakesPixelWidthsAndSpreadsSpans) {
  const struct {
    const char *name;
    std::vector<CellSpec> cells;
    int columns, pad;
    std::vector<ColumnSpec> expected;
  } cases[] = {
      {"plain and pixel cells", {{0, 1, 10, 20}, {1, 1, 5, 50, 30}}, 2, 4, {{14, 24}, {34, 34}}},
      {"a pixel width below the content", {{0, 1, 40, 60, 10}}, 1, 4, {{44, 44}}},
      {"a percentage is no pixel width", {{0, 1, 40, 60, 500, true}}, 1, 4, {{44, 64}}},
      // Min 48 grows by 52 in proportion 14:34, Max 58 by 42 in 24:34.
      {"a span grows its columns in proportion",
       {{0, 1, 10, 20}, {1, 1, 5, 50, 30}, {0, 2, 96, 96}},
       2,
       4,
       {{29, 41}, {71, 59}}},
      {"a span over enough room changes nothing",
       {{0, 1, 50, 60}, {1, 1, 50, 60}, {0, 2, 10, 10}},
       2,
       4,
       {{54, 64}, {54, 64}}},
      // Columns that add up to 0 are split evenly (integer division).
      {"a span over empty columns", {{0, 2, 11, 21}}, 2, 0, {{5, 10}, {5, 10}}},
      // The span's 55 over 30 and 14, 11 short: 30 × 11 / 44 = 7.5 and
      // 14 × 11 / 44 = 3.5 more, each rounded on its own.
      {"each column's share rounded on its own",
       {{0, 1, 10, 10, 26}, {1, 1, 10, 10}, {0, 2, 51, 51}},
       2,
       4,
       {{38, 38}, {18, 18}}},
      {"a cell outside the columns is left out", {{1, 2, 10, 10}, {0, 1, 1, 1}}, 2, 0, {{1, 1}, {0, 0}}},
  };
  for (const auto &c : cases) EXPECT_EQ(show(ColumnWidths(c.cells, c.columns, c.pad)), show(c.expected)) << c.name;
}

TEST(TableColumns, ColumnWidthsPctCarriesPercentagesThroughSpans) {
  const struct {
    const char *name;
    std::vector<CellSpec> cells;
    int columns, base;
    std::vector<ColumnSpec> expected;
  } cases[] = {
      {"a percentage cell", {{0, 1, 10, 20, 250, true}, {1, 1, 10, 30}}, 2, 0, {{14, 24, 250}, {14, 34, 0}}},
      {"a pixel width as its share of the base", {{0, 1, 10, 20, 100}}, 1, 400, {{14, 24, 250}}},
      {"a pixel width wider than the base", {{0, 1, 10, 20, 500}}, 1, 400, {{14, 24, 1000}}},
      {"no base, no percentage", {{0, 1, 10, 20, 100}}, 1, 0, {{14, 24, 0}}},
      // The span's 600 over columns of 200 each scales them to 300; Min and
      // Max take the span's share by percentage.
      {"a span over percentage columns only",
       {{0, 1, 6, 6, 200, true}, {1, 1, 6, 6, 200, true}, {0, 2, 100, 200, 600, true}},
       2,
       0,
       {{52, 102, 300}, {52, 102, 300}}},
      // The column without one takes the percentage left over; nothing is
      // then left without a percentage to take the widths.
      {"a span's percentage beyond its columns'",
       {{0, 1, 10, 10, 200, true}, {1, 1, 10, 40}, {0, 2, 100, 100, 600, true}},
       2,
       0,
       {{14, 14, 200}, {14, 44, 400}}},
      // Min 70 short, shared 44:24 by Max; Max 22 short, 11 each.
      {"a span's width to the columns without percentage",
       {{0, 1, 6, 6, 500, true}, {1, 1, 6, 40}, {2, 1, 6, 20}, {0, 3, 96, 96, 300, true}},
       3,
       0,
       {{10, 10, 500}, {55, 55, 0}, {35, 35, 0}}},
      // The columns without percentage add up to no Max: an even split.
      {"a span over empty columns beside a percentage",
       {{0, 1, 10, 10, 500, true}, {0, 3, 96, 96}},
       3,
       0,
       {{14, 14, 500}, {43, 43, 0}, {43, 43, 0}}},
      {"a span without percentages over empty columns", {{0, 2, 11, 21}}, 2, 0, {{7, 12}, {7, 12}}},
      // 204 over 34 and 14: 204 × 34 / 48 = 144.5 and 204 × 14 / 48 = 59.5.
      {"a span's columns each rounded on its own",
       {{0, 1, 30, 30}, {1, 1, 10, 10}, {0, 2, 200, 200}},
       2,
       0,
       {{145, 145}, {60, 60}}},
      // Min 31 short, 31 × 10 / 20 = 15.5 to each column without a
      // percentage; Max 71 short, 71 / 2 = 35 each.
      {"a span's Min to the columns without percentage, each rounded",
       {{0, 1, 6, 6, 500, true}, {1, 1, 6, 6}, {2, 1, 6, 6}, {0, 3, 57, 97, 300, true}},
       3,
       0,
       {{10, 10, 500}, {26, 45, 0}, {26, 45, 0}}},
  };
  // The last case has pad 4: 15 / 2 and 25 / 2.
  for (const auto &c : cases)
    EXPECT_EQ(show(ColumnWidthsPct(c.cells, c.columns, 4, c.base)), show(c.expected)) << c.name;
}

TEST(TableColumns, FitPercentColumnsMakesTheTableWidth) {
  const struct {
    const char *name;
    std::vector<ColumnSpec> columns;
    int tw;
    std::vector<int> expected;
  } cases[] = {
      // 50 % of 398; the other two grow by their room (only the last has any).
      {"a half column", {{28, 28}, {16, 16, 500}, {16, 31}}, 398, {28, 199, 171}},
      // No room anywhere: 143 / 2 each, the first takes the odd pixel.
      {"no room: an even split and the remainder", {{28, 28}, {16, 16, 500}, {28, 28}}, 398, {100, 199, 99}},
      // Both percentages are below their Min: nothing can grow, the first
      // column takes it all.
      {"every percentage column fixed", {{100, 100, 10}, {100, 100, 10}}, 498, {398, 100}},
      {"percentage columns grow by percentage", {{10, 10, 300}, {10, 10, 200}}, 100, {60, 40}},
      // 10 × 300 / 900 = 3.33 each, rounded on its own; the first takes
      // the pixel missing.
      {"growth rounded column by column", {{10, 10, 300}, {10, 10, 300}, {10, 10, 300}}, 100, {34, 33, 33}},
      // 151 each, 51 too wide: 51 × 600 / 1200 = 25.5 off each, rounded on
      // its own; the first takes the pixel missing.
      {"shrinking rounded column by column", {{14, 14, 600}, {14, 14, 600}}, 251, {126, 125}},
      // 60 + 60 is 20 too wide; the second would fall below its Min 55
      // and is fixed there, the first gives the rest.
      {"too wide: shrink, fixing at the Min", {{10, 10, 600}, {55, 55, 600}}, 100, {45, 55}},
  };
  for (const auto &c : cases) EXPECT_EQ(show(FitPercentColumns(c.columns, c.tw)), show(c.expected)) << c.name;
}

TEST(TableColumns, DistributeWidthsByRule) {
  const struct {
    const char *name;
    std::vector<ColumnSpec> columns;
    int tw;
    WidthRule rule;
    std::vector<int> expected;
  } cases[] = {
      {"all at Max", {{28, 28}, {16, 46}}, 398, WidthRule::Auto, {28, 46}},
      {"all at Min", {{28, 28}, {16, 46}}, 38, WidthRule::Auto, {28, 16}},
      // 16 over the ranges 0 and 30.
      {"interpolation", {{28, 28}, {16, 46}}, 60, WidthRule::Auto, {28, 32}},
      // 10 over the ranges 10, 10, 10: 3.33 each, rounded on its own.
      {"interpolation rounds each column", {{0, 10}, {0, 10}, {0, 10}}, 10, WidthRule::Auto, {3, 3, 3}},
      {"pixel cells at Max", {{28, 28}, {16, 46}}, 398, WidthRule::PixelCells, {28, 46}},
      {"pixel cells interpolated", {{28, 28}, {16, 46}}, 60, WidthRule::PixelCells, {28, 32}},
      {"a table width", {{28, 28}, {16, 16, 500}, {16, 31}}, 398, WidthRule::TableWidth, {28, 199, 171}},
      {"a table width below the Min", {{28, 28}, {16, 16, 500}}, 40, WidthRule::TableWidth, {28, 16}},
      // need = max(50 * 1000 / 250, 60 * 1000 / 750) = 200: 50 and 150.
      {"room for every percentage", {{20, 50, 250}, {20, 60}}, 400, WidthRule::Auto, {50, 150}},
      // 198 + 158 + 118 is too wide: scaled by 398 / 474 to 419, 335 and
      // 251 per mille (cut to whole ones); 166 + 132 + 99 fits, so they are
      // fixed at 167, 133 and 100, two more than tw.
      {"percentages beyond 100 are scaled to fit",
       {{10, 10, 500}, {10, 10, 400}, {10, 10, 300}},
       398,
       WidthRule::Auto,
       {167, 133, 100}},
      // 100 % leaves no room (need 30000): scaled by 190 / 199 to 954,
      // fixed at 191; the other column interpolates from its Min by
      // 20 × (200 - 201) / 20.
      {"a whole-table percentage", {{10, 20, 1000}, {10, 30}}, 200, WidthRule::Auto, {191, 9}},
      // need = max(15 × 1000 / 150, 91 × 1000 / 700) = 130: the percentage
      // columns 19.5 each, rounded on its own, the other 91 × 91 / 91.
      {"room for every percentage, each share rounded",
       {{15, 15, 150}, {15, 15, 150}, {91, 91}},
       398,
       WidthRule::Auto,
       {20, 20, 91}},
      // 10 % of 300 is below the column's Min: the percentage is dropped.
      {"a percentage below the Min is dropped", {{100, 100, 100}, {10, 200}}, 300, WidthRule::Auto, {100, 200}},
      {"no columns", {}, 100, WidthRule::Auto, {}},
  };
  for (const auto &c : cases) EXPECT_EQ(show(DistributeWidths(c.columns, c.tw, c.rule)), show(c.expected)) << c.name;
}

// Random tables: widths are never negative; at or below the minimum every
// column has its Min; a table WIDTH is exactly tw wide. Without
// percentages a table at or above its maximum has every column at its Max;
// between its minimum and maximum each column lies between its Min and Max
// and the table misses tw by no more than the rounding of each column.
// Percentage columns fixed at their share of tw, each rounded, pass tw by
// no more than a pixel a column.
TEST(TableColumns, RandomTablesKeepTheirWidthRules) {
  std::mt19937 random(20240611);
  auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  for (int round = 0; round < 3000; ++round) {
    const int columnCount = pick(1, 30);
    std::vector<CellSpec> cells;
    const int cellCount = pick(1, 40);
    for (int i = 0; i < cellCount; ++i) {
      CellSpec c;
      c.Column = pick(0, columnCount - 1);
      c.Span = pick(0, 3) == 0 ? pick(1, columnCount - c.Column) : 1;
      c.ContentMin = pick(0, 3) == 0 ? 0 : pick(0, 300);
      c.ContentMax = c.ContentMin + (pick(0, 2) == 0 ? 0 : pick(0, 600));
      switch (pick(0, 5)) {
        case 0: c.Width = pick(10, 1000), c.WidthIsPercent = true; break;
        case 1: c.Width = pick(1, 400); break;
        default: break;
      }
      cells.push_back(c);
    }
    const int pad = pick(0, 1) ? 4 : pick(0, 140);
    const int tw = pick(20, 3000);
    const WidthRule rule = WidthRule(pick(0, 2));
    const std::vector<ColumnSpec> columns = rule == WidthRule::PixelCells
                                                ? ColumnWidths(cells, columnCount, pad)
                                                : ColumnWidthsPct(cells, columnCount, pad, pick(0, 1) ? tw : 0);
    ASSERT_EQ(columns.size(), size_t(columnCount));
    int64_t totalMin = 0, totalMax = 0;
    bool percentages = false;
    for (const ColumnSpec &c : columns) {
      ASSERT_GE(c.Min, 0);
      ASSERT_GE(c.Max, 0);
      totalMin += c.Min;
      totalMax += c.Max;
      percentages = percentages || c.Percent > 0;
    }
    const std::vector<int> widths = DistributeWidths(columns, tw, rule);
    const std::string where = "round " + std::to_string(round) + " tw " + std::to_string(tw) + " " + show(columns);
    ASSERT_EQ(widths.size(), columns.size()) << where;
    for (const int w : widths) {
      ASSERT_GE(w, 0) << where;
    }
    const int64_t sum = sumOf(widths);
    if (tw <= totalMin) {
      for (size_t i = 0; i < widths.size(); ++i) {
        ASSERT_EQ(widths[i], columns[i].Min) << where;
      }
    } else if (rule == WidthRule::TableWidth) {
      ASSERT_EQ(sum, tw) << where;
    } else if (!percentages || rule == WidthRule::PixelCells) {
      if (tw >= totalMax) {
        for (size_t i = 0; i < widths.size(); ++i) {
          ASSERT_EQ(widths[i], columns[i].Max) << where;
        }
      } else {
        for (size_t i = 0; i < widths.size(); ++i) {
          ASSERT_GE(widths[i], std::min(columns[i].Min, columns[i].Max)) << where << " " << show(widths);
          ASSERT_LE(widths[i], std::max(columns[i].Min, columns[i].Max)) << where << " " << show(widths);
        }
        ASSERT_LE(2 * std::abs(sum - tw), columnCount) << where << " " << show(widths);
      }
    } else {
      ASSERT_LE(sum, int64_t(tw) + columnCount) << where << " " << show(widths);
    }
  }
}

}  // namespace
}  // namespace qm
