#pragma once

namespace qm {

// Makes the project window's export commands and Publish run the export
// dialogs and the publish wizard.
void installExportEntryPoints();

}  // namespace qm
