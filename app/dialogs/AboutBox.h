#pragma once
// TAboutBox: the program's about box. Typing the access word while it is
// open rolls the credits over the caption panel until the box closes.
#include <QDialog>
#include <cstdint>
#include <memory>

class QLabel;

namespace qm {

class TKitLabel;
class TSecretPanel;

// The maker's addresses the link labels open.
extern const char kMakerHomePage[];
extern const char kMakerMail[];

class TAboutBox : public QDialog {
  Q_OBJECT
  Q_PROPERTY(int HelpContext READ helpContext WRITE setHelpContext)
 public:
  explicit TAboutBox(QWidget *parent = nullptr);

  int helpContext() const { return helpContext_; }
  void setHelpContext(int context) { helpContext_ = context; }
  // The position in the access word the next key press must match.
  uint8_t keyIndex() const { return keyIndex_; }

  // Every key press in the box comes here before the focused control.
  void FormKeyPress(QChar key);

 public slots:
  void lbHomePageClick();
  void lbEMailClick();
  void lHomeMouseEnter();
  void lHomeMouseLeave();
  void lEMailMouseEnter();
  void lEMailMouseLeave();

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void FormCreate();
  void ShowCredits();

  TSecretPanel *secret_ = nullptr;
  TKitLabel *lHome_ = nullptr;
  TKitLabel *lEMail_ = nullptr;
  QLabel *imIcon_ = nullptr;
  int helpContext_ = 0;
  uint8_t keyIndex_ = 1;
};

// Shows a fresh about box modally and frees it when it closes.
void ShowAboutBox();

}  // namespace qm
