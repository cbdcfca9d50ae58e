#include "platform/picture/PictureFont.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

#include "platform/text/Ansi.h"

namespace qm {
namespace {

// A font without a name takes the dialog font's family, one without a size
// its size.
QString familyOf(const FontSpec &spec) {
  return spec.name.empty() ? QString::fromLatin1(kDialogFontName) : fromAnsi(spec.name);
}

QFont baseFont(const QString &family, int pixels) {
  QFont f(family);
  f.setPixelSize(pixels);
  f.setKerning(false);
  f.setStyleStrategy(QFont::NoAntialias);
  f.setHintingPreference(QFont::PreferFullHinting);
  return f;
}

int clampPixels(int64_t px) { return int(std::clamp<int64_t>(px, 1, kMaxFontPixels)); }

// A cell height counts the internal leading too: the em size is found from
// the family's own ascent + descent, measured at the largest size.
int emForCellHeight(const QString &family, int64_t cell) {
  const QFontMetricsF fm(baseFont(family, kMaxFontPixels));
  const double cellAtMax = fm.ascent() + fm.descent();
  if (!(cellAtMax > 0)) return clampPixels(cell);
  return clampPixels(std::llround(double(cell) * kMaxFontPixels / cellAtMax));
}

}  // namespace

int64_t mulDiv(int64_t a, int64_t b, int64_t c) {
  const int64_t n = a * b;
  const int64_t q = n / c, r = n % c;
  const bool negative = (n < 0) != (c < 0);
  // Round half away from zero: compare twice the remainder with the divisor.
  if (2 * (r < 0 ? -r : r) >= (c < 0 ? -c : c)) return negative ? q - 1 : q + 1;
  return q;
}

int pointsToPixels(int32_t points) { return clampPixels(mulDiv(points, 96, 72)); }

int fontPixelSize(const FontSpec &spec) {
  if (spec.size == 0) return pointsToPixels(kDialogFontPoints);
  if (spec.size > 0) return pointsToPixels(spec.size);
  return emForCellHeight(familyOf(spec), -int64_t(spec.size));
}

QFont pictureFont(const FontSpec &spec) {
  QFont f = baseFont(familyOf(spec), fontPixelSize(spec));
  f.setBold(spec.bold);
  f.setItalic(spec.italic);
  f.setUnderline(spec.underline);
  return f;
}

}  // namespace qm
