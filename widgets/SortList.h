#pragma once
// The docks' list sort: a quicksort around the middle item. It does not keep
// the order of equal items, and the docks depend on the exact order it
// leaves them in, so it must not be replaced by std::sort or a stable sort.
#include <utility>
#include <vector>

namespace qm {

// Sorts `list` in place; `compare(a, b)` is negative, zero or positive.
// Lists of fewer than two items are left alone.
template <class T, class Compare>
void SortList(std::vector<T> &list, Compare compare) {
  if (list.size() < 2) return;
  struct Sorter {
    std::vector<T> &items;
    Compare &cmp;
    void sort(int low, int high) {
      int i = low;
      do {
        i = low;
        int j = high;
        // The pivot is copied before the exchanges move it.
        const T pivot = items[size_t((low + high) / 2)];
        do {
          while (cmp(items[size_t(i)], pivot) < 0) ++i;
          while (cmp(items[size_t(j)], pivot) > 0) --j;
          if (i <= j) {
            std::swap(items[size_t(i)], items[size_t(j)]);
            ++i;
            --j;
          }
        } while (i <= j);
        // The left part by recursion, the right part by going round again.
        if (low < j) sort(low, j);
        low = i;
      } while (i < high);
    }
  };
  Sorter{list, compare}.sort(0, int(list.size()) - 1);
}

}  // namespace qm
