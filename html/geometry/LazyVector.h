#pragma once
// A vector that costs one pointer until its first element: most sections
// hold no images or controls, and a page may hold half a million sections.
#include <memory>
#include <vector>

namespace qm {

template <typename T>
class LazyVector {
 public:
  const std::vector<T> &items() const { return items_ ? *items_ : none(); }
  void push_back(T item) {
    if (!items_) items_ = std::make_unique<std::vector<T>>();
    items_->push_back(std::move(item));
  }

 private:
  static const std::vector<T> &none() {
    static const std::vector<T> empty;
    return empty;
  }

  std::unique_ptr<std::vector<T>> items_;
};

}  // namespace qm
