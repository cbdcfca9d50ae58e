#pragma once
// An inline image: the object behind an image placeholder of a text
// section. It reads its attributes, asks the document for its picture,
// fixes its size, draws itself, and becomes a float of the layout when it
// is aligned left or right.
//
// Lifetime: the picture belongs to the image cache, except a private copy
// of an animated GIF, which the image owns. The image gives back its use of
// the cache entry only when it took one.
#include <QSize>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "html/geometry/IndentManager.h"
#include "html/geometry/LazyVector.h"
#include "html/host/ViewerHost.h"
#include "html/markup/Attributes.h"

namespace qm {

class TCell;
class TFontObj;
class TFormControlObj;
class TMapItem;
class TSectionList;
class TViewerGIF;

// Image alignment.
namespace ia {
inline constexpr uint8_t Top = 0, Middle = 1, Bottom = 2, Left = 3, Right = 4;
}

// What the size of an image depends on.
struct ImageSizing {
  int specWidth = 0;   // WIDTH in pixels, or a percentage; 0 when not given
  int specHeight = 0;  // HEIGHT; 0 when not given
  bool percentWidth = false;
  int pictureWidth = 0, pictureHeight = 0;
  // The picture is the error or placeholder picture: the image shows a box.
  bool boxPicture = false;
  int availableWidth = 0;
  // Width and height of the ALT text in the box font, when there is one.
  std::optional<QSize> altText;
};

struct ImageSize {
  int width = 0, height = 0;
  bool final = false;  // kept for later layouts
};

// The size an image is drawn at, without a link border.
ImageSize sizeImage(const ImageSizing &in);

// Room an image on a line needs above and below the line's text.
struct LineSpace {
  int above = 0, below = 0;
};

// Where a line stands when its images are drawn (document pixels).
struct ImageLine {
  int top = 0;      // a top-aligned image's top, or a float's
  int textTop = 0;  // the text's top, below the line's space above
  int textHeight = 0;
  int descent = 0;
};

class TImageObj {
 public:
  // The box drawn for an image without a picture is at least this big, and
  // its ALT text starts this far right.
  static constexpr int kBoxMinimum = 24;
  // No width or height beyond this many pixels.
  static constexpr int kMaxPixels = 100000;

  TImageObj(TSectionList *document, TCell *cell, int pos, const TAttributeList &attributes);
  ~TImageObj();
  TImageObj(const TImageObj &) = delete;
  TImageObj &operator=(const TImageObj &) = delete;

  int Pos;            // of the placeholder in the section's text
  int ObjHeight = 0;  // the box: the image plus a link border
  int ObjWidth = 0;
  int SpecHeight = 0;  // HEIGHT, 0 when not given
  int SpecWidth = 0;   // WIDTH (a percentage when PercentWidth), 0 when not given
  bool PercentWidth = false;
  int ImageHeight = 0;  // the size the picture is drawn at
  int ImageWidth = 0;
  std::string Source;
  std::string Alt;
  uint8_t ObjAlign = ia::Bottom;
  bool NoBorder = false;
  // Null until obtained; then a cached picture, a private animated copy, or
  // one of the viewer's own pictures. Whoever puts another in after a
  // layout also calls Document->widthsChanged(): table cells keep widths.
  const TGraphic *Picture = nullptr;
  const TBitmap *Mask = nullptr;
  TSectionList *Document;
  bool Transparent = false;
  bool IsMap = false;
  bool UseMap = false;
  bool HasBorder = false;
  int DrawX = 0;  // where the picture was last drawn: window x, document y
  int DrawY = 0;
  int FloatX = 0;  // a float's offset from the manager's left edge
  std::string MapName;
  int HSpace = 5;
  TFormControlObj *FormControl = nullptr;  // an image input
  TCell *Cell;
  bool Sized = false;  // the size is final

  bool floats() const { return ObjAlign == ia::Left || ObjAlign == ia::Right; }
  // The image shows a box instead of its picture: images are off, or the
  // picture is the error or placeholder picture.
  bool boxMode() const;
  // Whether the image holds a use of an image cache entry.
  bool acquired() const { return acquired_; }

  // Fixes the picture and the size for the width available to the section;
  // `run` is the font run at the image.
  void Measure(int availableWidth, const TFontObj *run);
  // The host now has the picture the image waited for: it asks for it
  // again, once no longer listed as waiting, and shows what comes (the
  // error picture when nothing does). Layout sizes it next.
  void PictureDelivered();
  // It no longer waits for its picture or animates in the document.
  void unregister();
  // The room the image takes on a line of that text height and descent.
  LineSpace lineSpace(int textHeight, int descent) const;
  // Registers a left or right float placed on a line at y.
  void placeFloat(IndentManagerBasic &floats, int y);
  // Draws at window x on the line; `runColour` is the colour of the font
  // run at the image, which the link border and the ALT text take.
  void Draw(ViewerCanvas &canvas, int x, const ImageLine &line, TColor runColour);
  // Notes the place Draw would paint at, painting nothing: hit tests and the
  // animation see the image as drawn there. Returns the picture's window
  // rectangle.
  QRect Place(int x, const ImageLine &line);
  // The document rows [top, bottom) Draw paints on the line.
  std::pair<int, int> paintedRows(const ImageLine &line) const;

 private:
  void obtainPicture();
  void showPlaceholder();
  void showError();
  // The picture sizing and drawing use: the placeholder while images are off.
  const TGraphic &shownPicture() const;
  int boxTop(const ImageLine &line) const;
  void drawPicture(ViewerCanvas &canvas, const QRect &image);
  void drawBox(ViewerCanvas &canvas, const QRect &image, TColor runColour);

  std::unique_ptr<TViewerGIF> ownCopy_;
  TViewerGIF *gif_ = nullptr;  // the picture, when it is an animation
  bool acquired_ = false;
};

// The answer of an image list's click test.
struct ImageClick {
  TImageObj *image = nullptr;
  int x = 0, y = 0;  // inside the image
  bool isMap = false;
  int pos = 0;
  TFormControlObj *formControl = nullptr;
  // With USEMAP: the first map of that name, when there is one.
  const TMapItem *map = nullptr;
  bool mapFound = false;
};

// The images of a section, in text order, owned.
class TImageObjList {
 public:
  TImageObj &add(std::unique_ptr<TImageObj> image);
  size_t count() const { return items_.items().size(); }
  TImageObj &operator[](size_t i) const { return *items_.items().at(i); }
  // The image at a text position, or null.
  TImageObj *at(int pos) const;
  // The position of the first image at or after pos, or kNoObject.
  int nextAt(int pos) const;
  auto begin() const { return items_.items().begin(); }
  auto end() const { return items_.items().end(); }

  // The image whose last drawn picture holds the point (window x,
  // document y), with the point's offsets inside it; null when none.
  TImageObj *imageAt(int x, int y, int &dx, int &dy) const;
  // As imageAt, with what a click there means; false when no image holds it.
  bool click(int x, int y, const std::vector<std::unique_ptr<TMapItem>> &maps, ImageClick &out) const;

 private:
  LazyVector<std::unique_ptr<TImageObj>> items_;
};

}  // namespace qm
