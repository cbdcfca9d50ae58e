#!/usr/bin/env python3
"""Fails when clang-format would change a tracked source.

    tools/check/format_check.py [--root DIR]

Runs `clang-format --dry-run` with the tree's .clang-format over every .cpp
and .h that git tracks under DIR (the repository by default; every .cpp and
.h under it where git cannot say), and names each file it would change.
Regions between `// clang-format off` and `// clang-format on` are left as
they are, as clang-format itself leaves them. Exits 0 when nothing would
change, 1 when something would, and 77 (a skip for ctest) without
clang-format; CLANG_FORMAT names another binary.
"""
import os
import re
import shutil
import subprocess
import sys

SKIP = 77
CHUNK = 200
# clang-format reports "<file>:<line>:<column>: error: code should be clang-formatted".
REPORT = re.compile(r"^(.+?):\d+:\d+: (?:error|warning): code should be clang-formatted")


def source_files(root):
    try:
        return subprocess.run(["git", "-C", root, "ls-files", "*.cpp", "*.h"], capture_output=True,
                              text=True, check=True).stdout.split()
    except (OSError, subprocess.CalledProcessError):
        pass
    found = []
    for top, dirs, names in os.walk(root):
        dirs[:] = sorted(d for d in dirs if not d.startswith((".", "build")))
        found += [os.path.relpath(os.path.join(top, n), root) for n in sorted(names) if n.endswith((".cpp", ".h"))]
    return found


def main():
    args = sys.argv[1:]
    root = args[args.index("--root") + 1] if "--root" in args else os.path.dirname(
        os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    tool = shutil.which(os.environ.get("CLANG_FORMAT", "clang-format"))
    if not tool:
        print("clang-format not found: the formatting check is skipped (scripts/setup.sh installs it)")
        return SKIP
    files = source_files(root)
    changed = set()
    for i in range(0, len(files), CHUNK):
        run = subprocess.run([tool, "--dry-run", "--Werror", "--style=file"] + files[i:i + CHUNK], cwd=root,
                             capture_output=True, text=True)
        for line in run.stderr.splitlines():
            m = REPORT.match(line)
            if m:
                changed.add(m.group(1))
        if run.returncode != 0 and not changed:
            print(run.stderr, file=sys.stderr)
            return 1
    for name in sorted(changed):
        print(f"{name}: clang-format would change it")
    if changed:
        print(f"{len(changed)} file(s) differ from clang-format; run clang-format -i on them", file=sys.stderr)
        return 1
    print(f"{len(files)} files as clang-format leaves them")
    return 0


if __name__ == "__main__":
    sys.exit(main())
