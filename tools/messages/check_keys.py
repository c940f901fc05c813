#!/usr/bin/env python3
"""Fails when the code reports a message key the built-in table lacks.

A key without a text is shown to the user as "Not found message", so every
key written as a string literal in the sources must have a table entry.
"""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
table = (root / "foundation" / "qeMsgTable.cpp").read_text(encoding="latin-1")
have = set(re.findall(r'"(QEMSG_[A-Z0-9_]+)"', table))
missing = {}
skip = {"tests", "bench", "tools", "build", ".git"}
for path in root.rglob("*"):
    if path.suffix not in (".cpp", ".h") or path.name == "qeMsgTable.cpp":
        continue
    if skip.intersection(path.relative_to(root).parts):
        continue
    for key in re.findall(r'"(QEMSG_[A-Z0-9_]+)"', path.read_text(encoding="latin-1")):
        if key not in have:
            missing.setdefault(key, str(path.relative_to(root)))
for key, where in sorted(missing.items()):
    print(f"{where}: {key} has no text in the built-in table")
print(f"{len(missing)} keys without text")
sys.exit(1 if missing else 0)
