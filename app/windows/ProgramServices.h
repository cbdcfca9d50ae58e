#pragma once
// The services of the running program: the loaded plug-in host and the real
// dialogs. Windows built from a layout by class name get these too.
#include "app/windows/ProjectServices.h"

namespace qm {

ProjectServices &programServices();

}  // namespace qm
