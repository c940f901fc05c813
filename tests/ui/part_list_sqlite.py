#!/usr/bin/env python3
"""Checks the grouped part-list report against SQLite's GROUP BY.

    part_list_sqlite.py TEST_UI_BINARY WORK_DIR

Runs the seeded-board test of TEST_UI_BINARY with NORVANE_PARTLIST_DUMP
set: it writes the board's components (designator, part, geometry, the key
attribute's value) and the grouped report's rows (Ref.Des, Q'ty). SQLite
groups the same rows by geometry, part and key value (a component with none
of them by its designator alone) with group_concat in board order; the
groups, their order and their quantities must be the report's.
"""
import os
import shutil
import sqlite3
import subprocess
import sys

binary, work = sys.argv[1], sys.argv[2]
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
env = dict(os.environ, NORVANE_PARTLIST_DUMP=work)
subprocess.run([binary, "--gtest_filter=PartListTest.SeededBoardGroupsForTheSqliteCheck"], env=env, check=True,
               stdout=subprocess.DEVNULL)


def rows(name):
    with open(os.path.join(work, name), encoding="ascii", newline="") as f:
        return [line.rstrip("\n").split("\t") for line in f]


db = sqlite3.connect(":memory:")
db.execute("CREATE TABLE comps (id INTEGER PRIMARY KEY, refdes TEXT, part TEXT, geometry TEXT, descr TEXT)")
db.executemany("INSERT INTO comps (refdes, part, geometry, descr) VALUES (?, ?, ?, ?)", rows("components.tsv"))
query = """
SELECT group_concat(refdes, ','), count(*) FROM (SELECT * FROM comps ORDER BY id)
GROUP BY CASE WHEN geometry = '' AND part = '' AND descr = '' THEN refdes END, geometry, part, descr
ORDER BY min(id)
"""
expected = [[refs, str(count)] for refs, count in db.execute(query)]
report = rows("report.tsv")
if report != expected:
    for i, (a, b) in enumerate(zip(report, expected)):
        if a != b:
            sys.exit("row %d: report %r, SQLite %r" % (i + 1, a[:2], b[:2]))
    sys.exit("the report has %d rows, SQLite %d groups" % (len(report), len(expected)))
print("ok: %d groups of %d components agree with SQLite" % (len(expected), db.execute("SELECT count(*) FROM comps").fetchone()[0]))
