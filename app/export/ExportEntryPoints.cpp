/*
 * Fills the project window's entry-point table with this module's GIF, JPEG and BMP export dialogs
 * and the publish wizard.
 */
#include "app/export/ExportEntryPoints.h"

#include "app/export/ExportDialog.h"
#include "app/export/PublishWizard.h"
#include "app/windows/ProjectEntryPoints.h"

namespace qm {

void installExportEntryPoints() {
  ProjectEntryPoints &points = projectEntryPoints();
  points.ShowGIFExport = ShowGIFExport;
  points.ShowJPEGExport = ShowJPEGExport;
  points.ShowBMPExport = ShowBMPExport;
  points.Publish = PublishProject;
}

}  // namespace qm
