#pragma once
// A stable text of a built document: its blocks in order with their texts
// (objects shown as {img} and {ctl}), font runs, images, controls, list
// marks, rules, tables and cells; after layout also block positions and
// line records; then its anchors, image maps and forms. Tests compare it
// with expected text.
#include <string>

#include "html/doc/DumpWriter.h"

namespace qm {

class TSectionList;

std::string dumpDocument(const TSectionList &document, DumpOptions options = {});

}  // namespace qm
