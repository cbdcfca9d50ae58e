/*
 * Shared drawing helpers for the kit's controls, built on QPainter and QImage. They load BMP
 * resources and paint what lies under a see-through control. They draw bitmaps with one colour
 * keyed out and make embossed grey copies of pictures. A few window, text and posted-event
 * utilities sit alongside. Colour keys are compared on RGB only, ignoring alpha, and greyed
 * pictures come from one shape mask recoloured for each emboss layer. A routine queued at start-up
 * puts the kit's two cursors into the screen cursor table.
 */
#include "widgets/KitGraphics.h"

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QPainter>
#include <QScreen>
#include <QSet>
#include <QThread>
#include <QWidget>

#include "platform/ui/Application.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/base/Exceptions.h"
#include "platform/ui/ScreenCursors.h"

namespace qm {

// Both overloads always throw, so callers may treat a call as ending that path.
void ResourceNotFound(const QString &name) { throw EResNotFound(name); }

void ResourceNotFound(int number) { throw EResNotFound(QString::number(number)); }

namespace {

// Maps the loaded image's bit depth to a pixel format; an 8-bit image with at most 16 palette
// colours counts as 4-bit, and any depth not listed, such as 32, falls to Bit32.
PixelFormat formatOfDepth(const QImage &image) {
  switch (image.depth()) {
    case 1: return PixelFormat::Bit1;
    case 8: return image.colorCount() <= 16 ? PixelFormat::Bit4 : PixelFormat::Bit8;
    case 16: return PixelFormat::Bit16;
    case 24: return PixelFormat::Bit24;
    default: return PixelFormat::Bit32;
  }
}

QString resourcePath(const QString &name) { return QStringLiteral(":/images/%1.bmp").arg(name); }

QImage readResourceImage(const QString &name) {
  // An empty name is refused before a path is built, and a missing file yields a null image
  // instead of a failed load, so each caller decides whether that is an error.
  if (name.isEmpty() || !QFile::exists(resourcePath(name))) return {};
  return QImage(resourcePath(name), "BMP");
}

}  // namespace

// Returns nullptr for a missing resource, where LoadBitmapImage throws instead.
std::unique_ptr<TBitmap> LoadBitmapResource(const QString &name) {
  QImage image = readResourceImage(name);
  if (image.isNull()) return nullptr;
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->assign(image, formatOfDepth(image));
  return bitmap;
}

QImage LoadBitmapImage(const QString &name) {
  QImage image = readResourceImage(name);
  if (image.isNull()) ResourceNotFound(name);
  return image;
}

namespace {
// Widgets whose picture is being copied under a child; a child of such a
// widget that copies its parent again would recurse.
QSet<const QWidget *> &copying() {
  // A function-local static, so the set exists on first use and is shared by every nested
  // CopyParentImage call.
  static QSet<const QWidget *> widgets;
  return widgets;
}
}  // namespace

void CopyParentImage(QWidget *control, QPainter &painter) {
  QWidget *parent = control->parentWidget();
  // A parent already being copied means this call comes from inside another copy's render of that
  // parent or a sibling, so it stops here instead of recursing.
  if (!parent || copying().contains(parent)) return;
  const QRect area = control->geometry();
  const QObjectList siblings = parent->children();
  // The parent and every sibling are marked, so a sibling's child that copies its own parent
  // during the renders below also stops.
  copying().insert(parent);
  for (QObject *o : siblings) copying().insert(qobject_cast<QWidget *>(o));
  // Removes the marks whenever the function leaves, including when a render throws.
  struct Release {
    QWidget *parent;
    const QObjectList &siblings;
    ~Release() {
      copying().remove(parent);
      for (QObject *o : siblings) copying().remove(qobject_cast<QWidget *>(o));
    }
  } release{parent, siblings};

  painter.save();
  // Paints the parent's background for the control's area; render maps the region's top-left to
  // the painter origin, so the output lands in the control's co-ordinates.
  parent->render(&painter, QPoint(0, 0), QRegion(area), QWidget::DrawWindowBackground);
  // children() lists siblings bottom to top, so those before the control lie beneath it, and the
  // loop stops at the control.
  for (QObject *o : siblings) {
    if (o == control) break;
    auto *sibling = qobject_cast<QWidget *>(o);
    if (!sibling || !sibling->isVisible() || sibling->isWindow()) continue;
    const QRect overlap = sibling->geometry().intersected(area);
    if (overlap.isEmpty()) continue;
    // Example: a control at (10,10) sized 20x20 and a sibling at (0,0) sized 15x15 overlap in
    // (10,10) sized 5x5, which is drawn at (0,0) in the control from (10,10) in the sibling's own
    // co-ordinates.
    sibling->render(&painter, overlap.topLeft() - area.topLeft(), QRegion(overlap.translated(-sibling->pos())),
                    QWidget::DrawWindowBackground | QWidget::DrawChildren);
  }
  painter.restore();
}

void StretchTransparent(QPainter &painter, const QRect &destRect, const QImage &source, const QRect &srcRect,
                        QRgb transparent) {
  // ARGB32 lets keyed pixels become fully transparent; only the source part is copied and
  // converted.
  QImage part = source.copy(srcRect).convertToFormat(QImage::Format_ARGB32);
  const QRgb key = transparent & 0xFFFFFF;
  for (int y = 0; y < part.height(); ++y) {
    auto *line = reinterpret_cast<QRgb *>(part.scanLine(y));
    for (int x = 0; x < part.width(); ++x) {
      // Alpha is masked off on both sides, so a pixel matches the key by RGB alone.
      if ((line[x] & 0xFFFFFF) == key) line[x] = 0;
    }
  }
  painter.save();
  // Smoothing is off so stretched pixels stay hard-edged and the transparent holes are not blended
  // into their neighbours.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.drawImage(destRect, part);
  painter.restore();
}

void DrawBitmapRectTransparent(QPainter &painter, QRect destRect, QRect srcRect, const QImage &bitmap,
                               TColor transparent) {
  if (bitmap.isNull()) return;
  // A zero or negative size means the bitmap's own size at the given top-left, and the whole
  // bitmap as source.
  if (destRect.width() < 1 || destRect.height() < 1) destRect.setSize(bitmap.size());
  if (srcRect.width() < 1 || srcRect.height() < 1) srcRect = bitmap.rect();
  // This marker skips keying, and the bitmap is drawn as it is.
  if (transparent == kNoTransparentColor) {
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(destRect, bitmap, srcRect);
    painter.restore();
    return;
  }
  QRgb key;
  // A one-bit bitmap always keys out white, whatever colour was passed; otherwise the bottom-left
  // marker reads pixel (0, height - 1), e.g. (0, 15) for a 16x16 bitmap.
  if (bitmap.depth() == 1) key = qRgb(255, 255, 255);
  else if (transparent == kBottomLeftColor) key = bitmap.pixel(0, bitmap.height() - 1);
  else key = widgetColor(transparent).rgb();
  StretchTransparent(painter, destRect, bitmap, srcRect, key);
}

void DrawBitmapTransparent(QPainter &painter, int x, int y, const QImage &bitmap, TColor transparent) {
  // Unscaled: the destination is the bitmap's own size at (x, y).
  DrawBitmapRectTransparent(painter, QRect(QPoint(x, y), bitmap.size()), bitmap.rect(), bitmap, transparent);
}

namespace {

// True where the bitmap is not of the transparent colour.
QImage shapeMask(const QImage &bitmap, QRgb transparent, QRgb ink) {
  // RGB32 gives one 32-bit value per pixel whatever the input format, so the loop can read scan
  // lines directly.
  const QImage source = bitmap.convertToFormat(QImage::Format_RGB32);
  QImage mask(source.size(), QImage::Format_ARGB32);
  mask.fill(Qt::transparent);
  const QRgb key = transparent & 0xFFFFFF;
  for (int y = 0; y < source.height(); ++y) {
    const auto *in = reinterpret_cast<const QRgb *>(source.constScanLine(y));
    auto *out = reinterpret_cast<QRgb *>(mask.scanLine(y));
    for (int x = 0; x < source.width(); ++x) {
      // Kept pixels get `ink` made fully opaque and the rest stay transparent, so alpha alone
      // carries the shape.
      if ((in[x] & 0xFFFFFF) != key) out[x] = ink | 0xFF000000;
    }
  }
  return mask;
}

// Paints every pixel with any alpha in opaque `ink` and leaves transparent ones alone; it works on
// a copy, so one mask serves both emboss layers.
QImage recolored(const QImage &mask, QRgb ink) {
  QImage out = mask;
  for (int y = 0; y < out.height(); ++y) {
    auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) {
      if (qAlpha(line[x])) line[x] = ink | 0xFF000000;
    }
  }
  return out;
}

void drawEmbossed(QPainter &painter, int x, int y, const QImage &mask, TColor highlight, TColor shadow,
                  bool withHighlight) {
  // The highlight layer goes first, one pixel right and down, so the shadow layer drawn after it
  // covers it except along that offset edge.
  if (withHighlight) painter.drawImage(x + 1, y + 1, recolored(mask, widgetColor(highlight).rgb()));
  painter.drawImage(x, y, recolored(mask, widgetColor(shadow).rgb()));
}

}  // namespace

