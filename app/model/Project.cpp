/*
 * Keeps a project's groups and objects, and sets the modified flag only when a call actually
 * changes something.
 */
#include "app/model/Project.h"

#include <algorithm>

namespace qm {

TProject::TProject() : fileName_(QStringLiteral("noname.qm1")) {}

bool TProject::addGroup(const std::string &name) {
  // Refusing duplicates keeps each name once in groups_; loading drops repeated names the same
  // way.
  if (std::find(groups_.begin(), groups_.end(), name) != groups_.end()) return false;
  groups_.push_back(name);
  modified_ = true;
  return true;
}

void TProject::renameGroup(const std::string &oldName, const std::string &newName) {
  // Renaming to the same name returns early, so it never marks the project modified.
  if (oldName == newName) return;
  for (std::string &g : groups_) {
    if (g == oldName) {
      g = newName;
      modified_ = true;
    }
  }
  for (const auto &obj : objects_) {
    if (obj->Group == oldName) {
      obj->Group = newName;
      modified_ = true;
    }
  }
}

void TProject::deleteGroup(const std::string &name) {
  auto g = std::find(groups_.begin(), groups_.end(), name);
  if (g != groups_.end()) {
    groups_.erase(g);
    modified_ = true;
  }
  const size_t before = objects_.size();
  // The group's objects are discarded even when no group of that name was listed.
  std::erase_if(objects_, [&](const auto &obj) { return obj->Group == name; });
  if (objects_.size() != before) modified_ = true;
}

TqmObject &TProject::addObject(const std::string &group, std::unique_ptr<TqmObject> object) {
  object->Group = group;
  objects_.push_back(std::move(object));
  modified_ = true;
  // Objects are held by unique_ptr, so this reference stays valid while the vector grows, until
  // the object is removed.
  return *objects_.back();
}

std::unique_ptr<TqmObject> TProject::removeObject(const TqmObject *object) {
  auto it = std::find_if(objects_.begin(), objects_.end(), [&](const auto &o) { return o.get() == object; });
  if (it == objects_.end()) return nullptr;
  std::unique_ptr<TqmObject> taken = std::move(*it);
  objects_.erase(it);
  modified_ = true;
  return taken;
}

void TProject::renameObject(TqmObject &object, const std::string &name) {
  if (object.Name == name) return;
  object.Name = name;
  modified_ = true;
}

}  // namespace qm
