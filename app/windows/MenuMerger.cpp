/*
 * Inserts a child's menus into the bar before the frame's first own menu of a higher group, and
 * removes them again through guarded pointers.
 */
#include "app/windows/MenuMerger.h"

#include <QMenu>
#include <QMenuBar>
#include <algorithm>

namespace qm {

MenuMerger::MenuMerger(QMenuBar *bar, std::vector<GroupedMenu> own) : bar_(bar), own_(std::move(own)) {}

void MenuMerger::unmerge() {
  // Menus or a bar deleted in the meantime are skipped rather than touched.
  for (const QPointer<QMenu> &m : merged_)
    if (m && bar_) bar_->removeAction(m->menuAction());
  merged_.clear();
}

void MenuMerger::merge(const std::vector<GroupedMenu> &menus) {
  unmerge();
  if (!bar_) return;
  std::vector<GroupedMenu> sorted = menus;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const GroupedMenu &a, const GroupedMenu &b) { return a.group < b.group; });
  for (const GroupedMenu &m : sorted) {
    auto before = std::find_if(own_.begin(), own_.end(), [&](const GroupedMenu &o) { return o.group > m.group; });
    // A null anchor appends at the end: a merged menu of group 100 next to an own Help menu of
    // group 100 lands after it.
    bar_->insertAction(before == own_.end() ? nullptr : before->menu->menuAction(), m.menu->menuAction());
    merged_.emplace_back(m.menu);
  }
}

}  // namespace qm
