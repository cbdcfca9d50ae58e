#pragma once
// The view of a page: its name above the page as the HTML viewer shows it,
// with the project's own buttons, labels and images served to the viewer
// by "folder/name".
#include <memory>
#include <string>

#include "app/core/containers/Box.h"
#include "app/core/model/QmPage.h"
#include "app/views/ObjectView.h"
#include "html/images/PictureLoading.h"

namespace qm {

class TProject;
class THtmlControl;

class TPageView : public TBox, public ObjectView {
  Q_OBJECT
 public:
  using TBox::TBox;
  void ShowObject(const TqmObject &object, const TProject &project) override;
  // Shows the page; before it loads, the viewer's cache lets go of every
  // picture no document uses, so no earlier page's or project's picture
  // stands in for the project's own.
  void ShowPage(const TqmPage &page, const TProject &project);
  // The project whose pictures the page may show.
  const TProject *project() const { return project_; }
  THtmlControl *viewer() const;

 public slots:
  // A picture for a source "Group/Name" ("/Name" out of any group): the
  // bitmap of every button, label or image so named, one after the other.
  void pgViewImageRequest(qm::THtmlControl *sender, const std::string &src, const qm::HostStream *&stream);

 private:
  const TProject *project_ = nullptr;
  std::unique_ptr<HostStream> stream_;
};

}  // namespace qm
