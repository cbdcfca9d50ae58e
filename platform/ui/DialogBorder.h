#pragma once

#include <Qt>

class QDialog;

namespace qm {

// Gives a dialog a fixed dialog border: a title bar with the close button
// (or the `extra` hints given instead), no minimize or maximize button.
// Window managers that show a minimize button all the same get the dialog
// back at once: a hidden modal dialog would leave the program waiting for it
// with nothing on screen.
void SetDialogBorder(QDialog *dialog, Qt::WindowFlags extra = Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

}  // namespace qm
