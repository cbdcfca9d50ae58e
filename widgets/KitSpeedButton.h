/*
 * Declares the speed button. Each Q_PROPERTY pairs a getter with a setter, and most setters ignore
 * an unchanged value and schedule a repaint. The fields up to transparent_ are settings; the rest
 * hold the current press, hover, menu and timer. Buttons with the same non-zero group index, all
 * direct children of one parent, reach each other through the private groupButtonPressed.
 */
#pragma once
// A flat-capable speed button that can drop a pop-up menu below or beside
// itself, repeat its click while held, draw a drop-down mark, and grey its
// glyph while the mouse is elsewhere. Its caption is drawn in the font
// colour, the foreground role of its palette (Text, the window-text colour).
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "platform/ui/PopupMenu.h"
#include "widgets/KitButtonGlyph.h"

class QShortcut;
class QTimer;

namespace qm {

class TKitSpeedButton : public QWidget {
  Q_OBJECT
  Q_PROPERTY(qm::TKitButtonGlyph::TAlignment Alignment READ alignment WRITE setAlignment)
  Q_PROPERTY(bool AllowAllUp READ allowAllUp WRITE setAllowAllUp)
  Q_PROPERTY(bool AllowTimer READ allowTimer WRITE setAllowTimer)
  Q_PROPERTY(int GroupIndex READ groupIndex WRITE setGroupIndex)
  Q_PROPERTY(bool Down READ down WRITE setDown)
  Q_PROPERTY(QMenu *DropDownMenu READ dropDownMenu WRITE setDropDownMenu)
  Q_PROPERTY(TKitDropDownMenuPos MenuPosition READ menuPosition WRITE setMenuPosition)
  Q_PROPERTY(QString Caption READ caption WRITE setCaption)
  Q_PROPERTY(bool Flat READ flat WRITE setFlat)
  Q_PROPERTY(QPixmap Glyph READ glyphPixmap WRITE setGlyphPixmap)
  Q_PROPERTY(bool GrayedInactive READ grayedInactive WRITE setGrayedInactive)
  Q_PROPERTY(int InitPause READ initPause WRITE setInitPause)
  Q_PROPERTY(qm::TKitButtonGlyph::TButtonLayout Layout READ layout WRITE setLayout)
  Q_PROPERTY(int Margin READ margin WRITE setMargin)
  Q_PROPERTY(bool MarkDropDown READ markDropDown WRITE setMarkDropDown)
  Q_PROPERTY(int ModalResult READ modalResult WRITE setModalResult)
  Q_PROPERTY(int NumGlyphs READ numGlyphs WRITE setNumGlyphs)
  Q_PROPERTY(int RepeatInterval READ repeatInterval WRITE setRepeatInterval)
  Q_PROPERTY(int Spacing READ spacing WRITE setSpacing)
  Q_PROPERTY(TButtonStyle Style READ buttonStyle WRITE setButtonStyle)
  Q_PROPERTY(bool Transparent READ transparent WRITE setTransparent)
  Q_PROPERTY(bool WordWrap READ wordWrap WRITE setWordWrap)

 public:
  // Any value other than dmpBottom takes MenuPoint's second set of points.
  enum TKitDropDownMenuPos { dmpBottom, dmpRight };
  Q_ENUM(TKitDropDownMenuPos)
  enum TButtonStyle { bsAutoDetect, bsWin31, bsNew };
  Q_ENUM(TButtonStyle)
  using State = TKitButtonGlyph::TButtonState;

  // Where the menu drops, in the button's co-ordinates: the point its left
  // edge, right edge or middle lines up with, by the menu's alignment.
  static QPoint MenuPoint(TKitDropDownMenuPos position, TPopupMenu::TPopupAlignment alignment, QSize size);

  explicit TKitSpeedButton(QWidget *parent = nullptr);
  ~TKitSpeedButton() override;

