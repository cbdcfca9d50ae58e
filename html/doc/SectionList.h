#pragma once
// A viewer document is a tree of blocks. TSectionBase is the block
// interface; TCell an owned list of blocks with its own float manager (the
// body of a table cell or caption); TSectionList the cell that holds the
// whole document with its registries and defaults.
//
// Layout stores its results in the blocks (line records, tops, heights);
// drawing and hit tests only read them. Character indexes run through the
// whole document in block order. Tops and heights add up through
// addExtent, so none passes kMaxExtent however tall the page.
//
// Lifetime: the registries (anchors, animated and pending images, form
// controls) hold plain pointers into blocks. A block is freed only by
// ClearDocument, which empties the registries first; a block dropped
// earlier unregisters itself first.
#include <QRect>
#include <QSize>
#include <QString>
#include <climits>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "html/doc/ViewerFonts.h"
#include "html/geometry/BlockExtents.h"
#include "html/geometry/IndentManager.h"
#include "html/host/ViewerHost.h"
#include "html/markup/Attributes.h"
#include "html/markup/HtmlErrors.h"

namespace qm {

class DumpWriter;
class TCell;
class TSectionList;
class TSection;
class TImageObj;
class TFormControlObj;
class ThtmlForm;
class TMapItem;
class TViewerGIF;

// "No object" for lookups of the next image or control: beyond any text.
inline constexpr int kNoObject = INT_MAX;

// The answer of a link hit test.
struct LinkHit {
  TUrlTarget target;
  TFormControlObj *formControl = nullptr;  // an image input is under the point
  QPoint formPoint;                        // where, inside its image
};

// The answer of an image hit test.
struct ImageHit {
  TImageObj *image = nullptr;
  int x = 0, y = 0;  // inside the image
};

// The answer of a character hit test.
struct IndexHit {
  bool inText = false;
  int lineHeight = 0;
  int caretX = 0, caretY = 0;  // caretY in document pixels
  TCell *cell = nullptr;
};

class TSectionBase {
 public:
  explicit TSectionBase(TSectionList *owner) : Owner(owner) {}
  virtual ~TSectionBase() = default;
  TSectionBase(const TSectionBase &) = delete;
  TSectionBase &operator=(const TSectionBase &) = delete;

  TSectionList *Owner;
  int BlockHeight = 0;  // what the block advances the layout; 0 when it floats
  int PaintHeight = 0;  // what it covers, floats that reach below included
  int BlockTop = 0;     // document y of the last layout
  int FirstIndex = 0;
  int CharCount = 0;
  // Rows its painting may reach above BlockTop and below BlockTop +
  // PaintHeight: a list marker in a font larger than its line, glyphs
  // raised or lowered past their line. A paint of those rows paints it too.
  int PaintAbove = 0;
  int PaintBelow = 0;
  // Its layout failed: it keeps no height, draws nothing and answers no hit
  // test, and stays until the document is cleared.
  bool Failed = false;

  // Slots in the order of the block interface.
  virtual std::string CopySelection() const { return {}; }
  // Lays the block out at y with the cell's floats; returns the height it
  // advances and raises maxWidth to the width it needs.
  virtual int LayOut(int y, int &index, int &maxWidth, IndentManagerBasic &floats);
  // Paints at cell x (window pixels) and document y; returns y + BlockHeight.
  virtual int Draw(ViewerCanvas &canvas, const QRect &clip, IndentManagerBasic &floats, int x, int y);
  // x in window pixels, y relative to the block's top.
  virtual bool LinkAt(int x, int y, LinkHit &hit);
  virtual bool ImageAt(int x, int y, ImageHit &hit);
  // The document index under the point, or -1.
  virtual int IndexAt(int x, int y, IndexHit &hit);
  virtual int FindText(int from, std::string_view text, bool matchCase) const;
  // The document point (x relative to the cell) of a character index.
  virtual bool IndexToPoint(int index, QPoint &point) const;
  virtual bool CharAt(int index, char &ch, const TSectionBase *&block) const;
  virtual void RefreshFonts() { RefreshOwn(); }
  virtual void RefreshOwn() {}
  virtual void MinMaxWidths(int &min, int &max);

  // Every cell nested in the block, for walks over the whole document.
  virtual void forEachCell(const std::function<void(TCell &)> &) {}
  // The block joins a cell: what it kept room for will not come.
  virtual void complete() {}
  // Drops every registration of the document that points into the block
  // or its cells, before the block goes without the document's clearing.
  virtual void unregister();
  // Writes what the block holds at the depth, its cells deeper; the cell
  // adds the block's position.
  virtual void dump(DumpWriter &out, int depth) const = 0;