QImage CreateDisabledBitmapEx(const QImage &bitmap, TColor transparent, TColor background, TColor highlight,
                              TColor shadow, bool withHighlight) {
  QImage result(bitmap.size(), QImage::Format_RGB32);
  result.fill(widgetColor(background));
  // A null bitmap gives an image with no pixels.
  if (bitmap.isNull()) return result;
  QRgb key = transparent == kBottomLeftColor ? bitmap.pixel(0, bitmap.height() - 1) : widgetColor(transparent).rgb();
  // The ink of 0 does not matter, because drawEmbossed recolours the mask for each layer.
  const QImage mask = shapeMask(bitmap, key, 0);
  QPainter painter(&result);
  drawEmbossed(painter, 0, 0, mask, highlight, shadow, withHighlight);
  return result;
}

QImage CreateDisabledBitmap(const QImage &bitmap, TColor transparent) {
  // Uses the button face, button highlight and button shadow system colours, with the highlight
  // layer on.
  return CreateDisabledBitmapEx(bitmap, transparent, clBtnFace, clBtnHighlight, clBtnShadow, true);
}

void DrawImageListDisabled(const QImage &image, QPainter &painter, int x, int y, TColor highlight, TColor shadow,
                           bool withHighlight) {
  // The image on white, turned monochrome: everything that is not white is ink.
  QImage onWhite(image.size(), QImage::Format_RGB32);
  // The white fill makes the image's transparent pixels white after compositing, so they drop out
  // of the shape, and so do any pure white pixels of the image itself.
  onWhite.fill(Qt::white);
  {
    // The painter lives in its own block so it has finished before onWhite is read.
    QPainter p(&onWhite);
    p.drawImage(0, 0, image);
  }
  // Save and restore keep the caller's painter state unchanged around the two layer draws.
  painter.save();
  drawEmbossed(painter, x, y, shapeMask(onWhite, qRgb(255, 255, 255), 0), highlight, shadow, withHighlight);
  painter.restore();
}

