#!/usr/bin/env python3
"""Builds the Mentor, Cadence and standard glyph sets and writes them as C++
tables under fonts/glyphs/, checking every glyph against its set's counts
and boxes first.

Usage: generate.py [--sheets DIR] [--check]
  (run from anywhere; paths are found from this file)
  --sheets DIR  also writes one PNG glyph sheet per set into DIR;
  --check       writes nothing under fonts/ but fails when the committed
                tables differ from what the drawings give.
Needs the Debian package hershey-fonts-data."""
import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
ROOT = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
OUT = os.path.join(ROOT, "fonts", "glyphs")

import emit  # noqa: E402
import glyphlib as g  # noqa: E402
import cadence  # noqa: E402
import mentorstd  # noqa: E402
import stdfont  # noqa: E402
import mgc  # noqa: E402


def seg_values(strokes, value):
    """Segments of a drawing as stored-value strings."""
    return [((value(a[0]), value(a[1])), (value(b[0]), value(b[1]))) for a, b in g.segments(strokes)]


def float_segs(segs):
    return [((float(a[0]), float(a[1])), (float(b[0]), float(b[1]))) for a, b in segs]


def check_set(name, drawings, spec):
    bad = []
    zero = 0
    for c, (n, s, box) in spec.items():
        try:
            zero += g.check(drawings[c], n, s, box, name="%s %r" % (name, c))
        except ValueError as e:
            bad.append(str(e))
    if bad:
        raise SystemExit("\n".join(bad))
    return zero


def build_mgc(sheets):
    spec = mgc.std_spec()
    std = mgc.std_drawings()
    check_set("vf_MgcSTD", std, spec)
    gdt = mgc.gdt_drawings()
    check_set("vf_MgcGDT", gdt, mgc.GDT_OWN)

    pool = emit.Pool("kMgcSegments")
    sets = []
    for ident, short, font, own in (("CCADFont_VF_MGCSTD", "MgcStd", "vf_MgcSTD", None),
                                    ("CCADFont_VF_MGCGDT", "MgcGdt", "vf_MgcGDT", gdt)):
        gs = emit.GlyphSet(ident, font, short=short)
        for code in range(32, 128):
            c = chr(code)
            if code in (32, 127):
                gs.count[code] = 0
                gs.box[code] = ("0", "0.7", "0", "0.7")
                continue
            if own is not None and c in own:
                strokes = own[c]
                key = ("gdt", code)
                n, s, box = mgc.GDT_OWN[c]
            else:
                strokes = std[c]
                key = ("shared" if c in mgc.GDT_SHARED else "std", code)
                n, s, box = spec[c]
            segs = seg_values(strokes, mgc.value)
            label = "%s %s" % ({"gdt": "vf_MgcGDT", "std": "vf_MgcSTD", "shared": "vf_MgcSTD and vf_MgcGDT"}[key[0]],
                               emit.char_label(code))
            pool.add(key, segs, label)
            gs.glyphs[code] = (key, segs)
            gs.count[code] = n + s
            gs.box[code] = tuple(mgc.value(v) for v in box)
        sets.append(gs)

    def keyof(gs, code):
        return gs.glyphs[code][0]
    # shared glyphs first in the pool so both sets visibly point at them
    emit.write_cpp(os.path.join(OUT, "mentor_mgc.cpp"), "fonts/glyphs/GlyphSets.h", sets, pool, keyof,
                   "The vf_MgcSTD lettering and the vf_MgcGDT tolerancing symbols; the glyphs the two "
                   "have in common\n// are stored once and referenced by both sets.")
    if sheets:
        for gs in sets:
            emit.sheet(os.path.join(sheets, gs.font_name + ".png"),
                       {code: float_segs(gs.glyphs[code][1]) for code in gs.glyphs})


def build_simple(sheets, ident, short, font, module_name, spec, drawings, value, count_of, space_box, comment):
    check_set(font, drawings, spec)
    pool = emit.Pool("k%sSegments" % ident)
    gs = emit.GlyphSet(ident, font, short=short)
    for code in range(32, 128):
        c = chr(code)
        if code in (32, 127):
            gs.count[code] = 0
            gs.box[code] = space_box
            continue
        n, s, box = spec[c]
        segs = seg_values(drawings[c], value)
        pool.add(code, segs, "%s %s" % (font, emit.char_label(code)))
        gs.glyphs[code] = (code, segs)
        gs.count[code] = count_of(n, s)
        gs.box[code] = tuple(value(v) for v in box)
    emit.write_cpp(os.path.join(OUT, module_name + ".cpp"), "fonts/glyphs/GlyphSets.h", [gs], pool,
                   lambda gs, code: code, comment)
    if sheets:
        emit.sheet(os.path.join(sheets, font + ".png"),
                   {code: float_segs(gs.glyphs[code][1]) for code in gs.glyphs})
    return gs


