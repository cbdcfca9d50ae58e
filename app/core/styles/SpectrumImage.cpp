/*
 * Builds the hue-by-lightness strip once and shares it. The widget paints the strip unscaled at
 * its top-left corner. It turns mouse positions into that picture's pixel colours, which it emits
 * while the mouse hovers and when a button is released.
 */
#include "app/core/styles/SpectrumImage.h"

#include <QMouseEvent>
#include <QPainter>

#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ErrorHandler.h"

namespace qm {

QM_REGISTER_CLASS(SpectrumImage);

namespace {

constexpr int kWidth = 198;
constexpr int kHeight = 15;

QImage makeSpectrum() {
  QImage image(kWidth, kHeight, QImage::Format_RGB888);
  // Row y gets lightness 0.85 - 0.7*y/14, so row 7 gives 0.85 - 0.35 = 0.5.
  for (int y = 0; y < kHeight; ++y) {
    // Lightness 0.85 on the top row down to 0.15 on the bottom one.
    const double lightness = 0.85 - 0.7 * y / (kHeight - 1);
    for (int x = 0; x < kWidth; ++x) {
      // Column 0 has hue 0 and column 197 has hue 197/198, so the last column stops just short of
      // repeating the first.
      const double hue = double(x) / kWidth;
      image.setPixelColor(x, y, QColor::fromHslF(float(hue), 1.0f, float(lightness)));
    }
  }
  return image;
}

}  // namespace

const QImage &spectrumPicture() {
  static const QImage picture = makeSpectrum();
  return picture;
}

SpectrumImage::SpectrumImage(QWidget *parent) : QWidget(parent) {
  // Moves are reported without a button held, as the strip previews colours.
  setMouseTracking(true);
}

std::optional<TColor> SpectrumImage::colorAt(QPoint pos) const {
  const QImage &picture = spectrumPicture();
  // Both tests are needed: a widget larger than the picture has unpainted area, and a smaller one
  // clips part of the picture.
  if (!rect().contains(pos) || !picture.rect().contains(pos)) return std::nullopt;
  return colorRef(picture.pixelColor(pos));
}

void SpectrumImage::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.drawImage(0, 0, spectrumPicture());
}

void SpectrumImage::mouseMoveEvent(QMouseEvent *event) {
  guarded([&] {
    if (const auto c = colorAt(event->position().toPoint())) emit colorHovered(*c);
  });
}

void SpectrumImage::mouseReleaseEvent(QMouseEvent *event) {
  guarded([&] {
    if (const auto c = colorAt(event->position().toPoint())) emit colorPicked(*c);
  });
}

}  // namespace qm
