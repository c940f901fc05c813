#!/usr/bin/env python3
"""Write the vf_sansserifbold glyph table (fonts/glyphs/sans_bold.cpp).

The design document gives the font's own count and box tables for codes 32
to 126 (used as they stand: neither follows from the glyphs), and per glyph
the segment and polyline counts and the box on the 1/100 grid, some glyphs in
full and the pieces glyphs share.  Glyphs given in full, or fixed by their
remarks, are the grid rows below; every other glyph starts from the
public-domain Hershey duplex sans-serif (Debian package hershey-fonts-data,
futuram.jhf), whose doubled strokes stand for this design's stroke outlines,
and is brought to its numbers by ../script/fit_ends.py.

usage: gen_sansserifbold.py DOCUMENT.md [futuram.jhf]
"""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), 'script'))
sys.path.insert(0, os.path.dirname(HERE))
import fit_ends as fe  # noqa: E402
import fit_glyphs as fit  # noqa: E402
import glyph_tables  # noqa: E402
import vf_doc  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
OUT = os.path.join(ROOT, 'fonts', 'glyphs', 'sans_bold.cpp')
HERSHEY = '/usr/share/hershey-fonts/futuram.jhf'
STEPS = [0, 3, 6, 9, 12, 15, 18, 21, 24, 27, 28, 30, 31, 33, 34, 36, 37, 39, 40, 42, 43, 45, 46, 48, 49,
         51, 52, 54, 56, 57, 58, 60, 62, 63, 65, 66, 67, 69, 71, 72, 74, 75, 77, 78, 80, 81, 83, 84, 86, 87,
         89, 90, 93, 95, 96, 99, 102, 104]
XS = STEPS
YS = [k for k in STEPS if k % 3 == 0]


def moved(text, fx, fy):
    return ' | '.join(' '.join('%d,%d' % (fx(x), fy(y)) for x, y in p)
                      for p in vf_doc.polylines_text(text))


def snapped_x(text):
    return ' | '.join(' '.join('%d,%d' % (fe.nearest(x, XS), y) for x, y in p)
                      for p in vf_doc.polylines_text(text))


DOT_O = '37,30 34,27 34,24 37,21 40,21 43,24 43,27 40,30 37,30'
DOT_S = '37,27 37,24 40,24 40,27 37,27'
DOT = DOT_O + ' | ' + DOT_S
# a comma: the dot's outline running on into the tail, the square, two fill lines
C_OUT = '43,27 40,30 37,30 34,27 34,24 37,21 40,21 43,24 43,18 40,12 34,9'
C_FILL = ['40,18 37,12', '43,15 40,12']
COMMA = ' | '.join([C_OUT, DOT_S] + C_FILL)
RAISED = ' | '.join(C_FILL + [DOT_S, C_OUT])   # the apostrophe's order
APOS = moved(RAISED, lambda x: x, lambda y: y + 54)
RING_O = ('49,84 43,81 37,75 34,69 31,60 31,45 34,36 37,30 43,24 49,21 62,21 67,24 74,30 77,36 80,45 80,60'
          ' 77,69 74,75 67,81 62,84 49,84 | 52,81 43,78 37,69 34,60 34,45 37,36 43,27 52,24 58,24 67,27'
          ' 74,36 77,45 77,60 74,69 67,78 58,81 52,81')
BOWL_A = ('67,54 62,60 56,63 46,63 40,60 34,54 31,45 31,39 34,30 40,24 46,21 56,21 62,24 67,30'
          ' | 67,54 56,60 46,60 40,57 37,54 34,45 34,39 37,30 40,27 46,24 56,24 67,30')
BOWL_B = snapped_x(moved(BOWL_A, lambda x: 105 - x if x != 67 else 37, lambda y: y))
I_BAR = '34,84 34,21 37,21 | 34,84 37,84 37,21'
# stem, the outer and the inner contour of the bowl, the stem's right edge
P_BOWL = ('34,84 34,21 37,21 37,51 | 34,84 62,84 69,81 74,72 74,63 71,57 67,54 62,51 37,51'
          ' | 37,81 62,81 67,78 71,72 71,63 67,57 62,54 37,54 | 37,81 37,54')
