/*
 * Copies a style record's font fields into a FontSpec for drawing text.
 */
#include "app/core/model/StyleFont.h"

namespace qm {

FontSpec styleFont(const StyleRecord &record) {
  FontSpec f;
  f.name = record.fontName();
  f.size = record.size();
  f.color = record.color();
  f.bold = record.bold();
  f.italic = record.italic();
  f.underline = record.underline();
  return f;
}

}  // namespace qm