  // Whether painting the block with its top at window row `top` may touch
  // the clip.
  bool paintMeets(const QRect &clip, int top) const;
};

class TCell {
 public:
  explicit TCell(TSectionList *owner);
  virtual ~TCell();
  TCell(const TCell &) = delete;
  TCell &operator=(const TCell &) = delete;

  TSectionList *Owner;
  int BlockTop = 0;
  int FirstIndex = 0;
  int CharCount = 0;
  IndentManagerBasic Floats;
  bool HasColour = false;  // the BGCOLOR of the table cell owning it
  TColor Colour = 0;
  // The rows its blocks may paint, from its top (negative above it), as
  // the last layout left them.
  int PaintFrom = 0, PaintTo = 0;

  // Appends a block (null is ignored): an empty preformatted block gets one
  // blank; the block learns its document and computes its fixed height.
  void AddBlock(std::unique_ptr<TSectionBase> block);
  bool empty() const { return blocks_.empty(); }
  size_t count() const { return blocks_.size(); }
  TSectionBase &block(size_t i) const { return *blocks_.at(i); }
  const std::vector<std::unique_ptr<TSectionBase>> &blocks() const { return blocks_; }

  // Lays the blocks out from y at the width; returns the cell's height. A
  // block that raises EProcessError is marked failed and its message kept
  // for the document to show after layout.
  int LayOut(int y, int &index, int &maxWidth, int width);
  void MinMaxWidths(int &min, int &max);
  int Draw(ViewerCanvas &canvas, const QRect &clip, int x, int y, int clipWidth);
  bool LinkAt(int x, int y, LinkHit &hit);
  bool ImageAt(int x, int y, ImageHit &hit);
  // The first block whose running extent passes y; null past the end.
  TSectionBase *SectionAtY(int y, int &blockTop, int &blockNumber) const;
  int IndexAt(int x, int y, IndexHit &hit);
  int FindText(int from, std::string_view text, bool matchCase) const;
  bool IndexToPoint(int index, QPoint &point) const;
  bool CharAt(int index, char &ch, const TSectionBase *&block) const;
  std::string CopySelection() const;
  void RefreshFonts();
  // Every block at the depth, each with its position when the layout is
  // asked for.
  void dump(DumpWriter &out, int depth) const;

 protected:
  void clearBlocks();
  // The blocks indexed by the rows they take and paint and the characters
  // they hold, made at the first paint or hit test after the blocks or
  // their layout changed. A paint from the top the cell was laid out at
  // visits only the blocks that reach its clip, rather than every block of
  // a long page.
  const BlockExtents &extents() const;

 private:
  void forgetExtents();

  std::vector<std::unique_ptr<TSectionBase>> blocks_;
  // None until a paint or hit test asks; made again in the room it took.
  mutable std::unique_ptr<BlockExtents> extents_;
};

// An image that waits for the host to deliver its picture; a null image
// stands for the document background.
struct PendingImage {
  std::string key;
  TImageObj *image = nullptr;
};

class TSectionList : public TCell {
 public:
  explicit TSectionList(ViewerHost &host);
  ~TSectionList() override;

  ViewerHost &host() const { return host_; }
  const TextMeasurer &measurer() const { return host_; }
  TColor resolve(TColor colour) const { return host_.palette().resolve(colour); }

  // Defaults taken from the control.
  FontDefaults Defaults;
  TColor BackColour = 0x8000000F;
  bool ShowImages = true;
  int YOffset = 0;
  bool ControlsMoved = false;
  int SelStart = 0, SelEnd = 0;  // no selection unless SelStart < SelEnd
  std::string BackgroundName;
  bool BackgroundLooked = false;
  std::function<void(TSectionList &)> OnBackgroundChange;