  TKitButtonGlyph::TAlignment alignment() const { return glyph_.alignment(); }
  void setAlignment(TKitButtonGlyph::TAlignment a);
  bool allowAllUp() const { return allowAllUp_; }
  void setAllowAllUp(bool on);
  bool allowTimer() const { return allowTimer_; }
  void setAllowTimer(bool on);
  int groupIndex() const { return groupIndex_; }
  void setGroupIndex(int index);
  bool down() const { return down_; }
  void setDown(bool on);
  // Reads null once the menu has been destroyed, since menu_ is a QPointer.
  QMenu *dropDownMenu() const { return menu_; }
  void setDropDownMenu(QMenu *menu);
  TKitDropDownMenuPos menuPosition() const { return menuPosition_; }
  void setMenuPosition(TKitDropDownMenuPos p);
  QString caption() const { return caption_; }
  void setCaption(const QString &caption);
  bool flat() const { return flat_; }
  void setFlat(bool on);
  QImage glyph() const { return glyph_.glyph(); }
  void setGlyph(const QImage &glyph) { glyph_.setGlyph(glyph); }
  // The glyph is held as a QImage, so the pixmap property converts on every read and write.
  QPixmap glyphPixmap() const { return QPixmap::fromImage(glyph_.glyph()); }
  void setGlyphPixmap(const QPixmap &glyph) { glyph_.setGlyph(glyph.toImage()); }
  bool grayedInactive() const { return grayedInactive_; }
  void setGrayedInactive(bool on);
  int initPause() const { return initPause_; }
  void setInitPause(int ms) { initPause_ = ms; }
  TKitButtonGlyph::TButtonLayout layout() const { return layout_; }
  void setLayout(TKitButtonGlyph::TButtonLayout layout);
  int margin() const { return margin_; }
  void setMargin(int margin);
  bool markDropDown() const { return markDropDown_; }
  void setMarkDropDown(bool on);
  int modalResult() const { return modalResult_; }
  void setModalResult(int result) { modalResult_ = result; }
  int numGlyphs() const { return glyph_.numGlyphs(); }
  void setNumGlyphs(int n);
  int repeatInterval() const { return repeatInterval_; }
  void setRepeatInterval(int ms) { repeatInterval_ = ms; }
  int spacing() const { return spacing_; }
  void setSpacing(int spacing);
  TButtonStyle buttonStyle() const { return style_; }
  void setButtonStyle(TButtonStyle style);
  bool transparent() const { return transparent_; }
  void setTransparent(bool on);
  bool wordWrap() const { return glyph_.wordWrap(); }
  void setWordWrap(bool on);

  // The drawn state is separate from down(): a button held under the pointer shows bsDown while
  // down() is still false.
  State state() const { return state_; }
  bool mouseInside() const { return mouseInside_; }
  // Gives mutable access to the painter; changes made through it repaint the button through the
  // hook set in the constructor.
  TKitButtonGlyph &glyphPainter() { return glyph_; }

  // Sets the window's modal result (a dialog closes with it), then clicked().
  virtual void Click();

  QSize sizeHint() const override { return QSize(25, 25); }

 signals:
  void clicked();
  // Emitted for a double-click only when down_ is set at the second press.
  void dblClick();
  // Emitted when hover starts or ends, and only while the button is enabled.
  void mouseEnter();
  void mouseLeave();

 protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;
  void changeEvent(QEvent *event) override;

 private:
  void press(const QPoint &pos);
  void release(const QPoint &pos);
  void updateTracking();
  void broadcastGroup();
  void groupButtonPressed(int group, TKitSpeedButton *sender);
  void timerTick();
  void updateShortcut();
  // bsAutoDetect draws as the new style too.
  bool newStyle() const { return style_ != bsWin31; }

  TKitButtonGlyph glyph_;
  QString caption_;
  // paintEvent rewrites this to bsDisabled, and back again, when enablement changes.
  State state_ = State::bsUp;
  // Copied across a group whenever broadcastGroup runs.
  bool allowAllUp_ = false;
  bool allowTimer_ = false;
  // 0 means no group, and setDown then keeps down_ false.
  int groupIndex_ = 0;
  // The sticky state of a grouped button, changed only through setDown and groupButtonPressed.
  bool down_ = false;
  QPointer<QMenu> menu_;
  TKitDropDownMenuPos menuPosition_ = dmpBottom;
  bool flat_ = false;
  // On by default, so a flat button's glyph draws inactive while the mouse is away.
  bool grayedInactive_ = true;
  // Milliseconds before the first repeat; repeatInterval_ is the gap between later ones.
  int initPause_ = 500;
  TKitButtonGlyph::TButtonLayout layout_ = TKitButtonGlyph::blGlyphTop;
  // -1 is the lowest value setMargin accepts, and the value is handed to the glyph painter's Draw.
  int margin_ = -1;
  bool markDropDown_ = true;
  // 0 means Click() closes no dialog.
  int modalResult_ = 0;
  int repeatInterval_ = 100;
  int spacing_ = 1;
  TButtonStyle style_ = bsAutoDetect;
  bool transparent_ = false;

  // press() sets this too, so a pressed button counts as hovered.
  bool mouseInside_ = false;
  // True from press() to release(); mouse moves and repeat ticks act only while it is set.
  bool dragging_ = false;
  // True only while press() runs, so presses that arrive during the modal menu are dropped.
  bool menuShowing_ = false;
  bool menuShown_ = false;          // the current press dropped the menu
  std::unique_ptr<QTimer> repeat_;  // a child named "RepeatTimer"
  QShortcut *shortcut_ = nullptr;   // child of this button
};

}  // namespace qm
