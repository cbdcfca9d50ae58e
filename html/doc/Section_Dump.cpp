// The dump of a text section: its kind, text with objects shown as {img} and
// {ctl}, font runs, images and controls, and after layout its lines.
#include "html/doc/DumpWriter.h"
#include "html/doc/Section.h"

namespace qm {

namespace {

// Any alignment other than Top, Middle, Left or Right prints as "bottom", so an unknown value is
// not told apart from a bottom-aligned image.
const char *imageAlignName(uint8_t a) {
  switch (a) {
    case ia::Top: return "top";
    case ia::Middle: return "middle";
    case ia::Left: return "left";
    case ia::Right: return "right";
    default: return "bottom";
  }
}

// The object placeholders are checked before the control-character test, so they read as {img} and
// {ctl} whatever their byte value; other bytes below 32 show as their decimal code, a tab as {9}.
// Bytes of 128 and up are compared unsigned, so they pass through unchanged.
std::string quoted(const std::string &s) {
  std::string out = "'";
  for (char c : s) {
    if (c == TSection::kImageChar) out += "{img}";
    else if (c == TSection::kControlChar) out += "{ctl}";
    else if (static_cast<unsigned char>(c) < 32) out.append("{").append(std::to_string(int(c))).append("}");
    else out += c;
  }
  return out + "'";
}

std::string runText(const TFontObj &r) {
  const TMyFont &f = r.font();
  std::string t = "run " + std::to_string(r.Pos) + " '" + f.Name + "' " + std::to_string(f.Size);
  // Style letters always come in the order B, I, U, S, and the group is left out when none is set:
  // a bold italic run at 5 reads "run 5 'Serif' 12 BI" and then the colour.
  std::string style;
  if (f.Style & fs::Bold) style += 'B';
  if (f.Style & fs::Italic) style += 'I';
  if (f.Style & fs::Underline) style += 'U';
  if (f.Style & fs::StrikeOut) style += 'S';
  if (!style.empty()) t += " " + style;
  t.append(" ").append(DumpWriter::colour(f.Color));
  if (r.SScript == 1) t += " sub";
  if (r.SScript == 2) t += " sup";
  // A link is shown when either its URL or its target is set; the target part appears only when
  // the target is not empty.
  if (const TUrlTarget &link = r.UrlTarget(); !link.Url.empty() || !link.Target.empty())
    t += " link='" + link.Url + "'" + (link.Target.empty() ? "" : " target=" + link.Target);
  return t;
}

}  // namespace

// The header goes at the depth and everything the section holds one level deeper; image sizes and
// line records come from layout, so they are written only when the writer asks for layout.
void TSection::dump(DumpWriter &out, int depth) const {
  std::string head = dumpKind() + " level=" + std::to_string(ListLevel) + " align=" + DumpWriter::alignName(Align);
  if (ClearMode) head += " clear=" + std::to_string(ClearMode);
  out.line(depth, head);
  out.line(depth + 1, "text " + quoted(Text));
  for (size_t i = 0; i < Fonts.count(); ++i) out.line(depth + 1, runText(Fonts[i]));
  for (const auto &image : Images) {
    const TImageObj &i = *image;
    std::string t = "image " + std::to_string(i.Pos) + " src='" + i.Source + "' align=" + imageAlignName(i.ObjAlign);
    if (out.layout()) t.append(" ").append(std::to_string(i.ObjWidth)).append("x").append(std::to_string(i.ObjHeight));
    if (i.FormControl) t += " input";
    out.line(depth + 1, t);
  }
  for (const TFormControlObj *c : Controls) c->dump(out, depth + 1);
  // Hidden controls take no room in the text, so only their name and value are written.
  for (const TFormControlObj *c : HiddenControls)
    out.line(depth + 1, "control hidden name=" + c->Name + " value=" + c->Value);
  if (out.layout())
    for (const LineRec &l : Lines)
      out.line(depth + 1, "line " + std::to_string(l.FirstChar) + "+" + std::to_string(l.CharsOnLine) +
                              " x=" + std::to_string(l.Indent) + " h=" + std::to_string(l.TextHeight) +
                              " d=" + std::to_string(l.Descent) + " above=" + std::to_string(l.SpaceAbove) +
                              " below=" + std::to_string(l.SpaceBelow));
}

}  // namespace qm
