#include "app/core/styles/StyleControls.h"

#include <QToolButton>

namespace qm {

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
