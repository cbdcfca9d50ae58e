#pragma once
#include <QApplication>

namespace qm {

// The application object. Its notify() is only a last net: handlers run their
// bodies through guarded(); anything that still escapes goes to the same
// error handler instead of ending the program.
class Application : public QApplication {
  Q_OBJECT
 public:
  Application(int &argc, char **argv);
  bool notify(QObject *receiver, QEvent *event) override;
};

// Substitutes the Windows font names that stored styles use with the
// metric-compatible Liberation families.
void installFontSubstitutions();

}  // namespace qm
