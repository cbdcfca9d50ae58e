#include "html/geometry/TableColumns.h"

#include <algorithm>
#include <numeric>

namespace qm {

namespace {

constexpr int kPerMille = 1000;
// The share of the columns without a percentage when the percentages
// claim the whole table.
constexpr int kNoRoomNeed = 30000;
// Guards: the percentage scaling converges in a pass or two, the fixing of
// shrinking percentage columns takes at most four passes.
constexpr int kScalingPasses = 32;
constexpr int kFixingPasses = 4;

int toInt(int64_t v) { return int(std::clamp<int64_t>(v, -kMaxColumnExtent * 64LL, kMaxColumnExtent * 64LL)); }

int64_t totalOf(const std::vector<ColumnSpec> &columns, int ColumnSpec::*field) {
  int64_t sum = 0;
  for (const ColumnSpec &c : columns) sum += c.*field;
  return sum;
}

// The cells' spans in increasing order, each once.
std::vector<int> spansOf(const std::vector<CellSpec> &cells) {
  std::vector<int> spans;
  for (const CellSpec &c : cells) spans.push_back(c.Span);
  std::sort(spans.begin(), spans.end());
  spans.erase(std::unique(spans.begin(), spans.end()), spans.end());
  return spans;
}

bool fits(const CellSpec &c, int columnCount) {
  return c.Span >= 1 && c.Column >= 0 && c.Column < columnCount && c.Span <= columnCount - c.Column;
}

// A cell's minimum and maximum with padding, its content widths bounded.
void cellExtent(const CellSpec &c, int pad, int &cmin, int &cmax) {
  const int min = std::clamp(c.ContentMin, 0, kMaxColumnExtent);
  const int max = std::clamp(c.ContentMax, min, kMaxColumnExtent);
  cmin = min + pad;
  cmax = max + pad;
}

bool pixelWidth(const CellSpec &c) { return !c.WidthIsPercent && c.Width > 0; }

// Columns [first, first + span) grow so that their field reaches about
// target, each by its own value times the shortfall over their sum, each
// share rounded on its own; evenly (target / span each, integer division)
// when they add up to 0.
void growSpan(std::vector<ColumnSpec> &columns, int first, int span, int64_t target, int ColumnSpec::*field) {
  int64_t sum = 0;
  for (int i = first; i < first + span; ++i) sum += columns[size_t(i)].*field;
  if (sum >= target) return;
  for (int i = first; i < first + span; ++i) {
    int &value = columns[size_t(i)].*field;
    value = toInt(value + (sum == 0 ? target / span : scaled(value, target - sum, sum)));
  }
}

// The widths Min + (Max - Min) * (tw - TotalMin) / (TotalMax - TotalMin).
std::vector<int> interpolate(const std::vector<ColumnSpec> &columns, int tw) {
  const int64_t totalMin = totalOf(columns, &ColumnSpec::Min), totalMax = totalOf(columns, &ColumnSpec::Max);
  std::vector<int> widths;
  for (const ColumnSpec &c : columns)
    widths.push_back(toInt(c.Min + scaled(int64_t(c.Max) - c.Min, tw - totalMin, totalMax - totalMin)));
  return widths;
}

std::vector<int> fieldOf(const std::vector<ColumnSpec> &columns, int ColumnSpec::*field) {
  std::vector<int> out;
  for (const ColumnSpec &c : columns) out.push_back(c.*field);
  return out;
}

// Takes up to `amount` from the allowed widths in order, none below 0;
// returns what is left to take.
int64_t takeFrom(std::vector<int> &widths, int64_t amount, const std::vector<bool> &allowed) {
  for (size_t i = 0; i < widths.size() && amount > 0; ++i) {
    if (!allowed[i]) continue;
    const int64_t room = widths[i];
    if (room <= 0) continue;
    const int64_t take = std::min(room, amount);
    widths[i] = toInt(widths[i] - take);
    amount -= take;
  }
  return amount;
}

// The general rule: interpolation between Min and Max below TotalMax,
// Max otherwise.
std::vector<int> minMaxRule(const std::vector<ColumnSpec> &columns, int tw) {
  const int64_t totalMin = totalOf(columns, &ColumnSpec::Min), totalMax = totalOf(columns, &ColumnSpec::Max);
  if (tw < totalMax && totalMax != totalMin) return interpolate(columns, tw);
  return fieldOf(columns, &ColumnSpec::Max);
}

// Percentage columns wider than the table lose their percentage or are
// scaled down, pass by pass, until they fit; those left become fixed at
// their share of tw. Returns false when no percentage is left.
bool fitPercentages(std::vector<ColumnSpec> &columns, int tw) {
  for (int pass = 1;; ++pass) {
    int64_t minOther = 0, sumW = 0;
    bool any = false;
    for (ColumnSpec &c : columns) {
      if (c.Percent > 0) {
        const int64_t w = scaled(tw, c.Percent, kPerMille) - 1;
        if (w < c.Min) {
          c.Percent = 0;
        } else {
          sumW += w;
          any = true;
        }
      }
      if (c.Percent <= 0) minOther += c.Min;
    }
    if (!any) return false;
    if (tw < minOther + sumW && pass < kScalingPasses) {
      // Multiplied first, the ratio alone being below 1, and cut to whole
      // per mille.
      for (ColumnSpec &c : columns)
        if (c.Percent > 0) c.Percent = toInt(std::max<int64_t>(0, c.Percent * (tw - minOther) / sumW));
      continue;
    }
    for (ColumnSpec &c : columns)
      if (c.Percent > 0) c.Min = c.Max = toInt(scaled(tw, c.Percent, kPerMille));
    return true;
  }
}

// The widths when percentages are asked for and the table has no WIDTH:
// all columns at the width that honours every percentage and maximum
// (`need`) when that fits, else percentages fitted to tw.
std::vector<int> percentageRule(std::vector<ColumnSpec> columns, int tw) {
  int64_t pctTotal = 0, maxOther = 0, largest = 0;
  for (const ColumnSpec &c : columns) {
    if (c.Percent > 0) {
      pctTotal += c.Percent;
      largest = std::max(largest, scaled(c.Max, kPerMille, c.Percent));
    } else {
      maxOther += c.Max;
    }
  }
  if (pctTotal <= 0) return minMaxRule(columns, tw);
  if (pctTotal <= kPerMille) {
    const int64_t rest = maxOther == 0              ? 0
                         : pctTotal > kPerMille - 1 ? kNoRoomNeed
                                                    : scaled(maxOther, kPerMille, kPerMille - pctTotal);
    const int64_t need = std::max(largest, rest);
    if (tw >= need) {
      const int64_t otherRoom = scaled(need, kPerMille - pctTotal, kPerMille);
      std::vector<int> widths;
      for (const ColumnSpec &c : columns)
        widths.push_back(
            toInt(c.Percent > 0 ? scaled(need, c.Percent, kPerMille) : scaled(c.Max, otherRoom, maxOther)));
      return widths;
    }
  }
  fitPercentages(columns, tw);
  return minMaxRule(columns, tw);
}

}  // namespace

int64_t scaled(int64_t a, int64_t b, int64_t c) {
  if (c == 0) return 0;
  const int64_t n = a * b;
  const int64_t q = n / c, r = n % c;
  const bool negative = (n < 0) != (c < 0);
  const int64_t absR = r < 0 ? -r : r, absC = c < 0 ? -c : c;
  if (2 * absR >= absC) return negative ? q - 1 : q + 1;
  return q;
}

std::vector<ColumnSpec> ColumnWidths(const std::vector<CellSpec> &cells, int columnCount, int pad) {
  std::vector<ColumnSpec> columns(size_t(std::max(columnCount, 0)));
  for (const int span : spansOf(cells)) {
    for (const CellSpec &c : cells) {
      if (c.Span != span || !fits(c, columnCount)) continue;
      int cmin = 0, cmax = 0;
      cellExtent(c, pad, cmin, cmax);
      if (span == 1) {
        if (pixelWidth(c)) cmin = cmax = std::max(cmin, std::min(c.Width, kMaxColumnExtent) + pad);
        ColumnSpec &col = columns[size_t(c.Column)];
        col.Min = std::max(col.Min, cmin);
        col.Max = std::max(col.Max, cmax);
      } else {
        growSpan(columns, c.Column, span, cmin, &ColumnSpec::Min);
        growSpan(columns, c.Column, span, cmax, &ColumnSpec::Max);
      }
    }
  }
  return columns;
}

std::vector<ColumnSpec> ColumnWidthsPct(const std::vector<CellSpec> &cells, int columnCount, int pad, int base) {
  std::vector<ColumnSpec> columns(size_t(std::max(columnCount, 0)));
  auto percentOf = [&](const CellSpec &c) -> int {
    if (c.WidthIsPercent) return std::clamp(c.Width, 0, kPerMille);
    if (pixelWidth(c) && base > 0) return toInt(std::min<int64_t>(kPerMille, scaled(c.Width, kPerMille, base)));
    return 0;
  };
  for (const int span : spansOf(cells)) {
    for (const CellSpec &c : cells) {
      if (c.Span != span || !fits(c, columnCount)) continue;
      int cmin = 0, cmax = 0;
      cellExtent(c, pad, cmin, cmax);
      const int p = percentOf(c);
      if (span == 1) {
        ColumnSpec &col = columns[size_t(c.Column)];
        col.Min = std::max(col.Min, cmin);
        col.Max = std::max(col.Max, cmax);
        col.Percent = std::max(col.Percent, p);
        continue;
      }
      const auto begin = columns.begin() + c.Column, end = begin + span;
      int64_t minSum = 0, maxSum = 0, pctSum = 0;
      int z = 0;
      for (auto col = begin; col != end; ++col) {
        minSum += col->Min;
        maxSum += col->Max;
        if (col->Percent > 0) pctSum += col->Percent;
        else ++z;
      }
      const int64_t dmin = cmin - minSum, dmax = cmax - maxSum;
      if (p > 0 || pctSum > 0) {
        const int64_t a = z > 0 ? std::max<int64_t>(0, (p - pctSum) / z) : 0;
        if (z == 0 && pctSum < p) {
          for (auto col = begin; col != end; ++col) col->Percent = toInt(scaled(col->Percent, p, pctSum));
        } else if (a > 0) {
          for (auto col = begin; col != end; ++col)
            if (col->Percent <= 0) col->Percent = toInt(a);
        }
        const int64_t ref = std::max<int64_t>(pctSum, p);
        if (dmin > 0) {
          if (z == 0) {
            for (auto col = begin; col != end; ++col)
              col->Min = std::max(col->Min, toInt(scaled(cmin, col->Percent, ref)));
          } else {
            // Those still without a percentage, by their Max; evenly
            // (integer division) when their Max add up to 0.
            int64_t maxSumOfRest = 0, rest = 0;
            for (auto col = begin; col != end; ++col)
              if (col->Percent <= 0) maxSumOfRest += col->Max, ++rest;
            for (auto col = begin; col != end; ++col) {
              if (col->Percent > 0) continue;
              col->Min = toInt(col->Min + (maxSumOfRest > 0 ? scaled(dmin, col->Max, maxSumOfRest) : dmin / rest));
            }
          }
        }
        if (dmax > 0) {
          if (z == 0) {
            for (auto col = begin; col != end; ++col)
              col->Max = std::max(col->Max, toInt(scaled(cmax, col->Percent, ref)));
          } else {
            for (auto col = begin; col != end; ++col)
              if (col->Percent <= 0) col->Max += toInt(dmax / z);
          }
        }
      } else {
        if (dmin > 0) growSpan(columns, c.Column, span, cmin, &ColumnSpec::Min);
        if (dmax > 0) growSpan(columns, c.Column, span, cmax, &ColumnSpec::Max);
      }
    }
  }
  return columns;
}

std::vector<int> FitPercentColumns(const std::vector<ColumnSpec> &columns, int tw) {
  const size_t n = columns.size();
  std::vector<int> widths(n, 0);
  if (n == 0) return widths;
  std::vector<bool> fixed(n, false), percent(n, false);
  int z = 0;
  int64_t spare = 0, psum = 0;
  // 1. Columns without a percentage at their Min; percentage columns at
  // their share where that exceeds their Min, else fixed at the Min.
  for (size_t i = 0; i < n; ++i) {
    const ColumnSpec &c = columns[i];
    percent[i] = c.Percent > 0;
    if (!percent[i]) {
      widths[i] = c.Min;
      ++z;
      spare += std::max(0, c.Max - c.Min);
      continue;
    }
    const int64_t share = scaled(tw, c.Percent, kPerMille);
    if (share > c.Min) {
      widths[i] = toInt(share);
      psum += c.Percent;
    } else {
      widths[i] = c.Min;
      fixed[i] = true;
    }
  }
  auto sum = [&] { return std::accumulate(widths.begin(), widths.end(), int64_t(0)); };
  int64_t d = sum() - tw;
  if (d < 0) {
    // 2. Too narrow: the columns grow (not when every percentage column
    // is fixed and there is nothing else).
    for (size_t i = 0; i < n; ++i) {
      int64_t grow = 0;
      if (z == 0) grow = percent[i] && !fixed[i] ? scaled(-d, columns[i].Percent, psum) : 0;
      else if (percent[i]) grow = 0;
      else if (spare <= 0) grow = (-d) / z;
      else grow = scaled(-d, std::max(0, columns[i].Max - columns[i].Min), spare);
      widths[i] = toInt(widths[i] + grow);
    }
  } else if (d > 0) {
    // 3. Too wide: percentage columns that would shrink below their Min
    // are fixed there, then the others shrink by their percentage.
    for (int pass = 0; pass < kFixingPasses; ++pass) {
      bool fixedAny = false;
      for (size_t i = 0; i < n && psum > 0; ++i) {
        if (!percent[i] || fixed[i]) continue;
        if (widths[i] - scaled(d, columns[i].Percent, psum) < columns[i].Min) {
          d -= widths[i] - columns[i].Min;
          psum -= columns[i].Percent;
          widths[i] = columns[i].Min;
          fixed[i] = true;
          fixedAny = true;
        }
      }
      if (!fixedAny) break;
    }
    if (psum > 0)
      for (size_t i = 0; i < n; ++i)
        if (percent[i] && !fixed[i]) widths[i] = toInt(widths[i] - scaled(d, columns[i].Percent, psum));
  }
  // 4. The remainder: the first column takes what is missing; a surplus
  // comes off the first columns that are not fixed, none below 0.
  const int64_t r = sum() - tw;
  if (r <= 0) {
    widths[0] = toInt(widths[0] - r);
  } else {
    std::vector<bool> unfixed(n);
    for (size_t i = 0; i < n; ++i) unfixed[i] = !fixed[i];
    const int64_t left = takeFrom(widths, r, unfixed);
    takeFrom(widths, left, std::vector<bool>(n, true));
  }
  return widths;
}

std::vector<int> DistributeWidths(const std::vector<ColumnSpec> &columns, int tw, WidthRule rule) {
  if (columns.empty()) return {};
  const int64_t totalMin = totalOf(columns, &ColumnSpec::Min), totalMax = totalOf(columns, &ColumnSpec::Max);
  std::vector<int> widths;
  if (totalMin >= tw) widths = fieldOf(columns, &ColumnSpec::Min);
  else if (rule == WidthRule::PixelCells)
    widths = tw >= totalMax ? fieldOf(columns, &ColumnSpec::Max) : interpolate(columns, tw);
  else if (rule == WidthRule::TableWidth) widths = FitPercentColumns(columns, tw);
  else widths = percentageRule(columns, tw);
  // Interpolating below the Min of percentage columns fixed past tw could
  // go below 0.
  for (int &w : widths) w = std::max(w, 0);
  return widths;
}

}  // namespace qm
