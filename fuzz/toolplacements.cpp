// The tool-window placement reader on arbitrary INI text: every window ends
// up on one of the form's docks or floating on the work area, and what it
// reads saves back without error.
#include <QApplication>
#include <QScreen>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz/InputBudget.h"
#include "platform/settings/IniDocument.h"
#include "widgets/ToolWindow.h"
#include "widgets/ToolWindowPlacements.h"

namespace {

class TFuzzBar : public qm::TCustomToolWindow {
 protected:
  int DockedThickness(int) const override { return 20; }
  QSize MinimumClientSize() const override { return {10, 10}; }
  QSize ArrangeContents(bool, int dockType, qm::TToolDock *) override {
    return dockType == qm::dtVertical ? QSize(20, 50) : QSize(50, 20);
  }
};

struct Scene {
  QWidget form;
  qm::TToolDock *top;
  qm::TToolDock *left;
  TFuzzBar *bars[3];
  Scene() {
    form.setGeometry(100, 100, 400, 300);
    top = new qm::TToolDock(&form);
    top->setObjectName(QStringLiteral("Top"));
    left = new qm::TToolDock(&form);
    left->setObjectName(QStringLiteral("Left"));
    left->setPosition(qm::dpLeft);
    const char *names[] = {"TW1", "TW2", "TW3"};
    for (int i = 0; i < 3; ++i) {
      bars[i] = new TFuzzBar;
      bars[i]->setObjectName(QString::fromLatin1(names[i]));
      bars[i]->setParentControl(i == 1 ? left : top);
    }
    form.show();
  }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "fuzz_toolplacements";
  static char *argv[] = {name, nullptr};
  static QApplication app(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const qm::fuzz::InputBudget budget(size);
  static Scene scene;
  qm::IniDocument doc = qm::IniDocument::parse(std::string_view(reinterpret_cast<const char *>(data), size));
  qm::TIniPlacementStore store(doc);
  qm::CustomLoadToolWindowPlacements(&scene.form, store);
  const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
  for (TFuzzBar *b : scene.bars) {
    if (b->dockedTo()) {
      if (b->dockedTo() != scene.top && b->dockedTo() != scene.left) std::abort();
    } else if (!b->floatingHost() || !b->floatingHost()->geometry().intersects(work)) {
      std::abort();
    }
  }
  qm::IniDocument out;
  qm::TIniPlacementStore written(out);
  try {
    qm::CustomSaveToolWindowPlacements(&scene.form, written);
  } catch (...) {
    std::abort();
  }
  // Hosts left behind by windows that docked again go now, not at an idle
  // moment that never comes here.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return 0;
}
