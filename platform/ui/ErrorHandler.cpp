/*
 * Holds the application title and turns an escaped exception into an error box. handleException
 * rethrows it to learn its type, drops EAbort silently, takes a message from the other types, and
 * shows it through errorBoxText and showErrorBox.
 */
#include "platform/ui/ErrorHandler.h"

#include "platform/base/Exceptions.h"
#include "platform/ui/Seams.h"

namespace qm {
namespace {
QString &title() {
  static QString t = QStringLiteral("QuartzMint");
  return t;
}
}  // namespace

QString applicationTitle() { return title(); }
void setApplicationTitle(const QString &t) { title() = t; }

QString errorBoxText(const QString &message) {
  // Compared by code unit: "Failed" becomes "Failed.", while "Failed." and "Failed)" stay as they
  // are, since ')' sorts before '.'.
  if (!message.isEmpty() && message.back() > QLatin1Char('.')) return message + QLatin1Char('.');
  return message;
}

void showErrorBox(const QString &text) { seams().messageBox(text, applicationTitle(), MsgIcon::Error, MsgButtons::Ok); }

void handleException(std::exception_ptr e) {
  QString message;
  try {
    std::rethrow_exception(e);
  } catch (const EAbort &) {
    return;
  } catch (const Exception &ex) {
    message = ex.message();
  } catch (const std::bad_alloc &) {
    message = QStringLiteral("Out of memory");
  } catch (const std::exception &ex) {
    message = QString::fromUtf8(ex.what());
  } catch (...) {
    message = QStringLiteral("Unknown error");
  }
  showErrorBox(errorBoxText(message));
}

}  // namespace qm
