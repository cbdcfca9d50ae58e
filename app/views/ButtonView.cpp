/*
 * Shows a button's name, group, style, caption, colour and bitmap in the "btn" controls, the
 * bitmap going to "BtnPreview".
 */
#include "app/views/ButtonView.h"

namespace qm {

QM_REGISTER_BOX(TButtonView);

void TButtonView::ShowButton(const TqmButton &b) {
  showObject(QStringLiteral("btn"), QStringLiteral("BtnPreview"), b.Name, b.Group, b.Style, b.Caption, b.Color,
             b.Bitmap);
}

void TButtonView::ShowObject(const TqmObject &object, const TProject &) {
  ShowButton(dynamic_cast<const TqmButton &>(object));
}

}  // namespace qm
