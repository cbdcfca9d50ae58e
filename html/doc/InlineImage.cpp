#include "html/doc/InlineImage.h"

#include <algorithm>
#include <cstdlib>

#include "html/doc/SectionList.h"
#include "html/images/ImageCache.h"
#include "html/images/UrlNames.h"
#include "platform/picture/Graphic.h"
#include "platform/picture/PictureFont.h"

namespace qm {

namespace {

constexpr int kMaxPixels = 100000;  // no attribute size beyond this
constexpr int kMaxHSpace = 20;

std::string upperOf(std::string s) {
  for (char &c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// The font of ALT texts.
ViewerFont altFont() { return {"Arial", 8, 0, 0}; }

}  // namespace

TImageObj::TImageObj(TSectionList *document, TCell *cell, int pos, const TAttributeList &attributes)
    : Pos(pos), Document(document), Cell(cell) {
  for (const TAttribute &a : attributes) {
    switch (a.Which) {
      case SrcSy: Source = a.Text; break;
      case AltSy: Alt = a.Text; break;
      case AlignSy: {
        const std::string v = upperOf(a.Text);
        if (v == "TOP") ObjAlign = ia::Top;
        else if (v == "MIDDLE" || v == "ABSMIDDLE") ObjAlign = ia::Middle;
        else if (v == "LEFT") ObjAlign = ia::Left;
        else if (v == "RIGHT") ObjAlign = ia::Right;
        break;
      }
      case BorderSy: NoBorder = a.Value == 0; break;
      case WidthSy:
        if (a.Text.find('%') != std::string::npos) {
          if (a.Value >= 1 && a.Value <= 100) {
            SpecWidth = a.Value;
            PercentWidth = true;
          }
        } else {
          SpecWidth = std::clamp(a.Value, 0, kMaxPixels);
        }
        break;
      case HeightSy: SpecHeight = std::clamp(a.Value, 1, kMaxPixels); break;
      case HSpaceSy: HSpace = int(std::min<int64_t>(std::llabs(int64_t(a.Value)), kMaxHSpace)); break;
      case TranspSy: Transparent = true; break;
      case IsMapSy: IsMap = true; break;
      case UseMapSy: {
        UseMap = true;
        MapName = upperOf(trimBlanks(a.Text));
        if (MapName.size() > 1 && MapName.front() == '#') MapName.erase(0, 1);
        break;
      }
      default: break;
    }
  }
}

TImageObj::~TImageObj() {
  if (cacheUsed_) Document->host().releaseImage(Source);
}

void TImageObj::fetchPicture() {
  fetched_ = true;
  if (Source.empty()) return;
  const std::string key = imageCacheKey(Source);
  for (const PendingImage &p : Document->PendingImages)
    if (p.key == key) {
      Document->PendingImages.push_back({key, this});
      return;
    }
  const ImageFetch fetch = Document->GetImage(Source, Transparent ? Transparency::LeftBottom : Transparency::None);
  if (fetch.picture) {
    Picture = fetch.picture;
    Mask = fetch.mask;
    Transparent = Transparent || fetch.mask;
    cacheUsed_ = true;
  } else if (fetch.delayed) {
    Document->PendingImages.push_back({key, this});
  }
}

void TImageObj::Measure(int availableWidth, const TFontObj *run) {
  if (Document->ShowImages && !Picture && !fetched_) fetchPicture();
  if (!Sized) {
    const int w = Picture ? Picture->width() : 0, h = Picture ? Picture->height() : 0;
    if (!Picture) {
      if (SpecWidth > 0 && SpecHeight > 0 && !PercentWidth) {
        ImageWidth = SpecWidth;
        ImageHeight = SpecHeight;
        Sized = true;
      } else {
        ImageWidth = w;
        ImageHeight = h;
      }
    } else if (PercentWidth) {
      ImageWidth = int(mulDiv(availableWidth, SpecWidth, 100));
      ImageHeight = SpecHeight > 0 ? SpecHeight : h;
    } else {
      if (SpecWidth > 0 && SpecHeight > 0) {
        ImageWidth = SpecWidth;
        ImageHeight = SpecHeight;
      } else if (SpecHeight > 0) {
        ImageHeight = SpecHeight;
        ImageWidth = h > 0 ? int(mulDiv(SpecHeight, w, h)) : w;
      } else if (SpecWidth > 0) {
        ImageWidth = SpecWidth;
        ImageHeight = w > 0 ? int(mulDiv(SpecWidth, h, w)) : h;
      } else {
        ImageWidth = w;
        ImageHeight = h;
      }
      Sized = true;
    }
    // Without a picture the image is a box holding its ALT text.
    if (!Picture && !Sized) {
      if (!Alt.empty()) {
        const FontMeasure &m = Document->measurer().measure(altFont());
        ImageWidth = std::max(ImageWidth, m.width(Alt) + 2 + kBoxMinimum);
        ImageHeight = std::max(ImageHeight, std::max(kBoxMinimum, m.metrics.height));
      } else {
        ImageWidth = std::max(ImageWidth, kBoxMinimum);
        ImageHeight = std::max(ImageHeight, kBoxMinimum);
      }
    }
  }
  HasBorder = run && !run->UrlTarget.Url.empty() && !NoBorder;
  ObjWidth = ImageWidth + (HasBorder ? 2 : 0);
  ObjHeight = ImageHeight + (HasBorder ? 2 : 0);
}

void TImageObj::placeFloat(IndentManagerBasic &floats, int y) {
  const int d = ObjWidth + HSpace;
  if (ObjAlign == ia::Left) {
    FloatX = floats.leftIndent(y) - floats.LeftEdge;
    floats.addFloat(y, d, FloatSide::Left, ObjHeight);
  } else if (ObjAlign == ia::Right) {
    FloatX = floats.rightSide(y) - ObjWidth - floats.LeftEdge;
    floats.addFloat(y, d, FloatSide::Right, ObjHeight);
  }
}

void TImageObj::Draw(ViewerCanvas &canvas, int x, int baseline, int top, int middleTop, TColor linkColour) {
  const int boxTop = ObjAlign == ia::Bottom ? baseline - ObjHeight : ObjAlign == ia::Middle ? middleTop : top;
  const int inset = HasBorder ? 1 : 0;
  DrawX = x + inset;
  DrawY = boxTop + inset;
  const int y = DrawY - Document->YOffset;
  const QRect target(DrawX, y, ImageWidth, ImageHeight);
  if (Picture) {
    canvas.drawPicture(*Picture, Mask, target);
  } else {
    // The empty box: its outline, the ALT text inside.
    const TColor dark = Document->resolve(systemColor(kColorBtnShadow));
    canvas.line(QPoint(target.left(), target.bottom()), target.topLeft(), dark);
    canvas.line(target.topLeft(), QPoint(target.right(), target.top()), dark);
    canvas.line(QPoint(target.right(), target.top()), target.bottomRight(), dark);
    canvas.line(target.bottomRight(), QPoint(target.left(), target.bottom()), dark);
    if (!Alt.empty() && ImageWidth > kBoxMinimum + 2) {
      const FontMeasure &m = Document->measurer().measure(altFont());
      canvas.pushClip(QRect(DrawX + kBoxMinimum, y + 4, ImageWidth - kBoxMinimum - 2, ImageHeight - 5));
      canvas.drawText(DrawX + kBoxMinimum, y + 4 + m.metrics.ascent, Alt, altFont(), 0, std::nullopt);
      canvas.popClip();
    }
  }
  if (HasBorder) {
    const QRect box(x, boxTop - Document->YOffset, ObjWidth, ObjHeight);
    canvas.line(QPoint(box.left(), box.bottom()), box.topLeft(), linkColour);
    canvas.line(box.topLeft(), QPoint(box.right(), box.top()), linkColour);
    canvas.line(QPoint(box.right(), box.top()), box.bottomRight(), linkColour);
    canvas.line(box.bottomRight(), QPoint(box.left(), box.bottom()), linkColour);
  }
}

TImageObj &TImageObjList::add(std::unique_ptr<TImageObj> image) {
  items_.push_back(std::move(image));
  return *items_.back();
}

TImageObj *TImageObjList::at(int pos) const {
  auto it = std::lower_bound(items_.begin(), items_.end(), pos,
                             [](const std::unique_ptr<TImageObj> &i, int p) { return i->Pos < p; });
  return it != items_.end() && (*it)->Pos == pos ? it->get() : nullptr;
}

int TImageObjList::nextAt(int pos) const {
  auto it = std::lower_bound(items_.begin(), items_.end(), pos,
                             [](const std::unique_ptr<TImageObj> &i, int p) { return i->Pos < p; });
  return it == items_.end() ? kNoObject : (*it)->Pos;
}

}  // namespace qm
