#!/usr/bin/env python3
"""Write the vf_sansserif glyph table (fonts/glyphs/sans_serif.cpp).

The design document gives, per code, the segment and polyline counts and the
box on the 1/66 grid, four glyphs in full, the pieces that glyphs share and
the drawing rules (odd x, even y, polylines ordered by their first point).
Glyphs given in full and glyphs fixed by their shared pieces are written out
below as grid rows; every other glyph starts from the public-domain Hershey
simplex sans-serif (Debian package hershey-fonts-data, futural.jhf), which is
the same single-stroke design at half the scale, and is brought to its
numbers by ../script/fit_ends.py.

usage: gen_sansserif.py DOCUMENT.md [futural.jhf]
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), 'script'))
sys.path.insert(0, os.path.dirname(HERE))
import fit_ends as fe  # noqa: E402
import fit_glyphs as fit  # noqa: E402
import glyph_tables  # noqa: E402
import vf_doc  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
OUT = os.path.join(ROOT, 'fonts', 'glyphs', 'sans_serif.cpp')
HERSHEY = '/usr/share/hershey-fonts/futural.jhf'
N = 66
XS = list(range(1, 52, 2))
YS = list(range(0, 65, 2))
# The even steps 34 to 48 are stored cut after the fourth place.
OWN = {k: vf_doc.decimal4(k, N, cut=True) for k in range(34, 49, 2)}

BOWL_C = '29,36 25,40 21,42 15,42 11,40 7,36 5,30 5,26 7,20 11,16 15,14 21,14 25,16 29,20'
BOWL_B = '7,36 11,40 15,42 21,42 25,40 29,36 31,30 31,26 29,20 25,16 21,14 15,14 11,16 7,20'
ARCH_N = '7,32 13,40 17,42 23,42 27,40 29,34 29,14'
COMMA = '11,16 9,14 7,16 9,18 11,16 11,12 9,8 7,6'
DOT = '9,18 7,16 9,14 11,16 9,18'
RING_O = ('17,56 13,54 9,50 7,46 5,40 5,30 7,24 9,20 13,16 17,14 25,14 29,16 33,20 35,24 37,30 '
          '37,40 35,46 33,50 29,54 25,56 17,56')

# Grid rows, polylines separated by '|', in the order they are written.
GRID = {
    '!': DOT + ' | 9,56 9,28',
    '"': '7,56 7,42 | 23,56 23,42',
    '#': '17,60 9,8 | 31,60 23,8 | 35,26 3,26 | 37,38 5,38',
    '%': '7,10 41,56 35,52 29,50 21,52 | 9,56 5,52 5,44 9,40 17,40 21,44 21,52 17,56 9,56'
         ' | 29,26 25,22 25,14 29,10 37,10 41,14 41,22 37,26 29,26',
    "'": '9,52 7,54 9,56 11,54 11,50 9,46 7,44',
    ')': '5,64 9,60 13,54 17,44 19,36 19,28 17,20 13,10 9,4 5,0',
    '(': '21,64 17,60 13,54 9,44 7,36 7,28 9,20 13,10 17,4 21,0',
    '*': '3,36 37,36 | 11,50 29,22 | 29,50 11,22',
    '+': '7,32 43,32 | 25,50 25,14',
    ',': COMMA,
    '-': '7,32 43,32',
    '.': DOT,
    '/': '39,64 3,0',
    '0': '15,56 11,54 7,48 5,40 5,30 7,22 11,16 15,14 23,14 27,16 31,22 33,30 33,40 31,48 27,54 23,56'
         ' 15,56',
    '1': '11,48 15,52 21,56 21,14',
    '4': '25,56 5,26 35,26 | 25,56 25,14',
    '7': '5,56 33,56 13,14',
    ':': DOT + ' | 9,42 7,40 9,38 11,40 9,42',
    ';': '9,42 7,40 9,38 11,40 9,42 | ' + COMMA,
    '@': '27,34 25,38 21,40 17,38 15,34 15,30 17,26 21,24 25,26 27,30'
         ' | 27,34 27,28 29,24 33,24 37,28 39,36 37,44 33,50 27,54 21,56 15,54 11,50 7,42 7,34 9,28 13,22'
         ' 19,20 27,20 33,22 | 27,40 27,36 | 29,40 29,30 31,26',
    '<': '35,62 5,36 35,8',
    '=': '7,26 43,26 | 7,38 43,38',
    '>': '5,62 35,36 5,8',
    'A': '7,28 27,28 | 17,56 1,14 | 17,56 33,14',
    'B': '7,36 25,36 29,34 33,30 35,26 35,22 33,18 29,16 25,14 7,14'
         ' | 7,56 25,56 29,54 31,52 33,48 33,44 31,40 29,38 25,36 | 7,56 7,14',
    'D': '7,56 21,56 27,54 31,50 33,46 35,40 35,30 33,24 31,20 27,16 21,14 7,14 | 7,56 7,14',
    'E': '7,14 33,14 | 7,36 23,36 | 7,56 33,56 | 7,56 7,14',
    'F': '7,36 23,36 | 7,56 33,56 | 7,56 7,14',
    'H': '7,36 35,36 | 7,56 7,14 | 35,56 35,14',
    'I': '7,56 7,14',
    'J': '23,56 23,24 21,18 19,16 15,14 11,14 7,16 5,18 3,24 3,28',
    'K': '7,28 35,56 | 7,56 7,14 | 17,38 35,14',
    'L': '7,14 31,14 | 7,56 7,14',
    'M': '7,56 7,14 | 7,56 23,14 | 39,56 23,14 | 39,56 39,14',
    'N': '7,56 7,14 | 7,56 35,14 | 35,56 35,14',
    'O': RING_O,
    'P': '7,56 25,56 31,54 33,52 35,48 35,42 33,38 31,36 25,34 7,34 | 7,56 7,14',
    'Q': RING_O + ' | 23,22 35,10',
    'R': '7,56 25,56 31,54 33,52 35,48 35,42 33,38 31,36 25,34 7,34 | 7,56 7,14 | 21,34 35,14',
    'T': '1,56 29,56 | 15,56 15,14',
    'U': '7,56 7,26 9,20 13,16 19,14 23,14 29,16 33,20 35,26 35,56',
    'V': '1,56 17,14 | 33,56 17,14',
    'W': '3,56 13,14 | 23,56 13,14 | 23,56 33,14 | 43,56 33,14',
    'X': '5,56 33,14 | 33,56 5,14',
    'Y': '1,56 17,36 17,14 | 33,56 17,36',
    'Z': '5,14 33,14 | 5,56 33,56 5,14',
    '[': '25,64 7,64 7,0 25,0',
    '\\': '7,64 41,0',
    ']': '7,64 25,64 25,0 7,0',
    '^': '5,32 19,44 33,32',
    '_': '41,4 1,4',
    '`': '9,48 11,46 9,44 7,46 7,50 9,54 11,56',
    'a': BOWL_C + ' | 29,42 29,14',
    'b': BOWL_B + ' | 7,56 7,14',
    'c': BOWL_C,
    'd': BOWL_C + ' | 29,56 29,14',
    'e': '5,30 29,30 29,34 27,38 25,40 21,42 15,42 11,40 7,36 5,30 5,26 7,20 11,16 15,14 21,14 25,16'
         ' 29,20',
    'f': '3,42 17,42 | 19,56 15,56 11,54 9,48 9,14',
    'g': BOWL_C + ' | 29,42 29,10 27,4 25,2 21,0 15,0 11,2',
    'h': ARCH_N + ' | 7,56 7,14',
    'i': '5,56 7,54 9,56 7,58 5,56 | 7,42 7,14',
    'j': '9,56 11,54 13,56 11,58 9,56 | 11,42 11,6 9,2 5,0 1,0',
    'k': '7,24 29,42 | 7,56 7,14 | 15,30 29,14',
    'l': '7,56 7,14',
    'm': ARCH_N + ' | 7,42 7,14 | 29,32 35,40 39,42 45,42 49,40 51,34 51,14',
    'n': ARCH_N + ' | 7,42 7,14',
    'o': '15,42 11,40 7,36 5,30 5,26 7,20 11,16 15,14 21,14 25,16 29,20 31,26 31,30 29,36 25,40 21,42'
         ' 15,42',
    'p': BOWL_B + ' | 7,42 7,0',
    'q': BOWL_C + ' | 29,42 29,0',
    'r': '7,30 9,36 13,40 17,42 23,42 | 7,42 7,14',
    't': '3,42 17,42 | 9,56 9,20 11,16 15,14 19,14',
    'u': '7,42 7,22 9,16 13,14 19,14 23,16 29,22 | 29,42 29,14',
    'v': '3,42 15,14 | 27,42 15,14',
    'w': '5,42 13,14 | 21,42 13,14 | 21,42 29,14 | 37,42 29,14',
    'x': '5,42 27,14 | 27,42 5,14',
    'y': '3,42 15,14 | 27,42 15,14 11,6 7,2 3,0 1,0',
    'z': '5,14 27,14 | 5,42 27,42 5,14',
    '}': '5,62 9,60 11,56 11,36 23,32 11,28 11,6 9,2 5,0',
    '{': '23,62 19,60 17,56 17,36 5,32 17,28 17,6 19,2 23,0',
    '|': '7,64 7,0',
    '~': '1,42 11,50 23,42 33,50',
}
# Hershey pieces fitted into a sub-box, with fixed grid rows after them:
# the hook of "?" above its dot, the "S" of "$" beside its bar.
# Hershey polylines cut into pieces at the given point indices (a piece ends
# where the next begins): the one stroke of "&" becomes the three of this set.
PIECES = {'&': (9, 22)}
PARTS = {
    '?': ([(5, 29, 24, 56)], '17,18 15,16 17,14 19,16 17,18'),
}


def hershey_up(polylines):
    return [[(x, -y) for x, y in p] for p in polylines]


def fitted(code, row, hershey, counts_segments=None, counts_polys=None, box=None):
    src = hershey_up(hershey[code][2])
    return fe.fit_ends(src, counts_segments or row.segments, counts_polys or row.polylines,
                       box or row.box, XS, YS)


def ordered(polylines):
    """Polylines ascending by first point (x, then y); stable for equal starts.
    A polyline that would run on from the one before it is turned round."""
    out = sorted(polylines, key=lambda p: p[0])
    for i in range(1, len(out)):
        if out[i - 1][-1] == out[i][0]:
            out[i] = out[i][::-1]
            out = sorted(out, key=lambda p: p[0])
    return out


def build(doc):
    text = open(doc, encoding='utf-8').read()
    rows = vf_doc.glyph_rows(vf_doc.section(text, 'Sans-serif font'))
    hershey = fit.load_hershey(HERSHEY)
    glyphs = {}
    # "$" takes the finished "S"
    for code in sorted(range(33, 127), key=lambda c: c == ord('$')):
        row = rows[code]
        ch = chr(code)
        if ch in GRID:
            polys = vf_doc.polylines_text(GRID[ch])
        elif ch in PARTS:
            (box,), tail = PARTS[ch]
            fixed = vf_doc.polylines_text(tail)
            n_fixed = fit.segment_count(fixed)
            src = hershey_up(hershey[code][2][:1])
            polys = fe.fit_ends(src, row.segments - n_fixed, row.polylines - len(fixed), box, XS, YS)
            polys = ordered(polys + fixed)
        elif ch in PIECES:
            src = hershey_up(hershey[code][2])[0]
            cuts = (0,) + PIECES[ch] + (len(src) - 1,)
            pieces = [src[a:b + 1] for a, b in zip(cuts, cuts[1:])]
            pieces = fe.stretch(pieces, row.box)
            pieces = fe.dedupe(fe.snap(pieces, XS, YS, False))
            pieces = fe.meet_box(pieces, row.box, XS, YS, False)
            polys = ordered(fe.to_segments(fe.dedupe(pieces), row.segments, row.box, XS, YS))
        elif ch == '$':
            polys = [[(19, 8), (19, 60)]] + glyphs[ord('S')]
        else:
            polys = ordered(fitted(code, row, hershey))
        fe.check(polys, row.segments, row.polylines, row.box)
        off = [pt for p in polys for pt in p if pt[0] not in XS or pt[1] not in YS]
        if off:
            raise fe.FitError('%r off the grid: %s' % (ch, off))
        glyphs[code] = polys
    return rows, glyphs


def main():
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    global HERSHEY
    if len(sys.argv) > 2:
        HERSHEY = sys.argv[2]
    rows, glyphs = build(sys.argv[1])
    segs = {c: fit.segments(p) for c, p in glyphs.items()}
    segs = {c: [(a[0], a[1], b[0], b[1]) for a, b in s] for c, s in segs.items()}
    counts = {c: (rows[c].segments + rows[c].polylines) for c in range(32, 128)}
    fixed = {32: ('0', '0.7', '0', '0.7'), 127: ('0', '0.7', '0', '0.7')}

    def text(k):
        return vf_doc.stored_text(k, N, OWN)
    glyph_tables.write_glyph_set(
        OUT, symbol='kGlyphSet_CCADFont_VF_SANSSERIF', font_name='vf_sansserif', first=32, last=127,
        glyphs=segs, counts=counts, fixed_boxes=fixed, x_text=text, y_text=text,
        generator='tools/glyphs/sans/gen_sansserif.py',
        source_note='Grid 1/66; Hershey simplex (futural) where the shapes are open.')
    with open(os.path.join(HERE, 'rows', 'sansserif.txt'), 'w') as f:
        for c in sorted(glyphs):
            f.write('%d %s\n' % (c, ' | '.join(' '.join('%d,%d' % pt for pt in p) for p in glyphs[c])))


if __name__ == '__main__':
    main()
