#pragma once
// The block of running text: one paragraph, heading, list item, cell line
// group or preformatted line. Its 8-bit text holds a placeholder character
// for each inline image (4) and form control (2); font runs, images and
// controls are kept beside it. Layout breaks the text into lines around the
// cell's floats; widths come from prefix sums of the runs' advances, so a
// width is a subtraction and fitting a line a binary search.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "html/doc/Forms.h"
#include "html/doc/InlineImage.h"
#include "html/doc/SectionList.h"
#include "html/doc/ViewerFonts.h"
#include "html/markup/Alignment.h"
#include "html/markup/Attributes.h"
#include "html/markup/Symbols.h"

namespace qm {

// One laid-out line.
struct LineRec {
  int FirstChar = 0;   // index in the section's text
  int SpaceAbove = 0;  // room above the text for images and controls
  int SpaceBelow = 0;
  int TextHeight = 0;   // tallest run's line height; 0 for objects only
  int PaintHeight = 0;  // height covered, floats started on the line included
  int CharsOnLine = 0;
  int Descent = 0;
  int Indent = 0;  // x of the first character, relative to the cell
  int PaintX = 0;  // where the line was last painted (window x, document y)
  int PaintY = 0;
};

// List kinds of a section.
namespace lt {
inline constexpr uint8_t None = 0, Ordered = 1, Bulleted = 2, Definition = 3;
}

// How a line break clears floats.
namespace cm {
inline constexpr uint8_t None = 0, Left = 1, Right = 2, All = 3;
}

// The run style the parser adds to every font it hands a section.
struct RunStyle {
  uint8_t styleBits = 0;  // fs:: bits
  uint8_t subSup = 0;     // 0 normal, 1 subscript, 2 superscript
};

class TSection : public TSectionBase {
 public:
  static constexpr int kMaxChars = 20000;
  static constexpr char kImageChar = 4;
  static constexpr char kControlChar = 2;
  static constexpr int kListStep = 35;
  // Lines of preformatted text are not wrapped.
  static constexpr int kPreWidth = 32000;

  TSection(TSectionList *owner, int listLevel, uint8_t align, const TUrlTarget &link, const TMyFont &font,
           uint8_t styleBits);
  ~TSection() override;

  // First, where they fill the end of the block's fields.
  uint8_t ListType = lt::None;
  uint8_t Align = al::Left;
  uint8_t ClearMode = cm::None;
  std::string Text;
  TFontList Fonts;
  TImageObjList Images;
  TFormControlList Controls;
  TFormControlList HiddenControls;  // hidden inputs: no character
  int ListLevel = 0;
  int StartIndent = 0;
  std::vector<LineRec> Lines;

  // Slot 12. Appends text, dropping a leading blank after a blank, at the
  // start or after leading floats; nothing once the section is full.
  virtual void AddText(std::string_view text);
  // The text has passed its limit: nothing more is taken.
  bool full() const { return CharCount > kMaxChars; }
  // An empty section gets one blank, so a line break keeps its height.
  void MakeNonEmpty();
  // Its text and runs drop the room kept for more.
  void complete() override;
  // Its images and controls leave the document's registries too.
  void unregister() override;
  // A new run from the font (or the last run's font replaced when it
  // starts at the end), keeping the link.
  void ChangeFont(const TMyFont &font, RunStyle style);
  // As ChangeFont, with the run's link set (or cleared when null).
  void ChangeLink(const TMyFont &font, RunStyle style, const TUrlTarget *link);
  // Null once the section is full.
  TImageObj *AddImage(const TAttributeList &attributes, TCell *cell);
  // INPUT by TYPE, SELECT, or TEXTAREA for any other tag; joins the form.
  // Null once the section is full.
  TFormControlObj *AddFormControl(Symbol tag, TCell *cell, const TAttributeList &attributes, ThtmlForm &form);
  // CLEAR "left" or "right" clears that side, any other value both; no
  // CLEAR, nothing.
  void SetClear(const TAttributeList &attributes);

  // Width of the stretch; with stripTrailing its trailing blanks are left
  // out (never below one character).
  int TextWidth(int start, int count, bool stripTrailing) const;
  // How many characters from start fit the width.
  int FitCount(int width, int count, int start) const;
  // Room a line break leaves below the floats it clears, from y.
  int ClearHeight(int y, const IndentManagerBasic &floats) const;

