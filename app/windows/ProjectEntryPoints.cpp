/*
 * Returns one shared set of entry points, created on first call.
 */
#include "app/windows/ProjectEntryPoints.h"

namespace qm {

ProjectEntryPoints &projectEntryPoints() {
  static ProjectEntryPoints points;
  return points;
}

}  // namespace qm
