/*
 * Implements the Qt side of the viewer, in three parts. A measurer builds, once per distinct font,
 * a 256-entry advance table and glyph table from one QFont. A canvas paints through a QPainter and
 * draws text as a glyph run placed at those same advances, so painted text lines up with layout. A
 * host forwards a document's requests to its THtmlControl: pictures go through the shared image
 * cache, keyed by a per-host prefix when served by a delivered stream or the control's handler, or
 * by expanded file name otherwise. Form submissions and error boxes are posted to the event queue
 * rather than run inside the caller.
 */
#include "html/control/QtViewerHost.h"

#include <QFontMetrics>
#include <QGlyphRun>

#include "html/control/HtmlControl.h"
#include "html/control/PaintPanel.h"
#include "html/control/QtFormWidgets.h"
#include "html/images/ImageCache.h"
#include "html/images/MaskedDrawing.h"
#include "html/images/UrlNames.h"
#include "platform/picture/Bitmap.h"
#include "platform/picture/Graphic.h"
#include "platform/picture/PictureFont.h"
#include "platform/text/Ansi.h"
#include "platform/ui/ErrorHandler.h"

namespace qm {

namespace {

constexpr unsigned char kSoftHyphen = 0xAD;

// TColor keeps red in the low byte, then green, then blue; 0x0000FF becomes red 255, green 0, blue
// 0.
QColor qcolor(TColor c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

std::string keyOf(const ViewerFont &f) {
  // Fields are joined with newlines, so two fonts share a cache entry only when name, size, style
  // and charset all match.
  return f.name + '\n' + std::to_string(f.size) + '\n' + std::to_string(f.style) + '\n' + std::to_string(f.charset);
}

// The character a byte is measured and drawn as: cp1252, with the soft
// hyphen shown as a hyphen.
QChar charOf(unsigned char byte) {
  if (byte == kSoftHyphen) return QLatin1Char('-');
  const char c = static_cast<char>(byte);
  const QString s = fromAnsi(std::string_view(&c, 1));
  // An empty conversion falls back to a space, so callers always get one character.
  return s.isEmpty() ? QChar(u' ') : s.front();
}

// Control characters (DEL and the bytes cp1252 leaves undefined) take no
// room and show nothing, as inside Qt's own text.
bool invisible(unsigned char byte) { return charOf(byte).category() == QChar::Other_Control; }

}  // namespace

QFont qtFont(const ViewerFont &font) {
  FontSpec spec;
  spec.name = font.name;
  // Sizes below 1 are raised to 1, so the font is never built with a zero or negative size.
  spec.size = std::max(1, font.size);
  // Style is a bit set: 1 bold, 2 italic, 4 underline, 8 strike-out; style 5 gives bold
  // underlined.
  spec.bold = font.style & 1;
  spec.italic = font.style & 2;
  spec.underline = font.style & 4;
  QFont f = pictureFont(spec);
  f.setStrikeOut(font.style & 8);
  // With antialiasing, shaping and font merging off, each byte maps to one glyph of this font, so
  // advances measured per character still hold when glyphs are placed one by one.
  f.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::PreferNoShaping | QFont::NoFontMerging));
  return f;
}

QtTextMeasurer::Entry &QtTextMeasurer::entry(const ViewerFont &font) const {
  // The entry is built on the first request for a font key and kept for the measurer's lifetime;
  // the map is mutable so a const measurer can still fill it lazily.
  auto &slot = fonts_[keyOf(font)];
  if (!slot) {
    slot = std::make_unique<Entry>();
    const QFont f = qtFont(font);
    const QFontMetrics fm(f);
    FontMetrics &m = slot->measure.metrics;
    m.ascent = fm.ascent();
    m.descent = fm.descent();
    m.height = m.ascent + m.descent;
    // Negative leading counts as zero; ascent 12, descent 3, leading -1 gives height and line
    // height both 15.
    m.lineHeight = m.height + std::max(0, fm.leading());
    m.overhang = 0;
    for (int b = 0; b < 256; ++b)
      slot->measure.advance[size_t(b)] = invisible(uint8_t(b)) ? 0 : fm.horizontalAdvance(charOf(uint8_t(b)));
    slot->raw = QRawFont::fromFont(f);
    for (int b = 0; b < 256; ++b) {
      if (invisible(uint8_t(b))) continue;
      const QList<quint32> one = slot->raw.glyphIndexesForString(QString(charOf(uint8_t(b))));
      // A byte whose character has no glyph keeps an empty slot and is skipped when drawing,
      // though its advance still counts.
      if (!one.isEmpty()) slot->glyphs[size_t(b)] = one.front();
    }
  }
  return *slot;
}

const FontMeasure &QtTextMeasurer::measure(const ViewerFont &font) const { return entry(font).measure; }

