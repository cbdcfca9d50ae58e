#pragma once
// Rules of the project file that do not need a project.
#include <QString>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/model/RecordForm.h"
#include "platform/text/StringList.h"

namespace qm {

inline constexpr std::string_view kProjectSignature = "QUARTZMINT STORAGE";
inline constexpr std::string_view kOldProjectSignature = "Quartz Mint Stream";

// The old form for a name whose extension is ".tqm" in any case, else the
// full form.
RecordForm projectFormForName(const QString &fileName);

}  // namespace qm
