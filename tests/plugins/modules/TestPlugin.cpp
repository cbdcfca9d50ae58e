// A small plug-in for testing the host against real libraries. Each build
// picks its display name and what Start does through compile definitions:
//   QM_TEST_NAME       the display name
//   QM_TEST_CANCEL     Start leaves the file alone and returns 0
//   QM_TEST_FAIL       Start fails with "Cannot open file <exchange file>"
//   QM_TEST_NO_START   the library lacks Start
//   QM_TEST_NO_GET_NAME the library lacks GetName
#include "app/core/plugin/PluginEntry.h"
#include "platform/Exceptions.h"

#ifndef QM_TEST_NO_START
namespace {

bool edit([[maybe_unused]] const QString &exchangeFile) {
#if defined(QM_TEST_FAIL)
  throw qm::EFOpenError(exchangeFile);
#else
  return false;
#endif
}

}  // namespace

QM_PLUGIN_EXPORT unsigned char Start(const char *exchangeFile, const char **errorText) {
  return qm::runPluginStart(exchangeFile, errorText, edit);
}
#endif

#ifndef QM_TEST_NO_GET_NAME
QM_PLUGIN_EXPORT void GetName(const char **displayName) {
  qm::reportPluginName(displayName, QM_TEST_NAME);
}
#endif

QM_PLUGIN_EXPORT void About() {}