void QtViewerCanvas::fillRect(const QRect &r, TColor colour) { painter_.fillRect(r, qcolor(colour)); }

void QtViewerCanvas::drawText(int x, int baseline, std::string_view text, const ViewerFont &font, TColor ink,
                              std::optional<TColor> opaqueBackground) {
  const QtTextMeasurer::Entry &entry = measurer_.font(font);
  const FontMeasure &m = entry.measure;
  // The background box spans the measured width, from the ascent above the baseline down by the
  // full height.
  if (opaqueBackground)
    painter_.fillRect(QRect(x, baseline - m.metrics.ascent, m.width(text), m.metrics.height),
                      qcolor(*opaqueBackground));
  const QRawFont &raw = entry.raw;
  QList<quint32> glyphs;
  QList<QPointF> positions;
  glyphs.reserve(qsizetype(text.size()));
  positions.reserve(qsizetype(text.size()));
  int at = 0;
  const auto &glyphOf = entry.glyphs;
  // Each glyph goes at the running sum of advances from x rather than at Qt's own spacing, and
  // bytes without a glyph still move the pen, so later glyphs land where layout put them.
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (const auto &g = glyphOf[byte]) {
      glyphs.append(*g);
      positions.append(QPointF(at, 0));
    }
    at += m.advance[byte];
  }
  QGlyphRun run;
  run.setRawFont(raw);
  run.setGlyphIndexes(glyphs);
  run.setPositions(positions);
  painter_.setPen(qcolor(ink));
  painter_.drawGlyphRun(QPointF(x, baseline), run);
  // Lines drawn here: the glyph run's own lines land off the text on a
  // widget that does not start at its window's corner.
  const int thickness = std::max(1, qRound(raw.lineThickness()));
  if (font.style & 4)
    painter_.fillRect(QRect(x, baseline + qRound(raw.underlinePosition()), at, thickness), qcolor(ink));
  if (font.style & 8) painter_.fillRect(QRect(x, baseline - qRound(raw.ascent() / 3), at, thickness), qcolor(ink));
}

void QtViewerCanvas::drawPicture(const TGraphic &picture, const TBitmap *mask, const QRect &target) {
  // The hint stays off on this painter after the picture is drawn.
  painter_.setRenderHint(QPainter::SmoothPixmapTransform, false);
  const auto *bitmap = dynamic_cast<const TBitmap *>(&picture);
  // Only a TBitmap can be drawn through a mask; any other graphic, or a bitmap with no mask, draws
  // itself.
  if (bitmap && mask) drawThroughMask(painter_, *bitmap, *mask, target);
  else picture.draw(painter_, target);
}

void QtViewerCanvas::line(QPoint from, QPoint to, TColor pen) {
  const QColor c = qcolor(pen);
  // A zero-length line draws nothing.
  if (from == to) return;
  // Straight lines are filled as one-pixel rectangles that stop one pixel short of `to`; from
  // (2,5) to (6,5) fills x 2 to 5, and from (6,5) to (2,5) fills x 3 to 6.
  if (from.y() == to.y()) {
    const int step = to.x() > from.x() ? 1 : -1;
    const int last = to.x() - step;
    painter_.fillRect(QRect(QPoint(std::min(from.x(), last), from.y()), QPoint(std::max(from.x(), last), from.y())), c);
  } else if (from.x() == to.x()) {
    const int step = to.y() > from.y() ? 1 : -1;
    const int last = to.y() - step;
    painter_.fillRect(QRect(QPoint(from.x(), std::min(from.y(), last)), QPoint(from.x(), std::max(from.y(), last))), c);
  } else {
    // Diagonals use a flat-capped pen with antialiasing off, inside save and restore so the
    // painter's pen and hints come back afterwards.
    painter_.save();
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setPen(QPen(c, 1, Qt::SolidLine, Qt::FlatCap));
    painter_.drawLine(from, to);
    painter_.restore();
  }
}

void QtViewerCanvas::pushClip(const QRect &r) {
  // Each push saves the painter state and intersects the clip, so nested clips narrow; every push
  // must be matched by one popClip.
  painter_.save();
  painter_.setClipRect(r, Qt::IntersectClip);
}

void QtViewerCanvas::popClip() { painter_.restore(); }

void QtViewerCanvas::placeControl(TFormControlObj &control, QPoint topLeft) {
  // Controls are only recorded here; their widgets are moved after the paint, from placements().
  placements_.push_back({&control, topLeft});
}

// ---- the control's host -------------------------------------------------

const QtTextMeasurer &sharedTextMeasurer() {
  // Built on first call and shared by every host, so each font is measured once per process.
  static const QtTextMeasurer measurer;
  return measurer;
}

