/*
 * Fills a combo box with font families from an enumerator, filters them by the option flags, and
 * keeps the chosen family name across refills. The list is built lazily: until ensureCreated runs
 * (from showEvent or a name write outside layout loading), the name lives in pendingName_ and
 * ReadFontName returns it. PopulateList merges screen and printer reports by case-insensitive
 * name, sorts them by locale, and stores each family's type bits as item data, which DrawItem
 * reads back to pick a glyph. Device, option and font-database changes call rebuild, which
 * restores the previous name, while updating_ and the layout-loading check keep change() silent
 * during refills.
 */
#include "widgets/FontComboBox.h"

#include <QCollator>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPainter>
#include <QSignalBlocker>
#include <algorithm>

#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Layout.h"
#include "widgets/KitGraphics.h"

namespace qm {
namespace {

// Shared by every box and empty at first, so PopulateList falls back to systemFamilies until a
// test sets one.
TFontComboBox::Enumerator &enumerator() {
  static TFontComboBox::Enumerator e;
  return e;
}

// Family names compare as the system list box does: locale-aware, ignoring
// letter case.
const QCollator &nameCollator() {
  // Built once on first use and shared by sameName and the sort in PopulateList.
  static const QCollator collator = [] {
    QCollator c;
    c.setCaseSensitivity(Qt::CaseInsensitive);
    return c;
  }();
  return collator;
}

bool sameName(const QString &a, const QString &b) { return nameCollator().compare(a, b) == 0; }

// "C059 [urw]" -> "C059"
QString withoutFoundry(const QString &family) {
  // Only the first " [" counts, and a name without one is returned whole.
  const qsizetype bracket = family.indexOf(QLatin1String(" ["));
  return bracket < 0 ? family : family.left(bracket);
}

// Type and pitch values are tested as bits with &, the charset values with ==.
constexpr int kRaster = 1, kDevice = 2, kTrueType = 4;
constexpr int kAnsiCharset = 0, kDefaultCharset = 1, kOemCharset = 255;
constexpr int kFixedPitch = 1, kVariablePitch = 2;

}  // namespace

void TFontComboBox::setEnumerator(Enumerator e) { enumerator() = std::move(e); }

std::vector<FontFamily> TFontComboBox::systemFamilies(bool printer) {
  std::vector<FontFamily> out;
  // A printer request always yields an empty list, so fdPrinter with the system enumerator lists
  // nothing.
  if (printer) return out;
  for (const QString &family : QFontDatabase::families()) {
    FontFamily f;
    f.name = withoutFoundry(family);
    // Scalable families count as TrueType and all others as raster; none is reported as a device
    // font.
    f.fontType = QFontDatabase::isSmoothlyScalable(family) ? kTrueType : kRaster;
    // Families that support Latin count as ANSI; none is reported as OEM, so foOEMFontsOnly
    // empties the system list.
    f.charSet = QFontDatabase::writingSystems(family).contains(QFontDatabase::Latin) ? kAnsiCharset : kDefaultCharset;
    f.pitchAndFamily = QFontDatabase::isFixedPitch(family) ? kFixedPitch : kVariablePitch;
    out.push_back(f);
  }
  // Stored styles name Windows families; start-up maps them onto installed
  // ones, so they are offered under the names that mean the same everywhere.
  struct Windows {
    const char *name;
    bool fixed;
  };
  for (const Windows &w : {Windows{"Arial", false}, Windows{"Courier New", true}, Windows{"MS Sans Serif", false},
                           Windows{"Times New Roman", false}}) {
    const QString name = QString::fromLatin1(w.name);
    const QString substitute = QFont::substitute(name);
    // A name is added only when Qt maps it to a different, installed family; if an installed
    // family already has that name, PopulateList keeps the installed entry, which comes first.
    if (substitute == name || !QFontDatabase::hasFamily(substitute)) continue;
    out.push_back({name, kTrueType, kAnsiCharset, w.fixed ? kFixedPitch : kVariablePitch});
  }
  return out;
}

TFontComboBox::TFontComboBox(QWidget *parent) : TOwnerDrawComboBox(parent) {
  trueTypeGlyph_ = LoadBitmapImage(QStringLiteral("TRUETYPE_FNT"));
  deviceGlyph_ = LoadBitmapImage(QStringLiteral("DEVICE_FNT"));
  ResetItemHeight();
  connect(this, &QComboBox::activated, this, &TFontComboBox::onActivated);
  // Installing or removing fonts refills the list; rebuild does nothing before the list first
  // exists.
  connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, this, &TFontComboBox::rebuild);
}

