#pragma once
// A panel that, while Active, scrolls the text of its Lines through its
// client area one pixel per tick of its own kit timer (upwards or leftwards),
// optionally beside a glyph, and hides its child controls while it plays.
// Ticks draw on the timer's worker thread into an off-screen picture under
// its lock; the GUI thread shows that picture.
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/picture/Color.h"
#include "widgets/KitButtonGlyph.h"

namespace qm {

class TKitTimer;

class TSecretPanel : public QWidget {
  Q_OBJECT
  Q_PROPERTY(bool Active READ active WRITE setActive)
  Q_PROPERTY(bool AsyncDrawing READ asyncDrawing WRITE setAsyncDrawing)
  Q_PROPERTY(qm::TKitButtonGlyph::TAlignment Alignment READ alignment WRITE setAlignment)
  Q_PROPERTY(bool Cycled READ cycled WRITE setCycled)
  Q_PROPERTY(QPixmap Glyph READ glyphPixmap WRITE setGlyphPixmap)
  Q_PROPERTY(TGlyphLayout GlyphLayout READ glyphLayout WRITE setGlyphLayout)
  Q_PROPERTY(int Interval READ interval WRITE setInterval)
  Q_PROPERTY(QStringList Lines READ lines WRITE setLines)
  Q_PROPERTY(TScrollDirection ScrollDirection READ scrollDirection WRITE setScrollDirection)
  Q_PROPERTY(TPanelBevel TextStyle READ textStyle WRITE setTextStyle)
  Q_PROPERTY(TPanelBevel BevelOuter READ bevelOuter WRITE setBevelOuter)
  Q_PROPERTY(TPanelBevel BevelInner READ bevelInner WRITE setBevelInner)
  Q_PROPERTY(int BevelWidth READ bevelWidth WRITE setBevelWidth)
  Q_PROPERTY(int BorderWidth READ borderWidth WRITE setBorderWidth)
  Q_PROPERTY(uint Color READ color WRITE setColor)

 public:
  enum TGlyphLayout { glGlyphLeft, glGlyphRight, glGlyphTop, glGlyphBottom };
  Q_ENUM(TGlyphLayout)
  enum TScrollDirection { sdVertical, sdHorizontal };
  Q_ENUM(TScrollDirection)
  enum TPanelBevel { bvNone, bvLowered, bvRaised };
  Q_ENUM(TPanelBevel)
  // OnPaintClient: paints the background of `rect`; runs on the thread that
  // draws (the timer's worker while AsyncDrawing).
  using PaintClientEvent = std::function<void(TSecretPanel *, QPainter &, const QRect &)>;

  explicit TSecretPanel(QWidget *parent = nullptr);
  ~TSecretPanel() override;

  bool active() const { return active_; }
  void setActive(bool on);
  bool asyncDrawing() const { return asyncDrawing_; }
  void setAsyncDrawing(bool on);
  TKitButtonGlyph::TAlignment alignment() const { return alignment_; }
  void setAlignment(TKitButtonGlyph::TAlignment a);
  bool cycled() const { return cycled_; }
  void setCycled(bool on);
  QPixmap glyphPixmap() const { return QPixmap::fromImage(glyph_); }
  void setGlyphPixmap(const QPixmap &p) { setGlyph(p.toImage()); }
  void setGlyph(const QImage &glyph);
  TGlyphLayout glyphLayout() const { return glyphLayout_; }
  void setGlyphLayout(TGlyphLayout layout);
  int interval() const;
  void setInterval(int ms);
  QStringList lines() const;
  void setLines(const QStringList &lines);
  TScrollDirection scrollDirection() const { return direction_; }
  void setScrollDirection(TScrollDirection d);
  TPanelBevel textStyle() const { return textStyle_; }
  void setTextStyle(TPanelBevel s);
  TPanelBevel bevelOuter() const { return bevelOuter_; }
  void setBevelOuter(TPanelBevel b);
  TPanelBevel bevelInner() const { return bevelInner_; }
  void setBevelInner(TPanelBevel b);
  int bevelWidth() const { return bevelWidth_; }
  void setBevelWidth(int w);
  int borderWidth() const { return borderWidth_; }
  void setBorderWidth(int w);
  uint color() const { return color_; }
  void setColor(uint c);
  void setOnPaintClient(PaintClientEvent e) { onPaintClient_ = std::move(e); }

  // The geometry the text and glyph take (valid after CalcRects).
  QRect textRect() const;
  QRect paintRect() const;
  QPoint glyphOrigin() const;
  int lineHeight() const;
  int scrollLength() const;
  int scrollPos() const;
  // A copy of the off-screen picture; null while inactive.
  QImage offscreen() const;

 signals:
  void startPlay();
  void stopPlay();

 protected:
  virtual void PaintClient(QPainter &painter, const QRect &rect);
  virtual void TimerTick();
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void changeEvent(QEvent *event) override;

 private:
  void CalcRects();
  void PrepareText();
  void PaintText();
  void changed(bool restart);

  // Guards everything below that ticks read or write, and the picture.
  mutable std::recursive_mutex lock_;
  QStringList lines_;
  QImage glyph_;
  QImage offscreen_;
  bool hasOffscreen_ = false;
  int scrollPos_ = 0;
  int scrollLength_ = 0;
  int lineHeight_ = 1;
  int firstLine_ = 0;
  QRect textRect_, paintRect_;
  QPoint glyphOrigin_;
  // What ticks draw with, taken on the GUI thread.
  QFont tickFont_;
  QColor ink_, highlight_, background_;

  bool active_ = false;
  bool asyncDrawing_ = true;
  TKitButtonGlyph::TAlignment alignment_ = TKitButtonGlyph::taCenter;
  bool cycled_ = false;
  TGlyphLayout glyphLayout_ = glGlyphLeft;
  TScrollDirection direction_ = sdVertical;
  TPanelBevel textStyle_ = bvNone;
  TPanelBevel bevelOuter_ = bvLowered;
  TPanelBevel bevelInner_ = bvNone;
  int bevelWidth_ = 1;
  int borderWidth_ = 0;
  TColor color_ = systemColor(kColorBtnFace);
  PaintClientEvent onPaintClient_;
  std::vector<QPointer<QWidget>> hidden_;
  std::unique_ptr<TKitTimer> timer_;  // last: its worker ends before the rest goes
};

}  // namespace qm
