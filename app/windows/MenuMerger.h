#pragma once
// Merges a child window's menus into a frame's menu bar by group index: each
// merged menu goes before the first of the frame's own menus with a higher
// group, so a frame menu of group 100 stays last. Only one child's menus are
// merged at a time.
#include <QPointer>
#include <vector>

class QMenu;
class QMenuBar;

namespace qm {

struct GroupedMenu {
  QMenu *menu;
  int group;
};

class MenuMerger {
 public:
  // The frame's own menus, in the bar's order, with their groups.
  MenuMerger(QMenuBar *bar, std::vector<GroupedMenu> own);

  // Replaces what is merged with `menus` (stable order within one group).
  void merge(const std::vector<GroupedMenu> &menus);
  void unmerge();

 private:
  QPointer<QMenuBar> bar_;
  std::vector<GroupedMenu> own_;
  std::vector<QPointer<QMenu>> merged_;
};

}  // namespace qm
