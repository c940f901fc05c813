#!/usr/bin/env python3
"""Writes the glyph tables of the four Roman fonts:
fonts/glyphs/roman_glyphs.cpp, roman_bold_glyphs.cpp, roman_bolditalic_glyphs.cpp
and roman_italic_glyphs.cpp.

Run from the repository root:  python3 tools/glyphs/roman/generate.py [--check] [--report]

Sources (Debian's hershey-fonts-data, public domain):
  vf_roman            timesr.jhf  (Times-like Roman, 1/63 of the cell; x = 3k + 2, y = 3k)
  vf_romanbold        rowmant.jhf (Roman triplex; one Hershey unit is one step of
                                   the bold grid: x = (2i + 1)/66, y = 2j/66)
  vf_romanbolditalic  timesib.jhf (Times bold italic, x any 1/66, y even 1/66)
  vf_romanitalic      timesi.jhf  (Times italic, x any 1/63, y multiple of 3/63)

Each drawing is mapped onto its glyph's published box and snapped to the
font's grid; where its segment and polyline numbers do not come out right,
tools/glyphs/fit_glyphs.py splits and merges vertices (see
tools/glyphs/gothic/strokefit.py).  The glyphs this script writes out itself
are exact drawings that other glyphs and fonts share: the bold parentheses,
'=' and '/' are the Gothic ones, the bold '-' and backslash the Old English
ones, and the bold italic font repeats eighteen bold glyphs moved 4 units
right.
"""
import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
GOTHIC = os.path.join(HERE, '..', 'gothic')
sys.path.insert(0, GOTHIC)
sys.path.insert(0, os.path.join(HERE, '..'))

import generate as gothic_gen  # noqa: E402
import published as P  # noqa: E402
import strokefit as sf  # noqa: E402
from glyph_tables import write_glyph_set  # noqa: E402

ROOT = os.path.normpath(os.path.join(HERE, '..', '..', '..'))
parse = gothic_gen.parse

ROMAN_LATTICE = sf.Lattice(3, 2, 3, 0)
BOLD_LATTICE = sf.Lattice(2, 1, 2, 0)
BOLDITALIC_LATTICE = sf.Lattice(1, 0, 2, 0)
ITALIC_LATTICE = sf.Lattice(1, 0, 3, 0)


def bold_grid(text):
    """Polylines written in the bold grid (i, j) -> units of 1/66."""
    return [[(2 * i + 1, 2 * j) for i, j in p] for p in parse(text)]


def bolditalic_grid(text):
    """Polylines written in x-units of 1/66 and y-units of 1/33 -> 1/66."""
    return [[(x, 2 * y) for x, y in p] for p in parse(text)]


