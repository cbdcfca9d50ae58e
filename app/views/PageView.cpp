#include "app/views/PageView.h"

#include <QLabel>

#include "app/views/AutoSizedText.h"
#include "platform/text/Ansi.h"
#include "platform/ui/Layout.h"

namespace qm {

QM_REGISTER_BOX(TPageView);

void TPageView::ShowPage(const TqmPage &page, const TProject &project) {
  project_ = &project;
  setAutoSizedText(layoutChild<QLabel>(this, QStringLiteral("pgName")), fromAnsi(page.Name));
}

void TPageView::ShowObject(const TqmObject &object, const TProject &project) {
  ShowPage(dynamic_cast<const TqmPage &>(object), project);
}

}  // namespace qm
