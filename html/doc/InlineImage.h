#pragma once
// An inline image: the object behind an image placeholder of a text
// section. It reads its attributes, asks the document for its picture,
// fixes its size, draws itself, and becomes a float of the layout when it
// is aligned left or right.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "html/doc/Attributes.h"
#include "html/doc/IndentManager.h"
#include "html/host/ViewerHost.h"

namespace qm {

class TCell;
class TFontObj;
class TFormControlObj;
class TSectionList;

// Image alignment.
namespace ia {
inline constexpr uint8_t Top = 0, Middle = 1, Bottom = 2, Left = 3, Right = 4;
}

class TImageObj {
 public:
  // The size of the box drawn for an image without a picture.
  static constexpr int kBoxMinimum = 24;

  TImageObj(TSectionList *document, TCell *cell, int pos, const TAttributeList &attributes);
  ~TImageObj();
  TImageObj(const TImageObj &) = delete;
  TImageObj &operator=(const TImageObj &) = delete;

  int Pos;             // of the placeholder in the section's text
  int ObjHeight = 0;   // the box: the image plus a link border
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
  const TGraphic *Picture = nullptr;  // owned by the image cache
  const TBitmap *Mask = nullptr;
  TSectionList *Document;
  bool Transparent = false;
  bool IsMap = false;
  bool UseMap = false;
  bool HasBorder = false;
  int DrawX = 0;  // where it was last drawn: window x, document y
  int DrawY = 0;
  int FloatX = 0;  // a float's offset from the manager's left edge
  std::string MapName;
  int HSpace = 5;
  TFormControlObj *FormControl = nullptr;  // an image input
  TCell *Cell;
  bool Sized = false;  // the size is final

  bool floats() const { return ObjAlign == ia::Left || ObjAlign == ia::Right; }
  // Fixes the picture and the size for the width available to the section;
  // `run` is the font run at the image.
  void Measure(int availableWidth, const TFontObj *run);
  // Registers a left or right float placed on a line at y.
  void placeFloat(IndentManagerBasic &floats, int y);
  // Draws with the box's top at `top` for top-aligned images and floats;
  // `middleTop` is the top a middle-aligned box takes on its line.
  void Draw(ViewerCanvas &canvas, int x, int baseline, int top, int middleTop, TColor linkColour);

 private:
  void fetchPicture();
  bool fetched_ = false;
  bool cacheUsed_ = false;
};

// The images of a section, in text order, owned.
class TImageObjList {
 public:
  TImageObj &add(std::unique_ptr<TImageObj> image);
  size_t count() const { return items_.size(); }
  TImageObj &operator[](size_t i) const { return *items_.at(i); }
  // The image at a text position, or null.
  TImageObj *at(int pos) const;
  // The position of the first image at or after pos, or kNoObject.
  int nextAt(int pos) const;
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<std::unique_ptr<TImageObj>> items_;
};

}  // namespace qm
