#pragma once
// TModuleBox: a non-visual component whose owned components come from the
// layouts of its class chain below TModuleBox, ancestors first. It keeps its
// design size and offset as stored pseudo-properties.
#include <QObject>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

namespace qm {

class TModuleBox : public QObject {
  Q_OBJECT
  Q_PROPERTY(int Left MEMBER left_)
  Q_PROPERTY(int Top MEMBER top_)
  Q_PROPERTY(int Width MEMBER width_)
  Q_PROPERTY(int Height MEMBER height_)
  Q_PROPERTY(int HorizontalOffset MEMBER horizontalOffset_)
  Q_PROPERTY(int VerticalOffset MEMBER verticalOffset_)

 public:
  // Use create<T>(); the constructor alone reads no layout.
  explicit TModuleBox(QObject *owner = nullptr);
  ~TModuleBox() override;

  // Builds a T owned by `owner`. Raises EResNotFound (and frees the
  // half-built object) when a derived class has no layout in its chain.
  template <class T>
  static T *create(QObject *owner) {
    std::unique_ptr<T> box(new Final<T>(owner));
    box->construct();
    return box.release();
  }
  template <class T>
  static std::unique_ptr<T> make() {
    std::unique_ptr<T> box(new Final<T>(nullptr));
    box->construct();
    return box;
  }

  int left() const { return left_; }
  int top() const { return top_; }
  int width() const { return width_; }
  int height() const { return height_; }
  int horizontalOffset() const { return horizontalOffset_; }
  int verticalOffset() const { return verticalOffset_; }
  void setDesignSize(int width, int height) {
    width_ = width;
    height_ = height;
  }
  void setDesignOffset(int horizontal, int vertical) {
    horizontalOffset_ = horizontal;
    verticalOffset_ = vertical;
  }

 signals:
  void created();
  void destroying();

 protected:
  virtual void layoutRead() {}
  void fireDestroyOnce();

 private:
  template <class T>
  class Final final : public T {
   public:
    using T::T;
    ~Final() override { this->fireDestroyOnce(); }
  };

  void construct();

  int left_ = 0;
  int top_ = 0;
  int width_ = 0;
  int height_ = 0;
  int horizontalOffset_ = 0;
  int verticalOffset_ = 0;
  bool destroyFired_ = false;
};

// The pseudo-properties a written layout stores for `self`, in the order
// Height, HorizontalOffset, VerticalOffset, Width: sizes when there is no
// ancestor or they differ from it; offsets when they differ from the
// ancestor or, without one, are non-zero.
std::vector<std::pair<QString, int>> writeLayoutProperties(const TModuleBox &self, const TModuleBox *ancestor);

// Registers a module box class for layouts, made through TModuleBox::create.
#define QM_REGISTER_MODULE_BOX(T) \
  QM_REGISTER_FACTORY(#T, [](QObject *owner) -> QObject * { return ::qm::TModuleBox::create<T>(owner); })

}  // namespace qm
