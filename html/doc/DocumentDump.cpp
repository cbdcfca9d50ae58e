#include "html/doc/DocumentDump.h"

#include <cstdio>

#include "html/doc/Forms.h"
#include "html/doc/ImageMap.h"
#include "html/doc/Section.h"
#include "html/doc/SmallSections.h"
#include "html/doc/Table.h"

namespace qm {

namespace {

std::string colour(TColor c) {
  if (c & 0x80000000u) return "sys" + std::to_string(c & 0xFF);
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
  return buf;
}

const char *alignName(uint8_t a) { return a == al::Left ? "left" : a == al::Centre ? "centre" : "right"; }

const char *imageAlignName(uint8_t a) {
  switch (a) {
    case ia::Top: return "top";
    case ia::Middle: return "middle";
    case ia::Left: return "left";
    case ia::Right: return "right";
    default: return "bottom";
  }
}

std::string quoted(const std::string &s) {
  std::string out = "'";
  for (char c : s) {
    if (c == TSection::kImageChar) out += "{img}";
    else if (c == TSection::kControlChar) out += "{ctl}";
    else if (static_cast<unsigned char>(c) < 32) out += "{" + std::to_string(int(c)) + "}";
    else out += c;
  }
  return out + "'";
}

std::string controlKind(const TFormControlObj &c) {
  if (dynamic_cast<const TTextAreaFormControlObj *>(&c)) return "textarea";
  if (auto *l = dynamic_cast<const TListBoxFormControlObj *>(&c)) return l->Combo ? "combo" : "listbox";
  if (auto *e = dynamic_cast<const TEditFormControlObj *>(&c)) return e->Password ? "password" : "edit";
  if (auto *b = dynamic_cast<const TButtonFormControlObj *>(&c)) return b->Type;
  if (dynamic_cast<const TCheckBoxFormControlObj *>(&c)) return "checkbox";
  if (dynamic_cast<const TRadioButtonFormControlObj *>(&c)) return "radio";
  if (dynamic_cast<const TImageFormControlObj *>(&c)) return "image";
  return "hidden";
}

class Dumper {
 public:
  Dumper(const TSectionList &doc, DumpOptions options) : doc_(doc), options_(options) {}

  std::string run() {
    line(0, "document");
    cell(doc_, 1);
    for (const auto &anchor : doc_.Anchors) line(1, "anchor " + anchor.first);
    for (const auto &map : doc_.MapItems) line(1, "map " + map->MapName + " areas=" + std::to_string(map->areaCount()));
    for (size_t i = 0; i < doc_.Forms.size(); ++i) {
      const ThtmlForm &f = *doc_.Forms[i];
      line(1, "form " + std::to_string(i) + " method=" + f.Method + " action=" + f.Action +
                  (f.Target.empty() ? "" : " target=" + f.Target) + " controls=" + std::to_string(f.controls().size()));
    }
    return out_;
  }

 private:
  void line(int depth, const std::string &text) {
    out_.append(size_t(depth) * 2, ' ');
    out_ += text;
    out_ += '\n';
  }

  void cell(const TCell &c, int depth) {
    for (const auto &block : c.blocks()) this->block(*block, depth);
  }

  void position(const TSectionBase &b, int depth) {
    if (!options_.layout) return;
    line(depth, "@ top=" + std::to_string(b.BlockTop) + " height=" + std::to_string(b.BlockHeight) +
                    " paint=" + std::to_string(b.PaintHeight) + " index=" + std::to_string(b.FirstIndex) + "+" +
                    std::to_string(b.CharCount) + (b.Failed ? " failed" : ""));
  }