# ---------------------------------------------------------------- vf_roman
ROMAN_GIVEN = {
    ',': '(14,15) (11,12) (8,15) (11,18) (14,15) (14,9) (8,3)',
    'A': '(0,12) (13,12); (11,24) (24,24); (19,42) (30,12); (19,51) (33,12); (19,51) (5,12); (24,12) (38,12)',
    'H': '(5,12) (20,12); (5,51) (20,51); (11,51) (11,12); (14,33) (35,33); (14,51) (14,12); '
         '(29,12) (44,12); (29,51) (44,51); (35,51) (35,12); (38,51) (38,12)',
    'p': '(5,0) (20,0); (5,39) (14,39); (11,39) (11,0); '
         '(14,30) (17,36) (23,39) (29,39) (35,36) (38,30) (38,21) (35,15) (29,12) (23,12) (17,15) (14,21); '
         '(14,39) (14,0); (29,39) (32,36) (35,30) (35,21) (32,15) (29,12)',
    '.': '(11,18) (8,15) (11,12) (14,15) (11,18)',
    # two wedge-shaped marks
    '"': '(8,51) (11,36); (14,51) (11,36); (23,51) (26,36); (29,51) (26,36)',
    # the comma turned by a half turn
    '`': '(8,39) (11,42) (14,39) (11,36) (8,39) (8,45) (14,51)',
    '-': '(8,30) (44,30)',
    '_': '(47,6) (2,6)',
    '|': '(8,60) (8,0)',
    '/': '(38,60) (5,0)',
    '\\': '(5,60) (38,0)',
    # the dot, then a closed wedge for the stem with a hairline inside it
    '!': '(11,18) (8,15) (11,12) (14,15) (11,18); (11,27) (8,48) (11,51) (14,48) (11,27); (11,45) (11,30)',
    ':': '(11,18) (8,15) (11,12) (14,15) (11,18); (11,39) (8,36) (11,33) (14,36) (11,39)',
    ';': '(11,39) (8,36) (11,33) (14,36) (11,39); (14,15) (11,12) (8,15) (11,18) (14,15) (14,9) (8,3)',
    # 'n' and 'm': 'm' repeats the outer arch, the right foot serif and the
    # inner arch of 'n' 24 units further right
    'n': '(5,12) (20,12); (5,39) (14,39); (11,39) (11,12); '
         '(14,30) (17,36) (23,39) (29,39) (35,36) (38,30) (38,12); (14,39) (14,12); (29,12) (44,12); '
         '(29,39) (32,36) (35,30) (35,12)',
}


def roman_mech(src, code):
    left, _, polys = src[code]
    return [[(2 * (x - left) + 1, 12 + (9 - y) * 13 / 7) for x, y in p] for p in polys]


def build_roman(report):
    src = sf.hershey('timesr')
    out = {}
    for ch, text in ROMAN_GIVEN.items():
        out[ord(ch)] = parse(text)
    n = out[ord('n')]
    out[ord('m')] = n + [p for k in (3, 5, 6) for p in sf.moved([n[k]], 24, 0)]
    for code, target in sorted(P.ROMAN.items()):
        if code in out:
            continue
        any_x = chr(code) in 'VY'
        glyph, how = sf.make_glyph(roman_mech(src, code), target, ROMAN_LATTICE, any_step=(any_x, False))
        out[code] = glyph
        report.append(('vf_roman', chr(code), how))
    return out


# ---------------------------------------------------------------- vf_romanbold
BOLD_GIVEN_66 = {
    '!': '(9,18) (9,16) (11,16) (11,18) (9,18); (9,20) (7,18) (7,16) (9,14) (11,14) (13,16) (13,18) (11,20) (9,20); '
         '(9,56) (7,54) (7,50) (9,34); (9,56) (9,28) (11,28); (9,56) (11,56) (11,28); (11,56) (13,54) (13,50) (11,34)',
    '"': '(9,54) (9,52) (11,52) (11,54) (9,54); (11,50) (13,48); '
         '(13,52) (11,50) (9,50) (7,52) (7,54) (9,56) (11,56) (13,54) (13,48) (11,44) (7,42); (13,52) (11,44); '
         '(19,54) (19,52) (21,52) (21,54) (19,54); (21,50) (23,48); (23,52) (21,44); '
         '(23,52) (21,50) (19,50) (17,52) (17,54) (19,56) (21,56) (23,54) (23,48) (21,44) (17,42)',
    '#': '(9,10) (21,56); (11,10) (23,56); (23,10) (35,56); (25,10) (37,56); (37,22) (1,22); (39,24) (3,24); '
         '(41,36) (5,36); (43,38) (7,38)',
    '$': '(7,44) (9,40) (13,38) (25,34) (29,32) (31,28); '
         '(9,54) (7,50) (7,46) (9,42) (13,40) (25,36) (31,32) (33,28) (33,22) (31,18) (29,16) (23,14) (17,14) '
         '(11,16) (7,20) (5,26) (5,14) (7,20); (13,6) (13,62); (15,6) (15,62); (23,6) (23,62); (25,6) (25,62); '
         '(31,50) (33,56) (33,44) (31,50) (27,54) (21,56) (15,56) (9,54) (5,50) (5,44) (7,40) (13,36) (25,32) '
         '(29,30) (31,26) (31,20) (29,16)',
    '+': '(7,34) (41,34) (41,32); (7,34) (7,32) (41,32); (23,50) (25,50) (25,16); (23,50) (23,16) (25,16)',
}

