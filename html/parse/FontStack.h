#pragma once
// The parser's stack of fonts: position 1 is the base font, the top is the
// font of new text. A push copies the top; a full stack refuses it, and
// pops never go below the base.
#include <array>
#include <memory>
#include <vector>

#include "html/doc/ViewerFonts.h"

namespace qm {

// Nominal sizes in points of FONT sizes 1 to 7, normal and fixed-pitch.
inline constexpr std::array<int, 7> kFontSizes = {8, 10, 12, 14, 18, 24, 36};
inline constexpr std::array<int, 7> kPreFontSizes = {7, 8, 10, 12, 15, 20, 30};
// Nominal sizes of headings by level; level 0 is a heading without a digit.
inline constexpr std::array<int, 7> kHeadingSizes = {12, 24, 18, 15, 12, 10, 8};
inline constexpr int kFixedPitchSize = 10;

class FontStack {
 public:
  static constexpr int kCapacity = 25;

  // Drops every font and makes the base font the only one.
  void reset(std::unique_ptr<TMyFont> base);
  void clear() { fonts_.clear(); }
  int depth() const { return int(fonts_.size()); }
  bool full() const { return depth() >= kCapacity; }
  TMyFont &top() { return *fonts_.back(); }
  TMyFont &base() { return *fonts_.front(); }
  // A copy of the top on the top; null when the stack is full.
  TMyFont *pushCopy();
  void pop();
  void popTo(int depth);

 private:
  std::vector<std::unique_ptr<TMyFont>> fonts_;
};

}  // namespace qm
