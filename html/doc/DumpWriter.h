#pragma once
// The text a document dump is written into, one indented line at a time,
// and the spellings the dumps of all blocks share. Each block writes its
// own lines (TSectionBase::dump).
#include <cstdint>
#include <string>

#include "platform/picture/Color.h"

namespace qm {

struct DumpOptions {
  bool layout = false;  // positions and lines of the last layout
};

class DumpWriter {
 public:
  explicit DumpWriter(DumpOptions options) : options_(options) {}

  // Positions and line records of the last layout are asked for.
  bool layout() const { return options_.layout; }
  // The text indented two blanks a depth, and a line end.
  void line(int depth, const std::string &text);
  const std::string &text() const { return out_; }

  // "#RRGGBB", or "sys" and the index of a system colour.
  static std::string colour(TColor c);
  // "left", "centre" or "right" (al::).
  static const char *alignName(uint8_t align);

 private:
  DumpOptions options_;
  std::string out_;
};

}  // namespace qm
