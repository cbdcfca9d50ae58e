/*
 * Appends indented lines to one growing text and gives the dumps their shared spellings of colours
 * and alignments.
 */
#include "html/doc/DumpWriter.h"

#include <cstdio>

#include "html/markup/Alignment.h"

namespace qm {

void DumpWriter::line(int depth, const std::string &text) {
  out_.append(size_t(depth) * 2, ' ');
  out_ += text;
  out_ += '\n';
}

std::string DumpWriter::colour(TColor c) {
  if (c & 0x80000000u) return "sys" + std::to_string(c & 0xFF);
  char buf[8];
  // Red sits in the low byte, so 0x00332211 prints as #112233.
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
  return buf;
}

const char *DumpWriter::alignName(uint8_t align) {
  return align == al::Left ? "left" : align == al::Centre ? "centre" : "right";
}

}  // namespace qm
