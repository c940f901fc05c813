#!/usr/bin/env python3
"""Checks the net-length engine's shortest lengths with networkx.

    net_length_networkx.py TEST_UI_BINARY WORK_DIR

Runs the oracle test of TEST_UI_BINARY with NORVANE_NETLENGTH_DUMP set, so
that it writes one file per generated board: "E x1 y1 x2 y2 length" per
trace or guide (between the free ends of its chain) and "Q sx sy tx ty
length" per measured pin (length -1 when the engine found no way). networkx
runs Dijkstra over the same graph and must find the same lengths, and no
way exactly where the engine found none. Exit code 77 (skipped) without
networkx.
"""
import glob
import os
import shutil
import subprocess
import sys

try:
    import networkx as nx
except ImportError:
    print("networkx is not installed (Debian python3-networkx)")
    sys.exit(77)


def key(x, y):
    return (round(float(x), 6), round(float(y), 6))


def check(path):
    graph = nx.MultiGraph()
    queries = []
    with open(path, encoding="ascii") as f:
        for line in f:
            part = line.split()
            if part[0] == "E":
                graph.add_edge(key(part[1], part[2]), key(part[3], part[4]), weight=float(part[5]))
            elif part[0] == "Q":
                queries.append((key(part[1], part[2]), key(part[3], part[4]), float(part[5])))
    errors = []
    for source, target, engine in queries:
        try:
            expected = nx.dijkstra_path_length(graph, source, target, weight="weight")
        except (nx.NetworkXNoPath, nx.NodeNotFound):
            expected = -1.0
        if (expected < 0) != (engine < 0) or abs(expected - engine) > 1e-6:
            errors.append(f"{os.path.basename(path)}: {source} -> {target}: engine {engine}, networkx {expected}")
    return len(queries), errors


def main():
    binary, work = sys.argv[1], sys.argv[2]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    env = dict(os.environ, NORVANE_NETLENGTH_DUMP=work)
    run = subprocess.run([binary, "--gtest_filter=NetLengthOracle.*"], env=env, capture_output=True, text=True)
    if run.returncode != 0:
        print(run.stdout[-4000:], run.stderr[-4000:])
        return 1
    files = sorted(glob.glob(os.path.join(work, "board*.txt")))
    total, errors = 0, []
    for path in files:
        count, found = check(path)
        total += count
        errors += found
    print(f"{len(files)} boards, {total} measured pins, {len(errors)} differences")
    for error in errors[:20]:
        print(error)
    return 0 if files and total > 1000 and not errors else 1


if __name__ == "__main__":
    sys.exit(main())
