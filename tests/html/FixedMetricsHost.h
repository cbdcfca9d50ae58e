/*
 * Gives layout tests a ViewerHost whose fonts have exact, computed metrics, fake form widgets that
 * only store what they are told, and a canvas that turns each draw call into one text line. Code
 * under test asks FixedMetricsHost for measures, images and widgets. The host counts each image
 * fetch and release per source and appends invalidations, scroll requests, submissions and errors
 * to public vectors that a test reads afterwards. FakeWidget's click, pressReturn and focus stand
 * in for user actions and fire whichever events the code under test installed through setEvents. A
 * test filters RecordingCanvas's log with only(prefix).
 */
#pragma once
// A headless viewer host with fixed metrics, so layout numbers are exact
// without fonts, and a canvas that records what is drawn as text lines.
//
// A font of s points: every byte advances s / 2 pixels, the blank s / 4;
// ascent s * 10 / 12, descent s / 4, external leading 1. At 12 points:
// advance 6, blank 3, ascent 10, descent 3, height 13, line height 14.
#include <QImage>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "html/host/ViewerHost.h"
#include "platform/picture/Bitmap.h"

namespace qm::test {

// Every value comes from integer division, so small sizes round down. At 10 points: ascent 100 /
// 12 = 8, descent 2, height 10, line height 11, advance 5, blank 2.
inline FontMeasure fixedMeasure(int size) {
  FontMeasure m;
  m.metrics.ascent = size * 10 / 12;
  m.metrics.descent = size / 4;
  m.metrics.height = m.metrics.ascent + m.metrics.descent;
  m.metrics.lineHeight = m.metrics.height + 1;
  // The fill must come first: it sets every byte's advance, and the blank's narrower advance is
  // then written over it.
  m.advance.fill(size / 2);
  m.advance[size_t(' ')] = size / 4;
  return m;
}

// A widget handle that only remembers what it was told.
class FakeWidget : public FormWidget {
 public:
  // The widget's kind decides what click() does to isChecked.
  explicit FakeWidget(FormWidgetKind k) : kind(k) {}
  FormWidgetKind kind;
  QSize sz;
  QPoint at;
  bool visible = true, focused = false;
  ViewerFont font;
  std::vector<std::string> text;
  bool wrap = false, hBar = false, vBar = false;
  // Stays -1 until the code under test calls setMaxLength, so a test can tell whether a limit was
  // ever given.
  int maxLength = -1;  // never set
  bool isChecked = false;
  std::optional<TColor> panel;  // never set
  std::vector<std::string> items;
  std::vector<bool> selected;
  bool multi = false;
  int current = -1, top = -1;
  FormWidget *tabAfter = nullptr;
  FormWidgetEvents events;
  // The host's formWidgetFrame builds its frame size from these, so layout and the fake widgets
  // agree on frame and scroll bar sizes.
  static constexpr int kFrame = 2, kBar = 16;

  // What a user's action on the widget would report.
  void click() {
    // The state changes before the clicked event fires, so a handler reads the new state. A radio
    // button only ever checks itself; unchecking the rest of its group is left to the code under
    // test.
    if (kind == FormWidgetKind::CheckBox) isChecked = !isChecked;
    if (kind == FormWidgetKind::RadioButton) isChecked = true;
    if (events.clicked) events.clicked();
  }
  void pressReturn() {
    if (events.returnPressed) events.returnPressed();
  }
  void focus() {
    focused = true;
    if (events.entered) events.entered();
  }