BOLD_GIVEN_GRID = {
    '.': '(4,9) (4,8) (5,8) (5,9) (4,9); (4,10) (3,9) (3,8) (4,7) (5,7) (6,8) (6,9) (5,10) (4,10)',
    'I': '(1,7) (9,7); (1,28) (9,28); (2,28) (4,27); (3,28) (4,26); (4,8) (2,7); (4,9) (3,7); (4,28) (4,7); '
         '(5,27) (5,8); (6,8) (8,7); (6,9) (7,7); (6,28) (6,7); (7,28) (6,26); (8,28) (6,27)',
    'o': '(4,18) (3,16) (3,12) (4,10); (8,21) (5,20) (3,18) (2,15) (2,13) (3,10) (5,8) (8,7) (10,7) (13,8) '
         '(15,10) (16,13) (16,15) (15,18) (13,20) (10,21) (8,21) (6,20) (5,19) (4,16) (4,12) (5,9) (6,8) (8,7); '
         '(10,7) (12,8) (13,9) (14,12) (14,16) (13,19) (12,20) (10,21); (14,10) (15,12) (15,16) (14,18)',
    'y': '(1,21) (8,21); (2,21) (5,19); (3,21) (9,7); (4,21) (9,9); (5,21) (10,9); (7,21) (5,20); '
         '(11,21) (17,21); (13,21) (15,20) (10,9) (7,3) (5,1) (3,0) (1,0) (0,1) (0,3) (2,3) (2,1) (1,1) (1,2); '
         '(16,21) (15,20)',
    '-': '(3,17) (3,16) (20,16); (3,17) (20,17) (20,16)',
    '|': '(4,0) (4,31); (5,0) (5,31)',
    '^': '(1,18) (10,22) (19,18) (10,25) (1,18)',
}


def bold_mech(src, code):
    left, _, polys = src[code]
    return [[(2 * (x - left - 1) + 1, 2 * (16 - y)) for x, y in p] for p in polys]


def build_bold(gothic, oldenglish, report):
    src = sf.hershey('rowmant')
    out = {}
    for ch, text in BOLD_GIVEN_66.items():
        out[ord(ch)] = parse(text)
    for ch, text in BOLD_GIVEN_GRID.items():
        out[ord(ch)] = bold_grid(text)
    for ch in '()=/':
        out[ord(ch)] = gothic[ord(ch)]
    out[ord('\\')] = oldenglish[ord('\\')]
    for code, target in sorted(P.ROMANBOLD.items()):
        if code in out:
            continue
        glyph, how = sf.make_glyph(bold_mech(src, code), target, BOLD_LATTICE)
        out[code] = glyph
        report.append(('vf_romanbold', chr(code), how))
    return out


