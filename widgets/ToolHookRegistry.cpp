/*
 * Routes application events to registered hook procedures through one event filter on the
 * application object. RegisterHookProc and UnregisterHookProc keep a use count per procedure and a
 * use count per event group. After each change, updateFilter installs the filter when some group
 * count is above zero and deletes it when all are zero. The filter turns each relevant Qt event
 * into a hook code, and dispatch calls the procedures whose code sets include that code, provided
 * the code's group is counted.
 */
#include "widgets/ToolHookRegistry.h"

#include <QApplication>
#include <QPlatformSurfaceEvent>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <array>
#include <vector>

namespace qm {

namespace {

// The event groups, standing where thread-wide system hooks would.
enum HookGroup { hgWindowMessages = 0, hgDestruction = 1, hgMouseMessages = 2, hgCount = 3 };

// Codes 0 and 1 share a group. hpMouseMove, and any value outside the listed cases, falls to the
// mouse group, so the result always indexes useCounts in range.
constexpr HookGroup groupOf(THookProcCode code) {
  switch (code) {
    case hpActivateApp:
    case hpWindowPosChanged: return hgWindowMessages;
    case hpWindowDestroyed: return hgDestruction;
    case hpMouseMove: break;
  }
  return hgMouseMessages;
}

// The groups serving a code set, each once.
std::array<bool, hgCount> groupsFor(THookProcCodes codes) {
  // Example: hookCode(hpActivateApp) | hookCode(hpWindowPosChanged) is 0b11; both codes map to the
  // window-message group, so only out[0] is set and that group's count rises once, not twice.
  std::array<bool, hgCount> out{};
  for (int c = hpActivateApp; c <= hpMouseMove; ++c)
    if (codes & hookCode(THookProcCode(c))) out[size_t(groupOf(THookProcCode(c)))] = true;
  return out;
}

class HookFilter : public QObject {
 public:
  explicit HookFilter(QObject *parent) : QObject(parent) {}
  bool eventFilter(QObject *watched, QEvent *event) override;
};

struct Entry {
  THookProc proc;
  THookProcCodes codes;
  int useCount;
};

struct Registry {
  std::vector<Entry> entries;
  std::array<int, hgCount> useCounts{};
  // Owned by the application object, so it never outlives it.
  QPointer<HookFilter> filter;

  Entry *find(THookProc proc) {
    const auto it = std::find_if(entries.begin(), entries.end(), [&](const Entry &e) { return e.proc == proc; });
    return it == entries.end() ? nullptr : &*it;
  }

  // Without an application object nothing is installed; the counts stay raised and a later
  // register or unregister call installs the filter. Deleting the filter clears the QPointer, as
  // does the application deleting it, so HookFilterInstalled then reports false.
  void updateFilter() {
    const bool wanted = std::any_of(useCounts.begin(), useCounts.end(), [](int n) { return n > 0; });
    if (wanted && !filter && QCoreApplication::instance()) {
      filter = new HookFilter(QCoreApplication::instance());
      QCoreApplication::instance()->installEventFilter(filter);
    } else if (!wanted && filter) {
      delete filter.data();  // leaves the application's filter list with it
    }
  }

  void dispatch(THookProcCode code, QWidget *window, QEvent *event) {
    if (useCounts[size_t(groupOf(code))] == 0) return;
    // Procedures may register or unregister while they are called.
    const std::vector<Entry> snapshot = entries;
    for (const Entry &e : snapshot) {
      // find skips procedures unregistered by an earlier call in this loop, procedures registered
      // during the loop wait for the next event, and each is tested against the codes it had when
      // the loop began.
      if (!(e.codes & hookCode(code)) || !find(e.proc)) continue;
      try {
        e.proc(code, window, event);
      } catch (...) {
        // A failing procedure must not keep the event from the others.
      }
    }
  }
};

// Top-level windows and the windows inside a multiple-document area, whose
// frames their sub-window widgets draw.
bool isForm(const QObject *o) {
  if (!o->isWidgetType()) return false;
  const auto *w = static_cast<const QWidget *>(o);
  return w->isWindow() || w->windowType() == Qt::SubWindow;
}

Registry &registry() {
  static Registry r;
  return r;
}

// Always returns false, so every event still reaches its receiver after the procedures have seen
// it.
bool HookFilter::eventFilter(QObject *watched, QEvent *event) {
  Registry &r = registry();
  switch (event->type()) {
    case QEvent::ApplicationStateChange:
      if (watched == QCoreApplication::instance()) r.dispatch(hpActivateApp, nullptr, event);
      break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
    case QEvent::ContentsRectChange:
      if (isForm(watched)) r.dispatch(hpWindowPosChanged, static_cast<QWidget *>(watched), event);
      break;
    case QEvent::PlatformSurface:
      if (watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow() &&
          static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType() ==
              QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed)
        r.dispatch(hpWindowDestroyed, static_cast<QWidget *>(watched), event);
      break;
    case QEvent::MouseMove:
      if (watched->isWidgetType()) r.dispatch(hpMouseMove, static_cast<QWidget *>(watched), event);
      break;
    default: break;
  }
  return false;
}

}  // namespace

// For a procedure already registered, the codes passed in are replaced by its stored ones, and the
// group counts rise for those. With deferInstall the entry is recorded but neither the group
// counts nor the filter change.
void RegisterHookProc(THookProc proc, THookProcCodes codes, bool deferInstall) {
  Registry &r = registry();
  if (Entry *e = r.find(proc)) {
    ++e->useCount;
    codes = e->codes;
  } else {
    r.entries.push_back({proc, codes, 1});
  }
  if (deferInstall) return;
  const auto groups = groupsFor(codes);
  for (size_t g = 0; g < groups.size(); ++g) {
    if (!groups[g]) continue;
    ++r.useCounts[g];
  }
  r.updateFilter();
}

void UnregisterHookProc(THookProc proc) {
  Registry &r = registry();
  Entry *e = r.find(proc);
  if (!e) return;
  // The codes are copied first because erasing the entry invalidates e; its index comes from the
  // pointer's offset from entries.data().
  const THookProcCodes codes = e->codes;
  if (--e->useCount == 0) r.entries.erase(r.entries.begin() + (e - r.entries.data()));
  const auto groups = groupsFor(codes);
  for (size_t g = 0; g < groups.size(); ++g) {
    if (!groups[g]) continue;
    if (r.useCounts[g] > 0) --r.useCounts[g];
  }
  r.updateFilter();
}

bool HookFilterInstalled() { return !registry().filter.isNull(); }

}  // namespace qm
