/*
 * Builds a non-visual component in two phases and picks which design pseudo-properties a written
 * layout stores. A second destroying() is stopped by the fired flag, as in TBox.
 */
#include "app/core/containers/ModuleBox.h"

#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ErrorHandler.h"
#include "platform/ui/Layout.h"

namespace qm {

TModuleBox::TModuleBox(QObject *owner) : QObject(owner) {}

TModuleBox::~TModuleBox() { fireDestroyOnce(); }

void TModuleBox::construct() {
  // Only subclasses read a layout. Unlike TBox, a plain TModuleBox still runs layoutRead() and
  // emits created().
  if (metaObject() != &TModuleBox::staticMetaObject) loadLayout(this, &TModuleBox::staticMetaObject);
  layoutRead();
  guarded([this] { emit created(); });
}

void TModuleBox::fireDestroyOnce() {
  if (destroyFired_) return;
  destroyFired_ = true;
  guarded([this] { emit destroying(); });
}

std::vector<std::pair<QString, int>> writeLayoutProperties(const TModuleBox &self, const TModuleBox *ancestor) {
  std::vector<std::pair<QString, int>> out;
  auto size = [&](const char *name, int value, int inherited) {
    if (!ancestor || value != inherited) out.emplace_back(QString::fromLatin1(name), value);
  };
  auto offset = [&](const char *name, int value, int inherited) {
    if (ancestor ? value != inherited : value != 0) out.emplace_back(QString::fromLatin1(name), value);
  };
  // Example without an ancestor: height 100, offsets 0 and 0, width 200 store Height 100 and Width
  // 200 only. With an ancestor of the same sizes, nothing is stored.
  size("Height", self.height(), ancestor ? ancestor->height() : 0);
  offset("HorizontalOffset", self.horizontalOffset(), ancestor ? ancestor->horizontalOffset() : 0);
  offset("VerticalOffset", self.verticalOffset(), ancestor ? ancestor->verticalOffset() : 0);
  size("Width", self.width(), ancestor ? ancestor->width() : 0);
  return out;
}

}  // namespace qm
