#pragma once
// What the style chooser and the Styles Editor share about their controls.
class QToolButton;

namespace qm {

// Shows each of the bold, italic and underline toggles in its own style.
void styleToggleGlyphs(QToolButton *bold, QToolButton *italic, QToolButton *underline);

}  // namespace qm
