#pragma once
// The plug-in side of the exports. Each export body runs through these
// helpers so that no exception crosses the C boundary: a failure's message is
// kept in the plug-in's own memory and handed to the host as text, which the
// host raises again and shows with its own error handler.
#include <QString>
#include <functional>

#include "app/core/plugin/QuartzMintPlugin.h"

namespace qm {

// Start's body. `edit` gets the exchange file's name and returns whether it
// rewrote the file. Every exception is caught: its message goes to
// *errorText (valid until the next call) and the result is 0. A silent abort
// counts as a cancel: result 0, no text.
unsigned char runPluginStart(const char *exchangeFile, const char **errorText,
                             const std::function<bool(const QString &exchangeFile)> &edit) noexcept;

// GetName's body: hands out `name`, which must outlive the library's use.
void reportPluginName(const char **displayName, const char *name) noexcept;

}  // namespace qm