void TFontComboBox::setDevice(TFontDevice device) {
  if (device == device_) return;
  device_ = device;
  rebuild();
}

void TFontComboBox::setOptions(TFontListOptions options) {
  if (options == options_) return;
  options_ = options;
  rebuild();
}

void TFontComboBox::setTrueTypeOnly(bool on) {
  // Goes through setOptions, so an unchanged flag skips the refill.
  TFontListOptions next = options_;
  next.setFlag(foTrueTypeOnly, on);
  setOptions(next);
}

int TFontComboBox::fontTypeOf(int index) const { return itemData(index).toInt(); }

int TFontComboBox::GetItemHeight() const {
  // Rows are at least one pixel shorter than the TrueType glyph: a 13-pixel glyph needs 12.
  return std::max(TOwnerDrawComboBox::GetItemHeight(), trueTypeGlyph_.height() - 1);
}

bool TFontComboBox::passes(const FontFamily &f) const {
  // Every set flag must hold: foTrueTypeOnly with foFixedPitchOnly keeps only scalable fixed-pitch
  // families, and foOEMFontsOnly with foNoOEMFonts rejects all.
  bool ok = true;
  if (options_ & foAnsiOnly) ok = ok && f.charSet == kAnsiCharset;
  if (options_ & foTrueTypeOnly) ok = ok && (f.fontType & kTrueType);
  if (options_ & foFixedPitchOnly) ok = ok && (f.pitchAndFamily & kFixedPitch);
  if (options_ & foOEMFontsOnly) ok = ok && f.charSet == kOemCharset;
  if (options_ & foNoOEMFonts) ok = ok && f.charSet != kOemCharset;
  if (options_ & foScalableOnly) ok = ok && !(f.fontType & kRaster);
  return ok;
}

void TFontComboBox::PopulateList() {
  const Enumerator &list = enumerator() ? enumerator() : Enumerator(&systemFamilies);
  std::vector<FontFamily> families;
  auto take = [&](const std::vector<FontFamily> &reported) {
    for (const FontFamily &f : reported) {
      // Only families already accepted block a name, so a screen family rejected by the filter
      // does not hide a printer family of the same name.
      const bool known =
          std::any_of(families.begin(), families.end(), [&](const FontFamily &g) { return sameName(g.name, f.name); });
      if (!known && passes(f)) families.push_back(f);
    }
  };
  if (device_ == fdScreen || device_ == fdBoth) take(list(false));
  if (device_ == fdPrinter || device_ == fdBoth) take(list(true));
  std::stable_sort(families.begin(), families.end(),
                   [](const FontFamily &a, const FontFamily &b) { return nameCollator().compare(a.name, b.name) < 0; });

  // Keeps the box's own index signals quiet while the items are replaced.
  const QSignalBlocker block(this);
  clear();
  // The type bits ride along as item data for fontTypeOf and DrawItem.
  for (const FontFamily &f : families) addItem(f.name, f.fontType);
  // Adding items selects the first; the list starts with no choice.
  setCurrentIndex(-1);
  // The edit text is cleared as well, so ReadFontName reads empty until a name is written.
  if (isEditable()) setEditText(QString());
}

void TFontComboBox::ensureCreated() {
  // created_ is set first so the WriteFontName below, which calls ensureCreated, returns at once
  // instead of recursing.
  if (created_) return;
  created_ = true;
  if (isEditable()) connect(lineEdit(), &QLineEdit::textEdited, this, &TFontComboBox::onTextEdited);
  const QString remembered = pendingName_;
  pendingName_.clear();
  updating_ = true;
  PopulateList();
  WriteFontName(remembered);
  updating_ = false;
  // updating_ kept the refill and write silent; one change() follows only if the remembered name
  // could not be shown, e.g. an uneditable box given an unlisted family, while "arial" shown as
  // "Arial" counts as the same.
  if (!sameName(ReadFontName(), remembered)) DoChange();
}

