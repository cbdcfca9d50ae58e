/*
 * Tests of how the HTML reader builds form controls: text-area content and sizing, submission and
 * reset, which form each control joins, the panel colour of radio buttons, SELECT options and
 * list-box rows, and the section-size cap. Each test parses a snippet through ParsedDoc and, where
 * sizes or colours matter, lays it out at a width. It then checks the document's sections, forms
 * and controls, and the FakeWidget that a control's widget() returns. Sections hold one character
 * per control, written "\2", or "\4" for an image.
 */
#include <gtest/gtest.h>

#include "ParsedDoc.h"

namespace qm::test {
namespace {

// Returns the first text area found in section order, or throws if there is none. The reference
// points into p, so it is valid only while p lives.
const TTextAreaFormControlObj &onlyTextArea(const ParsedDoc &p) {
  for (const TSection *s : sectionsOf(p.doc))
    for (const TFormControlObj *c : s->Controls)
      if (auto *a = dynamic_cast<const TTextAreaFormControlObj *>(c)) return *a;
  throw std::runtime_error("no text area");
}

// Content between the tags is kept raw: markup stays text, but entities are decoded. A leading
// newline gives an empty first line, while a trailing one adds no line. The closing tag matches in
// any case and may carry attributes, but "</textareax>" does not close. Without a closing tag the
// content runs to the end of the input.
TEST(TextArea, ReaderKeepsTheContentAsWritten) {
  const struct {
    std::string html;
    std::vector<std::string> lines;
  } cases[] = {
      {"<TEXTAREA>\na\nb</TEXTAREA>", {"", "a", "b"}},
      {"<TEXTAREA>x<b>y</TEXTAREA>", {"x<b>y"}},
      {"<TEXTAREA>x&amp;y &lt;</TEXTAREA>", {"x&y <"}},
      {"<TEXTAREA>a   b\n</TEXTAREA>", {"a   b"}},
      {"<TEXTAREA>a</TEXTAREA foo>after", {"a"}},
      {"<TEXTAREA>a</textareax>b</textarea>", {"a</textareax>b"}},
      {"<TEXTAREA>a</TeXtArEa>", {"a"}},
      // A tag-like token runs to a blank or ">", however long.
      {"<TEXTAREA><" + std::string(1000, 'a') + " </TEXTAREA>", {"<" + std::string(1000, 'a') + " "}},
      {"<TEXTAREA><b</TEXTAREA>x", {"<b</TEXTAREA>x"}},
      {"<TEXTAREA></TEXTAREA>", {}},
      {"<TEXTAREA>never closed\nsecond", {"never closed", "second"}},
  };
  for (const auto &c : cases) {
    ParsedDoc p(c.html);
    EXPECT_EQ(onlyTextArea(p).InitialLines, c.lines) << c.html;
  }
  // The text area takes one character in its section, and the text after the closing tag follows
  // it.
  ParsedDoc after("<TEXTAREA>a</TEXTAREA foo>after");
  EXPECT_EQ(sectionsOf(after.doc).at(0)->Text, "\2after");
}

// Defaults are 5 rows and 30 columns. Rows are clamped to at least 1 and columns to 1..1000. WRAP
// is on for "soft" or "hard" in any case, and off for anything else.
TEST(TextArea, RowsAndColumnsAreClampedAndSizeTheMemo) {
  const struct {
    const char *attrs;
    int rows, cols;
    bool wrap;
  } cases[] = {
      {"", 5, 30, false},
      {"ROWS=3 COLS=10", 3, 10, false},
      {"ROWS=0 COLS=-7", 1, 1, false},
      {"ROWS=99999999999 COLS=5000", 1, 1000, false},  // an overflowing number reads as 0
      {"WRAP=soft", 5, 30, true},
      {"WRAP=HARD", 5, 30, true},
      {"WRAP=off", 5, 30, false},
  };
  for (const auto &c : cases) {
    ParsedDoc p(std::string("<TEXTAREA ") + c.attrs + "></TEXTAREA>");
    const auto &area = onlyTextArea(p);
    EXPECT_EQ(area.Rows, c.rows) << c.attrs;
    EXPECT_EQ(area.Cols, c.cols) << c.attrs;
    EXPECT_EQ(area.Wrap, c.wrap) << c.attrs;
  }
  // 'A' of the 10-point fixed font is 5 wide, lines 10 high: client
  // 5 * 30 + 5 by 10 * 5 + 5, plus the frame and both bars.
  ParsedDoc p("<TEXTAREA></TEXTAREA>");
  p.layOut(500);
  // The helper gives a const reference, but widget() and reset() need the object non-const.
  auto &area = const_cast<TTextAreaFormControlObj &>(onlyTextArea(p));
  auto *widget = dynamic_cast<FakeWidget *>(area.widget());
  ASSERT_TRUE(widget);
  EXPECT_TRUE(widget->hBar);
  EXPECT_TRUE(widget->vBar);
  EXPECT_FALSE(widget->wrap);
  EXPECT_EQ(widget->font.name, "Courier New");
  EXPECT_EQ(widget->font.size, 10);
  // Traced: 5 * 30 + 5 = 155 wide and 10 * 5 + 5 = 55 high. Adding 4 for the frame and 16 for the
  // bars gives 175 by 75.
  EXPECT_EQ(area.Size, QSize(155 + 4 + 16, 55 + 4 + 16));
}

// Each line of the widget's text becomes its own "name=value" pair, and an empty text gives none.
// A string passed to submission() adds its own pair. reset() puts InitialLines back into the
// widget.
TEST(TextArea, SubmitsOnePairPerLineAndResets) {
  ParsedDoc p("<FORM ACTION=go METHOD=post><TEXTAREA NAME=t ROWS=3>one\ntwo</TEXTAREA></FORM>");
  ASSERT_EQ(p.doc.Forms.size(), 1u);
  const ThtmlForm &form = *p.doc.Forms[0];
  EXPECT_EQ(form.submission(nullptr).results, (std::vector<std::string>{"t=one", "t=two"}));
  auto &area = const_cast<TTextAreaFormControlObj &>(onlyTextArea(p));
  auto *widget = dynamic_cast<FakeWidget *>(area.widget());
  // Submission reads the widget's current text, not InitialLines.
  widget->text = {};
  EXPECT_TRUE(form.submission(nullptr).results.empty());
  const std::string extra = "go=1";
  EXPECT_EQ(form.submission(&extra).results, (std::vector<std::string>{"go=1"}));
  area.reset();
  EXPECT_EQ(widget->text, (std::vector<std::string>{"one", "two"}));
  const FormSubmission s = form.submission(nullptr);
  EXPECT_EQ(s.action, "go");
  EXPECT_EQ(s.method, "post");
}

// An input outside any FORM joins a form of its own with no attributes and method "Get". That
// gives three forms here. Of form 1's three controls, the image and the submit input count as
// non-hidden.
TEST(Forms, ControlsJoinTheirFormOrOneWithoutAttributes) {
  ParsedDoc p(
      "<INPUT NAME=loose><FORM ACTION=a><INPUT TYPE=hidden NAME=h VALUE=v><INPUT TYPE=image SRC=i.gif>"
      "<INPUT TYPE=Submit></FORM><INPUT NAME=after>");
  ASSERT_EQ(p.doc.Forms.size(), 3u);
  EXPECT_EQ(p.doc.Forms[0]->Method, "Get");
  EXPECT_EQ(p.doc.Forms[0]->controls().size(), 1u);
  EXPECT_EQ(p.doc.Forms[1]->controls().size(), 3u);
  EXPECT_EQ(p.doc.Forms[1]->nonHiddenCount(), 2);
  EXPECT_EQ(p.doc.Forms[2]->controls().size(), 1u);
  const TSection &s = *sectionsOf(p.doc).at(0);
  // The hidden input has no character; the image input its image's and
  // its own.
  EXPECT_EQ(s.Text, "\2\4\2\2\2");
  EXPECT_EQ(s.Controls.count(), 4u);
  ASSERT_EQ(s.Images.count(), 1u);
  EXPECT_NE(s.Images[0].FormControl, nullptr);
  EXPECT_EQ(s.Controls.at(2), s.Images[0].FormControl);
  // Only the hidden input contributes a pair, since the image and the unnamed submit add nothing.
  EXPECT_EQ(p.doc.Forms[1]->submission(nullptr).results, (std::vector<std::string>{"h=v"}));
}

// The nearest colour wins: the cell's own, then its row's, then its table's, then an enclosing
// cell's, then the BODY colour, then the document default. Example: #102030 in byte order
// 0x00BBGGRR reads as 0x302010.
TEST(Forms, ARadioButtonsPanelTakesTheColourItStandsOn) {
  // clang-format off
  const struct {
    std::string html;
    TColor panel;  // 0x00BBGGRR
  } cases[] = {
      {"<INPUT TYPE=radio>", 0xFFFFFF},  // the document's background
      {"<BODY BGCOLOR=yellow><INPUT TYPE=radio>", 0x00FFFF},
      {"<TABLE><TR><TD BGCOLOR=#102030><INPUT TYPE=radio></TABLE>", 0x302010},
      {"<BODY BGCOLOR=#336699><TABLE><TR><TD><INPUT TYPE=radio></TABLE>", 0x996633},
      {"<BODY BGCOLOR=#336699><TABLE><TR><TD BGCOLOR=white><INPUT TYPE=radio></TABLE>", 0xFFFFFF},
      // Rows and tables colour their cells as the table is laid out.
      {"<TABLE><TR BGCOLOR=lime><TD><INPUT TYPE=radio></TABLE>", 0x00FF00},
      {"<TABLE BGCOLOR=red><TR><TD><INPUT TYPE=radio></TABLE>", 0x0000FF},
      {"<TABLE><TR><TD BGCOLOR=navy><TABLE><TR><TD><INPUT TYPE=radio></TABLE></TABLE>", 0x800000},
  };
  // clang-format on
  for (const auto &c : cases) {
    SCOPED_TRACE(c.html);
    ParsedDoc p(c.html);
    p.layOut(400);
    ASSERT_EQ(p.doc.FormControls.size(), 1u);
    auto *radio = dynamic_cast<TRadioButtonFormControlObj *>(p.doc.FormControls[0]);
    ASSERT_TRUE(radio);
    EXPECT_EQ(radio->panelColour(), c.panel);
    // A new widget shows it at once.
    auto *widget = dynamic_cast<FakeWidget *>(radio->widget());
    ASSERT_TRUE(widget);
    EXPECT_EQ(widget->panel, c.panel);
  }
}

// placed() reads the document background again each time, so a later SetBackground shows on the
// next call. A system colour is turned into plain RGB first.
TEST(Forms, ARadioButtonsPanelFollowsTheDocumentsBackgroundWhenPlaced) {
  ParsedDoc p("<INPUT TYPE=radio>");
  p.layOut(400);
  auto *radio = dynamic_cast<TRadioButtonFormControlObj *>(p.doc.FormControls.at(0));
  ASSERT_TRUE(radio);
  auto *widget = dynamic_cast<FakeWidget *>(radio->widget());
  ASSERT_TRUE(widget);
  // A system colour is resolved: the classic tooltip background.
  p.doc.SetBackground(systemColor(kColorInfoBk));
  radio->placed(*widget);
  EXPECT_EQ(widget->panel, rgbColor(255, 255, 225));
  p.doc.SetBackground(0x123456);
  radio->placed(*widget);
  EXPECT_EQ(widget->panel, 0x123456u);
}

// Option text is trimmed, so "B " gives "B", and it is cut to 80 characters. Text outside an
// OPTION ("stray") is dropped. The last OPTION has no text and does not become an option.
// WidthFactor follows the longest option, here 80.
TEST(Forms, OptionsTakeTheirOwnValueAndSelectedMark) {
  ParsedDoc p(
      "<SELECT NAME=n MULTIPLE><OPTION VALUE=a>A<OPTION VALUE=b SELECTED>B </OPTION>stray"
      "<OPTION>" +
      std::string(100, 'x') + "<OPTION VALUE=e></SELECT>after");
  const TSection &s = *sectionsOf(p.doc).at(0);
  ASSERT_EQ(s.Controls.count(), 1u);
  auto *box = dynamic_cast<const TListBoxFormControlObj *>(s.Controls[0]);
  ASSERT_TRUE(box);
  EXPECT_FALSE(box->Combo);
  ASSERT_EQ(box->Options.size(), 3u);
  EXPECT_EQ(box->Options[0].Text, "A");
  EXPECT_EQ(box->Options[0].Value, "a");
  EXPECT_FALSE(box->Options[0].Selected);
  EXPECT_EQ(box->Options[1].Text, "B");
  EXPECT_EQ(box->Options[1].Value, "b");
  EXPECT_TRUE(box->Options[1].Selected);
  EXPECT_EQ(box->Options[2].Text, std::string(80, 'x'));
  EXPECT_FALSE(box->Options[2].HasValue);
  // The whole SELECT takes one character in its section.
  EXPECT_EQ(box->WidthFactor, 80);
  EXPECT_EQ(s.Text, "\2after");
  // SIZE=1 without MULTIPLE makes a drop-down.
  ParsedDoc combo("<SELECT SIZE=1><OPTION>x</SELECT>");
  EXPECT_TRUE(dynamic_cast<const TListBoxFormControlObj *>(sectionsOf(combo.doc).at(0)->Controls[0])->Combo);
  // One row is a drop-down of its own class; MULTIPLE keeps the list box.
  EXPECT_TRUE(dynamic_cast<const TComboFormControlObj *>(sectionsOf(combo.doc).at(0)->Controls[0]));
  EXPECT_FALSE(dynamic_cast<const TComboFormControlObj *>(s.Controls[0]));
}

// A list box shows SIZE rows; a SIZE below 1 would show none, so it counts
// as absent: the options, 1 to 8 of them. Without MULTIPLE such a SELECT
// is a drop-down.
TEST(Forms, AListBoxShowsAtLeastOneRow) {
  // Builds n OPTION elements with the texts "o0", "o1" and so on.
  const auto options = [](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "<OPTION>o" + std::to_string(i);
    return s;
  };
  const struct {
    std::string select;
    int rows;  // 0: a drop-down
  } cases[] = {
      {"<SELECT MULTIPLE>" + options(3), 3},
      {"<SELECT MULTIPLE SIZE=0>" + options(3), 3},
      {"<SELECT MULTIPLE SIZE=-2>" + options(3), 3},
      {"<SELECT MULTIPLE SIZE=0>" + options(12), 8},
      {"<SELECT MULTIPLE SIZE=0>", 1},
      {"<SELECT MULTIPLE SIZE=1>" + options(3), 1},
      {"<SELECT MULTIPLE SIZE=5>" + options(3), 5},
      {"<SELECT SIZE=2>" + options(3), 2},
      {"<SELECT SIZE=0>" + options(3), 0},
      {"<SELECT SIZE=-2>" + options(3), 0},
  };
  for (const auto &c : cases) {
    ParsedDoc p(c.select + "</SELECT>");
    p.layOut(500);
    const auto &box = dynamic_cast<const TListBoxFormControlObj &>(*p.doc.FormControls.at(0));
    EXPECT_EQ(box.Combo, c.rows == 0) << c.select;
    // Rows of the 10-point fixed font, 10 pixels each, in a frame of 2.
    if (c.rows > 0) {
      // Example: 3 rows give 10 * 3 + 4 = 34.
      EXPECT_EQ(box.Size.height(), 10 * c.rows + 4) << c.select;
    }
  }
}

// 20001 characters fill the section, so nothing after them is added. No control, no image and no
// picture fetch is made, and CharCount stays 20001, so the trailing "y" is not counted either.
TEST(Forms, NothingIsCreatedOnceTheSectionIsFull) {
  ParsedDoc p(std::string(20001, 'x') +
              "<INPUT NAME=a><IMG SRC=b.gif><SELECT><OPTION>o</SELECT>"
              "<TEXTAREA>t</TEXTAREA>y");
  EXPECT_TRUE(p.doc.FormControls.empty());
  const auto s = sectionsOf(p.doc);
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0]->CharCount, 20001);
  EXPECT_EQ(s[0]->Images.count(), 0u);
  EXPECT_EQ(p.host.fetches.size(), 0u);
}

}  // namespace
}  // namespace qm::test