ARCH_N = ('37,51 43,60 49,63 58,63 65,60 71,51 71,21 67,21'
          ' | 37,51 43,57 49,60 58,60 62,57 67,51 67,21')


GRID = {
    '!': '37,84 37,42 40,42 | 37,84 40,84 40,42 | ' + DOT,
    '"': ' | '.join([snapped_x(moved(C_OUT, lambda x: x + 15, lambda y: y + 54)),
                     moved(C_OUT, lambda x: x, lambda y: y + 54), moved(DOT_S, lambda x: x, lambda y: y + 54)]
                    + [moved(f, lambda x: x, lambda y: y + 54) for f in C_FILL]
                    + [snapped_x(moved(f, lambda x: x + 15, lambda y: y + 54)) for f in C_FILL]
                    + [snapped_x(moved(DOT_S, lambda x: x + 15, lambda y: y + 54))]),
    '#': '65,90 65,15 67,15 67,90 65,90 | 28,66 28,63 83,63 83,66 28,66 | 43,90 43,15 46,15 46,90 43,90'
         ' | 28,42 28,39 83,39 83,42 28,42',
    "'": APOS,
    '*': '46,75 46,39 | 31,66 62,48 | 62,66 31,48',
    '%': '58,78 51,90 36,90 28,78 36,66 51,66 58,78'
         ' | 43,93 56,86 56,71 43,63 30,71 30,86 43,93 51,90 56,86 58,78 56,71 51,66 43,63 36,66 30,71 28,78'
         ' 30,86 36,90 43,93'
         ' | 89,27 81,39 66,39 58,27 66,15 81,15 89,27'
         ' | 74,42 87,34 87,18 74,12 60,18 60,34 74,42 81,39 87,34 89,27 87,18 81,15 74,12 66,15 60,18 58,27'
         ' 60,34 66,39 74,42'
         ' | 28,12 84,87 72,84 60,87 49,90 | 31,12 89,90',
    '+': '58,75 58,24 62,24 | 58,75 62,75 62,24 | 34,51 34,48 86,48 | 34,51 86,51 86,48',
    ',': COMMA,
    '-': '34,51 34,48 86,48 | 34,51 86,51 86,48',
    '.': DOT,
    '/': '83,96 86,96 31,0 | 83,96 28,0 31,0',
    '1': '40,72 49,81 52,84 56,84 56,21 | 40,72 40,69 52,78 52,21 56,21',
    '4': '62,84 31,39 31,36 77,36 | 65,84 65,39 77,39 | 62,75 40,39 | 62,36 62,21 | 65,36 65,21',
    '7': '31,84 74,84 74,81 43,21 | 71,81 40,21 | 31,84 31,81 71,81',
    ':': moved(DOT, lambda x: x, lambda y: y + 33) + ' | ' + DOT,
    ';': moved(DOT, lambda x: x, lambda y: y + 33) + ' | ' + COMMA,
    '<': '86,6 28,48 83,96 | 86,12 34,48 83,90',
    '=': '34,63 34,60 86,60 | 34,63 86,63 86,60 | 34,39 34,36 86,36 | 34,39 86,39 86,36',
    '>': '28,12 80,48 31,90 | 28,6 86,48 31,96',
    'A': '31,21 28,21 52,84 | 31,21 52,75 | 52,84 77,21 74,21 | 52,75 74,21 | 40,39 65,39 | 37,36 67,36',
    'D': '34,84 34,21 | 37,81 37,24 | 34,84 56,84 65,81 71,75 75,66 77,57 77,48 75,39 71,30 65,24 56,21 34,21'
         ' | 37,81 56,81 63,78 69,72 72,66 74,57 74,48 72,39 69,33 63,27 56,24 37,24',
    'E': '34,84 34,21 71,21 | 37,24 71,24 71,21 | 37,24 37,51 | 65,51 37,51 | 37,54 65,54'
         ' | 37,54 37,81 71,81 | 34,84 71,84 | 71,81 71,84',
    'H': '34,84 34,21 | 34,84 37,84 37,21 34,21 | 77,84 74,84 74,21 77,21 | 77,84 77,21 | 37,54 74,54'
         ' | 37,51 74,51',
    'I': I_BAR,
    'O': RING_O,
    'Q': RING_O + ' | 58,30 74,15 77,15 | 58,30 62,30 77,15',
    'P': P_BOWL,
    'R': P_BOWL.replace('62,', '58,') + ' | 52,51 71,21 74,21 | 56,51 74,21',
    'U': '34,84 34,36 36,30 40,24 49,21 62,21 71,24 75,30 77,36 77,84'
         ' | 34,84 37,84 37,36 40,30 46,27 52,24 58,24 65,27 71,33 74,39 74,84 77,84',
    'W': '28,84 31,84 46,30 | 28,84 46,21 | 62,84 46,21 | 46,30 62,75 | 62,84 77,21 | 62,75 77,30'
         ' | 93,84 95,84 77,21 | 93,84 77,30',
    'Y': '28,84 31,84 52,54 | 28,84 49,54 49,21 52,21 52,54 74,84 | 71,84 74,84 | 71,84 49,54',
    'c': '67,54 62,60 56,63 46,63 40,60 34,54 31,45 31,39 34,30 40,24 46,21 56,21 62,24 67,30'
         ' | 67,54 65,51 62,57 56,60 46,60 40,57 37,54 34,45 34,39 37,30 40,27 46,24 56,24 62,27 65,33 67,30',
    'e': '34,42 67,42 67,54 62,60 56,63 46,63 40,60 34,54 31,45 31,39 34,30 40,24 46,21 56,21 62,24 67,30'
         ' | 34,45 65,45 65,51 62,57 56,60 46,60 40,57 37,54 34,48 34,39 37,30 40,27 43,24 46,24 56,24 62,27'
         ' 65,33 67,30',
    'f': '56,84 56,81 49,81 43,78 | 46,81 43,72 43,21 40,21 | 56,84 49,84 43,81 40,75 40,21'
         ' | 31,63 31,60 52,60 | 31,63 52,63 52,60',
    'g': '67,63 71,63 71,18 67,9 62,3 56,0 46,0 40,3 34,9 | 67,63 67,18 65,12 60,6 54,3 46,3 40,6 37,9 34,9'
         ' | ' + BOWL_A,
    'k': I_BAR + ' | 67,63 71,63 37,30 | 67,63 37,33 | 46,42 65,21 71,21 | 49,45 71,21',
    'r': '34,63 34,21 37,21 | 34,63 37,63 37,21 | 37,45 40,54 46,60 52,63 62,63'
         ' | 37,45 42,54 48,57 54,60 62,60 62,63',
    'u': '34,63 34,33 37,27 43,21 56,21 62,24 67,33 | 34,63 37,63 37,36 40,30 46,24 56,24 62,27 67,33'
         ' | 67,63 67,21 71,21 | 67,63 71,63 71,21',
    'w': '31,63 34,63 45,30 | 31,63 45,21 | 58,63 45,21 | 45,30 58,54 | 58,63 71,21 | 58,54 71,30'
         ' | 83,63 86,63 71,21 | 83,63 71,30',
    '~': '77,72 80,72 71,60 49,69 31,57 | 77,72 67,63 43,66 34,57 31,57',
    'T': '46,81 46,21 | 49,81 49,21 46,21 | 28,84 67,84 67,81 | 28,84 28,81 67,81',
    'V': '28,84 31,84 52,30 | 74,84 77,84 52,21 | 28,84 52,21 | 74,84 52,30',
    'X': '31,84 34,84 74,21 | 31,84 71,21 74,21 | 71,84 74,84 34,21 | 71,84 31,21 34,21',
    '[': '56,93 31,93 31,9 56,9 56,6 28,6 28,96 56,96 56,93',
    '\\': '31,96 28,96 83,0 | 31,96 86,0 83,0',
    ']': '28,93 52,93 52,9 28,9 28,6 56,6 56,96 28,96 28,93',
    '^': '28,60 49,69 71,60 49,78 28,60',
    '_': '28,9 28,6 95,6 95,9 28,9',
    '`': moved(APOS, lambda x: 77 - x, lambda y: y + 3),
    'a': '67,63 67,21 71,21 | 67,63 71,63 71,21 | ' + BOWL_A,
    'd': '67,84 67,21 71,21 | 67,84 71,84 71,21 | ' + BOWL_A,
    'q': '67,63 67,0 71,0 | 67,63 71,63 71,0 | ' + BOWL_A,
    'b': '34,84 34,21 37,21 | 34,84 37,84 37,21 | ' + BOWL_B,
    'p': '34,63 34,0 37,0 | 34,63 37,63 37,0 | ' + BOWL_B,
    'i': '34,84 31,81 31,78 34,75 37,75 40,78 40,81 37,84 34,84 | 34,81 34,78 37,78 37,81 34,81'
         ' | 34,63 34,21 37,21 | 34,63 37,63 37,21',
    'j': '34,84 31,81 31,78 34,75 37,75 40,78 40,81 37,84 34,84 | 34,81 34,78 37,78 37,81 34,81'
         ' | 34,63 34,0 37,0 | 34,63 37,63 37,0',
    'l': I_BAR,
    'n': '34,63 34,21 37,21 | 34,63 37,63 37,21 | ' + ARCH_N,
    'h': '34,84 34,21 37,21 | 34,84 37,84 37,21 | ' + ARCH_N,
    'o': '46,63 40,60 34,54 31,45 31,39 34,30 40,24 46,21 56,21 62,24 67,30 71,39 71,45 67,54 62,60 56,63'
         ' 46,63 | 46,60 40,57 37,54 34,45 34,39 37,30 40,27 46,24 56,24 62,27 65,30 67,39 67,45 65,54'
         ' 62,57 56,60 46,60',
    't': '37,84 37,21 40,21 | 37,84 40,84 40,21 | 28,63 28,60 49,60 | 28,63 49,63 49,60',
    'v': '28,63 31,63 46,27 | 62,63 65,63 46,21 | 28,63 46,21 | 62,63 46,27',
    'y': '28,63 31,63 46,27 | 62,63 65,63 46,21 37,0 | 28,63 46,21 | 62,63 46,27 34,0 37,0',
    'x': '31,63 34,63 67,21 | 31,63 65,21 67,21 | 65,63 67,63 34,21 | 65,63 31,21 34,21',
    '|': '40,93 43,93 43,6 40,6 40,93',
    '{': '58,9 52,12 49,18 49,45 31,51 49,57 49,84 52,90 58,93'
         ' | 58,9 58,12 54,15 52,21 52,42 49,48 37,51 49,54 52,60 52,81 54,87 58,90 58,93',
    '}': '34,9 40,12 43,18 43,45 62,51 43,57 43,84 40,90 34,93'
         ' | 34,9 34,12 37,15 40,21 40,42 43,48 56,51 43,54 40,60 40,81 37,87 34,90 34,93',
    'z': '31,63 67,63 | 37,24 67,63 | 37,24 67,24 67,21 | 31,21 67,21 | 31,21 62,60 31,60 | 31,63 31,60',
    'Z': '31,84 74,84 | 34,21 74,84 | 34,24 74,24 74,21 | 31,21 74,21 | 31,21 71,84 | 31,84 31,81 71,81',
    'l_': '',
}
del GRID['l_']
# "m" is "n" with a second arch and leg
GRID['m'] = GRID['n'] + (' | 71,51 77,60 83,63 93,63 99,60 104,51 104,21 102,21'
                          ' | 71,51 74,54 80,60 90,60 96,57 102,51 102,21')


