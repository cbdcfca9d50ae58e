#pragma once
// The "Styles Editor" dialog: adds, changes and deletes the named text styles
// of its own style list, with a live preview. The list reaches the file only
// through SaveStyles, which TStyleEditor runs when the dialog closes with OK.
#include <QDialog>
#include <memory>

#include "app/core/styles/StyleControls.h"
#include "app/core/styles/Styles.h"
#include "platform/picture/PictureFont.h"

class QLabel;
class QLineEdit;
class QListWidget;

namespace qm {

class TfrmStyleEditor : public QDialog {
  Q_OBJECT
 public:
  // Builds the dialog from its layout.
  static std::unique_ptr<TfrmStyleEditor> create(QWidget *parent);

  // Raises what StyleList::loadFromFile raises.
  void LoadStyles(const QString &fileName);
  void SaveStyles(const QString &fileName);

  const TStyles &styles() const { return *stlNormal_; }
  // The style being edited: the preview's font and colour.
  const FontSpec &previewFont() const { return preview_; }
  // The colour the swatch shows.
  TColor swatchColor() const;

 public slots:
  void lbStylesClick();
  void cbFNameChange();
  void cbFSizeChange();
  void btnBoldClick();
  void btnItalicClick();
  void btnUnderClick();
  void btnColorClick();
  void SpectrMouseMove(qm::TColor color);
  void SpectrMouseUp(qm::TColor color);
  void btnAddClick();
  void btnChangeClick();
  void btnDeleteClick();

 private:
  explicit TfrmStyleEditor(QWidget *parent);
  void build();
  void fillList();
  void showPreview();
  // Adds the style the controls and the preview hold, with `size`.
  bool addFromControls(int32_t size);

  TStyles *stlNormal_ = nullptr;
  FontSpec preview_;
  StyleControls controls_;

  QListWidget *lbStyles_ = nullptr;
  QLabel *previewPanel_ = nullptr;
  QLineEdit *edName_ = nullptr;
};

}  // namespace qm
