#pragma once
// Runs the Styles Editor on a styles file in the program's folder.
#include <QString>

#include "app/core/containers/ModuleBox.h"

namespace qm {

class TStyleEditor : public TModuleBox {
  Q_OBJECT
  // Relative to the program's folder; writing it only stores the text.
  Q_PROPERTY(QString FileName MEMBER fileName_)

 public:
  using TModuleBox::TModuleBox;

  QString fileName() const { return fileName_; }
  void setFileName(const QString &name) { fileName_ = name; }

  // Loads the file into a new dialog and shows it modally; on OK saves the
  // dialog's styles to the file and returns true. A file that cannot be
  // opened raises before the dialog shows; one that cannot be written
  // raises after it closed.
  bool Execute();

 private:
  QString fileName_ = QStringLiteral("quartzmint.qms");
};

}  // namespace qm
