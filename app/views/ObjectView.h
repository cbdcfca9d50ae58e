#pragma once
// A view that shows one kind of object on a page of the project window's
// notebook.
namespace qm {

class TProject;
class TqmObject;

class ObjectView {
 public:
  virtual ~ObjectView() = default;
  // Shows `object`, which is of the view's kind and belongs to `project`.
  virtual void ShowObject(const TqmObject &object, const TProject &project) = 0;

 protected:
  ObjectView() = default;
  ObjectView(const ObjectView &) = default;
  ObjectView &operator=(const ObjectView &) = default;
};

}  // namespace qm