  int LayOut(int y, int &index, int &maxWidth, IndentManagerBasic &floats) override;
  int Draw(ViewerCanvas &canvas, const QRect &clip, IndentManagerBasic &floats, int x, int y) override;
  bool LinkAt(int x, int y, LinkHit &hit) override;
  bool ImageAt(int x, int y, ImageHit &hit) override;
  int IndexAt(int x, int y, IndexHit &hit) override;
  int FindText(int from, std::string_view text, bool matchCase) const override;
  bool IndexToPoint(int index, QPoint &point) const override;
  bool CharAt(int index, char &ch, const TSectionBase *&block) const override;
  void RefreshFonts() override;
  void MinMaxWidths(int &min, int &max) override;
  std::string CopySelection() const override;
  void dump(DumpWriter &out, int depth) const override;

  // The line width the section lays out at, given the room at y.
  virtual int lineWidth(int room) const { return room; }
  bool isPreformatted() const { return preformatted_; }
  int listIndent() const { return ListLevel * kListStep; }

 private:
  friend class SectionLayout;
  // The object standing at a text position: an image or control, or null.
  const TImageObj *imageAt(int pos) const;
  const TFormControlObj *controlAt(int pos) const;
  // Position of the next image or control at or after pos; kNoObject when
  // there is none.
  int nextObject(int pos) const;
  // The end of the text piece that starts at pos: the next run start,
  // object or `end`, whichever comes first.
  int pieceEnd(int pos, int end) const;
  // Width of text between two positions of one run.
  int extent(int from, int to) const { return prefix_[size_t(to)] - prefix_[size_t(from)]; }
  void ensurePrefix() const;
  // TextWidth over sums known to be current.
  int widthOf(int start, int count, bool stripTrailing) const;
  int overhangAt(int pos) const;
  // How many characters of a text piece fit the room (binary search).
  int fitPiece(int from, int length, int room) const;
  // Drops a leading blank when it would follow a blank, the start, or the
  // floating images the section starts with.
  bool dropsLeadingBlank();
  void finishLine(int start, int n, std::vector<TImageObj *> &pending, int floatHeight, IndentManagerBasic &floats,
                  int &y);
  int fitLine(int width, std::vector<TImageObj *> &pending, int &floatHeight, IndentManagerBasic &floats, int y,
              int max, int start);
  // Sets PaintAbove and PaintBelow from the rows the lines and the marker
  // may paint, walked as a paint walks them.
  void notePaintReach();
  // Draws the line's pieces; without `paint` only walks them, so that its
  // images note where they stand.
  void drawPieces(ViewerCanvas &canvas, const LineRec &line, int cellX, int baseline, int lineTop,
                  IndentManagerBasic &floats, const QRect &clip, bool paint);
  void drawRun(ViewerCanvas &canvas, const TFontObj &run, int x, int baseline, int lineTop, const LineRec &line,
               const IndentManagerBasic &floats, int from, int to, bool selected);
  // The document rows [top, bottom) the line may paint: its box and some,
  // and all that its images and controls cover (a line without objects is
  // its box alone).
  std::pair<int64_t, int64_t> lineRows(const LineRec &line, int baseline, int lineTop, bool objects) const;
  // The document rows [top, bottom) of the line's box and of all that its
  // images and controls cover.
  std::pair<int64_t, int64_t> objectRows(const LineRec &line, int baseline, int lineTop) const;
  // The line under y (relative to the block top), or -1; its top too.
  int lineAtY(int y, int &lineTop) const;

  // Advance sums of the text characters (objects count 0), prefixCount_ + 1
  // entries. They depend on the text and the runs' fonts only, not on the
  // width, so layouts at new widths keep them; text only grows, and the
  // runs' fonts change only through ChangeFont and RefreshFonts, which
  // mark the sums stale.
  mutable std::unique_ptr<int[]> prefix_;
  mutable int prefixCount_ = 0;
  mutable bool prefixFresh_ = false;
  // How many characters from the start are known to be floating images.
  size_t leadingFloats_ = 0;

 protected:
  // Sizes every image for the room the section has; with 0, as a table
  // asks, the widths do not follow the width of the last layout.
  void measureImages(int room);
  // A list item draws its marker beside the first line that holds
  // characters, at the cell's x; a plain section draws none.
  virtual void drawMarker(ViewerCanvas & /*canvas*/, const LineRec & /*line*/, int /*cellX*/, int /*baseline*/,
                          int /*lineBottom*/) {}
  // The document rows [top, bottom) that marker may paint.
  virtual std::pair<int64_t, int64_t> markerRows(const LineRec & /*line*/, int baseline, int /*lineBottom*/) const {
    return {baseline, baseline};
  }
  // What the dump calls the section: a list item says which.
  virtual std::string dumpKind() const { return "section"; }

  bool preformatted_ = false;
};

}  // namespace qm
