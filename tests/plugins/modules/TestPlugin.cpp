// A small plug-in for testing the host against real libraries. Each build
// picks its display name and what Start does through compile definitions:
//   QM_TEST_NAME        the display name
//   QM_TEST_KIND        kind code of the object in the exchange file
//   QM_TEST_TAG         Start appends this to the object's name, rewrites
//                       the file and returns 1
//   QM_TEST_TRUNCATE    as QM_TEST_TAG, but the rewritten record is cut: to
//                       the length in the environment variable QM_TEST_KEEP,
//                       or by its last byte
//   QM_TEST_CANCEL      Start leaves the file alone and returns 0
//   QM_TEST_FAIL        Start fails with "Cannot open file <exchange file>"
//   QM_TEST_NO_START    the library lacks Start
//   QM_TEST_NO_GET_NAME the library lacks GetName
#include "app/core/model/ObjectFactory.h"
#include "app/core/plugin/ExchangeFile.h"
#include "app/core/plugin/PluginEntry.h"
#include "platform/base/Exceptions.h"
#include "platform/io/FileIO.h"

#include <algorithm>

#ifndef QM_TEST_NO_START
namespace {

bool edit([[maybe_unused]] const QString &exchangeFile) {
#if defined(QM_TEST_FAIL)
  throw qm::EFOpenError(exchangeFile);
#elif defined(QM_TEST_TAG)
  const std::unique_ptr<qm::TqmObject> object = qm::createObject(QM_TEST_KIND);
  qm::readExchangeFile(exchangeFile, *object);
  object->Name += QM_TEST_TAG;
#if defined(QM_TEST_TRUNCATE)
  qm::ByteWriter out;
  object->saveToStream(out, qm::RecordForm::Full);
  std::vector<uint8_t> bytes = out.take();
  bool ok = false;
  const qsizetype keep = qEnvironmentVariableIntValue("QM_TEST_KEEP", &ok);
  bytes.resize(ok ? std::min(static_cast<size_t>(keep), bytes.size()) : bytes.size() - 1);
  qm::saveFileAtomic(exchangeFile, bytes);
#else
  qm::writeExchangeFile(exchangeFile, *object);
#endif
  return true;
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
QM_PLUGIN_EXPORT void GetName(const char **displayName) { qm::reportPluginName(displayName, QM_TEST_NAME); }
#endif

QM_PLUGIN_EXPORT void About() {}
