/*
 * Turns a stored widget colour into plain RGB with the palette-relative flag set.
 */
#include "widgets/KitColors.h"

namespace qm {

TColor PaletteRGB(TColor color) { return colorRef(widgetColor(color)) | 0x02000000; }

}  // namespace qm