  QSize size() const override { return sz; }
  void resize(QSize s) override { sz = s; }
  void move(QPoint p) override { at = p; }
  QPoint pos() const override { return at; }
  void setVisible(bool v) override { visible = v; }
  bool isVisible() const override { return visible; }
  bool hasFocus() const override { return focused; }
  void setFont(const ViewerFont &f) override { font = f; }
  std::vector<std::string> lines() const override { return text; }
  void setLines(const std::vector<std::string> &l) override { text = l; }
  void setMemoStyle(bool w, bool h, bool v) override {
    wrap = w;
    hBar = h;
    vBar = v;
  }
  void setEvents(FormWidgetEvents e) override { events = std::move(e); }
  void setMaxLength(int length) override { maxLength = length; }
  bool checked() const override { return isChecked; }
  void setChecked(bool c) override { isChecked = c; }
  void setPanelColour(TColor c) override { panel = c; }
  void setItems(const std::vector<std::string> &i, bool m) override {
    items = i;
    // New items drop every earlier selection and the current index, whatever the old list held.
    selected.assign(i.size(), false);
    multi = m;
    current = -1;
  }
  int itemCount() const override { return int(items.size()); }
  // Indices outside the list read as unselected instead of failing.
  bool isSelected(int i) const override { return i >= 0 && size_t(i) < selected.size() && selected[size_t(i)]; }
  void setSelected(int i, bool s) override {
    if (i >= 0 && size_t(i) < selected.size()) selected[size_t(i)] = s;
  }
  int itemIndex() const override { return current; }
  // An index outside the list is ignored and leaves the current index as it was.
  void setItemIndex(int i) override {
    if (i < 0 || size_t(i) >= items.size()) return;
    current = i;
    // In a single-choice list, choosing an item selects it alone; in a multiple list only the
    // current index moves and the selection stays.
    if (!multi) selected.assign(items.size(), false), selected[size_t(i)] = true;
  }
  void setTopIndex(int i) override { top = i; }
  // Keeps only a pointer to the previous widget, which it does not own.
  void setTabAfter(FormWidget &previous) override { tabAfter = &previous; }
};

class FixedMetricsHost : public ViewerHost {
 public:
  // With realFonts set, every call goes to it and the cache is never used. Otherwise measures are
  // cached by size alone, so two fonts of one size share one measure whatever their name or style.
  // The unique_ptr keeps each returned reference valid while more sizes are added.
  const FontMeasure &measure(const ViewerFont &font) const override {
    if (realFonts) return realFonts->measure(font);
    auto &m = measures_[font.size];
    if (!m) m = std::make_unique<FontMeasure>(fixedMeasure(font.size));
    return *m;
  }
  const SystemPalette &palette() const override { return palette_; }
  ImageFetch fetchImage(const std::string &source, Transparency) override {
    // The count rises for every request, even for sources with no picture, so a test can check
    // that an unknown source was asked for.
    const int n = ++fetches[source];
    ImageFetch f;
    if (auto it = pictures.find(source); it != pictures.end()) {
      f.picture = it->second.get();
      if (auto m = masks.find(source); m != masks.end()) f.mask = m->second.get();
      // As with a cache: only the first request loads it.
      f.fromCache = n > 1;
    } else if (delayedSources.count(source)) {
      f.delayed = true;
    }
    return f;
  }
  // Counts releases only; the picture stays in pictures and a later fetch still finds it.
  void releaseImage(const std::string &source) override { ++releases[source]; }
  std::unique_ptr<FormWidget> createFormWidget(FormWidgetKind kind) override {
    // With widgets off, the host makes none and reports a zero frame, so layout runs without form
    // widgets.
    if (!withWidgets) return nullptr;
    auto w = std::make_unique<FakeWidget>(kind);
    widgets.push_back(w.get());
    return w;
  }
  // Frame on each side, and the extent of every bar that shows.
  QSize formWidgetFrame(FormWidgetKind, bool hBar, bool vBar) const override {
    if (!withWidgets) return {};
    // Both bars add to the size. With kFrame 2, a barExtent of 16 and only the vertical bar: width
    // 2 * 2 + 16 = 20, height 4.
    return QSize(2 * FakeWidget::kFrame + (vBar ? barExtent : 0), 2 * FakeWidget::kFrame + (hBar ? barExtent : 0));
  }
  void invalidate(const QRect &r) override { invalidated.push_back(r); }
  void scrollIntoView(int y) override { scrolledTo.push_back(y); }
  void submitForm(FormSubmission s) override { submissions.push_back(std::move(s)); }
  void showError(const QString &message) override { errors.push_back(message); }