def build_mentorstd(sheets):
    build_simple(sheets, "CCADFont_VF_MENTORSTD", "MentorStd", "vf_MentorSTD", "mentor_mentorstd", mentorstd.spec(),
                 mentorstd.drawings(), mentorstd.value, lambda n, s: n + s, ("0", "0.7", "0", "0.7"),
                 "Glyph set of the font \"vf_MentorSTD\" (1/70 grid).")


def build_cadence(sheets):
    d = cadence.drawings()
    spec = {}
    for c, n in cadence.counts().items():
        spec[c] = (n, None, g.bbox(d[c]))
    build_simple(sheets, "CCDNStdFont", "CadenceAnsi", "ansifont", "cadence_ansi", spec, d, cadence.value,
                 lambda n, s: n, ("0", "1", "0", "1"),
                 "Glyph set of the font \"ansifont\" (1/60 grid, centred cells).")


def build_std(sheets):
    shared = stdfont.drawings()
    vf = stdfont.vf_spec()
    # the shared drawings must also be valid vf_std glyphs
    check_set("vf_std drawings", shared, vf)
    check_set("vf_std drawings in vf_std order", stdfont.vf_std_drawings(), vf)
    d = stdfont.std_glyphs(shared)
    sp = stdfont.std_spec()
    bad = []
    gs = emit.GlyphSet("CMGCStdFont", "std", short="Std")
    pool = emit.Pool("kStdSegments")
    for code in range(32, 128):
        c = chr(code)
        if code in (32, 127):
            gs.count[code] = 0
            gs.box[code] = ("0", "1", "0", "1")
            continue
        n, xb, yr = sp[c]
        segs = g.segments(d[c])
        bb = g.bbox(d[c])
        if len(segs) != n or g.chain_strokes(segs) != vf[c][1] or (bb[2], bb[3]) != yr:
            bad.append(c)
        for edge, box_edge in ((bb[0], xb[0]), (bb[1], xb[1])):
            off = float(box_edge) - edge / 200.0
            if not 0.0449 < off < 0.0551:
                bad.append(c)
        svals = [((stdfont.std_value_x(a[0]), stdfont.std_value_y(a[1])),
                  (stdfont.std_value_x(b[0]), stdfont.std_value_y(b[1]))) for a, b in segs]
        pool.add(code, svals, "std %s" % emit.char_label(code))
        gs.glyphs[code] = (code, svals)
        gs.count[code] = n
        gs.box[code] = (xb[0], xb[1], stdfont.std_value_y(yr[0]), stdfont.std_value_y(yr[1]))
    if bad:
        raise SystemExit("std glyphs off their table: %s" % "".join(sorted(set(bad))))
    emit.write_cpp(os.path.join(OUT, "mentor_std.cpp"), "fonts/glyphs/GlyphSets.h", [gs], pool,
                   lambda gs, code: code, "Glyph set of the font \"std\", the default lettering (x in 1/200, y in 1/100).")
    if sheets:
        emit.sheet(os.path.join(sheets, "std.png"), {code: float_segs(gs.glyphs[code][1]) for code in gs.glyphs})


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--sheets")
    ap.add_argument("--check", action="store_true")
    args = ap.parse_args()
    global OUT
    committed = OUT
    if args.check:
        import tempfile
        OUT = tempfile.mkdtemp()
    if args.sheets:
        os.makedirs(args.sheets, exist_ok=True)
    os.makedirs(OUT, exist_ok=True)
    build_mgc(args.sheets)
    build_mentorstd(args.sheets)
    build_cadence(args.sheets)
    build_std(args.sheets)
    if args.check:
        import filecmp
        names = sorted(os.listdir(OUT))
        _, differ, missing = filecmp.cmpfiles(committed, OUT, names, shallow=False)
        if differ or missing:
            raise SystemExit("tables out of date: %s" % ", ".join(differ + missing))
        print("%d generated files match" % len(names))


if __name__ == "__main__":
    main()
