/*
 * Saves and restores the placement of a form's tool windows, one store section per window, and
 * offers INI-file variants of both. Windows are found by scanning every tool window of the process
 * for those whose form is the given one, so sections follow creation order. Saving writes the
 * common keys, then the window class's own values. Loading reads them back while a hold keeps
 * every dock of the form from arranging until all windows are placed. The INI-file variants return
 * early when the form has no tool windows, and open the file only on first access.
 */
#include "widgets/ToolWindowPlacements.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/base/Exceptions.h"
#include "platform/settings/IniFile.h"
#include "platform/text/Ansi.h"
#include "widgets/ToolWindow.h"

namespace qm {

namespace {

// Loading skips any section whose "Rev" differs, so changing this value ignores every placement
// saved before.
constexpr int32_t kRevision = 2;
// Compared against the whole DockedTo string, so a dock named "+" would be read back as floating.
const std::string kFloating = "+";

// Returns an empty list for a null form.
std::vector<TCustomToolWindow *> toolWindowsOf(QWidget *form) {
  std::vector<TCustomToolWindow *> out;
  if (!form) return out;
  for (TCustomToolWindow *w : TCustomToolWindow::instances())
    if (w->form() == form) out.push_back(w);
  return out;
}

// An INI file opened on first use, so that a form without tool windows
// neither reads nor creates it.
class IniFileStore : public TIniPlacementStore {
 public:
  explicit IniFileStore(QString fileName) : fileName_(std::move(fileName)) {}
  // Writes only when some read or write opened the document; a store that was never used leaves
  // the file untouched.
  void commit() {
    if (ini_) ini_->updateFile();
  }

 protected:
  IniDocument &document() override {
    // The first read or write through the store creates the file object.
    if (!ini_) ini_ = std::make_unique<IniFile>(fileName_);
    return *ini_;
  }

 private:
  QString fileName_;
  std::unique_ptr<IniFile> ini_;
};

// Values read back stay far from the ends of the integer range, so that
// arranging and placing cannot overflow.
constexpr int32_t kMaxCoordinate = 1 << 20;
// The window's current value is the default for a missing key. Example: a stored 5000000 comes
// back as 1048576, and -5000000 as -1048576.
int32_t readCoordinate(TPlacementStore &store, const std::string &section, const char *key, int32_t current) {
  return std::clamp(store.readInteger(section, key, current), -kMaxCoordinate, kMaxCoordinate);
}

// Holds every dock of the form from arranging until the last window is placed.
class ArrangeHold {
 public:
  // findChildren searches at every depth below the form. The destructor releases each held dock,
  // so an exception thrown while placing still lets the docks arrange.
  explicit ArrangeHold(QWidget *form) : docks_(form->findChildren<TToolDock *>()) {
    for (TToolDock *d : docks_) d->beginArrange();
  }
  ~ArrangeHold() {
    for (TToolDock *d : docks_) d->endArrange();
  }
  ArrangeHold(const ArrangeHold &) = delete;
  ArrangeHold &operator=(const ArrangeHold &) = delete;

  // Names match without regard to case; the first match found wins.
  TToolDock *find(const std::string &name) const {
    const QString wanted = fromAnsi(name);
    for (TToolDock *d : docks_)
      if (d->objectName().compare(wanted, Qt::CaseInsensitive) == 0) return d;
    return nullptr;
  }

