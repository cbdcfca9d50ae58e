#pragma once
// A document over the fixed-metrics host, with helpers that build blocks
// directly (no parser), for layout, drawing and hit-test tests.
#include <memory>
#include <string>

#include "FixedMetricsHost.h"
#include "html/doc/Section.h"
#include "html/doc/SectionList.h"
#include "html/doc/SmallSections.h"

namespace qm::test {

struct TestDoc {
  FixedMetricsHost host;
  TSectionList doc{host};
  TMyFont font;

  TestDoc() {
    doc.SetDefaults("Times New Roman", "Courier New", 0xFFFFFF, 0xFF0000, 0, 12);
    font.applyDefaults(doc.Defaults, 0);
  }

  // A text section with the text, added to the document.
  TSection &section(const std::string &text, uint8_t align = al::Left) {
    auto s = std::make_unique<TSection>(&doc, 0, align, TUrlTarget(), font, 0);
    s->AddText(text);
    TSection &ref = *s;
    doc.AddBlock(std::move(s));
    return ref;
  }

  TAttributeList attrs(std::initializer_list<TAttribute> list) {
    TAttributeList a;
    for (const TAttribute &x : list) a.add(x);
    return a;
  }

  int layOut(int width) {
    int maxWidth = 0;
    return doc.LayOutDocument(0, width, maxWidth);
  }
};

}  // namespace qm::test
