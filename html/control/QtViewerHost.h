#pragma once
// The Qt side of the viewer's seams: the text measurer with one advance
// table per font, and the canvas that paints through a QPainter placing
// every glyph at the measured advances, so drawing matches layout.
#include <QFont>
#include <QPainter>
#include <QRawFont>
#include <array>
#include <memory>
#include <optional>
#include <string>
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
  // The raw font that draws glyphs of the viewer font, and the glyph of
  // every byte (none for bytes that show nothing).
  const QRawFont &rawFont(const ViewerFont &font) const;
  const std::array<std::optional<quint32>, 256> &glyphs(const ViewerFont &font) const;

 private:
  struct Entry {
    FontMeasure measure;
    QRawFont raw;
    std::array<std::optional<quint32>, 256> glyphs;
  };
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
  void placeControl(FormWidget &widget, QPoint topLeft) override;

  struct Placement {
    FormWidget *widget;
    QPoint topLeft;
  };
  // The widgets placed during the paint, to be moved after it.
  const std::vector<Placement> &placements() const { return placements_; }

 private:
  QPainter &painter_;
  const QtTextMeasurer &measurer_;
  std::vector<Placement> placements_;
};

}  // namespace qm