 private:
  QList<TToolDock *> docks_;
};

}  // namespace

int32_t TIniPlacementStore::readInteger(const std::string &section, const std::string &key, int32_t defaultValue) {
  return document().readInteger(section, key, defaultValue);
}

std::string TIniPlacementStore::readString(const std::string &section, const std::string &key,
                                           const std::string &defaultValue) {
  return document().readString(section, key, defaultValue);
}

void TIniPlacementStore::writeInteger(const std::string &section, const std::string &key, int32_t value) {
  document().writeInteger(section, key, value);
}

void TIniPlacementStore::writeString(const std::string &section, const std::string &key, const std::string &value) {
  document().writeString(section, key, value);
}

void CustomSaveToolWindowPlacements(QWidget *form, TPlacementStore &store) {
  for (TCustomToolWindow *w : toolWindowsOf(form)) {
    const std::string section = toAnsi(w->objectName());
    if (section.empty())
      throw Exception(QStringLiteral("Cannot save tool window's position because Name property is not set"));
    std::string dockedTo;
    // A window in a dock that forbids dragging gets an empty DockedTo, which loading treats as
    // staying where it was built.
    if (TToolDock *dock = w->dockedTo()) {
      if (dock->allowDrag()) {
        dockedTo = toAnsi(dock->objectName());
        if (dockedTo.empty())
          throw Exception(
              QStringLiteral("Cannot save tool window's position because DockedTo's Name property not set"));
      }
    } else {
      dockedTo = kFloating;
    }
    store.writeInteger(section, "Rev", kRevision);
    store.writeInteger(section, "Visible", w->visibleSetting() ? 1 : 0);
    store.writeString(section, "DockedTo", dockedTo);
    store.writeInteger(section, "DockRow", w->dockRow());
    store.writeInteger(section, "DockPos", w->dockPos());
    store.writeInteger(section, "FloatLeft", w->floatLeft());
    store.writeInteger(section, "FloatTop", w->floatTop());
    // The class's own values follow the common keys in the same section.
    w->WritePositionData(store, section);
  }
}

// Returns before opening the file when the form has no tool windows.
void SaveToolWindowPlacements(QWidget *form, const QString &iniFileName) {
  if (toolWindowsOf(form).empty()) return;
  IniFileStore store(iniFileName);
  try {
    CustomSaveToolWindowPlacements(form, store);
  } catch (...) {
    // The sections written before the error stay in the file; the error
    // that stopped the saving is the one to report.
    try {
      store.commit();
    } catch (...) {
    }
    throw;
  }
  store.commit();
}

void CustomLoadToolWindowPlacements(QWidget *form, TPlacementStore &store) {
  const std::vector<TCustomToolWindow *> windows = toolWindowsOf(form);
  if (windows.empty()) return;
  // Held until this function returns, so the docks arrange once after the loop.
  const ArrangeHold hold(form);
  for (TCustomToolWindow *w : windows) {
    const std::string section = toAnsi(w->objectName());
    // A missing "Rev" reads as 0 and is skipped, so a window without a saved section keeps its
    // state.
    if (section.empty() || store.readInteger(section, "Rev", 0) != kRevision) continue;
    // Each read falls back on the window's current value, so a missing key leaves that setting
    // unchanged.
    const bool visible = store.readInteger(section, "Visible", w->visibleSetting() ? 1 : 0) != 0;
    const std::string dockedTo = store.readString(section, "DockedTo", "");
    const int32_t row = readCoordinate(store, section, "DockRow", w->dockRow());
    const int32_t pos = readCoordinate(store, section, "DockPos", w->dockPos());
    const QPoint floatPos(readCoordinate(store, section, "FloatLeft", w->floatLeft()),
                          readCoordinate(store, section, "FloatTop", w->floatTop()));
    // The class reads its own values before the window moves; DoneReadingPositionData runs only
    // after it is placed and shown.
    w->ReadPositionData(store, section);
    if (dockedTo == kFloating) {
      // Row and position are stored on the window even while it floats.
      w->setDockRow(row);
      w->setDockPos(pos);
      w->floatAt(floatPos);
    } else {
      // A docked window still takes the stored floating place.
      w->setFloatLeft(floatPos.x());
      w->setFloatTop(floatPos.y());
      // A window of a dock that forbids dragging stays where it was built.
      if (TToolDock *dock = dockedTo.empty() ? nullptr : hold.find(dockedTo); dock && dock->allowDrag())
        w->dockTo(dock, row, pos);
    }
    // Visibility is applied only after the window is placed.
    w->setVisible(visible);
    w->DoneReadingPositionData(store, section);
  }
}

// Only reads: nothing is written back to the file.
void LoadToolWindowPlacements(QWidget *form, const QString &iniFileName) {
  if (toolWindowsOf(form).empty()) return;
  IniFileStore store(iniFileName);
  CustomLoadToolWindowPlacements(form, store);
}

}  // namespace qm
