#!/usr/bin/env python3
"""Lists the include arrows between source folders and flags those that run
back up the layering.

    tools/check/include_arrows.py [--check]

A folder is a top-level folder, or a subfolder of platform/, html/ or app/.
Each arrow A -> B counts the #include lines in A's files that name a header in
B. With --check the script exits 1 when an arrow runs from a lower layer to a
higher one (the order below) or when two folders include each other.
"""
import os
import re
import subprocess
import sys

# Lowest first. A folder may include only folders at its own level or below.
LAYERS = [
    ["platform/base"],
    ["platform/thread"],
    ["platform/text"],
    ["platform/io"],
    ["platform/picture"],
    ["platform/ui"],
    ["platform/settings"],
    ["widgets", "gif"],
    ["html/images", "html/markup", "html/geometry"],
    ["html/host"],
    ["html/doc"],
    ["html/parse"],
    ["html/control"],
    ["app/core"],
    ["plugins/standard"],
    ["app/model", "app/export", "app/plugins", "app/util"],
    ["app/views", "app/dialogs"],
    ["app/windows"],
    ["app"],
]
SPLIT = ("platform", "html", "app", "plugins")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def folder_of(path):
    parts = path.split("/")
    if len(parts) > 2 and parts[0] in SPLIT:
        return parts[0] + "/" + parts[1]
    return parts[0]


def source_files():
    """The tracked sources; every .cpp and .h under the tree where git cannot
    say (an unpacked copy, a checkout owned by another user)."""
    try:
        return subprocess.run(["git", "ls-files", "*.cpp", "*.h"], capture_output=True, text=True,
                              check=True).stdout.split()
    except (OSError, subprocess.CalledProcessError):
        pass
    found = []
    for top, dirs, names in os.walk("."):
        dirs[:] = [d for d in dirs if not d.startswith((".", "build"))]
        found += [os.path.relpath(os.path.join(top, n)) for n in names if n.endswith((".cpp", ".h"))]
    return sorted(found)


def main():
    os.chdir(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
    files = source_files()
    sources = [f for f in files if f.split("/")[0] not in ("tests", "fuzz", "bench", "tools")]
    known = set(files)
    arrows = {}
    for f in sources:
        src = folder_of(f)
        with open(f, encoding="utf-8", errors="replace") as fh:
            for line in fh:
                m = INCLUDE.match(line)
                if not m or m.group(1) not in known:
                    continue
                dst = folder_of(m.group(1))
                if dst != src:
                    arrows[(src, dst)] = arrows.get((src, dst), 0) + 1
    level = {name: i for i, names in enumerate(LAYERS) for name in names}
    bad = []
    for (src, dst), n in sorted(arrows.items()):
        mark = ""
        if src not in level or dst not in level:
            mark = "  (folder not in the layer list)"
            bad.append((src, dst))
        elif level[dst] > level[src]:
            mark = "  <- runs back up"
            bad.append((src, dst))
        elif (dst, src) in arrows:
            mark = "  <- cycle"
            bad.append((src, dst))
        print(f"{src} -> {dst}  {n}{mark}")
    if "--check" in sys.argv and bad:
        print(f"{len(bad)} arrow(s) break the layering", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