  void block(const TSectionBase &b, int depth) {
    if (auto *s = dynamic_cast<const TSection *>(&b)) {
      section(*s, depth);
    } else if (auto *p = dynamic_cast<const TParagraphSpace *>(&b)) {
      line(depth, "paragraph-space " + std::to_string(p->FixedHeight));
    } else if (auto *h = dynamic_cast<const THeadingSpace *>(&b)) {
      line(depth, "heading-space " + std::to_string(h->Level) + " " + std::to_string(h->FixedHeight));
    } else if (auto *r = dynamic_cast<const THorzLine *>(&b)) {
      std::string t = "rule thickness=" + std::to_string(r->Thickness) + " width=" + std::to_string(r->Width) +
                      (r->Percent ? "%" : "") + " align=" + alignName(r->Align);
      if (r->HasColour) t += " colour=" + colour(r->Colour);
      if (r->NoShade) t += " noshade";
      line(depth, t);
    } else if (auto *t = dynamic_cast<const ThtmlTable *>(&b)) {
      table(*t, depth);
    } else {
      line(depth, "block");
    }
    position(b, depth + 1);
  }

  void section(const TSection &s, int depth) {
    std::string head = dynamic_cast<const TPreFormated *>(&s) ? "pre" : "section";
    if (auto *o = dynamic_cast<const TOListItem *>(&s)) {
      head = "item ordered " + std::string(1, o->NumberStyle) + std::to_string(o->ItemNumber);
    } else if (s.ListType == lt::Bulleted) {
      auto *u = dynamic_cast<const TUListItem *>(&s);
      head = u && u->NoBullet ? "item plain" : "item bullet";
    } else if (s.ListType == lt::Definition) {
      head = "item definition";
    }
    head += " level=" + std::to_string(s.ListLevel) + " align=" + alignName(s.Align);
    if (s.ClearMode) head += " clear=" + std::to_string(s.ClearMode);
    line(depth, head);
    line(depth + 1, "text " + quoted(s.Text));
    for (size_t i = 0; i < s.Fonts.count(); ++i) {
      const TFontObj &r = s.Fonts[i];
      const TMyFont &f = r.font();
      std::string t = "run " + std::to_string(r.Pos) + " '" + f.Name + "' " + std::to_string(f.Size);
      std::string style;
      if (f.Style & fs::Bold) style += 'B';
      if (f.Style & fs::Italic) style += 'I';
      if (f.Style & fs::Underline) style += 'U';
      if (f.Style & fs::StrikeOut) style += 'S';
      if (!style.empty()) t += " " + style;
      t += " " + colour(f.Color);
      if (r.SScript == 1) t += " sub";
      if (r.SScript == 2) t += " sup";
      if (const TUrlTarget &link = r.UrlTarget(); !link.Url.empty() || !link.Target.empty())
        t += " link='" + link.Url + "'" + (link.Target.empty() ? "" : " target=" + link.Target);
      line(depth + 1, t);
    }
    for (const auto &image : s.Images) {
      const TImageObj &i = *image;
      std::string t = "image " + std::to_string(i.Pos) + " src='" + i.Source + "' align=" + imageAlignName(i.ObjAlign);
      if (options_.layout) t += " " + std::to_string(i.ObjWidth) + "x" + std::to_string(i.ObjHeight);
      if (i.FormControl) t += " input";
      line(depth + 1, t);
    }
    for (const TFormControlObj *c : s.Controls) {
      std::string t = "control " + std::to_string(c->Pos) + " " + controlKind(*c) + " name=" + c->Name;
      if (!c->Value.empty()) t += " value=" + c->Value;
      if (auto *l = dynamic_cast<const TListBoxFormControlObj *>(c))
        for (const TOptionObj &o : l->Options)
          t += " [" + o.Text + (o.HasValue ? "=" + o.Value : "") + (o.Selected ? " selected" : "") + "]";
      if (auto *a = dynamic_cast<const TTextAreaFormControlObj *>(c)) {
        t += " " + std::to_string(a->Rows) + "x" + std::to_string(a->Cols);
        for (const std::string &l : a->InitialLines) t += " |" + l;
      }
      if (options_.layout) t += " " + std::to_string(c->width()) + "x" + std::to_string(c->height());
      line(depth + 1, t);
    }
    for (const TFormControlObj *c : s.HiddenControls)
      line(depth + 1, "control hidden name=" + c->Name + " value=" + c->Value);
    if (options_.layout)
      for (const LineRec &l : s.Lines)
        line(depth + 1, "line " + std::to_string(l.FirstChar) + "+" + std::to_string(l.CharsOnLine) +
                            " x=" + std::to_string(l.Indent) + " h=" + std::to_string(l.TextHeight) +
                            " d=" + std::to_string(l.Descent) + " above=" + std::to_string(l.SpaceAbove) +
                            " below=" + std::to_string(l.SpaceBelow));
  }

