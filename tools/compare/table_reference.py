#!/usr/bin/env python3
"""Compares the viewer's table cells with headless Chromium's.

    tools/compare/table_reference.py [--width N] [--htmlview PATH] [--chromium PATH]
                             [--browser-fonts] [--strip-borders] [--quiet] page.htm...

For each page, `htmlview --cells` gives the viewer's cell boxes. Chromium
loads a copy of the page with the body margin removed, the body as wide as the
viewer's page, and a script at its end that writes every table cell's box
into the page, read back with --dump-dom. Unless --browser-fonts is given,
Chromium measures text as the viewer does: whole-pixel hinted advances (a
fontconfig file that forces full hinting) and no kerning, so the comparison
is of the table layout rather than of text measuring.
Cells are matched by table (document order, nested ones after their parents),
row and cell. A cell agrees when its x and its width are both within
max(3 px, 5 %) of Chromium's. Prints the cells that do not agree (all cells
unless --quiet) and a summary per page; exits 1 when any cell disagrees.

Chromium runs as a black box with a fresh profile and no network.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

# Full hinting, as the viewer measures text.
from compare_line_breaks import FONTCONFIG

HERE = os.path.dirname(os.path.abspath(__file__))

SCRIPT = """
<script>
(function () {
  var out = [];
  var tables = document.querySelectorAll('table');
  for (var t = 0; t < tables.length; ++t) {
    var rows = tables[t].rows;
    for (var r = 0; r < rows.length; ++r) {
      var cells = rows[r].cells;
      for (var c = 0; c < cells.length; ++c) {
        var b = cells[c].getBoundingClientRect();
        out.push('table ' + t + ' row ' + r + ' cell ' + c + ' x ' + Math.round(b.left) +
                 ' w ' + Math.round(b.width));
      }
    }
  }
  var pre = document.createElement('pre');
  pre.id = 'qm-cells';
  pre.textContent = '\\n' + out.join('\\n') + '\\n';
  document.documentElement.appendChild(pre);
})();
</script>
"""

BORDER = re.compile(r"(<table\b[^>]*?)\s+border(?:\s*=\s*(?:\"[^\"]*\"|'[^']*'|[^\s>]+))?(?=[\s>])", re.I)

CELL = re.compile(r"table (\d+) row (\d+) cell (\d+) x (-?\d+)(?: y -?\d+)? w (-?\d+)")


def parse_cells(text):
    cells = {}
    for m in CELL.finditer(text):
        t, r, c, x, w = map(int, m.groups())
        cells[(t, r, c)] = (x, w)
    return cells




def viewer_cells(htmlview, page, width):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    out = subprocess.run([htmlview, "--width", str(width), "--cells", page], env=env, check=True,
                         capture_output=True, text=True).stdout
    return parse_cells(out)


def chromium_cells(chromium, page, width, viewer_fonts):
    with open(page, "rb") as f:
        html = f.read().decode("latin-1")
    with tempfile.TemporaryDirectory(prefix="qm-chromium-") as tmp:
        copy = os.path.join(tmp, "page.htm")
        with open(copy, "w", encoding="latin-1") as f:
            # Headless windows have a minimum width; the body sets the room.
            f.write("<style>body { margin: 0; width: %dpx } * { font-kerning: none }</style>\n" % width + html +
                    SCRIPT)
        profile = os.path.join(tmp, "profile")
        args = [chromium, "--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--no-first-run", "--hide-scrollbars",
                "--force-device-scale-factor=1", "--user-data-dir=" + profile,
                "--window-size=%d,3000" % max(width, 1200)]
        env = dict(os.environ)
        if viewer_fonts:
            fontconfig = os.path.join(tmp, "fonts.conf")
            with open(fontconfig, "w") as f:
                f.write(FONTCONFIG)
            env["FONTCONFIG_FILE"] = fontconfig
            args.append("--font-render-hinting=full")
        args += ["--dump-dom", "file://" + copy]
        out = subprocess.run(args, check=True, capture_output=True, text=True, timeout=120, env=env).stdout
    block = re.search(r'<pre id="qm-cells">(.*?)</pre>', out, re.S)
    return parse_cells(block.group(1) if block else "")


def agrees(ours, theirs):
    tolerance = max(3, 0.05 * abs(theirs[1]))
    return abs(ours[0] - theirs[0]) <= tolerance and abs(ours[1] - theirs[1]) <= tolerance


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("pages", nargs="+")
    parser.add_argument("--width", type=int, default=600)
    parser.add_argument("--htmlview", default=os.path.join(HERE, "..", "..", "build", "tools", "htmlview"))
    parser.add_argument("--chromium", default=shutil.which("chromium") or "chromium")
    parser.add_argument("--quiet", action="store_true")
    parser.add_argument("--strip-borders", action="store_true",
                        help="compare the pages with their tables' BORDER attributes removed")
    parser.add_argument("--browser-fonts", action="store_true",
                        help="let Chromium measure text its own way (fractional, unhinted advances)")
    args = parser.parse_args()
    total = good = 0
    for page in args.pages:
        with tempfile.TemporaryDirectory(prefix="qm-page-") as tmp:
            if args.strip_borders:
                with open(page, "rb") as f:
                    html = f.read().decode("latin-1")
                while True:
                    stripped = BORDER.sub(r"\1", html)
                    if stripped == html:
                        break
                    html = stripped
                copy = os.path.join(tmp, os.path.basename(page))
                with open(copy, "w", encoding="latin-1") as f:
                    f.write(html)
            else:
                copy = page
            ours = viewer_cells(args.htmlview, copy, args.width)
            theirs = chromium_cells(args.chromium, copy, args.width, not args.browser_fonts)
        keys = sorted(set(ours) | set(theirs))
        page_good = 0
        print("%s at %d px" % (page, args.width))
        for key in keys:
            a, b = ours.get(key), theirs.get(key)
            ok = a is not None and b is not None and agrees(a, b)
            page_good += ok
            if not ok or not args.quiet:
                show = lambda v: "x %4d w %4d" % v if v else "   (missing)  "
                print("  %s table %d row %d cell %d  viewer %s  chromium %s" %
                      ("  " if ok else "!!", *key, show(a), show(b)))
        print("  %d of %d cells agree" % (page_good, len(keys)))
        total += len(keys)
        good += page_good
    print("all pages: %d of %d cells agree" % (good, total))
    return 0 if good == total else 1


if __name__ == "__main__":
    sys.exit(main())
