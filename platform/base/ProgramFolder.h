#pragma once
#include <QString>

namespace qm {

// The folder of the running program, with a trailing '/'. Taken from
// /proc/self/exe, so a plug-in names its host's folder too; the environment
// variable QUARTZMINT_HOME, when set, overrides it (tests use this).
QString programFolder();

}  // namespace qm
