#include "app/core/plugin/PluginEntry.h"

#include <QFile>
#include <new>
#include <string>

#include "platform/base/Exceptions.h"

namespace qm {
namespace {

// The last failure's text; the host copies it before calling again.
std::string &lastError() {
  static std::string text;
  return text;
}

}  // namespace

unsigned char runPluginStart(const char *exchangeFile, const char **errorText,
                             const std::function<bool(const QString &)> &edit) noexcept {
  if (errorText) *errorText = nullptr;
  std::string &error = lastError();
  error.clear();
  try {
    if (!exchangeFile) throw EFOpenError(QString());
    return edit(QFile::decodeName(exchangeFile)) ? 1 : 0;
  } catch (const EAbort &) {
    return 0;
  } catch (const std::bad_alloc &) {
    error = "Out of memory";
  } catch (const std::exception &e) {
    error = e.what();  // our exceptions give their message as UTF-8
  } catch (...) {
    error = "Unknown error";
  }
  // A failure always carries a text, so the host can tell it from a cancel.
  if (error.empty()) error = "Unknown error";
  if (errorText) *errorText = error.c_str();
  return 0;
}

void reportPluginName(const char **displayName, const char *name) noexcept {
  if (displayName) *displayName = name;
}

}  // namespace qm
