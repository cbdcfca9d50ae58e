// The exports of the banner plug-in: it edits banners.
#include <QString>

#include "plugins/standard/BannerDialog.h"
#include "app/core/model/QmBanner.h"
#include "app/core/plugin/ExchangeFile.h"
#include "app/core/plugin/PluginEntry.h"
#include "platform/ui/Seams.h"

namespace {

constexpr char kDisplayName[] = "Standard Banner";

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

QM_PLUGIN_EXPORT void GetName(const char **displayName) noexcept {
  qm::reportPluginName(displayName, kDisplayName);
}

QM_PLUGIN_EXPORT void About() noexcept {
  try {
    qm::seams().messageBox(
        QStringLiteral("QuartzMint Plugin.\nFree software: you may use, copy and share it."),
        QStringLiteral("QuartzMint"), qm::MsgIcon::Information, qm::MsgButtons::Ok);
  } catch (...) {
    // Nothing may leave an export; the box is all About does.
  }
}
