#pragma once
// The Qt side of the viewer's seams: the text measurer with one advance
// table per font, the canvas that paints through a QPainter placing every
// glyph at the measured advances, so drawing matches layout, and the host
// through which a document reaches its control.
#include <QFont>
#include <QPainter>
#include <QRawFont>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "html/host/ViewerHost.h"

namespace qm {

// The QFont of a viewer font: pixel size from points at 96 pixels per
// inch, no kerning, no shaping, no font merging, full hinting, no
// antialiasing; the Liberation families stand in for the classic names.
QFont qtFont(const ViewerFont &font);

class QtTextMeasurer : public TextMeasurer {
 public:
  const FontMeasure &measure(const ViewerFont &font) const override;
  // For drawing, all at once: the measure, the raw font that draws glyphs
  // of the viewer font, and the glyph of every byte (none for bytes that
  // show nothing).
  struct Entry {
    FontMeasure measure;
    QRawFont raw;
    std::array<std::optional<quint32>, 256> glyphs;
  };
  const Entry &font(const ViewerFont &font) const { return entry(font); }

 private:
  Entry &entry(const ViewerFont &font) const;
  mutable std::unordered_map<std::string, std::unique_ptr<Entry>> fonts_;
};

// A host that measures with Qt and shows no pictures and no widgets, for
// headless tools; errors are kept for the caller.
class HeadlessQtHost : public ViewerHost {
 public:
  const FontMeasure &measure(const ViewerFont &font) const override { return measurer.measure(font); }
  const SystemPalette &palette() const override { return palette_; }
  ImageFetch fetchImage(const std::string &, Transparency) override { return {}; }
  void releaseImage(const std::string &) override {}
  std::unique_ptr<FormWidget> createFormWidget(FormWidgetKind) override { return nullptr; }
  void invalidate(const QRect &) override {}
  void scrollIntoView(int) override {}
  void submitForm(FormSubmission) override {}
  void showError(const QString &message) override { errors.push_back(message); }

  QtTextMeasurer measurer;
  std::vector<QString> errors;

 private:
  SystemPalette palette_ = SystemPalette::classic();
};

class QtViewerCanvas : public ViewerCanvas {
 public:
  QtViewerCanvas(QPainter &painter, const QtTextMeasurer &measurer) : painter_(painter), measurer_(measurer) {}

  void fillRect(const QRect &r, TColor colour) override;
  void drawText(int x, int baseline, std::string_view text, const ViewerFont &font, TColor ink,
                std::optional<TColor> opaqueBackground) override;
  void drawPicture(const TGraphic &picture, const TBitmap *mask, const QRect &target) override;
  void line(QPoint from, QPoint to, TColor pen) override;
  void pushClip(const QRect &r) override;
  void popClip() override;
  void placeControl(TFormControlObj &control, QPoint topLeft) override;

  struct Placement {
    TFormControlObj *control;
    QPoint topLeft;
  };
  // The controls placed during the paint, whose widgets move after it.
  const std::vector<Placement> &placements() const { return placements_; }

 private:
  QPainter &painter_;
  const QtTextMeasurer &measurer_;
  std::vector<Placement> placements_;
};

class THtmlControl;

// The fonts of every viewer in the process, measured once.
const QtTextMeasurer &sharedTextMeasurer();

// What a document of THtmlControl asks of it: Qt measures, pictures come
// through the process-wide cache (from the control's image request event,
// under keys of this control's own, or from files named as the control
// expands them), form widgets are Qt widgets on its drawing surface, and
// submissions, errors and repaints go to the control, the first two by way
// of the event queue.
class QtViewerHost : public ViewerHost {
 public:
  explicit QtViewerHost(THtmlControl &control);

  const FontMeasure &measure(const ViewerFont &font) const override;
  const SystemPalette &palette() const override { return palette_; }
  ImageFetch fetchImage(const std::string &source, Transparency requested) override;
  void releaseImage(const std::string &source) override;
  std::unique_ptr<FormWidget> createFormWidget(FormWidgetKind kind) override;
  QSize formWidgetFrame(FormWidgetKind kind, bool horizontalBar, bool verticalBar) const override;
  void invalidate(const QRect &documentRect) override;
  void scrollIntoView(int documentY) override;
  void submitForm(FormSubmission submission) override;
  void showError(const QString &message) override;
  void objectClick(TFormControlObj &control, const std::string &onClick) override;

  // Runs `work` with the source's fetches answered by the delivered stream
  // instead of the control's image request handler.
  void withDelivery(const std::string &source, const HostStream *stream, const std::function<void()> &work);

 private:
  THtmlControl &control_;
  struct Delivery {
    std::string key;
    const HostStream *stream;
  };
  std::optional<Delivery> delivery_;
  SystemPalette palette_;
  // By kind and bars: the frames are the same for every widget.
  mutable std::map<std::tuple<FormWidgetKind, bool, bool>, QSize> frames_;
  // Sources fetched from files, by the name they were expanded to, so a
  // release finds the entry the fetch made.
  std::map<std::string, std::string> fileNames_;
  // Before the cache keys of pictures the control's handler served.
  std::string keyPrefix_;
};

}  // namespace qm
