#!/usr/bin/env python3
"""Compares how boardinfo and pcb-rnd read one PADS ASCII file.

    compare_pcbrnd.py BOARDINFO FILE.asc [--expect-differ WHAT]...

pcb-rnd (Debian pcb-rnd-core, pcb-rnd-io-alien) loads the file in batch
mode and saves it as a lihata board; the placed parts (by reference
designator), the nets with their pins ("REF-PIN") and the via count of that
board are compared with what "boardinfo --netlist" prints for the same file.

Exit codes: 0 when both agree (or differ exactly in the WHATs named: parts,
nets, vias), 1 when they differ otherwise, 2 when pcb-rnd could not read the
file, 77 when pcb-rnd is not installed (a skipped test).
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile


def read_with_pcbrnd(path, work):
    out = os.path.join(work, "board.lht")
    script = "LoadFrom(Layout, %s)\nSaveTo(LayoutAs, %s, \"lihata board v6\")\n" % (path, out)
    # An argument vector, never a shell; the actions go in on stdin.
    run = subprocess.run(["pcb-rnd", "--gui", "batch"], input=script.encode(), cwd=work,
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=600, check=False)
    # A load that fails leaves pcb-rnd's empty default board, which it saves.
    if b"IO error during load" in run.stdout or not os.path.exists(out):
        print("pcb-rnd exited with %d:\n%s" % (run.returncode, run.stdout.decode(errors="replace")[-2000:]))
        return None
    with open(out, encoding="utf-8", errors="replace") as f:
        return f.read()


def lihata_view(text):
    """Parts, nets and vias of a lihata board, from its nesting alone."""
    parts, nets, vias = set(), {}, 0
    stack = []  # names of the open ha:/li: nodes
    net = None
    for raw in text.splitlines():
        line = raw.strip()
        opened = re.match(r"^(ha|li):([^ {]+)\s*\{(.*)$", line)
        if opened:
            name, rest = opened.group(2), opened.group(3)
            if "}" in rest:  # a node opened and closed on one line
                if name == "conn" and net is not None:
                    nets.setdefault(net, set()).update(p.strip() for p in rest.split("}")[0].split(";") if p.strip())
                continue
            stack.append(name)
            if name.startswith("padstack_ref") and not any(s.startswith("subc") for s in stack[:-1]):
                vias += 1
            if len(stack) >= 3 and stack[-3] == "netlists" and stack[-2] == "input":
                net = name
            continue
        if line.startswith("}"):
            if stack:
                closed = stack.pop()
                if closed == net:
                    net = None
            continue
        m = re.match(r"^refdes\s*=\s*(\S+)", line)
        if m and len(stack) >= 2 and stack[-1] == "attributes" and stack[-2].startswith("subc"):
            parts.add(m.group(1).rstrip(";"))
    return parts, {k: v for k, v in nets.items() if v}, vias


def boardinfo_view(boardinfo, path):
    run = subprocess.run([boardinfo, "--netlist", path], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                         timeout=600, check=False)
    if run.returncode != 0:
        print("boardinfo exited with %d:\n%s" % (run.returncode, run.stderr.decode(errors="replace")[-2000:]))
        return None
    parts, nets, vias = set(), {}, 0
    for line in run.stdout.decode(errors="replace").splitlines():
        if line.startswith("part "):
            parts.add(line[5:])
        elif line.startswith("net "):
            name, _, pins = line[4:].partition(":")
            nets[name] = set(pins.split())
        elif line.startswith("vias "):
            vias = int(line[5:])
    return parts, {k: v for k, v in nets.items() if v}, vias


def main(argv):
    if len(argv) < 3:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 1
    boardinfo, path = argv[1], os.path.abspath(argv[2])
    expected = set()
    rest = argv[3:]
    while rest:
        if rest[0] == "--expect-differ" and len(rest) > 1:
            expected.add(rest[1])
            rest = rest[2:]
        else:
            print("unknown argument: " + rest[0], file=sys.stderr)
            return 1
    if shutil.which("pcb-rnd") is None:
        print("pcb-rnd is not installed: skipped")
        return 77
    with tempfile.TemporaryDirectory() as work:
        text = read_with_pcbrnd(path, work)
    if text is None:
        print("pcb-rnd could not read " + path)
        return 2
    theirs = lihata_view(text)
    ours = boardinfo_view(boardinfo, path)
    if ours is None:
        return 1
    differ = set()
    for what, a, b in zip(("parts", "nets", "vias"), ours, theirs):
        if a != b:
            differ.add(what)
            print("%s differ:\n  boardinfo: %s\n  pcb-rnd:   %s" % (what, sorted(a.items()) if isinstance(a, dict) else a,
                                                               sorted(b.items()) if isinstance(b, dict) else b))
        else:
            print("%s agree: %s" % (what, len(a) if not isinstance(a, int) else a))
    if differ != expected:
        print("expected to differ in: %s; differ in: %s" % (sorted(expected) or "nothing", sorted(differ) or "nothing"))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
