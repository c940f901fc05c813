#!/usr/bin/env python3
"""Writes pair_ref.qea and pair_tar.qea, a small facing board pair.

The reference: connector J1 (10 pins) whose pins 1-5 lead to DIC U1 and
6-10 to DIC U2 (32 pins each, cell 2SMD_DIC32), every other DIC pin to a
resistor and a capacitor to ground or supply. The target is the same circuit
mirrored left to right, with other designators, the connector's and the
DICs' pins numbered the other way and its nets renamed. The truth (target
designator -> reference designator) is pair_truth.txt.
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
W, H = 1600, 1000


def circuit():
    parts = []  # (ref, cell, part, x, y, pins{number: net}, props, reversed)
    nets = {}

    def connect(net, ref, pin):
        nets.setdefault(net, []).append((ref, pin))

    parts.append(["J1", "CONN10", "HDR10", 100, 500, {}, "Connector", True])
    for k in range(1, 11):
        net = "J1_%d" % k
        connect(net, "J1", k)
        connect(net, "U1" if k <= 5 else "U2", 2 + (k if k <= 5 else k - 5))
    rn = cn = 1
    for u, x in (("U1", 600), ("U2", 1200)):
        parts.append([u, "2SMD_DIC32", "DRV32", x, 500, {}, None, True])
        connect("GND", u, 1)
        connect("VCC_R", u, 2)
        for q in range(8, 33):
            a, b = "%s_%d" % (u, q), "%s_%dS" % (u, q)
            r, c = "R%d" % rn, "C%d" % cn
            rn += 1
            cn += 1
            y = 100 + (q - 8) * 32
            dx = -100 if q % 2 else 100
            parts.append([r, "R0402", "RES10K", x + dx, y, {}, None, False])
            parts.append([c, "C0402", "CAP100N", x + 1.5 * dx, y, {}, None, False])
            connect(a, u, q)
            connect(a, r, 1)
            connect(b, r, 2)
            connect(b, c, 1)
            connect("GND" if q % 2 else "VCC_R", c, 2)
    by_ref = {p[0]: p for p in parts}
    for net, members in nets.items():
        for ref, pin in members:
            by_ref[ref][5][pin] = net
    return parts, nets


def pin_count(cell):
    return {"CONN10": 10, "2SMD_DIC32": 32, "R0402": 2, "C0402": 2}[cell]


def write(path, target, truth):
    parts, nets = circuit()
    ren = {}
    for net in nets:
        ren[net] = net if not target else ("GND" if net == "GND" else "VCC_L" if net == "VCC_R" else "T_" + net)
    out = []
    out.append("#\tNorvane exchange file, Pair PCB test board (%s)" % ("target" if target else "reference"))
    out.append("#\tVersion\t:\t20180803")
    out.append("STACKUP\teMXE\t2")
    out.append('LAYER\t1\t"TOP"\t"Top signal"\t0.035\teConductor')
    out.append('LAYER\t2\t"BOTTOM"\t"Bottom signal"\t0.035\teConductor\tF')
    out.append("END\tSTACKUP")
    cells = ["CONN10", "2SMD_DIC32", "R0402", "C0402"]
    out.append("LIBRARY\t1\t0\t1\t%d" % len(cells))
    out.append('PADLIB\t"P20"\teMil\teRegular\teCircle\t0\t0\t20\t20\t0')
    out.append("END\tPADLIB")
    out.append('STACKLIB\t"SMD20"\teMil\teSMD\t2\tF\teFlipSurface')
    out.append('PAD\t"P20"\teTop')
    out.append('PAD\t"P20"\teBottom')
    out.append("END\tSTACKLIB")
    for cell in cells:
        n = pin_count(cell)
        pkg = "eDiscChip" if n == 2 else "eIC"
        out.append('COMPLIB\t"%s"\teMil\t%s\t%d\t-20\t%d\t20\t%d\t0\t0' % (cell, pkg, -10 * n, 10 * n, n))
        for k in range(1, n + 1):
            out.append('PIN\t"SMD20"\t%d\t0\t0\tF\t"%d"' % (-10 * n + 20 * k - 10, k))
        out.append("END\tCOMPLIB")
    out.append("END\tLIBRARY")
    out.append("LAYOUT\teMil\t0\t0\t%d\t%d\t0\t0\t1\t%d\t%d\tT" % (W, H, len(parts), len(nets)))
    out.append("SHAPE\teBoardOutline\t10\teStatic\tT\t5\t0")
    for x, y in ((0, 0), (W, 0), (W, H), (0, H), (0, 0)):
        out.append("POINT\t%d\t%d" % (x, y))
    out.append("END\tSHAPE")
    counters = {}
    order = list(parts)
    if target:
        order = order[1::2] + order[0::2]  # another child order
    for ref, cell, part, x, y, pins, prop, rev in order:
        n = pin_count(cell)
        tref = ref
        if target:
            prefix = ref.rstrip("0123456789")
            counters[prefix] = counters.get(prefix, 100) + 1
            tref = "%s%d" % (prefix, counters[prefix])
            truth.append("%s %s" % (tref, ref))
            x = W - x
        out.append('COMP\t"%s"\t"%s"\t"%s"\t""\t%g\t%g\t0\t1\t%d\t0\t0\tT\tF\tF\tF' % (tref, cell, part, x, y, n))
        for k in range(1, n + 1):
            number = n + 1 - k if target and rev else k
            px = x - 10 * n + 20 * k - 10
            out.append('PIN\t"SMD20"\t%g\t%g\t0\tF\t"%d"\t"%s"' % (px, y, number, ren.get(pins.get(k, ""), "")))
        if prop:
            out.append("PROP\tPART_TYPE\t%s" % prop)
        out.append("END\tCOMP")
    for net in sorted(nets):
        out.append('NET\t"%s"\t0\t0\t0\t0\t0' % ren[net])
        out.append("END\tNET")
    out.append("END\tLAYOUT")
    with open(path, "w", newline="\n") as f:
        f.write("\n".join(out) + "\n")


truth = []
write(os.path.join(HERE, "pair_ref.qea"), False, [])
write(os.path.join(HERE, "pair_tar.qea"), True, truth)
with open(os.path.join(HERE, "pair_truth.txt"), "w") as f:
    f.write("\n".join(truth) + "\n")