# ---------------------------------------------------------------- vf_romanbolditalic
BOLDITALIC_GIVEN = {
    '-': '(7,17) (41,17) (41,16); (7,17) (7,16) (41,16)',
    '+': '(7,17) (41,17) (41,16); (7,17) (7,16) (41,16); (23,25) (25,25) (25,8); (23,25) (23,8) (25,8)',
    '.': '(13,9) (13,8) (15,8) (15,9) (13,9); (13,10) (11,9) (11,8) (13,7) (15,7) (17,8) (17,9) (15,10) (13,10)',
    'I': '(3,7) (15,7); (9,8) (14,7); (9,8) (4,7); (9,9) (6,7); (11,9) (12,7); (12,28) (25,28); (14,28) (19,27); '
         '(15,28) (17,26); (17,28) (7,7); (19,28) (9,7); (21,28) (11,7); (22,28) (19,26); (24,28) (19,27)',
    '|': '(7,0) (19,31); (9,0) (21,31)',
    # two bars, each drawn twice, the second line 2 units right and 1 up
    '=': '(3,12) (39,12); (5,13) (41,13); (7,20) (43,20); (9,21) (45,21)',
    'e': '(11,12) (19,13) (25,14) (31,16) (33,18) (31,20) (27,21) (21,21) (15,20) (11,17) (9,14) (9,12) (11,9) '
         '(13,8) (17,7) (21,7) (27,8) (31,10); (15,19) (13,17) (11,14) (11,11) (13,9); '
         '(21,21) (17,19) (15,17) (13,14) (13,11) (15,8) (17,7)',
}

# Bold glyphs the bold italic font repeats 4 units further right: in the
# same order, and in another order.
BOLDITALIC_SAME_ORDER = '(),.369:?'
BOLDITALIC_OTHER_ORDER = '!012578;`'


def other_order(glyph, n_poly):
    """The same segments (each in its direction) in another order that keeps
    the polylines ascending and reads back as n_poly polylines."""
    base = [list(p) for p in glyph]
    original = sf.segs_of(base)

    def ok(cand):
        if sf.segs_of(cand) == original:
            return False
        if sorted(sf.segs_of(cand)) != sorted(original):
            return False
        if any(cand[i][0] > cand[i + 1][0] for i in range(len(cand) - 1)):
            return False
        return len(sf.chain(sf.segs_of(cand))) == n_poly
    # two polylines that start at one point, exchanged
    for i in range(len(base)):
        for j in range(i + 1, len(base)):
            if base[i][0] == base[j][0]:
                cand = base[:]
                cand[i], cand[j] = cand[j], cand[i]
                if ok(cand):
                    return cand
    # a polyline split at one of its points, the pieces sorted in
    for i, p in enumerate(base):
        for k in range(1, len(p) - 1):
            pieces = base[:i] + [p[:k + 1], p[k:]] + base[i + 1:]
            cand = sorted(pieces, key=lambda q: q[0])
            if ok(cand):
                return cand
    # two polylines split and joined differently
    raise SystemExit('no other order for %s' % glyph)


def bolditalic_mech(src, code):
    left, _, polys = src[code]
    return [[(2 * (x - left) + 1, 2 * (16 - y)) for x, y in p] for p in polys]


def build_bolditalic(bold, report):
    src = sf.hershey('timesib')
    out = {}
    for ch, text in BOLDITALIC_GIVEN.items():
        out[ord(ch)] = bolditalic_grid(text)
    moved = {c: sf.moved(bold[ord(c)], 4, 0) for c in BOLDITALIC_SAME_ORDER + BOLDITALIC_OTHER_ORDER}
    for ch in BOLDITALIC_SAME_ORDER:
        if ch == '.':
            if out[ord('.')] != moved['.']:
                raise SystemExit('bold italic . is not the bold one moved')
            continue
        out[ord(ch)] = moved[ch]
    for ch in BOLDITALIC_OTHER_ORDER:
        out[ord(ch)] = other_order(moved[ch], P.ROMANBOLDITALIC[ord(ch)][1])
    # the double quote: the bold marks, slanted
    out[ord('"')] = [[(int(x + 4 + (y - 42) / 7 + 0.5), y) for x, y in p] for p in bold[ord('"')]]
    # the apostrophe: the bold one, 2 units lower
    out[ord("'")] = sf.moved(bold[ord("'")], 0, -2)
    # 'K' holds every segment of 'I': the drawing's arm, leg and their serifs
    # are fitted beside the given 'I'
    k_target = P.ROMANBOLDITALIC[ord('K')]
    k_drawing = sf._stretch(bolditalic_mech(src, ord('K')), k_target[2:6], BOLDITALIC_LATTICE)
    arm_and_leg = [p for i, p in enumerate(k_drawing) if i in (3, 4, 5, 6, 8, 10, 15, 16, 21, 22, 23)]
    rest = sf.box_of(arm_and_leg)
    rest_glyph, _ = sf.make_glyph(arm_and_leg, (k_target[0] - 13, k_target[1] - 13) + rest,
                                  BOLDITALIC_LATTICE, any_step=(True, False))
    out[ord('K')] = sf.order(out[ord('I')] + rest_glyph)
    upright = sf.hershey('rowmant')
    for code, target in sorted(P.ROMANBOLDITALIC.items()):
        if code in out:
            continue
        # the digits stand upright
        drawing = bolditalic_mech(upright if chr(code).isdigit() else src, code)
        glyph, how = sf.make_glyph(drawing, target, BOLDITALIC_LATTICE,
                                   any_step=(True, False))
        out[code] = glyph
        report.append(('vf_romanbolditalic', chr(code), how))
    return out


