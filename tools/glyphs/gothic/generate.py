#!/usr/bin/env python3
"""Writes fonts/glyphs/gothic_glyphs.cpp and fonts/glyphs/oldenglish_glyphs.cpp.

Run from the repository root:  python3 tools/glyphs/gothic/generate.py [--check]

The Gothic letters, digits and signs are the Hershey "Gothic English triplex"
drawings (gothgbt.jhf), the Old English letters the Hershey "Gothic German
triplex" drawings (gothgrt.jhf), both from Debian's hershey-fonts-data
(public domain).  One Hershey unit is two units of 1/66 of the cell:

    x = 2 * (hx - left) - 1,   y = 32 - 2 * hy

which puts the baseline at 14, the x-height at 42 and the cap height at 56,
every x odd and every y even.  The polylines are then put in ascending order
of their first point, and polylines that start where the one before ended
chain into one.  A few glyphs are narrower than their drawing and are
stretched onto their box (see README.md); the ten inline signs, the
punctuation built from the full stop and comma, and the Old English digits
(the Gothic lists with two polylines exchanged) are written out here.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, '..'))

import published as P  # noqa: E402
import strokefit as sf  # noqa: E402
from glyph_tables import write_glyph_set  # noqa: E402

ROOT = os.path.normpath(os.path.join(HERE, '..', '..', '..'))
ODD_EVEN = sf.Lattice(2, 1, 2, 0)


def parse(text):
    """'(x,y) (x,y); (x,y) ...' -> polylines."""
    out = []
    for part in text.split(';'):
        pts = [tuple(int(v) for v in t.strip('() ').split(',')) for t in part.replace(')', ');').split(';')
               if t.strip()]
        if pts:
            out.append(pts)
    return out


GOTHIC_INLINE = {
    '-': '(7,34) (41,34) (41,32); (7,34) (7,32) (41,32)',
    '/': '(39,64) (3,0) (5,0); (39,64) (41,64) (5,0)',
    '<': '(39,50) (7,32) (39,14)',
    '>': '(7,50) (39,32) (7,14)',
    '[': '(7,0) (21,0); (7,64) (21,64); (7,64) (7,0); (9,64) (9,0)',
    '\\': '(5,64) (41,0) (39,0); (5,64) (3,64) (39,0)',
    ']': '(5,0) (19,0); (5,64) (19,64); (17,64) (17,0); (19,64) (19,0)',
    '^': '(5,28) (21,36) (37,28); (5,28) (21,38) (37,28)',
    '_': '(3,4) (3,6) (45,6) (45,4) (3,4)',
    '|': '(7,64) (7,0)',
}

OLDENGLISH_INLINE = {
    '-': '(7,34) (7,32) (41,32); (7,34) (41,34) (41,32)',
    '/': '(39,64) (41,64) (5,0); (39,64) (3,0) (5,0)',
    '<': '(39,50) (7,32) (39,14)',
    '>': '(7,50) (39,32) (7,14)',
    '[': '(7,0) (21,0); (7,64) (7,0); (7,64) (21,64); (9,64) (9,0)',
    '\\': '(5,64) (3,64) (39,0); (5,64) (41,0) (39,0)',
    ']': '(5,0) (19,0); (5,64) (19,64); (17,64) (17,0); (19,64) (19,0)',
    '^': '(5,28) (21,38) (37,28); (5,28) (21,36) (37,28)',
    '_': '(47,4) (1,4)',
    '|': '(7,64) (7,0)',
}

# Drawings this script holds itself; each must also be what the Hershey
# drawing gives (checked below), except the number sign, whose Hershey
# drawing is placed 2 units further left.
GOTHIC_GIVEN = {
    '.': '(11,18) (9,16) (13,16) (11,18); (11,20) (7,16) (11,14) (15,16) (11,20)',
    ',': '(11,8) (11,12) (7,16) (11,20) (13,16) (13,12) (11,8) (7,6); (11,18) (9,16) (11,14) (11,18)',
    'l': '(5,52) (7,48) (7,20) (3,18) (5,18) (9,16) (11,14); '
         '(5,52) (11,56) (11,20) (15,18) (17,18) (13,16) (11,14); (9,48) (7,52) (9,54) (9,18) (13,16)',
    '=': '(7,26) (41,26) (41,24); (7,26) (7,24) (41,24); (7,42) (41,42) (41,40); (7,42) (7,40) (41,40)',
    'Z': '(3,14) (13,16) (25,16) (31,14) (35,18); (3,52) (7,56) (13,54) (25,54) (35,56); '
         '(3,52) (11,50) (19,50) (27,52) (31,54); (5,54) (13,52) (21,52) (29,54); '
         '(7,16) (11,18) (19,20) (27,20) (35,18); (9,16) (17,18) (25,18) (33,16); (9,36) (17,36); '
         '(23,36) (31,36); (27,46) (11,24); (31,54) (29,50) (19,38) (13,30) (9,22) (3,14); '
         '(35,56) (29,48) (25,40) (19,32) (9,20) (7,16)',
    '#': '(5,22) (33,22); (7,34) (35,34); (21,56) (7,0); (33,56) (19,0)',
}

# Old English digits and '=': the Gothic list with polylines k and k + 1
# (numbered from 1) exchanged; the two start at the same point.
OLDENGLISH_EXCHANGED = {'1': 2, '2': 3, '5': 4, '7': 1, '9': 4, '=': 3}

# The characters the Old English font draws with the Gothic lists.
OLDENGLISH_FROM_GOTHIC = "!\"#$%&'()*+,.03468:;?@`{}~"


def mech(glyphs, code):
    left, _, polys = glyphs[code]
    return [[(2 * (x - left) - 1, 32 - 2 * y) for x, y in p] for p in polys]


def narrow_stem(polys):
    """'c', 'f' and 'r' of the Gothic set: the stem's right outline moves
    from x 11 to 10 and everything right of it 2 units left."""
    return [[(x if x <= 9 else 10 if x == 11 else x - 2, y) for x, y in p] for p in polys]


def check_numbers(name, code, glyph, target):
    got = sf.numbers(glyph)
    want = (target[0], target[1], tuple(target[2:6]))
    if got != want:
        raise SystemExit('%s %r: %s, want %s' % (name, chr(code), got, want))
    if sf.faults(glyph):
        raise SystemExit('%s %r: %s' % (name, chr(code), sf.faults(glyph)))
    if sf.chained_conflicts(glyph) or any(glyph[i][0] > glyph[i + 1][0] for i in range(len(glyph) - 1)):
        raise SystemExit('%s %r: polylines out of order' % (name, chr(code)))


def same_start_pair(glyph, k):
    """Makes polylines k and k + 1 (from 1) start at one point, by moving the
    start of the second onto the first's start."""
    a, b = glyph[k - 1], glyph[k]
    if a[0] == b[0]:
        return glyph
    out = [list(p) for p in glyph]
    out[k][0] = a[0]
    return out


