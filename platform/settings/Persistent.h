#pragma once
// Objects that a component owns as the value of one of its properties (a
// font, a set of size limits, a list of items), as opposed to components
// that a property merely names. The property storage keeps their own
// properties nested under the owner's property; a component is stored by
// its name.
#include <QObject>
#include <functional>
#include <memory>
#include <vector>

namespace qm {

class TPersistent : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

 signals:
  // What the object holds has changed.
  void changed();
};

class TCollection;

// One item of a collection; its properties are the item's values.
class TCollectionItem : public TPersistent {
  Q_OBJECT

 public:
  TCollectionItem() = default;
  TCollection *collection() const { return collection_; }
  // The item's place in its collection, -1 outside one.
  int index() const;

 private:
  friend class TCollection;
  TCollection *collection_ = nullptr;
};

// An ordered list of items of one class, which it makes and owns.
class TCollection : public TPersistent {
  Q_OBJECT

 public:
  using ItemFactory = std::function<std::unique_ptr<TCollectionItem>()>;
  explicit TCollection(ItemFactory makeItem, QObject *owner = nullptr);
  ~TCollection() override;

  int count() const { return int(items_.size()); }
  TCollectionItem *item(int index) const;
  TCollectionItem *Add();
  void Clear();
  // Changes between these tell of themselves once, at the outermost end.
  void BeginUpdate();
  void EndUpdate();

 private:
  void Changed();

  ItemFactory makeItem_;
  std::vector<std::unique_ptr<TCollectionItem>> items_;
  int updating_ = 0;
  bool changedWhileUpdating_ = false;
};

}  // namespace qm
