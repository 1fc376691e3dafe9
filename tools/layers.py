#!/usr/bin/env python3
"""Lists the includes between the folders of src/ and flags those that go against the layer order.

The order is the one written in docs/ARCHITECTURE.md, between its "layers:begin" and "layers:end" marks:
one layer a line, from the bottom up; folders named on one line stand beside each other. A file may
include its own folder and any folder of a lower line; an include of a higher line (upward) or of another
folder on the same line (sideways) is flagged. A line "name: path/Stem ..." makes a layer of single files
that live in another folder today (platform/app/Log.h is the engine's lowest utility, not part of the app).

  tools/layers.py            the folder-to-folder table, flagged pairs marked, then every flagged include
  tools/layers.py --check    fails on a flagged include that tools/layers_known.txt does not list, and on a
                             listed one that is gone (take its line out: the list only shrinks)
"""
import os
import re
import sys
from collections import Counter

REPO = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def read_order(repo):
    """[(rank, folder or layer name, [file stems])] from the architecture guide."""
    path = os.path.join(repo, "docs", "ARCHITECTURE.md")
    with open(path, encoding="utf-8") as f:
        text = f.read()
    try:
        block = text.split("<!-- layers:begin -->", 1)[1].split("<!-- layers:end -->", 1)[0]
    except IndexError:
        sys.exit("layers: %s has no layers:begin/layers:end block" % path)
    order = []
    for line in block.splitlines():
        line = line.split("#", 1)[0].strip()
        if not line or line.startswith("```"):
            continue
        rank = len({r for r, _, _ in order})
        if ":" in line:
            name, stems = line.split(":", 1)
            order.append((rank, name.strip(), stems.split()))
        else:
            order.extend((rank, folder, []) for folder in line.split())
    return order


class Layers:
    def __init__(self, order):
        self.rank = {name: rank for rank, name, _ in order}
        self.stems = {stem: name for _, name, stems in order for stem in stems}

    def of(self, path):
        """The layer of a file given relative to src/ (platform/<facility> for the engine's folders)."""
        stem = os.path.splitext(path)[0]
        if stem in self.stems:
            return self.stems[stem]
        parts = path.split("/")
        if len(parts) == 1:
            return path
        if parts[0] == "platform" and len(parts) > 2:
            return "platform/" + parts[1]
        return parts[0]


def includes(src):
    """(including file, included file, line number), both relative to src/."""
    for folder, dirs, names in os.walk(src):
        dirs.sort()
        for name in sorted(names):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, src).replace(os.sep, "/")
            with open(path, encoding="utf-8") as f:
                text = f.read()
            for match in INCLUDE.finditer(text):
                yield rel, match.group(1), text.count("\n", 0, match.start()) + 1


def main():
    check = "--check" in sys.argv[1:]
    order = read_order(REPO)
    layers = Layers(order)
    src = os.path.join(REPO, "src")

    pairs = Counter()
    flagged = []      # "src/a/File.cpp -> b/Other.h"
    unplaced = set()
    for frm, to, _ in includes(src):
        a, b = layers.of(frm), layers.of(to)
        for layer in (a, b):
            if layer not in layers.rank:
                unplaced.add(layer)
        if a == b or a in unplaced or b in unplaced:
            continue
        pairs[(a, b)] += 1
        if layers.rank[b] >= layers.rank[a]:
            flagged.append("src/%s -> %s" % (frm, to))

    if unplaced:
        for layer in sorted(unplaced):
            print("layers: src/%s is in no layer: place it in the order of docs/ARCHITECTURE.md" % layer)
        return 1

    known_path = os.path.join(REPO, "tools", "layers_known.txt")
    with open(known_path, encoding="utf-8") as f:
        known = {line.strip() for line in f if line.strip() and not line.startswith("#")}

    if not check:
        for (a, b), count in sorted(pairs.items(), key=lambda p: (layers.rank[p[0][0]], p[0])):
            mark = ""
            if layers.rank[b] > layers.rank[a]:
                mark = "  UPWARD"
            elif layers.rank[b] == layers.rank[a]:
                mark = "  SIDEWAYS"
            print("src/%-20s -> src/%-20s %3d%s" % (a, b, count, mark))
        print()
        for line in sorted(flagged):
            print(line + ("" if line in known else "   (new)"))
        print("%d includes against the layer order, %d of them new" % (len(flagged), len(set(flagged) - known)))
        return 0

    new = sorted(set(flagged) - known)
    gone = sorted(known - set(flagged))
    for line in new:
        print("layers: %s goes against the layer order of docs/ARCHITECTURE.md" % line)
    for line in gone:
        print("layers: %s no longer happens: take it out of tools/layers_known.txt" % line)
    if new or gone:
        return 1
    print("layers: no include against the layer order beyond the %d known ones" % len(known))
    return 0


if __name__ == "__main__":
    sys.exit(main())