QImage CreateCheckerBitmap(TColor color1, TColor color2) {
  QImage checker(8, 8, QImage::Format_RGB32);
  const QRgb c1 = widgetColor(color1).rgb();
  const QRgb c2 = widgetColor(color2).rgb();
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) checker.setPixel(x, y, (x % 2) == (y % 2) ? c2 : c1);
  return checker;
}

namespace {

// Catches the waiting events of one type for one receiver while they are
// delivered: the first one wanted is kept back, the others go back to wait.
class PendingCatcher : public QObject {
 public:
  // `which` is held by reference, so the catcher must not outlive the caller's function object; it
  // lives only inside RemovePendingMessage.
  PendingCatcher(QObject *receiver, int type, const std::function<bool(const QEvent *)> &which)
      : receiver_(receiver), type_(type), which_(which) {}
  // Re-posts the events kept back, in the order they arrived, so they join the back of the queue.
  ~PendingCatcher() override {
    for (auto &e : later_) QCoreApplication::postEvent(receiver_, e.release());
  }

  bool removed() const { return removed_; }

 protected:
  // Consumes every event of the watched type sent to the receiver by returning true, so none
  // reaches it now. At most one, the first that passes `which`, is taken for good; each other one
  // is cloned to be posted again. A taken quit event is cloned as well.
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (watched != receiver_ || event->type() != type_) return false;
    // Once one event has been taken, every later match is kept back.
    const bool take = !removed_ && (!which_ || which_(event));
    removed_ = removed_ || take;
    if (!take || event->type() == QEvent::Quit) later_.emplace_back(event->clone());
    return true;
  }

 private:
  QObject *receiver_;
  int type_;
  const std::function<bool(const QEvent *)> &which_;
  bool removed_ = false;
  std::vector<std::unique_ptr<QEvent>> later_;
};

}  // namespace