# ---------------------------------------------------------------- vf_romanitalic
ITALIC_GIVEN = {
    '!': '(17,18) (14,15) (17,12) (20,15) (17,18); (17,48) (17,39); (17,51) (14,48) (17,27) (20,48) (17,51)',
    'A': '(0,12) (13,12); (13,24) (30,24); (24,12) (38,12); (27,45) (30,12); (30,51) (5,12); (30,51) (33,12)',
    'I': '(4,12) (15,12); (12,51) (23,51); (17,51) (8,12); (19,51) (10,12)',
    'O': '(24,12) (30,18) (33,24) (36,33) (36,45) (30,51); '
         '(24,51) (19,48) (16,45) (13,39) (11,30) (11,21) (13,15) (19,12) (24,12) (30,15) (33,18) (36,24) '
         '(38,33) (38,42) (36,48) (30,51) (24,51) (19,45) (16,39) (13,30) (13,18) (19,12)',
    'T': '(12,12) (24,12); (17,51) (12,42) (14,51) (41,51) (39,42) (39,51); (27,51) (17,12); (29,51) (19,12)',
    'i': '(6,30) (9,36) (11,39) (16,39) (19,36) (19,30) (16,21) (16,15) (19,12); '
         '(14,39) (16,36) (16,30) (14,21) (14,15) (16,12) (21,12) (24,15) (26,21); (19,51) (19,48) (21,48) (21,51) (19,51)',
    'n': '(7,30) (10,36) (13,39) (18,39) (21,36) (21,33) (15,12); (15,39) (18,36) (18,33) (13,12); '
         '(21,33) (23,36) (29,39) (34,39) (39,36) (39,30) (37,21) (37,15) (39,12); '
         '(34,39) (37,36) (37,30) (34,21) (34,15) (37,12) (42,12) (45,15) (47,21)',
    '.': '(17,18) (14,15) (17,12) (20,15) (17,18)',
    '`': '(14,48) (17,51) (20,48) (17,45) (14,48) (17,42) (20,36)',
    '-': '(14,30) (50,30)',
    '_': '(47,6) (2,6)',
    '|': '(14,60) (14,0)',
}


def italic_mech(src, code):
    left, _, polys = src[code]
    return [[(2 * (x - left), 12 + (9 - y) * 13 / 7) for x, y in p] for p in polys]


# Digits, marks and symbols of the italic font stand upright.
ITALIC_UPRIGHT = [c for c in range(33, 127) if c <= 64 or 91 <= c <= 96 or c >= 123]


def build_italic(report):
    src = sf.hershey('timesi')
    upright = sf.hershey('timesr')
    out = {}
    for ch, text in ITALIC_GIVEN.items():
        out[ord(ch)] = parse(text)
    for code, target in sorted(P.ROMANITALIC.items()):
        if code in out:
            continue
        drawing = italic_mech(upright if code in ITALIC_UPRIGHT else src, code)
        glyph, how = sf.make_glyph(drawing, target, ITALIC_LATTICE, any_step=(True, False))
        out[code] = glyph
        report.append(('vf_romanitalic', chr(code), how))
    return out


