#pragma once
// A canvas that paints nothing: a walk over the document with it only
// notes where the form controls go (and, as every walk does, where the
// pictures stand), so the control can place its widgets without a paint.
#include <vector>

#include "html/control/QtViewerHost.h"

namespace qm {

class PlacingCanvas final : public ViewerCanvas {
 public:
  using Placement = QtViewerCanvas::Placement;

  void fillRect(const QRect &, TColor) override {}
  void drawText(int, int, std::string_view, const ViewerFont &, TColor, std::optional<TColor>) override {}
  void drawPicture(const TGraphic &, const TBitmap *, const QRect &) override {}
  void line(QPoint, QPoint, TColor) override {}
  void pushClip(const QRect &) override {}
  void popClip() override {}
  void placeControl(TFormControlObj &control, QPoint topLeft) override { placements_.push_back({&control, topLeft}); }

  const std::vector<Placement> &placements() const { return placements_; }

 private:
  std::vector<Placement> placements_;
};

}  // namespace qm
