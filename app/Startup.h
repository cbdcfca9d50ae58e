#pragma once
// The program from its start to its end, in order: prepareUnits() once the
// application object exists, then startProgram() (splash window, plug-ins,
// main window), the message loop, and endProgram() after the main window is
// gone.
#include <QString>
#include <functional>
#include <memory>

namespace qm {

class TfrmQuartzMint;

// The program's icon, the colour-picking cursor (screen cursor 11) and the
// GIF picture format.
void prepareUnits();

// Shows the splash window, loads the plug-ins kind by kind with the splash
// reporting each, makes the main window and frees the splash; returns the
// main window, shown. `status` sees every status line the splash shows.
std::unique_ptr<TfrmQuartzMint> startProgram(const std::function<void(const QString &)> &status = {});

// Unloads every plug-in library and unregisters the GIF picture format.
void endProgram();

}  // namespace qm
