/*
 * Shows a page's HTML in the viewer and, when the viewer asks for a picture by source, builds its
 * bytes from the project's buttons, labels and images. ShowPage records the project that later
 * picture requests search, and one stream object is reused across all requests.
 */
#include "app/views/PageView.h"

#include <QLabel>

#include "app/model/Project.h"
#include "app/views/AutoSizedText.h"
#include "html/control/HtmlControl.h"
#include "platform/io/ByteStream.h"
#include "platform/picture/Bitmap.h"
#include "platform/text/Ansi.h"
#include "platform/text/StringList.h"
#include "platform/ui/Layout.h"

namespace qm {

QM_REGISTER_BOX(TPageView);

THtmlControl *TPageView::viewer() const { return layoutChild<THtmlControl>(this, QStringLiteral("pgView")); }

void TPageView::ShowPage(const TqmPage &page, const TProject &project) {
  project_ = &project;
  THtmlControl *view = viewer();
  // The page shown so far lets go of its pictures first, so that none of
  // them is found again under a name this project gives another picture.
  view->Clear();
  view->purgeImageCache();
  setAutoSizedText(layoutChild<QLabel>(this, QStringLiteral("pgName")), fromAnsi(page.Name));
  view->LoadStrings(splitLines(page.HTML));
}

void TPageView::ShowObject(const TqmObject &object, const TProject &project) {
  ShowPage(dynamic_cast<const TqmPage &>(object), project);
}

void TPageView::pgViewImageRequest(THtmlControl *, const std::string &src, const HostStream *&stream) {
  // The stream is emptied first, so a request that finds nothing leaves `stream` unset and no
  // earlier picture's bytes can be served again.
  if (stream_) stream_->data.clear();
  else stream_ = std::make_unique<HostStream>();
  if (!project_) return;
  ByteWriter out;
  for (const auto &object : project_->objects()) {
    const int32_t kind = object->kindCode();
    if (kind != kind::Button && kind != kind::Label && kind != kind::Image) continue;
    // Example: a label "Logo" in group "Top" matches only the source "Top/Logo"; every match's
    // bitmap is appended, in project order.
    if (object->Group + "/" + object->Name != src) continue;
    if (const TBitmap *bitmap = object->picture()) bitmap->saveToStream(out);
  }
  if (out.data().empty()) return;
  stream_->data = out.take();
  stream = stream_.get();
}

}  // namespace qm
