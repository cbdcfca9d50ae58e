#!/usr/bin/env python3
"""tools/check/format_check.py on small trees of its own: it names the files that
clang-format would change, leaves regions marked off alone, looks only at
tracked files in a repository, and skips without clang-format."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
CHECK = os.path.join(REPO, "tools", "check", "format_check.py")

TIDY = "int x = 1;\n"
UNTIDY = "int  x=1;\n"
MARKED_OFF = "// clang-format off\nint table[] = {1,  2,\n               3,  4};\n// clang-format on\n"


@unittest.skipUnless(shutil.which("clang-format"), "clang-format is not installed")
class FormatCheck(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        shutil.copy(os.path.join(REPO, ".clang-format"), self.dir)

    def tearDown(self):
        shutil.rmtree(self.dir)

    def write(self, name, text):
        path = os.path.join(self.dir, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)

    def run_check(self, env=None):
        return subprocess.run([sys.executable, CHECK, "--root", self.dir], capture_output=True, text=True,
                              env=env)

    def test_cases(self):
        cases = [
            ("tidy", {"a/x.cpp": TIDY, "a/x.h": TIDY}, 0, []),
            ("untidy source and header", {"a/x.cpp": UNTIDY, "a/y.h": UNTIDY, "a/z.cpp": TIDY}, 1,
             ["a/x.cpp", "a/y.h"]),
            ("marked off", {"a/x.cpp": MARKED_OFF}, 0, []),
            ("other kinds of file", {"a/x.py": UNTIDY, "a/x.txt": UNTIDY}, 0, []),
            ("build folders", {"build/x.cpp": UNTIDY, "build-asan/x.h": UNTIDY}, 0, []),
        ]
        for name, files, code, named in cases:
            with self.subTest(name):
                self.tearDown()
                self.setUp()
                for path, text in files.items():
                    self.write(path, text)
                run = self.run_check()
                self.assertEqual(run.returncode, code, run.stdout + run.stderr)
                reported = sorted(line.split(":")[0] for line in run.stdout.splitlines()
                                  if line.endswith("clang-format would change it"))
                self.assertEqual(reported, named)

    def test_marked_off_region_still_checks_the_rest(self):
        self.write("x.cpp", MARKED_OFF + UNTIDY)
        self.assertEqual(self.run_check().returncode, 1)

    def test_only_tracked_files_in_a_repository(self):
        self.write("tracked.cpp", TIDY)
        self.write("untracked.cpp", UNTIDY)
        subprocess.run(["git", "init", "-q", self.dir], check=True)
        subprocess.run(["git", "-C", self.dir, "add", "tracked.cpp"], check=True)
        run = self.run_check()
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        subprocess.run(["git", "-C", self.dir, "add", "untracked.cpp"], check=True)
        run = self.run_check()
        self.assertEqual(run.returncode, 1)
        self.assertIn("untracked.cpp: clang-format would change it", run.stdout)



class WithoutClangFormat(unittest.TestCase):
    def test_skips_with_a_message(self):
        with tempfile.TemporaryDirectory() as tree:
            with open(os.path.join(tree, "x.cpp"), "w") as f:
                f.write(UNTIDY)
            env = dict(os.environ, CLANG_FORMAT="no-such-clang-format")
            run = subprocess.run([sys.executable, CHECK, "--root", tree], capture_output=True, text=True, env=env)
        self.assertEqual(run.returncode, 77)
        self.assertIn("clang-format not found", run.stdout)


if __name__ == "__main__":
    unittest.main()
