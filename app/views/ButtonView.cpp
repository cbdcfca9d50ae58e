#include "app/views/ButtonView.h"

namespace qm {

QM_REGISTER_BOX(TButtonView);

void TButtonView::ShowButton(const TqmButton &b) {
  showObject(QStringLiteral("btn"), QStringLiteral("BtnPreview"), b.Name, b.Group, b.Style,
             b.Caption, b.Color, b.Bitmap);
}

}  // namespace qm