# Outlines drawn as two polylines between the same two points.
ENDS = {ch: [e] * 2 for ch, e in {
    'S': ((74, 75), (31, 30)), '(': ((52, 96), (56, 0)), ')': ((31, 96), (34, 0)),
    'C': ((77, 69), (77, 36)), 'G': ((77, 69), (62, 48)), 'J': ((58, 84), (31, 36))}.items()}


def parse_tables(text):
    sec = vf_doc.section(text, 'Sans-serif bold font')
    counts = {}
    start = sec.index('Stroke count table')
    block = sec[start:sec.index('Box table', start)]
    for m in re.finditer(r'^- (\d+): ([\d, ]+)', block, re.M):
        for c in m.group(2).split(','):
            if c.strip():
                counts[int(c)] = int(m.group(1))
    boxes = {}
    start = sec.index('Box table')
    block = sec[start:sec.index('Glyph table', start)]
    for m in re.finditer(r'^- right ([\d.]+), top ([\d.]+): ([^(\n]+)', block, re.M):
        for part in m.group(3).split(','):
            nums = [int(v) for v in re.findall(r'\d+', part)]
            if not nums:
                continue
            for c in range(nums[0], nums[-1] + 1):
                boxes[c] = ('0.22', m.group(1), '-0.51', m.group(2))
    return counts, boxes