void TFontComboBox::rebuild() {
  if (!created_) return;
  updating_ = true;
  // Taken before PopulateList clears the items.
  const QString remembered = ReadFontName();
  PopulateList();
  WriteFontName(remembered);
  updating_ = false;
  // Compared exactly here, so a name restored with a different case, such as typed "arial"
  // becoming "Arial", still emits change().
  if (ReadFontName() != remembered) DoChange();
}

// Before the list exists there are no items, so the pending name stands in for the selection.
QString TFontComboBox::ReadFontName() const { return created_ ? currentText() : pendingName_; }

int TFontComboBox::findName(const QString &name) const {
  for (int i = 0; i < count(); ++i)
    if (sameName(itemText(i), name)) return i;
  return -1;
}

void TFontComboBox::WriteFontName(const QString &name) {
  if (ReadFontName() == name) return;
  // While a layout is read, the list stays unbuilt and the name is only stored; DoChange still
  // runs for overrides, but the base emits nothing during loading.
  if (loadingFromLayout() && !created_) {
    pendingName_ = name;
    DoChange();
    return;
  }
  // Any other write builds the list first, so the name is matched against real items.
  ensureCreated();
  {
    const QSignalBlocker block(this);
    const int found = findName(name);
    if (found >= 0) {
      setCurrentIndex(found);
    } else {
      setCurrentIndex(-1);
      if (isEditable()) setEditText(name);
    }
  }
  DoChange();
}

void TFontComboBox::DoChange() {
  if (!loadingFromLayout() && !updating_) emit change();
}

// activated comes from user picks only, never from the blocked selections made in code.
void TFontComboBox::onActivated(int) { DoChange(); }

void TFontComboBox::onTextEdited(const QString &text) {
  const int found = findName(text);
  // Only text naming a listed family (ignoring case) moves the selection; partial text leaves it
  // and emits nothing, while ReadFontName returns the typed text.
  if (found < 0 || found == currentIndex()) return;
  {
    const QSignalBlocker block(this);
    setCurrentIndex(found);
  }
  DoChange();
}

void TFontComboBox::showEvent(QShowEvent *event) {
  // Builds the list before the base shows the box, so the first paint already has items.
  ensureCreated();
  TOwnerDrawComboBox::showEvent(event);
}

void TFontComboBox::DrawItem(QPainter &painter, int index, const QRect &r) {
  // The row is cleared with whatever brush the caller set on the painter.
  painter.fillRect(r, painter.brush());
  const int type = fontTypeOf(index);
  // TrueType wins when both bits are set; raster families get no glyph.
  const QImage *glyph = (type & kTrueType) ? &trueTypeGlyph_ : (type & kDevice) ? &deviceGlyph_ : nullptr;
  const int bottom = r.y() + r.height();
  if (glyph) {
    // Centred vertically: in a row from y 10 to 26, a 12-pixel glyph starts at (10 + 26 - 12) / 2
    // = 12.
    DrawBitmapTransparent(painter, r.x() + 2, (r.y() + bottom - glyph->height()) / 2, *glyph, kBottomLeftColor);
  }
  // Text starts 6 pixels past the glyph, and glyph-less rows reserve 20 pixels instead: r.x() 0
  // puts their text at 26.
  const int textLeft = r.x() + (glyph ? glyph->width() : 20) + 6;
  painter.drawText(QRect(textLeft, r.y(), r.x() + r.width() - textLeft, r.height()),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, itemText(index));
}

bool TFontComboBox::loadingFromLayout() const {
  // Walks the parent chain, so a box inside a container that is loading counts as loading too.
  for (const QObject *o = this; o; o = o->parent())
    if (isLoading(o)) return true;
  return false;
}

QM_REGISTER_CLASS(TFontComboBox);

}  // namespace qm
