#include "app/core/styles/StyleControls.h"

#include <QToolButton>

#include "platform/ClassRegistry.h"
#include "widgets/FontComboBox.h"

namespace qm {

// The style layouts name the kit's font chooser.
QM_REGISTER_CLASS(TFontComboBox);

void styleToggleGlyphs(QToolButton *bold, QToolButton *italic, QToolButton *underline) {
  QFont f = bold->font();
  f.setBold(true);
  bold->setFont(f);
  f = italic->font();
  f.setItalic(true);
  italic->setFont(f);
  f = underline->font();
  f.setUnderline(true);
  underline->setFont(f);
}

}  // namespace qm
