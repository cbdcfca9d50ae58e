/*
 * A collection owns its items through unique pointers and gives each new item a pointer back to
 * it. Add and Clear report through Changed(), which emits changed() at once, or only once at the
 * outermost EndUpdate when called between BeginUpdate and EndUpdate.
 */
#include "platform/settings/Persistent.h"

#include <algorithm>

namespace qm {

int TCollectionItem::index() const {
  if (!collection_) return -1;
  for (int i = 0; i < collection_->count(); ++i)
    if (collection_->item(i) == this) return i;
  return -1;
}

TCollection::TCollection(ItemFactory makeItem, QObject *owner) : TPersistent(owner), makeItem_(std::move(makeItem)) {}

TCollection::~TCollection() = default;

TCollectionItem *TCollection::item(int index) const {
  return index >= 0 && index < count() ? items_[size_t(index)].get() : nullptr;
}

TCollectionItem *TCollection::Add() {
  items_.push_back(makeItem_());
  TCollectionItem *added = items_.back().get();
  added->collection_ = this;
  Changed();
  return added;
}

void TCollection::Clear() {
  if (items_.empty()) return;
  items_.clear();
  Changed();
}

void TCollection::BeginUpdate() { ++updating_; }

void TCollection::EndUpdate() {
  // An EndUpdate with no open BeginUpdate does nothing.
  if (updating_ == 0 || --updating_ > 0 || !changedWhileUpdating_) return;
  changedWhileUpdating_ = false;
  emit changed();
}

void TCollection::Changed() {
  if (updating_ > 0) changedWhileUpdating_ = true;
  else emit changed();
}

}  // namespace qm