  void table(const ThtmlTable &t, int depth) {
    std::string head = "table rows=" + std::to_string(t.Rows.size()) + " align=" + alignName(t.Align);
    if (t.Floating) head += " float";
    if (t.Border) head += " border";
    head += " padding=" + std::to_string(t.CellPadding) + " spacing=" + std::to_string(t.CellSpacing);
    if (t.WidthAttr) head += " width=" + std::to_string(t.WidthAttr) + (t.WidthIsPercent ? "permille" : "");
    if (t.HasBgColour) head += " bgcolor=" + colour(t.BgColour);
    line(depth, head);
    const bool laidOut = options_.layout && t.Prepared && !t.Failed;
    if (laidOut) {
      std::string columns;
      for (size_t i = 0; i < t.Widths.size(); ++i) {
        columns += (i ? " " : "") + std::to_string(t.Widths[i]);
        if (i < t.Percents.size() && t.Percents[i] > 0) columns += "(" + std::to_string(t.Percents[i]) + "permille)";
      }
      line(depth + 1, "@ columns=[" + columns + "] x=" + std::to_string(t.X) + " gridx=" + std::to_string(t.GridX) +
                          " grid=" + std::to_string(t.GridWidth) + "x" + std::to_string(t.GridHeight) +
                          " total=" + std::to_string(t.TotalWidth) + " caption=" + std::to_string(t.CaptionHeight));
    }
    if (!t.CaptionCell->Content->empty()) {
      line(depth + 1, std::string("caption ") + (t.CaptionOnTop ? "top" : "bottom"));
      cell(*t.CaptionCell->Content, depth + 2);
    }
    for (const auto &row : t.Rows) {
      std::string r = "row" + (row->HasColour ? " bgcolor=" + colour(row->Colour) : std::string());
      if (laidOut) r += " height=" + std::to_string(row->RowHeight) + " span=" + std::to_string(row->SpanHeight);
      line(depth + 1, r);
      for (const auto &c : row->Cells) {
        if (c->isFiller()) {
          line(depth + 2, "filler");
          continue;
        }
        std::string h = "cell";
        if (c->ColSpan != 1) h += " colspan=" + std::to_string(c->ColSpan);
        if (c->RowSpan != 1) h += " rowspan=" + std::to_string(c->RowSpan);
        h += " valign=" + std::to_string(c->VAlign);
        if (c->WidthAttr) h += " width=" + std::to_string(c->WidthAttr) + (c->WidthIsPercent ? "permille" : "");
        if (c->Content->HasColour) h += " bgcolor=" + colour(c->Content->Colour);
        if (laidOut)
          h += " @ " + std::to_string(c->CellWidth) + "x" + std::to_string(c->CellHeight) +
               " content=" + std::to_string(c->ContentHeight) + " voffset=" + std::to_string(c->VOffset);
        line(depth + 2, h);
        cell(*c->Content, depth + 3);
      }
    }
  }

  const TSectionList &doc_;
  DumpOptions options_;
  std::string out_;
};

}  // namespace

std::string dumpDocument(const TSectionList &document, DumpOptions options) { return Dumper(document, options).run(); }

}  // namespace qm
