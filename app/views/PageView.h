#pragma once
// The view of a page: its name above the page. The page itself is shown by
// the HTML viewer, which this view will hold.
#include "app/core/containers/Box.h"
#include "app/core/model/QmPage.h"
#include "app/views/ObjectView.h"

namespace qm {

class TProject;

class TPageView : public TBox, public ObjectView {
  Q_OBJECT
 public:
  using TBox::TBox;
  void ShowObject(const TqmObject &object, const TProject &project) override;
  void ShowPage(const TqmPage &page, const TProject &project);
  // The project whose pictures the page may show.
  const TProject *project() const { return project_; }

 private:
  const TProject *project_ = nullptr;
};

}  // namespace qm