# ---------------------------------------------------------------- output
def check_all(name, glyphs, table, lattice, off_grid=''):
    for code, target in table.items():
        glyph = glyphs[code]
        got = sf.numbers(glyph)
        want = (target[0], target[1], tuple(target[2:6]))
        if got != want:
            raise SystemExit('%s %r: %s, want %s' % (name, chr(code), got, want))
        if sf.faults(glyph):
            raise SystemExit('%s %r: %s' % (name, chr(code), sf.faults(glyph)[:3]))
        if any(glyph[i][0] > glyph[i + 1][0] for i in range(len(glyph) - 1)):
            raise SystemExit('%s %r: polylines out of order' % (name, chr(code)))
        if chr(code) not in off_grid:
            for p in glyph:
                for x, y in p:
                    if not lattice.on(x, y):
                        raise SystemExit('%s %r: (%d, %d) off the grid' % (name, chr(code), x, y))


def write(path, symbol, name, glyphs, store):
    segs = {c: sf.segs_of(g) for c, g in glyphs.items()}
    counts = {c: len(s) + len(sf.chain(s)) for c, s in segs.items()}
    counts[32] = counts[127] = 0
    fixed = {32: ('0.0', '0.7', '0.0', '0.7'), 127: ('0.0', '0.7', '0.0', '0.7')}
    unit = '1/66' if store is sf.store66 else '1/63'
    write_glyph_set(path, symbol=symbol, font_name=name, first=32, last=127, glyphs=segs,
                    counts=counts, fixed_boxes=fixed, x_text=store, y_text=store,
                    generator='tools/glyphs/roman/generate.py',
                    source_note='Glyph cell units of %s; drawings after the public-domain Hershey fonts.' % unit)


def build_all(report):
    gothic, oldenglish, _ = gothic_gen.build_all()
    roman = build_roman(report)
    bold = build_bold(gothic, oldenglish, report)
    bolditalic = build_bolditalic(bold, report)
    italic = build_italic(report)
    check_all('vf_roman', roman, P.ROMAN, ROMAN_LATTICE, off_grid='AVY')
    check_all('vf_romanbold', bold, P.ROMANBOLD, BOLD_LATTICE)
    check_all('vf_romanbolditalic', bolditalic, P.ROMANBOLDITALIC, BOLDITALIC_LATTICE)
    check_all('vf_romanitalic', italic, P.ROMANITALIC, ITALIC_LATTICE)
    return roman, bold, bolditalic, italic


def main():
    random.seed(1)
    report = []
    roman, bold, bolditalic, italic = build_all(report)
    if '--report' in sys.argv:
        for r in report:
            if r[2] != 'mapped':
                print(*r)
    targets = [
        ('roman_glyphs.cpp', 'kGlyphSet_CCADFont_VF_ROMAN', 'vf_roman', roman, sf.store63),
        ('roman_bold_glyphs.cpp', 'kGlyphSet_CCADFont_VF_ROMANBOLD', 'vf_romanbold', bold, sf.store66),
        ('roman_bolditalic_glyphs.cpp', 'kGlyphSet_CCADFont_VF_ROMANBOLDITALIC', 'vf_romanbolditalic',
         bolditalic, sf.store66),
        ('roman_italic_glyphs.cpp', 'kGlyphSet_CCADFont_VF_ROMANITALIC', 'vf_romanitalic', italic, sf.store63),
    ]
    failed = False
    for fname, symbol, name, glyphs, store in targets:
        path = os.path.join(ROOT, 'fonts', 'glyphs', fname)
        tmp = path + '.new'
        write(tmp, symbol, name, glyphs, store)
        if '--check' in sys.argv:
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