  // A plain picture of the size for the source.
  void addPicture(const std::string &source, int width, int height) {
    // A green picture of the given size; assigning the same source again replaces it, but any mask
    // stored for it stays.
    auto bmp = std::make_unique<TBitmap>();
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(Qt::green);
    bmp->assign(img, PixelFormat::Bit24);
    pictures[source] = std::move(bmp);
  }
  // Any picture, with its mask when it has one.
  void addPicture(const std::string &source, std::unique_ptr<TGraphic> picture,
                  std::unique_ptr<TBitmap> mask = nullptr) {
    // Without a mask, a mask stored earlier for the source is kept.
    pictures[source] = std::move(picture);
    if (mask) masks[source] = std::move(mask);
  }

  bool withWidgets = true;
  int barExtent = FakeWidget::kBar;         // of the scroll bars its widgets show
  // Not owned; it must outlive every call to measure.
  const TextMeasurer *realFonts = nullptr;  // measures with real fonts when set
  std::map<std::string, std::unique_ptr<TGraphic>> pictures;
  std::map<std::string, std::unique_ptr<TBitmap>> masks;
  std::map<std::string, int> delayedSources;
  std::map<std::string, int> fetches, releases;
  // Raw pointers to the widgets whose ownership createFormWidget handed over; each stays valid
  // only while its owner keeps it.
  std::vector<FakeWidget *> widgets;
  std::vector<QRect> invalidated;
  std::vector<int> scrolledTo;
  std::vector<FormSubmission> submissions;
  std::vector<QString> errors;

 private:
  SystemPalette palette_ = SystemPalette::classic();
  mutable std::map<int, std::unique_ptr<FontMeasure>> measures_;
};

inline std::string hexColour(TColor c) {
  char buf[8];
  // TColor keeps red in its low byte, so 0x336699 prints as "#996633". The eight bytes hold '#',
  // six digits and the terminating zero.
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
  return buf;
}

// Logs every drawing call, one line each: "text 'Hello' 10,24 12 #000000".
class RecordingCanvas : public ViewerCanvas {
 public:
  std::vector<std::string> log;

  void fillRect(const QRect &r, TColor c) override {
    // A 10 x 5 white rect at the origin logs as "fill 0,0 10x5 #FFFFFF".
    log.push_back("fill " + pt(r.x(), r.y()) + " " + std::to_string(r.width()) + "x" + std::to_string(r.height()) +
                  " " + hexColour(c));
  }
  void drawText(int x, int baseline, std::string_view text, const ViewerFont &font, TColor ink,
                std::optional<TColor> opaque) override {
    std::string line =
        "text '" + std::string(text) + "' " + pt(x, baseline) + " " + std::to_string(font.size) + " " + hexColour(ink);
    // The style is written only when it is non-zero, and the background only for opaque text, so
    // plain text lines stay short.
    if (font.style) line += " style" + std::to_string(font.style);
    if (opaque) line += " on " + hexColour(*opaque);
    log.push_back(line);
  }
  void drawPicture(const TGraphic &, const TBitmap *mask, const QRect &t) override {
    // " masked" is added whenever a mask pointer is passed, whatever the mask holds.
    log.push_back("picture " + pt(t.x(), t.y()) + " " + std::to_string(t.width()) + "x" + std::to_string(t.height()) +
                  (mask ? " masked" : ""));
  }
  void line(QPoint a, QPoint b, TColor pen) override {
    log.push_back("line " + pt(a.x(), a.y()) + "-" + pt(b.x(), b.y()) + " " + hexColour(pen));
  }
  void pushClip(const QRect &r) override {
    log.push_back("clip " + pt(r.x(), r.y()) + " " + std::to_string(r.width()) + "x" + std::to_string(r.height()));
  }
  void popClip() override { log.push_back("unclip"); }
  void placeControl(TFormControlObj &, QPoint p) override { log.push_back("control " + pt(p.x(), p.y())); }

  // The logged lines that start with the prefix.
  std::vector<std::string> only(const std::string &prefix) const {
    std::vector<std::string> out;
    for (const std::string &l : log)
      if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
  }

 private:
  static std::string pt(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
};

}  // namespace qm::test
