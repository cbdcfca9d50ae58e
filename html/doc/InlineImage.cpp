/*
 * Reads an inline image's attributes, fetches its picture on the first Measure, sizes it through
 * sizeImage, and draws either the picture or a box holding the ALT text. A fetch that fails or
 * must wait falls back to the error or placeholder picture, and PictureDelivered retries it. Left
 * and right floats register with the indent manager through placeFloat. The list finds images by
 * text position with a binary search, so its items must stay in ascending Pos.
 */
#include "html/doc/InlineImage.h"

#include <algorithm>
#include <cstdlib>
#include <exception>

#include "html/doc/Frame3D.h"
#include "html/doc/ImageMap.h"
#include "html/doc/SectionList.h"
#include "html/geometry/Extent.h"
#include "html/geometry/WrappedText.h"
#include "html/images/ImageCache.h"
#include "html/images/UrlNames.h"
#include "html/images/ViewerGIF.h"
#include "html/images/ViewerPictures.h"
#include "platform/picture/PictureFont.h"
#include "platform/text/StringList.h"

namespace qm {

namespace {

constexpr int kMaxHSpace = 20;
// The picture inside an image box stands this far in from its corner.
constexpr int kBoxInset = 4;

// The font of ALT texts.
ViewerFont altFont() { return {"Arial", 8, 0, 0}; }

int pixels(int64_t v) { return int(std::clamp<int64_t>(v, 0, TImageObj::kMaxPixels)); }

// A one-pixel outline of the rectangle.
void outline(ViewerCanvas &canvas, const QRect &r, TColor colour) {
  // QRect's right() and bottom() are inclusive, so the outline lies on the rectangle's last column
  // and row.
  const QPoint bottomLeft(r.left(), r.bottom()), topRight(r.right(), r.top());
  canvas.line(bottomLeft, r.topLeft(), colour);
  canvas.line(r.topLeft(), topRight, colour);
  canvas.line(topRight, r.bottomRight(), colour);
  canvas.line(r.bottomRight(), bottomLeft, colour);
}

}  // namespace

ImageSize sizeImage(const ImageSizing &in) {
  const int64_t w = in.pictureWidth, h = in.pictureHeight;
  // A percentage WIDTH never counts as a given width in pixels.
  const bool widthGiven = in.specWidth > 0 && !in.percentWidth, heightGiven = in.specHeight > 0;
  int64_t width = w, height = h;
  bool final = false;
  // A box with only one dimension given, or none, stays non-final, so later layouts size it again.
  if (in.boxPicture) {
    // Only both attributes fix the size of a box.
    if (widthGiven && heightGiven) {
      width = in.specWidth;
      height = in.specHeight;
      final = true;
    }
  } else if (in.percentWidth) {
    // A share of the room, so it follows the window.
    width = mulDiv(std::max(0, in.availableWidth), in.specWidth, 100);
    if (heightGiven) height = in.specHeight;
  } else {
    if (widthGiven && heightGiven) {
      width = in.specWidth;
      height = in.specHeight;
    } else if (heightGiven) {
      height = in.specHeight;
      if (h > 0) width = mulDiv(in.specHeight, w, h);
    } else if (widthGiven) {
      width = in.specWidth;
      if (w > 0) height = mulDiv(in.specWidth, h, w);
    }
    final = true;
  }
  // The box is at least kBoxMinimum square. With ALT text 60 wide and 12 high, its width becomes
  // at least 86 and its height at least 24.
  if (in.boxPicture && !final) {
    // The box holds the ALT text right of the picture's place.
    if (in.altText) {
      width = std::max<int64_t>(width, int64_t(in.altText->width()) + 2 + TImageObj::kBoxMinimum);
      height = std::max<int64_t>(height, std::max(TImageObj::kBoxMinimum, in.altText->height()));
    } else {
      width = std::max<int64_t>(width, TImageObj::kBoxMinimum);
      height = std::max<int64_t>(height, TImageObj::kBoxMinimum);
    }
  }
  return {pixels(width), pixels(height), final};
}

TImageObj::TImageObj(TSectionList *document, TCell *cell, int pos, const TAttributeList &attributes)
    : Pos(pos), Document(document), Cell(cell) {
  for (const TAttribute &a : attributes) {
    switch (a.Which) {
      case SrcSy: Source = a.Text; break;
      case AltSy: Alt = a.Text; break;
      case AlignSy: {
        const std::string v = upperCase(a.Text);
        // An unknown ALIGN keeps the earlier value, which is Bottom by default; a later attribute
        // overrides an earlier one.
        if (v == "TOP") ObjAlign = ia::Top;
        else if (v == "MIDDLE" || v == "ABSMIDDLE") ObjAlign = ia::Middle;
        else if (v == "LEFT") ObjAlign = ia::Left;
        else if (v == "RIGHT") ObjAlign = ia::Right;
        break;
      }
      // Only BORDER=0 turns off the link border.
      case BorderSy: NoBorder = a.Value == 0; break;
      case WidthSy:
        if (a.Text.find('%') != std::string::npos) {
          // A percentage outside 1..100 is ignored, and any earlier width stays.
          if (a.Value >= 1 && a.Value <= 100) {
            SpecWidth = a.Value;
            PercentWidth = true;
          }
        } else {
          // A width of 0 or less counts as none.
          SpecWidth = a.Value > 0 ? std::min(a.Value, kMaxPixels) : 0;
          PercentWidth = false;
        }
        break;
      // A HEIGHT of 0 or less becomes 1 pixel, which counts as given.
      case HeightSy: SpecHeight = std::clamp(a.Value, 1, kMaxPixels); break;
      // The value is widened before llabs, so the most negative int does not overflow.
      case HSpaceSy: HSpace = int(std::min<int64_t>(std::llabs(int64_t(a.Value)), kMaxHSpace)); break;
      case TranspSy: Transparent = true; break;
      case IsMapSy: IsMap = true; break;
      case UseMapSy: {
        UseMap = true;
        // A single "#" is kept as the name.
        MapName = upperCase(trimBlanks(a.Text));
        if (MapName.size() > 1 && MapName.front() == '#') MapName.erase(0, 1);
        break;
      }
      default: break;
    }
  }
}

TImageObj::~TImageObj() {
  // Only an image whose fetch returned a picture gives back a cache use.
  if (acquired_) Document->host().releaseImage(Source);
}

bool TImageObj::boxMode() const {
  const ViewerPictures &own = viewerPictures();
  return !Document->ShowImages || !Picture || Picture == &own.error || Picture == &own.delayed;
}

const TGraphic &TImageObj::shownPicture() const {
  if (!Document->ShowImages || !Picture) return viewerPictures().delayed;
  return *Picture;
}

void TImageObj::showPlaceholder() {
  Picture = &viewerPictures().delayed;
  Mask = nullptr;
  // Listing the image here makes later images with the same cache key wait as well.
  Document->PendingImages.push_back({imageCacheKey(Source), this});
}

void TImageObj::showError() {
  const ViewerPictures &own = viewerPictures();
  Picture = &own.error;
  Mask = &own.errorMask;
  // Setting Transparent makes drawPicture pass the error mask.
  Transparent = true;
}

void TImageObj::obtainPicture() {
  if (Source.empty()) return showError();
  // A source already waiting for the host waits once more.
  const std::string key = imageCacheKey(Source);
  for (const PendingImage &p : Document->PendingImages)
    if (p.key == key) return showPlaceholder();
  const ImageFetch fetch = Document->GetImage(Source, Transparent ? Transparency::LeftBottom : Transparency::None);
  // With no picture, the image shows the placeholder when the host delays it, and the error
  // picture otherwise.
  if (!fetch.picture) return fetch.delayed ? showPlaceholder() : showError();
  // This is set before the empty-size check, so even an empty picture's cache use is released on
  // destruction.
  acquired_ = true;
  if (fetch.picture->width() <= 0 || fetch.picture->height() <= 0) return showError();
  if (auto *gif = dynamic_cast<TViewerGIF *>(fetch.picture)) {
    // Every image animates on its own: one from the cache gets a copy, while
    // the document's copies have room for it.
    if (fetch.fromCache) {
      if (!Document->claimCopyPixels(gif->CopyPixels())) return showError();
      ownCopy_ = TViewerGIF::CreateCopy(*gif);
      gif = ownCopy_.get();
    }
    gif_ = gif;
    Picture = gif;
    // AnimatedImages holds the copy actually drawn; unregister removes it.
    Document->AnimatedImages.push_back(gif);
    return;
  }
  Picture = fetch.picture;
  Mask = fetch.mask;
  // A fetched mask makes the picture transparent even without TRANSP.
  Transparent = Transparent || fetch.mask;
}

void TImageObj::unregister() {
  std::erase_if(Document->PendingImages, [&](const PendingImage &p) { return p.image == this; });
  if (auto *gif = dynamic_cast<const TViewerGIF *>(Picture)) std::erase(Document->AnimatedImages, gif);
}

void TImageObj::PictureDelivered() {
  // Clearing Mask matters because the GIF path sets only Picture.
  Picture = nullptr;
  Mask = nullptr;
  obtainPicture();
}

void TImageObj::Measure(int availableWidth, const TFontObj *run) {
  // While images are off, Picture stays null and the image shows a box.
  if (Document->ShowImages && !Picture) obtainPicture();
  // Once the size is final it is kept. Percentage widths and boxes are sized again at every call.
  if (!Sized) {
    const TGraphic &shown = shownPicture();
    ImageSizing in;
    in.specWidth = SpecWidth;
    in.specHeight = SpecHeight;
    in.percentWidth = PercentWidth;
    in.pictureWidth = shown.width();
    in.pictureHeight = shown.height();
    in.boxPicture = boxMode();
    in.availableWidth = availableWidth;
    if (in.boxPicture && !Alt.empty()) {
      const FontMeasure &m = Document->measurer().measure(altFont());
      in.altText = QSize(m.width(Alt), m.metrics.height);
    }
    const ImageSize size = sizeImage(in);
    ImageWidth = size.width;
    ImageHeight = size.height;
    Sized = size.final;
  }
  // The border adds one pixel on each side and appears only inside a link run without BORDER=0.
  HasBorder = run && !run->UrlTarget().Url.empty() && !NoBorder;
  ObjWidth = ImageWidth + (HasBorder ? 2 : 0);
  ObjHeight = ImageHeight + (HasBorder ? 2 : 0);
}

LineSpace TImageObj::lineSpace(int textHeight, int descent) const {
  // With ObjHeight 30 and textHeight 12, Top gives {0, 18} and Middle gives {9, 9}; an odd
  // difference puts the extra pixel above. Bottom with descent 3 gives above 21, so the image
  // stands on the baseline.
  const int h = ObjHeight - textHeight;
  switch (ObjAlign) {
    case ia::Top: return {0, h};
    case ia::Middle: return {h - h / 2, h / 2};
    case ia::Bottom: return {ObjHeight + descent - textHeight, 0};
    default: return {};  // floats take no line space
  }
}

int TImageObj::boxTop(const ImageLine &line) const {
  switch (ObjAlign) {
    case ia::Middle: return line.textTop - lineSpace(line.textHeight, line.descent).above;
    // The baseline (text top plus height minus descent) less the box height.
    case ia::Bottom: return line.textTop + line.textHeight - line.descent - ObjHeight;
    default: return line.top;
  }
}

void TImageObj::placeFloat(IndentManagerBasic &floats, int y) {
  // HSpace widens the float's claim, so neighbouring text and floats keep that distance. The
  // picture itself stays ObjWidth wide.
  const int d = ObjWidth + HSpace;
  if (ObjAlign == ia::Left) {
    // FloatX is read before addFloat, because adding the float moves the indent at y.
    FloatX = floats.leftIndent(y) - floats.LeftEdge;
    floats.addFloat(y, d, FloatSide::Left, ObjHeight);
  } else if (ObjAlign == ia::Right) {
    FloatX = floats.rightSide(y) - ObjWidth - floats.LeftEdge;
    floats.addFloat(y, d, FloatSide::Right, ObjHeight);
  }
}

QRect TImageObj::Place(int x, const ImageLine &line) {
  const int border = HasBorder ? 1 : 0;
  // DrawX and DrawY are inside the link border. The rectangle moves to window y by YOffset, while
  // DrawY stays in document rows for imageAt.
  DrawX = x + border;
  DrawY = boxTop(line) + border;
  const QRect image(DrawX, DrawY - Document->YOffset, ImageWidth, ImageHeight);
  // Only an animation shown as a picture is made visible and recorded; a box shows no animation.
  if (gif_ && !boxMode()) {
    gif_->SetVisible(true);
    gif_->RecordPaint(image);
  }
  return image;
}

std::pair<int, int> TImageObj::paintedRows(const ImageLine &line) const {
  const int top = boxTop(line);
  int64_t bottom = int64_t(top) + ObjHeight;
  // The box's own picture is drawn whole, also where it passes the box.
  if (boxMode() && ImageWidth >= kBoxMinimum && ImageHeight >= kBoxMinimum)
    bottom = std::max<int64_t>(bottom, int64_t(top) + (HasBorder ? 1 : 0) + kBoxInset + shownPicture().height());
  return {top, addExtent(bottom, 0)};
}

void TImageObj::Draw(ViewerCanvas &canvas, int x, const ImageLine &line, TColor runColour) {
  // Placing first keeps hit tests and the animation on the spot actually painted.
  const QRect image = Place(x, line);
  if (boxMode()) drawBox(canvas, image, runColour);
  else drawPicture(canvas, image);
  // The link border takes the outer box at x, one pixel around the picture.
  if (HasBorder) outline(canvas, QRect(x, boxTop(line) - Document->YOffset, ObjWidth, ObjHeight), runColour);
}

void TImageObj::drawPicture(ViewerCanvas &canvas, const QRect &image) {
  try {
    // Animations are drawn without a mask. Other pictures use the mask only when Transparent.
    if (gif_) {
      canvas.drawPicture(*gif_, nullptr, image);
    } else {
      canvas.drawPicture(*Picture, Transparent ? Mask : nullptr, image);
    }
  } catch (const std::exception &) {
    // A picture that cannot be drawn leaves its place empty.
  }
}

void TImageObj::drawBox(ViewerCanvas &canvas, const QRect &image, TColor runColour) {
  // 1. The viewer's own picture, unscaled, once the box has room for it.
  if (ImageWidth >= kBoxMinimum && ImageHeight >= kBoxMinimum) {
    const TGraphic &shown = shownPicture();
    const ViewerPictures &own = viewerPictures();
    // The picture stands kBoxInset in from the corner, unscaled. Only the error picture is drawn
    // with a mask.
    const QRect at(image.x() + kBoxInset, image.y() + kBoxInset, shown.width(), shown.height());
    try {
      canvas.drawPicture(shown, &shown == &own.error ? &own.errorMask : nullptr, at);
    } catch (const std::exception &) {
    }
  }
  // 2. The ALT text beside it, word-wrapped and clipped to the box.
  const QRect text(image.x() + kBoxMinimum, image.y() + kBoxInset, ImageWidth - kBoxMinimum - 2,
                   ImageHeight - kBoxInset - 1);
  // A box of minimum width leaves the text -2 wide, so no text is drawn.
  if (!Alt.empty() && text.width() > 0 && text.height() > 0) {
    const ViewerFont font = altFont();
    const FontMeasure &m = Document->measurer().measure(font);
    // A line height of at least 1 keeps the line-count division defined.
    const int lineHeight = std::max(1, m.metrics.height);
    const std::vector<std::string> lines =
        wrapWords(Alt, text.width(), text.height() / lineHeight, [&](std::string_view s) { return m.width(s); });
    // The clip keeps long words and a partly fitting last line inside the box.
    canvas.pushClip(text);
    for (size_t i = 0; i < lines.size(); ++i)
      canvas.drawText(text.x(), text.y() + int(i) * lineHeight + m.metrics.ascent, lines[i], font, runColour,
                      std::nullopt);
    canvas.popClip();
  }
  // 3. A sunken outline, unless a link border surrounds the box.
  if (!HasBorder) drawFrame3D(canvas, *Document, image.left(), image.top(), image.right(), image.bottom(), false);
}

TImageObj &TImageObjList::add(std::unique_ptr<TImageObj> image) {
  // The reference is taken before the move. The object stays where it is, so the reference stays
  // valid.
  TImageObj &added = *image;
  items_.push_back(std::move(image));
  return added;
}

TImageObj *TImageObjList::at(int pos) const {
  const auto &items = items_.items();
  // The search relies on images being added in ascending Pos. An image out of order can be missed.
  auto it = std::lower_bound(items.begin(), items.end(), pos,
                             [](const std::unique_ptr<TImageObj> &i, int p) { return i->Pos < p; });
  return it != items.end() && (*it)->Pos == pos ? it->get() : nullptr;
}

int TImageObjList::nextAt(int pos) const {
  const auto &items = items_.items();
  auto it = std::lower_bound(items.begin(), items.end(), pos,
                             [](const std::unique_ptr<TImageObj> &i, int p) { return i->Pos < p; });
  // If several images share a position, this gives the first of them.
  return it == items.end() ? kNoObject : (*it)->Pos;
}

TImageObj *TImageObjList::imageAt(int x, int y, int &dx, int &dy) const {
  // The first image in text order wins where pictures overlap. The test uses the last Place and
  // leaves out the link border.
  for (const auto &image : items_.items())
    if (x >= image->DrawX && x < image->DrawX + image->ImageWidth && y >= image->DrawY &&
        y < image->DrawY + image->ImageHeight) {
      dx = x - image->DrawX;
      dy = y - image->DrawY;
      return image.get();
    }
  return nullptr;
}

bool TImageObjList::click(int x, int y, const std::vector<std::unique_ptr<TMapItem>> &maps, ImageClick &out) const {
  // Fields are written only on a hit.
  TImageObj *image = imageAt(x, y, out.x, out.y);
  if (!image) return false;
  out.image = image;
  out.isMap = image->IsMap;
  out.pos = image->Pos;
  out.formControl = image->FormControl;
  if (image->UseMap)
    for (const auto &map : maps)
      if (map->MapName == image->MapName) {
        out.map = map.get();
        out.mapFound = true;
        break;
      }
  return true;
}

}  // namespace qm