def build_gothic(report):
    src = sf.hershey('gothgbt')
    out = {}
    for ch, text in GOTHIC_INLINE.items():
        out[ord(ch)] = parse(text)
    for code, target in sorted(P.GOTHIC.items()):
        drawing = mech(src, code)
        if chr(code) in 'cfr':
            drawing = narrow_stem(drawing)
        glyph, how = sf.make_glyph(drawing, target, ODD_EVEN, any_step=(True, False))
        out[code] = glyph
        report.append(('vf_gothic', chr(code), how))
    for ch, text in GOTHIC_GIVEN.items():
        given = parse(text)
        if ch != '#' and out[ord(ch)] != given:
            raise SystemExit('gothic %r differs from its drawing: %s' % (ch, out[ord(ch)]))
        out[ord(ch)] = given
    # 't': a crossbar hairline, the second, first and third polyline of 'l',
    # the crossbar's right half
    l = out[ord('l')]
    out[ord('t')] = [[(1, 42), (7, 42)], l[1], l[0], l[2], [(11, 42), (17, 42)]]
    # the digits whose Old English list exchanges two polylines need those
    # two to start at one point
    for ch, k in OLDENGLISH_EXCHANGED.items():
        out[ord(ch)] = same_start_pair(out[ord(ch)], k)
    for code, target in P.GOTHIC.items():
        check_numbers('vf_gothic', code, out[code], target)
    return out


def build_oldenglish(gothic, report):
    src = sf.hershey('gothgrt')
    out = {}
    for ch, text in OLDENGLISH_INLINE.items():
        out[ord(ch)] = parse(text)
    for ch in OLDENGLISH_FROM_GOTHIC:
        out[ord(ch)] = gothic[ord(ch)]
    for ch, k in OLDENGLISH_EXCHANGED.items():
        g = [list(p) for p in gothic[ord(ch)]]
        g[k - 1], g[k] = g[k], g[k - 1]
        out[ord(ch)] = g
    for code, target in sorted(P.OLDENGLISH.items()):
        ch = chr(code)
        if ch in OLDENGLISH_EXCHANGED:
            continue
        if ch == 'J':
            continue
        glyph, how = sf.make_glyph(mech(src, code), target, ODD_EVEN, any_step=(True, False))
        out[code] = glyph
        report.append(('vf_oldenglish', ch, how))
    out[ord('J')] = out[ord('I')]
    for code, target in P.OLDENGLISH.items():
        check_numbers('vf_oldenglish', code, out[code], target)
    return out


def write(path, symbol, name, glyphs):
    segs = {c: sf.segs_of(g) for c, g in glyphs.items()}
    counts = {c: len(s) + len(sf.chain(s)) for c, s in segs.items()}
    counts[32] = counts[127] = 0
    fixed = {32: ('0.0', '0.7', '0.0', '0.7'), 127: ('0.0', '0.7', '0.0', '0.7')}
    write_glyph_set(path, symbol=symbol, font_name=name, first=32, last=127, glyphs=segs,
                    counts=counts, fixed_boxes=fixed, x_text=sf.store66, y_text=sf.store66,
                    generator='tools/glyphs/gothic/generate.py',
                    source_note='Glyph cell units of 1/66; drawings after the public-domain Hershey fonts.')


def build_all():
    report = []
    gothic = build_gothic(report)
    oldenglish = build_oldenglish(gothic, report)
    return gothic, oldenglish, report


def main():
    check = '--check' in sys.argv
    gothic, oldenglish, report = build_all()
    if '--report' in sys.argv:
        for r in report:
            if r[2] != 'mapped':
                print(*r)
    targets = [('gothic_glyphs.cpp', 'kGlyphSet_CCADFont_VF_GOTHIC', 'vf_gothic', gothic),
               ('oldenglish_glyphs.cpp', 'kGlyphSet_CCADFont_VF_OLDENGLISH', 'vf_oldenglish', oldenglish)]
    failed = False
    for fname, symbol, name, glyphs in targets:
        path = os.path.join(ROOT, 'fonts', 'glyphs', fname)
        tmp = path + '.new'
        write(tmp, symbol, name, glyphs)
        if check:
            same = os.path.exists(path) and open(path).read() == open(tmp).read()
            os.remove(tmp)
            if not same:
                print('out of date:', path)
                failed = True
        else:
            os.replace(tmp, path)
    sys.exit(1 if failed else 0)


if __name__ == '__main__':
    main()
