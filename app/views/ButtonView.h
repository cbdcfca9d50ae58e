/*
 * Declares the button view, which joins the styled-object layout to the ShowObject call every
 * object view answers.
 */
#pragma once
#include "app/core/model/QmButton.h"
#include "app/views/ObjectView.h"
#include "app/views/StyledObjectView.h"

namespace qm {

class TButtonView : public TStyledObjectView, public ObjectView {
  Q_OBJECT
 public:
  using TStyledObjectView::TStyledObjectView;
  void ShowObject(const TqmObject &object, const TProject &project) override;
  void ShowButton(const TqmButton &button);
};

}  // namespace qm
