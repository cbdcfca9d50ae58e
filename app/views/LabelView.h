/*
 * Declares the label view, which joins the styled-object layout to the ShowObject call every
 * object view answers.
 */
#pragma once
#include "app/core/model/QmLabel.h"
#include "app/views/ObjectView.h"
#include "app/views/StyledObjectView.h"

namespace qm {

class TLabelView : public TStyledObjectView, public ObjectView {
  Q_OBJECT
 public:
  using TStyledObjectView::TStyledObjectView;
  void ShowObject(const TqmObject &object, const TProject &project) override;
  void ShowLabel(const TqmLabel &label);
};

}  // namespace qm
