#pragma once
// The viewer's fonts and font runs. A font remembers the size the markup
// asked for at a default size of 12, so a new default size (or new default
// names and colours) can be applied to a finished document.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "html/host/ViewerHost.h"
#include "html/markup/Attributes.h"
#include "platform/picture/Color.h"

namespace qm {

namespace fs {
inline constexpr uint8_t Bold = 1, Italic = 2, Underline = 4, StrikeOut = 8;
}

// The document defaults fonts follow.
struct FontDefaults {
  std::string DefFontName = "Times New Roman";
  std::string DefPreFontName = "Courier New";
  int DefFontSize = 12;
  int Charset = 0;
  TColor FontColour = 0;
  TColor HotSpotColour = 0xFF0000;
};

class TFontObj;

class TMyFont {
 public:
  std::string Name = "Times New Roman";
  int Size = 12;  // points
  TColor Color = 0;
  int Charset = 0;
  int NominalSize = 12;  // points at a default size of 12
  uint8_t Style = 0;
  bool Fixed = false;  // follows the fixed-pitch default name

  void assign(const TMyFont &source);
  void setNominalSize(const FontDefaults &doc, int n);
  void applyDefaults(const FontDefaults &doc, TColor color);
  // After changing fields directly: the run holding the font re-measures.
  void changed() const;
  // The font as it is measured and drawn.
  ViewerFont viewerFont() const { return {Name, Size, Style, Charset}; }

 private:
  friend class TFontObj;
  // The run holding the font. A pointer, not a callback: every section
  // holds a run, and a page may hold half a million sections. A copy
  // belongs to no run.
  struct RunLink {
    TFontObj *run = nullptr;
    RunLink() = default;
    RunLink(const RunLink &) {}
    RunLink &operator=(const RunLink &) { return *this; }
  };
  RunLink owner_;
};

// One font run of a text section. Its metrics come from the measurer and
// follow every change of its font.
class TFontObj {
 public:
  TFontObj(const TMyFont &font, int start, const TextMeasurer &measurer);
  // Runs live in their list's array: a move takes the font along.
  TFontObj(TFontObj &&other) noexcept;
  TFontObj &operator=(TFontObj &&) = delete;

  int Pos;              // index of the run's first character
  uint8_t SScript = 0;  // 0 normal, 1 subscript, 2 superscript

  // Metrics of the run's font, read from the measurer's entry rather than
  // copied into every run.
  int FontHeight() const { return measure_->metrics.lineHeight; }  // height plus external leading
  int tmHeight() const { return measure_->metrics.height; }
  int Overhang() const { return measure_->metrics.overhang; }
  int Descent() const { return measure_->metrics.descent; }

  // The run's link; most runs have none, and runs of one link share it.
  const TUrlTarget &UrlTarget() const { return link_ ? *link_ : noLink(); }
  void setUrlTarget(const TUrlTarget &target);
  void shareUrlTarget(const TFontObj &run) { link_ = run.link_; }

  TMyFont &font() { return font_; }
  const TMyFont &font() const { return font_; }
  void fontChanged();
  // Metrics and advances of the run's font.
  const FontMeasure &measure() const { return *measure_; }

 private:
  static const TUrlTarget &noLink();

  std::shared_ptr<const TUrlTarget> link_;
  TMyFont font_;
  const TextMeasurer &measurer_;
  const FontMeasure *measure_ = nullptr;
};

// The runs of a section in one array: most sections hold a single run.
// Adding a run may move the others.
class TFontList {
 public:
  TFontObj &add(const TMyFont &font, int start, const TextMeasurer &measurer) {
    return runs_.emplace_back(font, start, measurer);
  }
  size_t count() const { return runs_.size(); }
  TFontObj &operator[](size_t i) { return runs_.at(i); }
  const TFontObj &operator[](size_t i) const { return runs_.at(i); }
  // Drops the room kept for more runs once the section is complete.
  void shrink() { runs_.shrink_to_fit(); }
  // The last run starting at or before the position (the first run when
  // all start after it); null for an empty list.
  const TFontObj *getFontObjAt(int pos, int &index) const;
  const TMyFont *getFontAt(int pos, int &overhang) const;
  // Characters from the position to the next run's start, or to `length`.
  int getFontCountAt(int pos, int length) const;
  // Link runs take the link colour, the others the text colour.
  void setDefaults(const FontDefaults &doc);

 private:
  std::vector<TFontObj> runs_;
};

}  // namespace qm
