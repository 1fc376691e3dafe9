#!/usr/bin/env python3
"""Keeps the content loader's fuzz dictionary (fuzz/content.dict) up with content/.

Reads every JSON file under content/ and gathers the keys of its objects (object and field names) and the
values of its "type" keys (component types and mesh shapes), and from src/ every registered component type,
field and method (HP_REGISTER, type.Field, type.Method). Entries the dictionary lacks are listed; with
--write they are added at its end, so the fuzzer reaches new components' fields as soon as it does the old
ones'. Entries already there stay where they are, so the script can be run again after each change.

Usage: tools/fuzz_dict.py [--write]
"""
import json
import os
import re
import sys

REPO = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
CONTENT = os.path.join(REPO, "content")
SRC = os.path.join(REPO, "src")
REGISTERED = re.compile(r'^HP_REGISTER\((\w+)\)|\.(?:Field|Method)\("([^"]+)"', re.M)
DICT = os.path.join(REPO, "fuzz", "content.dict")


def gather(node, found):
    if isinstance(node, dict):
        for key, value in node.items():
            found.add(key)
            if key == "type" and isinstance(value, str):
                found.add(value)
            gather(value, found)
    elif isinstance(node, list):
        for item in node:
            gather(item, found)


def quoted(word):
    # libFuzzer's dictionary syntax: a C-like string, with \\, \" and \xNN escapes
    out = []
    for ch in word:
        if ch in '\\"':
            out.append("\\" + ch)
        elif " " <= ch <= "~":
            out.append(ch)
        else:
            out.extend("\\x%02X" % b for b in ch.encode("utf-8"))
    return '"' + "".join(out) + '"'


def main():
    found = set()
    for folder, _, names in os.walk(CONTENT):
        for name in sorted(names):
            if name.endswith(".json"):
                with open(os.path.join(folder, name), encoding="utf-8") as f:
                    gather(json.load(f), found)
    for folder, _, names in os.walk(SRC):
        for name in sorted(names):
            if name.endswith(".cpp") or name.endswith(".h"):
                with open(os.path.join(folder, name), encoding="utf-8") as f:
                    for match in REGISTERED.finditer(f.read()):
                        found.add(match.group(1) or match.group(2))

    with open(DICT, encoding="utf-8") as f:
        lines = f.read().splitlines()
    present = {line.strip() for line in lines if line.strip().startswith('"')}
    missing = sorted(q for q in (quoted(w) for w in found if w) if q not in present)

    if "--write" in sys.argv[1:]:
        if missing:
            with open(DICT, "a", encoding="utf-8") as f:
                f.write("# Found in content/ and the registrations in src/ by tools/fuzz_dict.py\n")
                f.write("".join(q + "\n" for q in missing))
        print("added %d entries to %s" % (len(missing), os.path.normpath(DICT)))
    else:
        for q in missing:
            print(q)
        print("%d entries of content/ missing from %s (--write adds them)" % (len(missing), os.path.normpath(DICT)),
              file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
