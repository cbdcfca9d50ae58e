// Docking of children along their parent's sides, kept up as the parent
// and its children change.
#include <QEvent>
#include <set>

#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Layout.h"

namespace qm {
namespace {

class Aligner : public QObject {
 public:
  // One aligner per parent. It watches the parent and each docked child, so a resize, show or hide
  // of either realigns the parent.
  explicit Aligner(QWidget *parent) : QObject(parent) { markInternal(this); }
  bool eventFilter(QObject *watched, QEvent *event) override {
    switch (event->type()) {
      case QEvent::Resize:
      case QEvent::Show:
      case QEvent::Hide:
      case QEvent::ShowToParent:
      case QEvent::HideToParent: {
        auto *w = static_cast<QWidget *>(watched);
        // An event on the parent realigns the parent itself; an event on a docked child realigns
        // that child's parent.
        realign(w == parent() ? w : w->parentWidget());
        break;
      }
      default: break;
    }
    // Returns false so every event still reaches its target.
    return false;
  }
};

Aligner *alignerOf(QWidget *parent) {
  // Reuses an existing aligner, so the parent never gets a second filter.
  for (QObject *c : parent->children())
    if (auto *a = dynamic_cast<Aligner *>(c)) return a;
  auto *a = new Aligner(parent);
  parent->installEventFilter(a);
  return a;
}

}  // namespace

void setAlign(QWidget *w, Align align) {
  w->setProperty("qmAlign", static_cast<int>(align));
  // A widget without a parent only records its alignment; it is docked once realign runs on a
  // parent.
  if (QWidget *parent = w->parentWidget()) {
    Aligner *a = alignerOf(parent);
    w->installEventFilter(a);
    realign(parent);
  }
}

Align alignOf(const QWidget *w) { return static_cast<Align>(w->property("qmAlign").toInt()); }

void realign(QWidget *parent) {
  if (!parent) return;
  // setGeometry on a child sends it a Resize event, which the aligner turns into another realign
  // of this parent. The busy set cuts that recursion short.
  static std::set<QWidget *> busy;
  if (busy.count(parent)) return;
  busy.insert(parent);
  QRect r = parent->contentsRect();
  // All Top children are laid out first, then all Bottom, Left, Right and finally Client, each
  // kind in child order. Each child shrinks `r`. Example: in a 200x100 contents rectangle, a Top
  // child of height 20 gets (0,0,200,20). A Bottom child of height 30 gets y = 99 + 1 - 30 = 70.
  // The Client child then gets (0,20,200,50).
  for (Align kind : {Align::Top, Align::Bottom, Align::Left, Align::Right, Align::Client}) {
    for (QObject *c : parent->children()) {
      auto *w = qobject_cast<QWidget *>(c);
      if (!w || w->isWindow() || w->isHidden() || alignOf(w) != kind) continue;
      switch (kind) {
        case Align::Top:
          w->setGeometry(r.left(), r.top(), r.width(), w->height());
          r.setTop(r.top() + w->height());
          break;
        case Align::Bottom:
          w->setGeometry(r.left(), r.bottom() + 1 - w->height(), r.width(), w->height());
          r.setBottom(r.bottom() - w->height());
          break;
        case Align::Left:
          w->setGeometry(r.left(), r.top(), w->width(), r.height());
          r.setLeft(r.left() + w->width());
          break;
        case Align::Right:
          w->setGeometry(r.right() + 1 - w->width(), r.top(), w->width(), r.height());
          r.setRight(r.right() - w->width());
          break;
        // When the other children have used up the space, Client gets a zero size at r's top-left.
        case Align::Client: w->setGeometry(r.normalized().isValid() ? r : QRect(r.topLeft(), QSize(0, 0))); break;
        case Align::None: break;
      }
    }
  }
  busy.erase(parent);
}

}  // namespace qm
