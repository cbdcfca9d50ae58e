/*
 * Shows a label's name, group, style, caption, colour and bitmap in the "lbl" controls, the bitmap
 * going to "lblPreview".
 */
#include "app/views/LabelView.h"

namespace qm {

QM_REGISTER_BOX(TLabelView);

void TLabelView::ShowLabel(const TqmLabel &l) {
  showObject(QStringLiteral("lbl"), QStringLiteral("lblPreview"), l.Name, l.Group, l.Style, l.Caption, l.Color,
             l.Bitmap);
}

void TLabelView::ShowObject(const TqmObject &object, const TProject &) {
  ShowLabel(dynamic_cast<const TqmLabel &>(object));
}

}  // namespace qm
