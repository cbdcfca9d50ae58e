#pragma once
// A page: the whole HTML text of one web page, line ends included.
#include <string>

#include "app/core/model/QmObject.h"

namespace qm {

class TqmPage final : public TqmObject {
 public:
  TqmPage() = default;
  TqmPage(const TqmPage &) = default;
  TqmPage &operator=(const TqmPage &) = default;

  int32_t kindCode() const override { return kind::Page; }
  void saveToStream(ByteWriter &out, RecordForm form) const override;
  void loadFromStream(ByteReader &in, RecordForm form) override;
  void assign(const TqmObject &source) override;

  std::string ReservedText;
  std::string HTML;
  ReservedBytes ReservedBlock{};
};

}  // namespace qm
