#pragma once
#include "app/core/model/QmLabel.h"
#include "app/views/StyledObjectView.h"

namespace qm {

class TLabelView : public TStyledObjectView {
  Q_OBJECT
 public:
  using TStyledObjectView::TStyledObjectView;
  void ShowLabel(const TqmLabel &label);
};

}  // namespace qm
