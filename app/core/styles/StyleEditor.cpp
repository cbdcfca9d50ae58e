/*
 * Runs the dialog over the stored file name; the dialog is freed on every return, including a
 * raise.
 */
#include "app/core/styles/StyleEditor.h"

#include <QApplication>

#include "app/core/styles/StyleEditorDialog.h"
#include "platform/ui/ClassRegistry.h"

namespace qm {

QM_REGISTER_MODULE_BOX(TStyleEditor);

bool TStyleEditor::Execute() {
  const std::unique_ptr<TfrmStyleEditor> dlg = TfrmStyleEditor::create(QApplication::activeWindow());
  dlg->LoadStyles(fileName_);
  if (dlg->exec() != QDialog::Accepted) return false;
  // Only an OK close saves the styles.
  dlg->SaveStyles(fileName_);
  return true;
}

}  // namespace qm
