#pragma once
// A stable text of a built document: its blocks in order with their texts
// (objects shown as {img} and {ctl}), font runs, images, controls, list
// marks, rules, tables and cells; after layout also block positions and
// line records. Tests compare it with expected text.
#include <string>

namespace qm {

class TSectionList;

struct DumpOptions {
  bool layout = false;  // positions and lines of the last layout
};

std::string dumpDocument(const TSectionList &document, DumpOptions options = {});

}  // namespace qm
