#!/usr/bin/env python3
"""Compares the viewer's reading order and entity decoding with a text
browser's.

    tools/compare/compare_reading_order.py [--viewer PATH] [--reference w3m|lynx]
                                   [--man N] [--lynx-help] [--show N] [PAGE ...]

For each page the words of the built document (htmlview --words, the
section texts in document order) are aligned with the words of
`w3m -dump` or `lynx -dump`; the agreement is the share of words that the
alignment matches, over the longer of the two sequences. --man N adds N
manual pages rendered by man2html, --lynx-help the browser's own help pages.
Pages are read as windows-1252 on both sides, as the viewer reads them.
--show N prints the first N differing stretches of each page.
"""
import argparse
import difflib
import glob
import gzip
import os
import re
import subprocess
import sys
import tempfile

# Markers text browsers put before list items; the viewer draws its own.
MARKER = re.compile(r"^([*+#@o\u2022\u00b7-]|\d+\.|[a-zA-Z]\.|[ivxlcIVXLC]+\.)$")


# What text browsers draw of rules, table frames and form fields.
FRAME = re.compile(r"^[\u2500-\u257f|=_]+$|^\[.*\]$")


def words_of(text):
    return [w for w in text.split() if not MARKER.match(w) and not FRAME.match(w)]


def viewer_words(viewer, page):
    out = subprocess.run([viewer, "--words", page], capture_output=True, check=True,
                         env=dict(os.environ, QT_QPA_PLATFORM="offscreen")).stdout
    return words_of(out.decode("cp1252", errors="replace"))


def reference_words(reference, page):
    if reference == "w3m":
        cmd = ["w3m", "-dump", "-cols", "4000", "-I", "CP1252", "-O", "UTF-8", "-T", "text/html", page]
    else:
        cmd = ["lynx", "-dump", "-nolist", "-width=4000", "-assume_charset=windows-1252",
               "-display_charset=utf-8", "-force_html", page]
    out = subprocess.run(cmd, capture_output=True, check=True).stdout
    return words_of(out.decode("utf-8", errors="replace"))


def man_pages(count, folder):
    pages = []
    for src in sorted(glob.glob("/usr/share/man/man1/*.1.gz"))[:count * 3]:
        if len(pages) >= count:
            break
        name = os.path.basename(src)[:-5]
        try:
            roff = gzip.open(src).read()
            html = subprocess.run(["man2html"], input=roff, capture_output=True, timeout=20).stdout
        except (OSError, subprocess.SubprocessError):
            continue
        # man2html writes a CGI header first.
        html = html.split(b"\n\n", 1)[-1]
        if len(html) < 200:
            continue
        path = os.path.join(folder, name + ".html")
        with open(path, "wb") as f:
            f.write(html)
        pages.append(path)
    return pages


def lynx_help(folder):
    pages = []
    for src in sorted(glob.glob("/usr/share/doc/lynx-common/lynx_help/**/*.html.gz", recursive=True)):
        path = os.path.join(folder, os.path.basename(src)[:-3])
        with open(path, "wb") as f:
            f.write(gzip.open(src).read())
        pages.append(path)
    return pages


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--viewer", default="build/tools/htmlview")
    ap.add_argument("--reference", choices=["w3m", "lynx"], default="w3m")
    ap.add_argument("--man", type=int, default=0)
    ap.add_argument("--lynx-help", action="store_true")
    ap.add_argument("--show", type=int, default=0)
    ap.add_argument("pages", nargs="*")
    args = ap.parse_args()
    with tempfile.TemporaryDirectory() as tmp:
        pages = list(args.pages)
        if args.man:
            pages += man_pages(args.man, tmp)
        if args.lynx_help:
            pages += lynx_help(tmp)
        total_matched = total_words = 0
        for page in pages:
            ours = viewer_words(args.viewer, page)
            theirs = reference_words(args.reference, page)
            sm = difflib.SequenceMatcher(None, ours, theirs, autojunk=False)
            matched = sum(b.size for b in sm.get_matching_blocks())
            longer = max(len(ours), len(theirs), 1)
            total_matched += matched
            total_words += longer
            print(f"{matched / longer:7.1%}  {len(ours):6d} {len(theirs):6d}  {os.path.basename(page)}")
            shown = 0
            for tag, i1, i2, j1, j2 in sm.get_opcodes():
                if tag == "equal" or shown >= args.show:
                    continue
                shown += 1
                print(f"         {tag}: viewer {' '.join(ours[i1:i2])[:100]!r}")
                print(f"         {' ' * len(tag)}  {args.reference} {' '.join(theirs[j1:j2])[:100]!r}")
        if pages:
            print(f"{total_matched / max(total_words, 1):7.1%}  overall over {len(pages)} pages")
    return 0


if __name__ == "__main__":
    sys.exit(main())
