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

// Routines that run in the application's constructor, once the GUI is up, in
// the order they were added (libraries add theirs from static initialisers).
// One added after the application exists runs at once.
void addStartupRoutine(void (*routine)());

// Opens the program's help (the page DOCS/index.htm in the program's folder)
// for a help context; the page serves every context.
void showHelpContext(int context);

// Substitutes the Windows font names that stored styles use with the
// metric-compatible Liberation families.
void installFontSubstitutions();

}  // namespace qm
