#!/usr/bin/env python3
"""Compares the viewer's line breaks with headless Chromium's on plain
paragraphs in the Liberation fonts at several widths.

    tools/compare/compare_line_breaks.py [--viewer PATH] [--man N] [--widths 200,300,...]
                                 [--keep DIR] [--show N]

The paragraphs are the text of N manual pages (man2html, then w3m -dump).
Chromium is made to follow the viewer's rules: quirks mode, a small style
sheet for margins and sizes, no kerning, whole-pixel advances (a fontconfig
file that forces full hinting), breaks only at blanks (each word in a
span that does not wrap) and blanks that stick to the word before them
(white-space: break-spaces over collapsed text), so a word stays on a line
only when the blank after it fits too. For every font and width the
script reports the share of line-initial words the two agree on and how
far apart the starts of the lines that agree are. --keep DIR leaves the
pages, both renderings as PNG side by side, and the raw positions there.
"""
import argparse
import glob
import gzip
import html
import json
import os
import re
import subprocess
import sys
import tempfile

FONTS = ["Times New Roman", "Arial", "Courier New"]

FONTCONFIG = """<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <match target="font">
    <edit name="hinting" mode="assign"><bool>true</bool></edit>
    <edit name="hintstyle" mode="assign"><const>hintfull</const></edit>
    <edit name="antialias" mode="assign"><bool>false</bool></edit>
    <edit name="rgba" mode="assign"><const>none</const></edit>
  </match>
</fontconfig>
"""

STYLE = """* { font-kerning: none; font-variant-ligatures: none }
body { margin: 0; padding: 5px 10px; font: 16px "%s"; width: %dpx }
p { margin: 14px 0 0; white-space: break-spaces }
span { white-space: nowrap }"""

# Collects every word's box, then replaces the page by the list.
PROBE = """<script>
const out = [];
for (const p of document.querySelectorAll('p')) {
  const walker = document.createTreeWalker(p, NodeFilter.SHOW_TEXT);
  while (walker.nextNode()) {
    const node = walker.currentNode, re = /\\S+/g;
    if (node.parentNode.nodeName === 'SCRIPT') continue;
    let m;
    while ((m = re.exec(node.data))) {
      const r = document.createRange();
      r.setStart(node, m.index);
      r.setEnd(node, m.index + m[0].length);
      const b = r.getBoundingClientRect();
      out.push([m[0], b.left, b.top]);
    }
  }
}
document.body.innerHTML = '<pre id=out>' + JSON.stringify(out).replace(/</g, '\\\\u003c') + '</pre>';
</script>"""


def paragraphs(count):
    found = []
    for src in sorted(glob.glob("/usr/share/man/man1/*.1.gz")):
        if len(found) >= count * 8:
            break
        try:
            page = subprocess.run(["man2html"], input=gzip.open(src).read(), capture_output=True, timeout=20).stdout
            text = subprocess.run(["w3m", "-dump", "-cols", "4000", "-T", "text/html"],
                                  input=page.split(b"\n\n", 1)[-1], capture_output=True, timeout=20).stdout
        except (OSError, subprocess.SubprocessError):
            continue
        for para in text.decode("utf-8", "replace").split("\n\n"):
            words = para.split()
            if len(words) >= 25 and all(w.isascii() for w in words):
                found.append(" ".join(words))
    return found[:count * 8]


def viewer_positions(viewer, page, width, font):
    out = subprocess.run([viewer, "--width", str(width), "--font", font, "--placed", page], capture_output=True,
                         check=True, env=dict(os.environ, QT_QPA_PLATFORM="offscreen")).stdout.decode("cp1252")
    words = []
    for line in out.splitlines():
        word, x, y = line.rsplit(" ", 2)
        words.append((word, int(x), int(y)))
    return words


def chromium_positions(page, fontconfig):
    env = dict(os.environ, FONTCONFIG_FILE=fontconfig)
    out = subprocess.run(["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--force-device-scale-factor=1",
                          "--font-render-hinting=full", "--dump-dom", "file://" + page],
                         capture_output=True, env=env, timeout=120).stdout.decode("utf-8")
    data = re.search(r"<pre id=\"out\">(.*)</pre>", out, re.S)
    return [(w, round(x), round(y)) for w, x, y in json.loads(html.unescape(data.group(1)))]


def line_starts(words):
    starts, last = {}, None
    for i, (_, x, y) in enumerate(words):
        if y != last:
            starts[i] = x
        last = y
    return starts


