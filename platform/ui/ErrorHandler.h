#pragma once
// The application's error handler. Qt does not carry exceptions through its
// event loop, so every handler body runs inside guarded(), which hands what
// escapes to handleException(): a silent abort is dropped, anything else is
// shown in an error box titled with the application title.
#include <QString>
#include <exception>
#include <utility>

namespace qm {

QString applicationTitle();
void setApplicationTitle(const QString &title);

// The text shown for an exception message: "." is appended when the last
// character sorts after ".".
QString errorBoxText(const QString &message);

// An error box with an OK button and the application title, as the program
// shows for errors it detects itself ("No selected item in project.").
void showErrorBox(const QString &text);

void handleException(std::exception_ptr e);

template <class F>
void guarded(F &&f) {
  try {
    std::forward<F>(f)();
  } catch (...) {
    handleException(std::current_exception());
  }
}

}  // namespace qm
