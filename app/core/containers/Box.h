#pragma once
// TBox: a panel whose child controls come from the layouts of its class and
// of every class between TBox and it, ancestors first. Boxes are made in two
// phases by TBox::create<T>(), because the class chain is only known once the
// object is complete.
#include <QWidget>
#include <memory>

#include "platform/ui/ClassRegistry.h"

namespace qm {

class TBox : public QWidget {
  Q_OBJECT
  Q_PROPERTY(TAlignment Alignment READ alignment WRITE setAlignment)
  Q_PROPERTY(TBevelCut BevelInner READ bevelInner WRITE setBevelInner)
  Q_PROPERTY(TBevelCut BevelOuter READ bevelOuter WRITE setBevelOuter)
  Q_PROPERTY(int BevelWidth READ bevelWidth WRITE setBevelWidth)
  Q_PROPERTY(int BorderWidth READ borderWidth WRITE setBorderWidth)
  Q_PROPERTY(TBorderStyle BorderStyle READ borderStyle WRITE setBorderStyle)
  Q_PROPERTY(uint Color READ color WRITE setColor)

 public:
  enum TAlignment { taLeftJustify, taRightJustify, taCenter };
  Q_ENUM(TAlignment)
  enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
  Q_ENUM(TBevelCut)
  enum TBorderStyle { bsNone, bsSingle };
  Q_ENUM(TBorderStyle)

  // Use create<T>(); the constructor alone reads no layout.
  explicit TBox(QWidget *parent = nullptr);
  ~TBox() override;

  // Builds a T owned by `owner`: its parent when the owner is a widget,
  // otherwise a parentless widget the owner deletes. Raises EResNotFound
  // (and frees the half-built box) when no class of the chain has a layout.
  template <class T>
  static T *create(QObject *owner) {
    auto *parent = qobject_cast<QWidget *>(owner);
    std::unique_ptr<T> box = makeFinal<T>(parent);
    box->construct();
    T *raw = box.release();
    if (!parent && owner) ownWidget(owner, raw);
    return raw;
  }
  // The same for a box without an owner.
  template <class T>
  static std::unique_ptr<T> make() {
    std::unique_ptr<T> box = makeFinal<T>(nullptr);
    box->construct();
    return box;
  }

  TAlignment alignment() const { return alignment_; }
  void setAlignment(TAlignment a) { alignment_ = a; }
  TBevelCut bevelInner() const { return bevelInner_; }
  void setBevelInner(TBevelCut b);
  TBevelCut bevelOuter() const { return bevelOuter_; }
  void setBevelOuter(TBevelCut b);
  int bevelWidth() const { return bevelWidth_; }
  void setBevelWidth(int w);
  int borderWidth() const { return borderWidth_; }
  void setBorderWidth(int w);
  TBorderStyle borderStyle() const { return borderStyle_; }
  void setBorderStyle(TBorderStyle s);
  uint color() const { return color_; }
  void setColor(uint c);

 signals:
  // OnCreate: once, after the layout has been read.
  void created();
  // OnDestroy: at the start of destruction, while the children live.
  void destroying();
  // OnResize.
  void resized();

 protected:
  // Own setup that needs the children; runs before OnCreate.
  virtual void layoutRead() {}
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void fireDestroyOnce();

 private:
  // The most derived class of every box: it fires OnDestroy before any
  // member of T is destroyed.
  template <class T>
  class Final final : public T {
   public:
    using T::T;
    ~Final() override { this->fireDestroyOnce(); }
  };
  template <class T>
  static std::unique_ptr<T> makeFinal(QWidget *parent) {
    return std::unique_ptr<T>(new Final<T>(parent));
  }

  void construct();
  void updateMargins();

  TAlignment alignment_ = taCenter;
  TBevelCut bevelInner_ = bvNone;
  TBevelCut bevelOuter_ = bvRaised;
  int bevelWidth_ = 1;
  int borderWidth_ = 0;
  TBorderStyle borderStyle_ = bsNone;
  uint color_;
  bool destroyFired_ = false;
};

// Registers a box class for layouts, made through TBox::create.
#define QM_REGISTER_BOX(T) \
  QM_REGISTER_FACTORY(#T, [](QObject *owner) -> QObject * { return ::qm::TBox::create<T>(owner); })

}  // namespace qm
