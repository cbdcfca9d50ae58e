#include "app/views/PageView.h"

#include <QLabel>

#include "platform/text/Ansi.h"
#include "platform/ui/Layout.h"

namespace qm {

QM_REGISTER_BOX(TPageView);

void TPageView::ShowPage(const TqmPage &page, const TProject &project) {
  project_ = &project;
  layoutChild<QLabel>(this, QStringLiteral("pgName"))->setText(fromAnsi(page.Name));
}

void TPageView::ShowObject(const TqmObject &object, const TProject &project) {
  ShowPage(dynamic_cast<const TqmPage &>(object), project);
}

}  // namespace qm