def screenshot(page, png, width, height, fontconfig):
    env = dict(os.environ, FONTCONFIG_FILE=fontconfig)
    subprocess.run(["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--force-device-scale-factor=1",
                    "--font-render-hinting=full", f"--window-size={width},{height}", f"--screenshot={png}",
                    "file://" + page], capture_output=True, env=env, timeout=120)


def keep_pictures(viewer, folder, viewer_page, body, font, width, fontconfig):
    """Both renderings of the page's top, side by side in one PNG."""
    name = f"{font.split()[0]}-{width}"
    shot_page = os.path.join(folder, f"shot-{name}.html")
    with open(shot_page, "w", encoding="cp1252") as f:
        f.write("<html><head><style>" + STYLE % (font, width) + "</style></head><body>" + body + "</body></html>")
    theirs = os.path.join(folder, f"chromium-{name}.png")
    ours = os.path.join(folder, f"viewer-{name}.png")
    screenshot(shot_page, theirs, width + 20, 900, fontconfig)
    subprocess.run([viewer, "--width", str(width), "--font", font, "--png", ours, viewer_page], capture_output=True,
                   env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    try:
        from PIL import Image
    except ImportError:
        return
    a, b = Image.open(ours).convert("RGB"), Image.open(theirs).convert("RGB")
    height = min(900, a.height, b.height)
    both = Image.new("RGB", (a.width + b.width + 10, height), "red")
    both.paste(a.crop((0, 0, a.width, height)), (0, 0))
    both.paste(b.crop((0, 0, b.width, height)), (a.width + 10, 0))
    both.save(os.path.join(folder, f"side-by-side-{name}.png"))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--viewer", default="build/tools/htmlview")
    ap.add_argument("--man", type=int, default=6)
    ap.add_argument("--widths", default="200,300,450,600")
    ap.add_argument("--keep")
    ap.add_argument("--show", type=int, default=0)
    args = ap.parse_args()
    widths = [int(w) for w in args.widths.split(",")]
    paras = paragraphs(args.man)
    body = "".join("<P>" + html.escape(p, quote=False) + "\n" for p in paras)
    # Chromium also breaks after hyphens; each word is kept whole. The
    # viewer reads each paragraph's line end as a blank that must fit too.
    chrome_body = "".join("<P>" + " ".join("<span>" + html.escape(w, quote=False) + "</span>" for w in p.split()) +
                          " " for p in paras)
    with tempfile.TemporaryDirectory() as tmp:
        folder = args.keep or tmp
        os.makedirs(folder, exist_ok=True)
        fontconfig = os.path.join(folder, "fonts.conf")
        with open(fontconfig, "w") as f:
            f.write(FONTCONFIG)
        viewer_page = os.path.join(folder, "paragraphs.html")
        with open(viewer_page, "w", encoding="cp1252") as f:
            f.write(body)
        all_agree = all_lines = 0
        print(f"{len(paras)} paragraphs, {sum(len(p.split()) for p in paras)} words")
        for font in FONTS:
            for width in widths:
                chrome_page = os.path.join(folder, f"chromium-{font.split()[0]}-{width}.html")
                with open(chrome_page, "w", encoding="cp1252") as f:
                    f.write("<html><head><style>" + STYLE % (font, width) + "</style></head><body>" + chrome_body +
                            PROBE + "</body></html>")
                ours = viewer_positions(args.viewer, viewer_page, width, font)
                theirs = chromium_positions(chrome_page, fontconfig)
                if [w for w, _, _ in ours] != [w for w, _, _ in theirs]:
                    print(f"{font} {width}: the word sequences differ ({len(ours)} against {len(theirs)})")
                    continue
                a, b = line_starts(ours), line_starts(theirs)
                both = set(a) & set(b)
                either = set(a) | set(b)
                far = [i for i in both if abs(a[i] - b[i]) > 2]
                all_agree += len(both)
                all_lines += len(either)
                print(f"{font:16s} {width:4d}px  {len(both) / max(len(either), 1):7.2%} of {len(either):4d} "
                      f"line-initial words agree; starts more than 2 px apart: {len(far)}")
                for i in sorted(either - both)[:args.show]:
                    side = "viewer" if i in a else "chromium"
                    context = " ".join(w for w, _, _ in ours[max(0, i - 4):i + 2])
                    print(f"      only {side} breaks before {ours[i][0]!r}: ...{context}...")
                if args.keep:
                    keep_pictures(args.viewer, folder, viewer_page, chrome_body, font, width, fontconfig)
        print(f"overall {all_agree / max(all_lines, 1):.2%} of {all_lines} line-initial words agree")
    return 0


if __name__ == "__main__":
    sys.exit(main())
