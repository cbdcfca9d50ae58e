#pragma once
// A page parsed into a document over the fixed-metrics host, and a short
// outline of its blocks for tests that check the built structure.
#include <string>
#include <vector>

#include "ViewerTestDoc.h"
#include "html/doc/Table.h"
#include "html/parse/HtmlParser.h"

namespace qm::test {

struct ParsedDoc : TestDoc {
  ParseResult result;
  std::vector<std::string> events;

  explicit ParsedDoc(const std::string &html, ParseEvents ev = {}) { parse(html, std::move(ev)); }
  ParsedDoc() = default;

  void parse(const std::string &html, ParseEvents ev = {}) {
    HtmlParser parser(doc, std::move(ev));
    result = parser.ParseHtmlFromBuffer(html);
  }
};

// One line per block in reading order (table cells included), empty text
// sections left out:
//   S0L'text'       section at list level 0, left aligned
//   UL1'text' OL1#5(a)'x' DL0'x' (list items: level, number and style)
//   PRE'text' P (paragraph gap) H1 (heading gap of level 1) HR
//   TABLE rows=2 / TR / TD ... / CAPTION top
inline void outlineCell(const TCell &cell, std::vector<std::string> &out, const std::string &indent) {
  for (const auto &b : cell.blocks()) {
    if (auto *s = dynamic_cast<const TSection *>(b.get())) {
      if (s->CharCount == 0 && s->ClearMode == cm::None) continue;
      std::string text;
      for (char c : s->Text)
        text += c == TSection::kImageChar ? "{img}" : c == TSection::kControlChar ? "{ctl}" : std::string(1, c);
      const char align = s->Align == al::Left ? 'L' : s->Align == al::Centre ? 'C' : 'R';
      std::string head;
      if (dynamic_cast<const TPreFormated *>(s)) {
        head = "PRE";
      } else if (auto *o = dynamic_cast<const TOListItem *>(s)) {
        head = "OL" + std::to_string(s->ListLevel) + "#" + std::to_string(o->ItemNumber) + "(" + o->NumberStyle + ")";
      } else if (s->ListType == lt::Definition) {
        head = "DL" + std::to_string(s->ListLevel);
      } else if (auto *u = dynamic_cast<const TUListItem *>(s)) {
        head = (u->NoBullet ? "ULplain" : "UL") + std::to_string(s->ListLevel);
      } else {
        head = "S" + std::to_string(s->ListLevel) + align;
      }
      if (s->ClearMode != cm::None) head += "clear" + std::to_string(s->ClearMode);
      out.push_back(indent + head + "'" + text + "'");
    } else if (dynamic_cast<const TParagraphSpace *>(b.get())) {
      out.push_back(indent + "P");
    } else if (auto *h = dynamic_cast<const THeadingSpace *>(b.get())) {
      out.push_back(indent + "H" + std::to_string(h->Level));
    } else if (dynamic_cast<const THorzLine *>(b.get())) {
      out.push_back(indent + "HR");
    } else if (auto *t = dynamic_cast<const ThtmlTable *>(b.get())) {
      out.push_back(indent + "TABLE rows=" + std::to_string(t->Rows.size()));
      if (!t->CaptionCell->Content->empty()) {
        out.push_back(indent + " CAPTION " + (t->CaptionOnTop ? "top" : "bottom"));
        outlineCell(*t->CaptionCell->Content, out, indent + "  ");
      }
      for (const auto &row : t->Rows) {
        out.push_back(indent + " TR");
        for (const auto &c : row->Cells) {
          out.push_back(indent + "  TD" + (c->ColSpan != 1 ? " colspan=" + std::to_string(c->ColSpan) : ""));
          outlineCell(*c->Content, out, indent + "   ");
        }
      }
    }
  }
}

inline std::vector<std::string> outline(const TCell &cell) {
  std::vector<std::string> out;
  outlineCell(cell, out, "");
  return out;
}

inline std::string joinLines(const std::vector<std::string> &lines) {
  std::string s;
  for (const std::string &l : lines) s += l + "\n";
  return s;
}

// The runs of a section as "text:style" pieces, style letters B I U S,
// "sub"/"sup", "@url" for links.
inline std::string runsOf(const TSection &s) {
  std::string out;
  for (size_t i = 0; i < s.Fonts.count(); ++i) {
    const TFontObj &r = s.Fonts[i];
    const int end = i + 1 < s.Fonts.count() ? s.Fonts[i + 1].Pos : s.CharCount;
    if (end <= r.Pos) continue;
    std::string style;
    if (r.font().Style & fs::Bold) style += 'B';
    if (r.font().Style & fs::Italic) style += 'I';
    if (r.font().Style & fs::Underline) style += 'U';
    if (r.font().Style & fs::StrikeOut) style += 'S';
    if (r.SScript == 1) style += "sub";
    if (r.SScript == 2) style += "sup";
    if (!r.UrlTarget().Url.empty()) style += "@" + r.UrlTarget().Url;
    if (!out.empty()) out += " ";
    out += s.Text.substr(size_t(r.Pos), size_t(end - r.Pos)) + ":" + style;
  }
  return out;
}

// The text sections of the document in reading order (table cells
// included), empty ones left out.
inline void sectionsOf(const TCell &cell, std::vector<const TSection *> &out) {
  for (const auto &b : cell.blocks()) {
    if (auto *s = dynamic_cast<const TSection *>(b.get()); s && s->CharCount > 0) out.push_back(s);
    b->forEachCell([&](TCell &inner) { sectionsOf(inner, out); });
  }
}

inline std::vector<const TSection *> sectionsOf(const TCell &cell) {
  std::vector<const TSection *> out;
  sectionsOf(cell, out);
  return out;
}

}  // namespace qm::test
