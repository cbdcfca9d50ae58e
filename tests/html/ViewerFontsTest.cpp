/*
 * Tests the viewer's font runs: nominal sizes scaled against the document's default size, finding
 * the run that covers a text position, copying fonts, and re-measuring a run when its own font
 * changes. Each test builds fonts with the helper below and adds them to a TFontList as runs
 * starting at character positions, all measured through one shared measurer.
 */
#include <gtest/gtest.h>

#include "html/control/QtViewerHost.h"
#include "html/doc/ViewerFonts.h"

namespace qm {
namespace {

const QtTextMeasurer measurer;

// Builds a font from a nominal size, which is scaled by the default size over 12: for example, 24
// at default 10 becomes 20.
TMyFont font(const FontDefaults &doc, int nominal, bool fixed = false) {
  TMyFont f;
  f.Fixed = fixed;
  f.setNominalSize(doc, nominal);
  return f;
}

TEST(ViewerFonts, NominalSizesFollowTheDefaultSize) {
  FontDefaults doc;
  doc.DefFontSize = 10;
  TFontList runs;
  runs.add(font(doc, 24), 0, measurer);        // H1
  runs.add(font(doc, 10, true), 5, measurer);  // PRE
  runs.add(font(doc, 8), 9, measurer);
  // 24 * 10 / 12 = 20, 10 * 10 / 12 rounds to 8 and 8 * 10 / 12 rounds to 7.
  EXPECT_EQ(runs[0].font().Size, 20);
  EXPECT_EQ(runs[1].font().Size, 8);  // 8.33
  EXPECT_EQ(runs[2].font().Size, 7);  // 6.67
  const int smallHeight = runs[0].FontHeight();
  runs[1].setUrlTarget({"a.htm", ""});
  doc.DefFontSize = 12;
  doc.DefFontName = "Arial";
  doc.DefPreFontName = "Courier New";
  doc.FontColour = 0x000080;
  doc.HotSpotColour = 0xFF0000;
  // Re-applying defaults rescales every run from its kept nominal size, so 24 at default 12 is 24
  // again.
  runs.setDefaults(doc);
  EXPECT_EQ(runs[0].font().Size, 24);
  EXPECT_EQ(runs[0].font().Name, "Arial");
  EXPECT_EQ(runs[1].font().Name, "Courier New");
  EXPECT_EQ(runs[0].font().Color, 0x02000080u);
  EXPECT_EQ(runs[1].font().Color, 0x02FF0000u);
  EXPECT_GT(runs[0].FontHeight(), smallHeight);  // metrics follow the change
  EXPECT_GE(runs[0].FontHeight(), runs[0].tmHeight());
  EXPECT_GT(runs[0].Descent(), 0);
}

TEST(ViewerFonts, RunLookup) {
  FontDefaults doc;
  TFontList runs;
  int index = 7, overhang = 7;
  // An empty list gives no run and sets the index to -1.
  EXPECT_EQ(runs.getFontObjAt(0, index), nullptr);
  EXPECT_EQ(index, -1);
  runs.add(font(doc, 12), 0, measurer);
  EXPECT_EQ(runs.getFontObjAt(0, index), &runs[0]);
  runs.add(font(doc, 18), 4, measurer);
  runs.add(font(doc, 8), 10, measurer);
  const struct {
    int pos, index, toNext;
  } cases[] = {{0, 0, 4}, {3, 0, 1}, {4, 1, 6}, {9, 1, 1}, {10, 2, 5}, {14, 2, 1}, {40, 2, -25}};
  for (const auto &c : cases) {
    EXPECT_EQ(runs.getFontObjAt(c.pos, index), &runs[size_t(c.index)]) << c.pos;
    EXPECT_EQ(index, c.index) << c.pos;
    EXPECT_EQ(runs.getFontAt(c.pos, overhang), &runs[size_t(c.index)].font()) << c.pos;
    EXPECT_EQ(runs.getFontCountAt(c.pos, 15), c.toNext) << c.pos;
  }
}

TEST(ViewerFonts, AssignCopiesNominalSizeAndPitch) {
  FontDefaults doc;
  doc.DefFontSize = 9;
  auto pre = font(doc, 30, true);
  pre.Style = fs::Bold | fs::StrikeOut;
  TMyFont copy;
  copy.assign(pre);
  EXPECT_EQ(copy.NominalSize, 30);
  EXPECT_TRUE(copy.Fixed);
  // 30 * 9 / 12 = 22.5.
  EXPECT_EQ(copy.Size, 23);  // 22.5 rounds up
  EXPECT_TRUE(qtFont(copy.viewerFont()).bold());
  EXPECT_TRUE(qtFont(copy.viewerFont()).strikeOut());
  EXPECT_FALSE(qtFont(copy.viewerFont()).italic());
}

// A run re-measures when its own font changes, also after later runs moved
// it; a copy of that font belongs to no run, so changing the copy leaves
// the run as it was.
TEST(ViewerFonts, RunFollowsItsFontButNotCopies) {
  FontDefaults doc;
  TFontList runs;
  for (int i = 0; i < 20; ++i) runs.add(font(doc, 12), i, measurer);
  // Shrinking and then adding a 21st run makes the list grow again, so earlier runs may move in
  // memory.
  runs.shrink();
  runs.add(font(doc, 12), 20, measurer);
  TFontObj &run = runs[0];
  const int height = run.FontHeight();
  TMyFont copy = run.font();
  copy.Size = 40;
  copy.changed();
  TMyFont assigned;
  assigned = run.font();
  assigned.setNominalSize(doc, 40);
  EXPECT_EQ(run.FontHeight(), height);
  EXPECT_EQ(run.font().Size, 12);
  run.font().Size = 40;
  run.font().changed();
  EXPECT_GT(run.FontHeight(), height);
  EXPECT_EQ(&run.measure(), &measurer.measure(run.font().viewerFont()));
  EXPECT_EQ(runs[20].FontHeight(), height);
}

}  // namespace
}  // namespace qm
