#!/usr/bin/env python3
"""Reads the net-length page's saved-report golden files the way a
spreadsheet import would (Python's csv module, tab delimiter) and checks
them: the hidden index column is not saved, every row has a cell per
title, lengths read back as numbers, and each row's total is its unrouted
length plus its routed lengths by layer."""
import csv
import sys

LENGTH_TITLES = ("Outer Layer", "Inner Layer")

for path in sys.argv[1:]:
    with open(path, "rb") as f:
        raw = f.read()
    if raw.endswith(b"\n") or raw.replace(b"\r\n", b"").count(b"\n") != 0:
        sys.exit("%s: lines are not separated by CR LF alone" % path)
    with open(path, newline="", encoding="cp1252") as f:
        rows = list(csv.reader(f, delimiter="\t"))
    titles = rows[0]
    if titles[0] != "Net Name" or "index" in titles:
        sys.exit("%s: the titles %r hold the hidden index column" % (path, titles))
    if len(rows) < 2:
        sys.exit("%s: no rows" % path)
    parts = [i for i, t in enumerate(titles) if t in LENGTH_TITLES or t.startswith("Layer")]
    total = titles.index("Total Length")
    unrouted = titles.index("Unrouted")
    for row in rows[1:]:
        if len(row) != len(titles):
            sys.exit("%s: row %r has %d cells for %d titles" % (path, row, len(row), len(titles)))
        routed = sum(float(row[i]) for i in parts if row[i] != "")
        if abs(float(row[unrouted]) + routed - float(row[total])) > 1e-3 * max(1.0, float(row[total])):
            sys.exit("%s: row %r does not add up" % (path, row))
    print("ok: %s, %d rows" % (path, len(rows) - 1))
