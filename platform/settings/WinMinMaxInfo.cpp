/*
 * The eight limits live in one array indexed by Limit. setValue and Assign emit changed() only
 * when something differs, and Assign emits it once for all eight.
 */
#include "platform/settings/WinMinMaxInfo.h"

#include <algorithm>

namespace qm {

void TWinMinMaxInfo::setValue(Limit limit, int value) {
  if (values_[limit] == value) return;
  values_[limit] = value;
  emit changed();
}

bool TWinMinMaxInfo::isDefault() const {
  return std::all_of(values_.begin(), values_.end(), [](int v) { return v == 0; });
}

void TWinMinMaxInfo::Assign(const TWinMinMaxInfo &source) {
  if (&source == this || source.values_ == values_) return;
  values_ = source.values_;
  emit changed();
}

}  // namespace qm
