#pragma once
#include "app/core/model/QmButton.h"
#include "app/views/StyledObjectView.h"

namespace qm {

class TButtonView : public TStyledObjectView {
  Q_OBJECT
 public:
  using TStyledObjectView::TStyledObjectView;
  void ShowButton(const TqmButton &button);
};

}  // namespace qm
