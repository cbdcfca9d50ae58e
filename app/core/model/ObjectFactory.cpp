#include "app/core/model/ObjectFactory.h"

#include "app/core/model/QmBanner.h"
#include "app/core/model/QmButton.h"
#include "app/core/model/QmImage.h"
#include "app/core/model/QmLabel.h"
#include "app/core/model/QmPage.h"

namespace qm {

std::unique_ptr<TqmObject> createObject(int32_t kindCode) {
  switch (kindCode) {
    case kind::Button: return std::make_unique<TqmButton>();
    case kind::Label: return std::make_unique<TqmLabel>();
    case kind::Image: return std::make_unique<TqmImage>();
    case kind::Banner: return std::make_unique<TqmBanner>();
    case kind::Page: return std::make_unique<TqmPage>();
    default: return nullptr;
  }
}

}  // namespace qm