def hershey_up(polylines):
    return [[(x, -y) for x, y in p] for p in polylines]


def build(doc):
    text = open(doc, encoding='utf-8').read()
    rows = vf_doc.glyph_rows(vf_doc.section(text, 'Sans-serif bold font'))
    rows.update(vf_doc.glyph_rows(vf_doc.section(text, 'Sans-serif bold glyphs of codes 80 to 126')))
    counts, boxes = parse_tables(text)
    hershey = fit.load_hershey(HERSHEY)
    glyphs = {}
    for code in sorted(range(33, 127), key=lambda c: c == ord('$')):
        row = rows[code]
        ch = chr(code)
        if ch in GRID:
            polys = vf_doc.polylines_text(GRID[ch])
        elif ch == '$':
            s = glyphs[ord('S')]
            polys = [[(58, 93), (58, 12), (62, 12), (62, 93), (58, 93)]] + s + \
                    [[(43, 93), (43, 12), (46, 12), (46, 93), (43, 93)]]
        else:
            ends = ENDS.get(ch)
            src = hershey_up(hershey[code][2])
            polys = fe.fit_ends(src, row.segments, row.polylines, row.box, XS, YS, ends)
        try:
            fe.check(polys, row.segments, row.polylines, row.box)
            off = [pt for p in polys for pt in p
                   if pt[0] not in STEPS or pt[1] not in STEPS or (code >= 80 and pt[1] % 3)]
            if off:
                raise fe.FitError('off the grid: %s' % off)
        except fe.FitError as e:
            raise SystemExit('%r: %s' % (ch, e))
        glyphs[code] = polys
    return rows, counts, boxes, glyphs


