#!/usr/bin/env python3
"""Checks that the generators reproduce content/ byte for byte.

Copies tools/ and content/ into a temporary folder, runs every tools/gen_*.py there with the copied content
folder as its argument, and compares each file of the copy with the repository's. A generator changed and
not run again, or a generated file edited by hand, fails with the file's name and the first lines that
differ. The repository itself is never written: a generator that ignored its argument would still write
into the copy beside its own copied script.

Usage: tools/check_generated.py [REPO]   (default: the repository holding this script)
"""
import difflib
import filecmp
import os
import shutil
import subprocess
import sys
import tempfile


def files_under(root):
    found = set()
    for folder, _, names in os.walk(root):
        for name in names:
            found.add(os.path.relpath(os.path.join(folder, name), root))
    return found


def clip(line, width=160):
    # a generated file on one long line would flood the log
    return line if len(line) <= width else line[:width] + " ..."


def first_differences(expected, actual, name, lines=12):
    try:
        with open(expected, encoding="utf-8") as f:
            a = f.readlines()
        with open(actual, encoding="utf-8") as f:
            b = f.readlines()
    except UnicodeDecodeError:
        return "  (binary files differ)\n"
    diff = list(difflib.unified_diff(a, b, "content/" + name, "generated/" + name, n=1))
    shown = "".join("  " + clip(line.rstrip("\n")) + "\n" for line in diff[:lines])
    if len(diff) > lines:
        shown += "  ... (%d more diff lines)\n" % (len(diff) - lines)
    return shown


def main():
    repo = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    content = os.path.join(repo, "content")
    generators = sorted(n for n in os.listdir(os.path.join(repo, "tools")) if n.startswith("gen_") and n.endswith(".py"))
    if not generators:
        print("no generators found under", os.path.join(repo, "tools"))
        return 1

    failures = []
    with tempfile.TemporaryDirectory(prefix="hallpass-gen-") as tmp:
        shutil.copytree(os.path.join(repo, "tools"), os.path.join(tmp, "tools"),
                        ignore=shutil.ignore_patterns("__pycache__"))
        shutil.copytree(content, os.path.join(tmp, "content"))
        copy = os.path.join(tmp, "content")
        for gen in generators:
            run = subprocess.run([sys.executable, os.path.join(tmp, "tools", gen), copy], cwd=tmp,
                                 capture_output=True, text=True)
            if run.returncode != 0:
                failures.append("%s failed (exit %d):\n%s" % (gen, run.returncode, run.stderr))

        before, after = files_under(content), files_under(copy)
        for name in sorted(after - before):
            failures.append("content/%s is written by a generator but missing from the repository" % name)
        for name in sorted(before & after):
            if not filecmp.cmp(os.path.join(content, name), os.path.join(copy, name), shallow=False):
                failures.append("content/%s differs from what the generators write (run them again):\n%s"
                                % (name, first_differences(os.path.join(content, name), os.path.join(copy, name), name)))

    for failure in failures:
        print("FAIL", failure)
    if failures:
        return 1
    print("the %d generators reproduce content/ (%s)" % (len(generators), ", ".join(generators)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
