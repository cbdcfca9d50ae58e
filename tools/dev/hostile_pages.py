#!/usr/bin/env python3
"""Writes hostile HTML pages that push the viewer's layout to its limits.

    tools/dev/hostile_pages.py [--size BYTES] [--kinds a,b,...] [--list] FOLDER

Each kind is one unit of markup repeated (or nested) until the page holds
about BYTES bytes (default 1 MB); the page is FOLDER/KIND.htm. Images name
"a.gif", which need not exist: the viewer then draws a box of the size the
attributes ask for. Run each page through tools/htmlview (built with the
sanitizers) and under /usr/bin/time to see what it costs:

    for p in FOLDER/*.htm; do
      /usr/bin/time -f "$p %e s %M KB" build/tools/htmlview --layout "$p" >/dev/null
    done
"""
import argparse
import os
import sys


def repeat(unit, size, head="", tail=""):
    n = max(1, (size - len(head) - len(tail)) // len(unit))
    return head + unit * n + tail


def nest(opener, closer, size, middle="x"):
    n = max(1, (size - len(middle)) // (len(opener) + len(closer)))
    return opener * n + middle + closer * n


def one_tag(name, attribute, size):
    n = max(1, (size - len(name) - 3) // len(attribute))
    return "<" + name + attribute * n + ">"


def options(size):
    return repeat("<option value=v>option text", size, "<form><select>", "</select></form>")


KINDS = {
    # Very tall pages.
    "tall-tables": lambda s: repeat("<table><tr><td height=100000>x</td></tr></table>\n", s),
    "tall-images": lambda s: repeat("<img src=a.gif width=10 height=100000><br>\n", s),
    "tall-images-one-line": lambda s: repeat("<img src=a.gif width=1 height=100000>", s),
    "tall-image-rows": lambda s: repeat("<tr><td><img src=a.gif width=9 height=100000></td></tr>\n", s,
                                        "<table>", "</table>"),
    "tall-rowspans": lambda s: repeat("<tr><td rowspan=100000 height=100000>x<td>y</tr>\n", s,
                                      "<table border=1>", "</table>"),
    "pre-lines": lambda s: repeat("x\n", s, "<pre>\n", "</pre>"),
    "pre-wide-lines": lambda s: repeat("<font size=7>" + "W" * 2000 + "</font>\n", s, "<pre>\n", "</pre>"),
    "br": lambda s: repeat("x<br>\n", s),
    "br-clear": lambda s: repeat("<img src=a.gif align=left width=5 height=100000><br clear=all>\n", s),
    "p": lambda s: repeat("<p>x\n", s),
    "headings": lambda s: repeat("<h1>x</h1>\n", s),
    "hr": lambda s: repeat("<hr size=20 width=100000>\n", s),
    "blank-lines": lambda s: repeat("<br>", s),
    # Very wide pages.
    "long-word": lambda s: repeat("W", s, "<font size=7>", "</font>"),
    "long-word-pre": lambda s: repeat("W", s, "<pre><font size=7>", "</font></pre>"),
    "wide-images-one-line": lambda s: repeat("<img src=a.gif width=100000 height=1>", s, "<pre>", "</pre>"),
    "wide-images-wrapped": lambda s: repeat("<img src=a.gif width=100000 height=1> ", s),
    "wide-everything": lambda s: repeat(
        "<table width=100000><tr><td width=100000><img src=a.gif width=100000 height=10>"
        "<hr width=100000><textarea cols=100000 rows=100000></textarea></td></tr></table>\n", s),
    "nested-tables": lambda s: nest("<table width=100000 cellpadding=100 cellspacing=100><tr><td width=100000>",
                                    "</td></tr></table>", s),
    "nested-tables-columns": lambda s: nest(
        "<table width=100000><tr>" + "<td width=100000>y</td>" * 29 + "<td width=100000>",
        "</td></tr></table>", s),
    "wide-columns": lambda s: repeat("<tr>" + "<td width=100000>x</td>" * 30 + "</tr>\n", s,
                                     "<table>", "</table>"),
    # Deep nesting and many attributes.
    "deep-inline": lambda s: nest("<b><i><font size=7>", "</font></i></b>", s),
    "deep-links": lambda s: nest("<a href=x name=y>", "</a>", s),
    "deep-lists": lambda s: nest("<ul><li>", "</ul>", s),
    "deep-ol": lambda s: nest("<ol start=2147483647 type=i><li>x", "</ol>", s),
    "deep-center": lambda s: nest("<center><div align=right>", "</div></center>", s),
    "deep-blockquote": lambda s: nest("<blockquote>", "</blockquote>", s),
    "open-tables": lambda s: repeat("<table><tr><td>", s),
    "many-attributes": lambda s: one_tag("img src=a.gif", " width=100000 height=100000 hspace=20", s),
    "many-attributes-table": lambda s: one_tag("table", " width=100000 cellpadding=50 cellspacing=40 border=9", s)
    + "<tr><td>x</table>",
    # Spans.
    "span-grid": lambda s: repeat("<tr><td colspan=100000 rowspan=100000>x</td></tr>\n", s,
                                  "<table border=1>", "</table>"),
    "span-grid-wide": lambda s: repeat("<tr>" + "<td colspan=2 rowspan=100000>x" * 15 + "\n", s,
                                       "<table>", "</table>"),
    "many-rows": lambda s: repeat("<tr><td>x<td>y\n", s, "<table border=1 bordercolor=red>", "</table>"),
    "many-tables-one-row": lambda s: repeat("<table align=left><tr><td>x</td></tr></table>", s),
    # Forms.
    "forms": lambda s: repeat("<form action=a><input name=a value=b><input type=submit></form>\n", s),
    "controls-one-line": lambda s: repeat("<input type=checkbox name=c>", s, "<form><pre>", "</pre></form>"),
    "controls-before-body": lambda s: repeat("<input name=c><img src=a.gif><a name=n>", s, "", "<body>x"),
    "select-options": options,
    "textareas": lambda s: repeat("<textarea rows=100000 cols=100000>text</textarea>\n", s, "<form>", "</form>"),
    "textarea-lines": lambda s: repeat("line\n", s, "<form><textarea>", "</textarea></form>"),
    # Image maps and floats.
    "map-areas": lambda s: repeat("<area shape=poly coords=0,0,99999,0,99999,99999,0,99999 href=x>", s,
                                  "<map name=m>", "</map><img src=a.gif usemap=#m width=500 height=500>"),
    "floats": lambda s: repeat("<img src=a.gif align=left width=100000 height=100000>", s),
    "floats-each-line": lambda s: repeat("<img src=a.gif align=left width=30 height=100000>x<br>\n", s),
    "floats-right": lambda s: repeat("<img src=a.gif align=right width=100 height=100>x\n", s),
    "floating-tables": lambda s: repeat("<table align=right width=100000><tr><td height=100000>x</table>\n", s),
    "list-steps": lambda s: repeat("<ul><li>x</ul>\n", s),
    "anchors": lambda s: repeat("<a name=n>x</a>", s),
    "fonts-sizes": lambda s: repeat("<font size=+2147483647>a</font><font size=-2147483648>b</font>", s),
    "entities": lambda s: repeat("&#99999999999;&amp", s),
}


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--size", type=int, default=1 << 20)
    ap.add_argument("--kinds", default="")
    ap.add_argument("--list", action="store_true")
    ap.add_argument("folder", nargs="?")
    args = ap.parse_args()
    if args.list:
        print("\n".join(KINDS))
        return 0
    if not args.folder:
        ap.error("a folder is needed")
    kinds = args.kinds.split(",") if args.kinds else list(KINDS)
    unknown = [k for k in kinds if k not in KINDS]
    if unknown:
        ap.error("unknown kinds: " + ", ".join(unknown))
    os.makedirs(args.folder, exist_ok=True)
    for kind in kinds:
        with open(os.path.join(args.folder, kind + ".htm"), "w", encoding="latin-1", newline="\n") as f:
            f.write(KINDS[kind](args.size))
    return 0


if __name__ == "__main__":
    sys.exit(main())
