// The exports of the banner plug-in: it edits banners.
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>

#include "plugins/standard/BannerDialog.h"
#include "app/core/model/QmBanner.h"
#include "app/core/plugin/ExchangeFile.h"
#include "app/core/plugin/PluginEntry.h"
#include "platform/ui/Seams.h"

namespace {

constexpr char kDisplayName[] = "Standard Banner";

// The library's version information, as the freedesktop.org package note
// (owner "FDO", type 0xcafe1a7e, JSON text) that `readelf -n` prints.
constexpr char kVersionJson[] = R"({"type":"qmp","name":"standard","version":"1.0.0.102",)"
                                R"("fileDescription":"Standard Button Library","fileVersion":"1.0.0.102"})";

struct VersionNote {
  uint32_t nameSize;
  uint32_t descSize;
  uint32_t type;
  std::array<char, 4> name;
  std::array<char, (sizeof(kVersionJson) + 3) / 4 * 4> desc;
};

constexpr VersionNote makeVersionNote() {
  VersionNote note{4, sizeof(kVersionJson), 0xcafe1a7e, {'F', 'D', 'O', '\0'}, {}};
  for (size_t i = 0; i < sizeof(kVersionJson); ++i) note.desc[i] = kVersionJson[i];
  return note;
}

[[gnu::used, gnu::section(".note.package")]] alignas(4) const VersionNote kVersionNote = makeVersionNote();

bool editExchangeFile(const QString &exchangeFile) {
  qm::TqmBanner banner;
  qm::readExchangeFile(exchangeFile, banner);
  if (!qm::EditBanner(banner)) return false;
  qm::writeExchangeFile(exchangeFile, banner);
  return true;
}

}  // namespace

QM_PLUGIN_EXPORT unsigned char Start(const char *exchangeFile, const char **errorText) noexcept {
  return qm::runPluginStart(exchangeFile, errorText, editExchangeFile);
}

QM_PLUGIN_EXPORT void GetName(const char **displayName) noexcept { qm::reportPluginName(displayName, kDisplayName); }

QM_PLUGIN_EXPORT void About() noexcept {
  try {
    qm::seams().messageBox(QStringLiteral("QuartzMint Plugin.\nFree software: you may use, copy and share it."),
                           QStringLiteral("QuartzMint"), qm::MsgIcon::Information, qm::MsgButtons::Ok);
  } catch (...) {
    // Nothing may leave an export; the box is all About does.
  }
}