def main():
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    global HERSHEY
    if len(sys.argv) > 2:
        HERSHEY = sys.argv[2]
    rows, counts, boxes, glyphs = build(sys.argv[1])
    if sorted(counts) != list(range(32, 127)) or sorted(boxes) != list(range(32, 127)):
        raise SystemExit('count or box table incomplete')
    segs = {c: [(a[0], a[1], b[0], b[1]) for a, b in fit.segments(p)] for c, p in glyphs.items()}

    def text(k):
        return vf_doc.stored_text(k, 100, {})
    glyph_tables.write_glyph_set(
        OUT, symbol='kGlyphSet_CCADFont_VF_SANSSERIFBOLD', font_name='vf_sansserifbold', first=32, last=126,
        glyphs=segs, counts=counts, fixed_boxes=boxes, boxes=boxes, x_text=text, y_text=text,
        generator='tools/glyphs/sans/gen_sansserifbold.py',
        source_note='Grid 1/100, own count and box tables; Hershey duplex (futuram) where the shapes are open.')
    with open(os.path.join(HERE, 'rows', 'sansserifbold.txt'), 'w') as f:
        for c in sorted(glyphs):
            f.write('%d %s\n' % (c, ' | '.join(' '.join('%d,%d' % pt for pt in p) for p in glyphs[c])))


if __name__ == '__main__':
    main()