QtViewerHost::QtViewerHost(THtmlControl &control) : control_(control) {
  // Counts the hosts made in the process; the third host gets the prefix "<3>".
  static int hosts = 0;
  // Appended piece by piece: GCC 12 at -O3 takes "<" + ... + ">" for an
  // overlapping copy (-Wrestrict).
  keyPrefix_ = '<';
  keyPrefix_ += std::to_string(++hosts);
  keyPrefix_ += '>';
  // The palette is filled from the system colours once, at construction.
  for (size_t i = 0; i < palette_.colours.size(); ++i)
    palette_.colours[i] = colorRef(widgetColor(systemColor(uint8_t(i))));
}

const FontMeasure &QtViewerHost::measure(const ViewerFont &font) const { return sharedTextMeasurer().measure(font); }

// Sources are tried in order: the stream now being delivered for this source, then the control's
// imageRequest handler, then a file named by the control's expansion; an empty source yields an
// empty fetch.
ImageFetch QtViewerHost::fetchImage(const std::string &source, Transparency requested) {
  if (source.empty()) return {};
  if (delivery_ && imageCacheKey(source) == delivery_->key) {
    const HostStream *stream = delivery_->stream;
    // Delivered and handler-served pictures share one key, the host prefix plus the trimmed
    // source; the loader captures the stream pointer by value, because withDelivery clears
    // delivery_ on return.
    return requestImage(imageCache(), keyPrefix_ + trimBlanks(source), requested,
                        [stream](const std::string &) { return stream; });
  }
  if (control_.assigned(&THtmlControl::imageRequest)) {
    // What a handler serves is this control's own: another control's
    // handler may give the same name another picture.
    return requestImage(imageCache(), keyPrefix_ + trimBlanks(source), requested, [&](const std::string &) {
      const HostStream *stream = nullptr;
      emit control_.imageRequest(&control_, source, stream);
      return stream;
    });
  }
  const std::string name = control_.HTMLExpandFilename(source);
  // The expanded name is remembered so releaseImage finds the key the fetch used; a later fetch of
  // the same source overwrites it.
  fileNames_[source] = name;
  return requestImage(imageCache(), name, requested, {});
}

void QtViewerHost::withDelivery(const std::string &source, const HostStream *stream,
                                const std::function<void()> &work) {
  struct Scope {
    std::optional<Delivery> &delivery;
    // The guard clears delivery_ when work returns or throws.
    ~Scope() { delivery.reset(); }
  } scope{delivery_};
  delivery_ = Delivery{imageCacheKey(source), stream};
  work();
}

void QtViewerHost::releaseImage(const std::string &source) {
  // Sources fetched from files release their expanded-name key, all others the prefixed key; the
  // fileNames_ entry itself is kept.
  const auto it = fileNames_.find(source);
  if (it != fileNames_.end()) imageCache().release(imageCacheKey(it->second));
  else imageCache().release(imageCacheKey(keyPrefix_ + trimBlanks(source)));
}

std::unique_ptr<FormWidget> QtViewerHost::createFormWidget(FormWidgetKind kind) {
  return makeQtFormWidget(kind, control_.paintPanel());
}

QSize QtViewerHost::formWidgetFrame(FormWidgetKind kind, bool horizontalBar, bool verticalBar) const {
  const auto key = std::make_tuple(kind, horizontalBar, verticalBar);
  auto it = frames_.find(key);
  // Frame sizes are computed once per kind and bar combination, then served from the cache.
  if (it == frames_.end()) it = frames_.emplace(key, qtFormWidgetFrame(kind, horizontalBar, verticalBar)).first;
  return it->second;
}

void QtViewerHost::invalidate(const QRect &rect) { control_.paintPanel()->update(rect); }

void QtViewerHost::scrollIntoView(int documentY) { control_.scrollControlIntoView(documentY); }

void QtViewerHost::submitForm(FormSubmission submission) {
  // With no formSubmit handler connected, the submission is dropped.
  if (!control_.assigned(&THtmlControl::formSubmit)) return;
  THtmlControl *control = &control_;
  // The lambda owns the moved submission and runs from the event loop after the caller returns;
  // the control is the context object, so Qt drops the call if the control is destroyed first.
  QMetaObject::invokeMethod(
      control,
      [control, s = std::move(submission)] {
        guarded([&] { emit control->formSubmit(control, s.action, s.target, s.encType, s.method, s.results); });
      },
      Qt::QueuedConnection);
}

void QtViewerHost::showError(const QString &message) {
  // Queued too, so the box opens from the event loop rather than in the middle of whatever
  // reported the error.
  QMetaObject::invokeMethod(
      &control_, [message] { showErrorBox(message); }, Qt::QueuedConnection);
}

void QtViewerHost::objectClick(TFormControlObj &control, const std::string &onClick) {
  // Unlike submissions, clicks are emitted at once, within the caller.
  emit control_.objectClick(&control_, &control, onClick);
}

}  // namespace qm