  // Registries. Forms and maps are owned; the others point into blocks.
  std::vector<std::unique_ptr<ThtmlForm>> Forms;
  std::vector<std::unique_ptr<TMapItem>> MapItems;
  std::vector<TViewerGIF *> AnimatedImages;
  std::vector<TFormControlObj *> FormControls;
  std::vector<PendingImage> PendingImages;
  // Upper-case anchor names and the sections holding them; the first of
  // equal names is kept.
  std::map<std::string, TSectionBase *> Anchors;
  // Messages raised during the running layout, shown after it ends.
  std::vector<QString> LayoutMessages;
  // Nonzero while LayOutDocument runs, a new number for each run: blocks
  // may keep results that hold for the whole run under it (nothing that
  // layout depends on changes during a run).
  uint64_t LayoutPass = 0;
  // Nonzero while a table cell's content is laid out only to measure its
  // height: the tables in it then leave their own cells unplaced, as the
  // cell is laid out again where it goes.
  int Measuring = 0;

  // Moves on with every change that can alter the minimum and maximum
  // widths of a cell's content: blocks and their text, fonts, pictures,
  // form control sizes, blocks that fail. Table cells keep those widths
  // from one document layout to the next while it stays where it was.
  uint64_t widthsVersion() const { return widthsVersion_; }
  void widthsChanged() { ++widthsVersion_; }

  // Empties the registries, then the blocks, then the forms.
  void ClearDocument();
  // Lives as long as the document's content: ClearDocument and the end of
  // the list let it go. Whoever raises an event whose handler may load
  // another page holds it weakly and goes no further once it went.
  std::weak_ptr<const void> contentLife() const { return contentLife_; }
  // Blocks re-apply the defaults. Font names are kept whole.
  void SetDefaults(const std::string &fontName, const std::string &preFontName, TColor background, TColor hotSpotColour,
                   TColor fontColour, int fontSize);
  void SetBackground(TColor colour);
  void SetBackgroundImage(const std::string &name);
  // Fetched once per name; null when there is none (yet).
  const TGraphic *BackgroundBitmap();
  // The host now has the picture of a source it answered "later": the
  // images and the background waiting for it ask again, and the widths'
  // version moves on. False when nothing waited for it.
  bool PictureDelivered(const std::string &source);
  void SetYOffset(int y);
  // The y of block n, capped at the last block.
  int SectionTop(int n) const;
  // Images that show an animation from the cache animate a copy of it each,
  // and a copy holds a screen of its own: the copies of a document hold at
  // most kMaxCopyPixels together (unless set otherwise), and an image past
  // that shows the error picture. Takes the pixels of one more copy; false
  // when they do not fit.
  static constexpr int64_t kMaxCopyPixels = int64_t(1) << 26;
  bool claimCopyPixels(int64_t pixels);
  void setCopyPixelLimit(int64_t pixels) { copyPixelLimit_ = pixels; }
  // The host's picture for an image source. A source that failed (no
  // picture, and none to come) is not asked for again, under that name
  // exactly as it was asked, until the document is cleared or a name of the
  // same cache key brings a picture into the cache.
  ImageFetch GetImage(const std::string &name, Transparency requested);
  void addAnchor(const std::string &upperName, TSectionBase *section);

  // Lays the whole document out at the width from y; returns its height.
  // Messages collected on the way go to the host afterwards.
  int LayOutDocument(int y, int width, int &maxWidth);
  // Paints without touching a widget: the canvas records where controls go.
  int DrawDocument(ViewerCanvas &canvas, const QRect &clip, int x, int y, int clipWidth);
  // After the placements of a paint were applied: when the view moved,
  // parks or hides the controls that paint did not place.
  void ControlsPlaced();
  // Parks or hides the form widgets that the last paint did not place.
  void HideControls();
  // Whether the 50 ms animation timer should run.
  bool animating() const { return !AnimatedImages.empty(); }
  // One timer tick: every animated image painted in the last paint takes
  // its step; returns the rectangles to repaint (also sent to the host).
  std::vector<QRect> AnimationTick();

 private:
  void fetchBackground();
  void showLayoutMessages();
  // Sizes the form controls; what changed since the last document layout
  // outside the blocks (control sizes, pictures shown) moves the widths'
  // version on.
  void sizeControls();

  ViewerHost &host_;
  std::shared_ptr<const int> contentLife_ = std::make_shared<const int>(0);
  const TGraphic *background_ = nullptr;
  uint64_t passes_ = 0;
  uint64_t widthsVersion_ = 1;
  std::vector<QSize> laidOutControlSizes_;
  bool laidOutShowImages_ = true;
  // The sources that failed, as they were asked, by their cache key.
  std::unordered_map<std::string, std::unordered_set<std::string>> failedImages_;
  int64_t copyPixels_ = 0;
  int64_t copyPixelLimit_ = kMaxCopyPixels;
};

}  // namespace qm
