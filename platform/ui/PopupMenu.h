#pragma once
// A pop-up menu that knows how it lines up with the point it pops up at
// (its left edge, its right edge or its middle there), whether a control
// may pop it up by itself, and which control popped it up last.
#include <QMenu>
#include <QPointer>

namespace qm {

class TPopupMenu : public QMenu {
  Q_OBJECT
  Q_PROPERTY(TPopupAlignment Alignment READ alignment WRITE setAlignment)
  Q_PROPERTY(bool AutoPopup READ autoPopup WRITE setAutoPopup)

 public:
  enum TPopupAlignment { paLeft, paRight, paCenter };
  Q_ENUM(TPopupAlignment)

  explicit TPopupMenu(QWidget *parent = nullptr);

  TPopupAlignment alignment() const { return alignment_; }
  void setAlignment(TPopupAlignment a) { alignment_ = a; }
  bool autoPopup() const { return autoPopup_; }
  void setAutoPopup(bool on) { autoPopup_ = on; }
  // The control that popped the menu up last, or null.
  QObject *popupComponent() const { return popupComponent_; }
  void setPopupComponent(QObject *component) { popupComponent_ = component; }

  // The alignment of any menu: a plain QMenu lines up by its left edge.
  static TPopupAlignment alignmentOf(const QMenu *menu);
  static bool autoPopupOf(const QMenu *menu);
  // Where the menu's top-left corner goes for it to line up with `point`.
  static QPoint popupOrigin(const QMenu *menu, QPoint point);

 private:
  TPopupAlignment alignment_ = paLeft;
  bool autoPopup_ = true;
  QPointer<QObject> popupComponent_;
};

}  // namespace qm