bool RemovePendingMessage(QObject *receiver, int eventType, const std::function<bool(const QEvent *)> &which) {
  // Qt removes posted events only all at once; so they are all delivered to
  // a catcher that sees them first (an application filter installed last).
  PendingCatcher catcher(receiver, eventType, which);
  // The filter is installed only for sendPostedEvents, which delivers the receiver's waiting
  // events of that type synchronously through it.
  qApp->installEventFilter(&catcher);
  QCoreApplication::sendPostedEvents(receiver, eventType);
  qApp->removeEventFilter(&catcher);
  // The catcher's destructor at the end of this scope re-posts what it kept back.
  return catcher.removed();
}

void FitRectToScreen(QRect &rect) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  const int right = rect.x() + rect.width();
  // Example: on a screen 1920 wide, a rect at x 1800 and 300 wide ends at 2100, so it moves to x
  // 1620. A rect wider than the screen goes negative first and is then pinned to 0, so its left
  // edge wins.
  if (right > screen.width()) rect.moveLeft(screen.width() - rect.width());
  if (rect.x() < 0) rect.moveLeft(0);
  const int bottom = rect.y() + rect.height();
  if (bottom > screen.height()) rect.moveTop(screen.height() - rect.height());
  if (rect.y() < 0) rect.moveTop(0);
}

void CenterWindowOnScreen(QWidget *window) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  // The frame size includes the window decoration and move() places the frame, so the whole framed
  // window is centred.
  const QSize size = window->frameGeometry().size();
  QRect rect(QPoint((screen.width() - size.width()) / 2, (screen.height() - size.height()) / 2), size);
  // Fitting keeps the top-left of a window larger than the screen on screen.
  FitRectToScreen(rect);
  window->move(rect.topLeft());
}

QString ShortenText(const QString &text, const QFontMetrics &metrics, int maxWidth) {
  if (metrics.horizontalAdvance(text) <= maxWidth) return text;
  const QString dots = QStringLiteral("...");
  // Cuts start two characters shorter and each is measured again; for "Hello" the tries are
  // "Hel...", "He..." and "H...", and "..." is returned unmeasured when none fits.
  for (qsizetype n = text.size() - 2; n > 0; --n) {
    QString cut = text.left(n) + dots;
    if (metrics.horizontalAdvance(cut) <= maxWidth) return cut;
  }
  return dots;
}

bool IsThreadWindowActive() {
  // Gives false on any thread but the application's main one, before Qt is asked for the active
  // window.
  return QThread::currentThread() == QCoreApplication::instance()->thread() && QApplication::activeWindow() != nullptr;
}

namespace {
// Centres its window at the first show, then goes.
class CenterOnFirstShow final : public QObject {
 public:
  // Parented to the window, so it is deleted with the window if it is never shown.
  explicit CenterOnFirstShow(QWidget *window) : QObject(window) { markInternal(this); }
  // Always returns false, so the show event itself goes on; the filter then removes itself and is
  // deleted later rather than during its own call.
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::Show && watched == parent()) {
      CenterWindowOnScreen(static_cast<QWidget *>(watched));
      watched->removeEventFilter(this);
      deleteLater();
    }
    return false;
  }
};
}  // namespace

void CenterWindowWhenShown(QWidget *window) { window->installEventFilter(new CenterOnFirstShow(window)); }

void RegisterKitCursors() {
  // Guards against a second registration, so a later call does nothing.
  static bool done = false;
  if (done) return;
  done = true;
  struct Entry {
    int number;
    const char *path;
    QPoint hotSpot;
  };
  // Hot spots are in cursor-image pixels, and a picture that fails to load is skipped.
  for (const Entry &e : {Entry{crKitHand, ":/cursors/KIT_HANDCUR.xpm", QPoint(5, 0)},
                         Entry{crKitDrag, ":/cursors/KIT_DRAGCUR.xpm", QPoint(0, 0)}}) {
    QPixmap picture(QString::fromLatin1(e.path));
    if (!picture.isNull()) setScreenCursor(e.number, QCursor(picture, e.hotSpot.x(), e.hotSpot.y()));
  }
}

namespace {
// A namespace-scope initializer needs a value, so the comma expression queues RegisterKitCursors
// as a start-up routine and yields true.
const bool kCursorsAtStartup = (addStartupRoutine(RegisterKitCursors), true);
}  // namespace

}  // namespace qm
