// The INI reader on arbitrary bytes: unchanged text must write back byte for
// byte, and a written value must read back, whatever surrounds it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/settings/IniDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string_view text(reinterpret_cast<const char *>(data), size);
  qm::IniDocument doc = qm::IniDocument::parse(text);
  if (doc.bytes() != text) std::abort();
  for (const auto &section : doc.readSections()) {
    for (const auto &key : doc.readSection(section)) (void)doc.readInteger(section, key, 0);
  }
  try {
    doc.writeString("[main]", "NormPos", "1,2,3,4");
    doc.writeString("x", "k", "v");
    doc.eraseSection("x");
  } catch (const qm::EIniFileError &) {
    std::abort();
  }
  if (qm::IniDocument::parse(doc.bytes()).readString("[main]", "NormPos", "") != "1,2,3,4") std::abort();
  return 0;
}
