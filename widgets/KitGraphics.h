#pragma once
// Drawing and window helpers shared by the kit's controls: transparent and
// greyed bitmaps, the parent's background under a transparent control,
// fitting text and windows, and the kit's two screen cursors.
#include <QImage>
#include <QRect>
#include <QString>
#include <algorithm>
#include <functional>
#include <memory>

#include "platform/picture/Bitmap.h"
#include "widgets/KitColors.h"

class QEvent;
class QFontMetrics;
class QObject;
class QPainter;
class QWidget;

namespace qm {

inline constexpr int crKitHand = 14000;
inline constexpr int crKitDrag = 14001;

constexpr int IntMax(int a, int b) { return std::max(a, b); }
constexpr int IntMin(int a, int b) { return std::min(a, b); }
inline int RectWidth(const QRect &r) { return r.width(); }
inline int RectHeight(const QRect &r) { return r.height(); }

// Raises EResNotFound, "Resource %s not found".
[[noreturn]] void ResourceNotFound(const QString &name);
[[noreturn]] void ResourceNotFound(int number);

// The bitmap resource of that name (resources/images/<name>.bmp), or none.
std::unique_ptr<TBitmap> LoadBitmapResource(const QString &name);
// The same picture as an image; raises "Resource %s not found" when missing.
QImage LoadBitmapImage(const QString &name);

// Paints onto `painter` (in the control's co-ordinates) what lies under the
// control: the parent's background and painting, then every visible sibling
// below it that overlaps it.
void CopyParentImage(QWidget *control, QPainter &painter);

// Stretches `srcRect` of `source` onto `destRect`, leaving out the pixels of
// the transparent colour.
void StretchTransparent(QPainter &painter, const QRect &destRect, const QImage &source, const QRect &srcRect,
                        QRgb transparent);
// Empty rectangles mean the bitmap's size or all of it. kNoTransparentColor
// draws every pixel, kBottomLeftColor leaves out the bottom-left pixel's
// colour, and a monochrome bitmap leaves out white.
void DrawBitmapRectTransparent(QPainter &painter, QRect destRect, QRect srcRect, const QImage &bitmap,
                               TColor transparent);
void DrawBitmapTransparent(QPainter &painter, int x, int y, const QImage &bitmap, TColor transparent);

// An embossed grey copy: the background colour, with the shape of the
// non-transparent pixels in the highlight colour one pixel right and down
// (when asked) and in the shadow colour in place.
QImage CreateDisabledBitmapEx(const QImage &bitmap, TColor transparent, TColor background, TColor highlight,
                              TColor shadow, bool withHighlight);
QImage CreateDisabledBitmap(const QImage &bitmap, TColor transparent);
// Draws an image (its alpha is its mask) as an embossed grey image.
void DrawImageListDisabled(const QImage &image, QPainter &painter, int x, int y, TColor highlight, TColor shadow,
                           bool withHighlight);

// 8 by 8: colour 1, with colour 2 where row and column are both even or both odd.
QImage CreateCheckerBitmap(TColor color1, TColor color2);

// Removes the first waiting (posted) event of that type for the receiver
// that `which` accepts (any one without a test); true when one was removed.
// The events after it wait on in their order, behind events posted to
// others since. A quit so removed waits again.
bool RemovePendingMessage(QObject *receiver, int eventType, const std::function<bool(const QEvent *)> &which = {});
// Moves the rectangle, keeping its size, into the primary screen: first
// right and left, then bottom and top.
void FitRectToScreen(QRect &rect);
// Centres a window on the primary screen without resizing or activating it.
void CenterWindowOnScreen(QWidget *window);
// The text when it fits; else the longest cut of at most length - 2
// characters followed by "..." that fits; else "...".
QString ShortenText(const QString &text, const QFontMetrics &metrics, int maxWidth);
// True when one of the program's windows is the active window.
bool IsThreadWindowActive();
// Centres the window on the primary screen when it is first shown, as the
// program's dialogs open.
void CenterWindowWhenShown(QWidget *window);

// Loads the kit's cursors into the screen's cursor table (14000, 14001);
// runs at start-up, and again does nothing.
void RegisterKitCursors();

}  // namespace qm
