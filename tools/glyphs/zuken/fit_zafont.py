#!/usr/bin/env python3
"""Fit the zafont lettering and write the zafont and _zafont glyph tables.

The design document gives zafont's segment count for every code, its metrics
on the 1/64 grid and ten glyphs in full.  The ten are used exactly as given;
every other glyph starts from the public-domain Hershey simplex drawing
(Debian package hershey-fonts-data, futural.jhf), whose thin single-stroke
sans-serif is the same kind of design.  Its dots become this design's filled
marks, a few glyphs get their single-stroke outline here, and ../fit_glyphs.py
brings each glyph to its segment count on the grid.

_zafont is zafont with every grid y lowered by 8, each value rounded by the
storage rule on its own.

usage: fit_zafont.py DOCUMENT.md [HERSHEY.jhf]
"""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.dirname(HERE))
import fit_glyphs as fit  # noqa: E402
import zuken_grid as zg  # noqa: E402

SCRIPT = 'tools/glyphs/zuken/fit_zafont.py'
HERSHEY = '/usr/share/hershey-fonts/futural.jhf'

# Hershey simplex y (down) -> grid y (up): descender 16 -> 2, baseline 9 -> 10,
# cap height -12 -> 55, the tallest brackets -16 -> 61.
Y_TEXT = fit.piecewise([(16, 2), (9, 10), (-12, 55), (-16, 61)])
# The figures stand on 8 and reach 55; the 7 one step higher.
Y_FIGURE = fit.piecewise([(9, 8), (-12, 55)])
Y_SEVEN = fit.piecewise([(9, 9), (-12, 55)])
X_SCALE = 2.45
X_CENTRE = 31

# Filled marks of this design, relative to the mark's centre.
SQUARE = [[(-2, 2), (2, 2), (2, -2), (-2, -2), (-2, 2), (2, -2)], [(2, 2), (-2, -2)]]
OCTAGON = [[(-3, 1), (-1, 3), (1, 3), (3, 1), (3, -1), (1, -3), (-1, -3), (-3, -1), (-3, 1), (3, 1)],
           [(-3, -1), (3, -1)]]
DOT_STROKE = [[(0, 1), (0, -1)]]
MARKS = {'.': OCTAGON, ',': OCTAGON, '!': SQUARE, ':': SQUARE, ';': SQUARE, '?': SQUARE,
         'i': DOT_STROKE, 'j': DOT_STROKE}

# Single-stroke outlines (Hershey units) where the simplex drawing has double
# lines or serifless forms that this design does not use.
OUTLINES = {
    'I': [[(-4, -12), (4, -12)], [(0, -12), (0, 9)], [(-4, 9), (4, 9)]],
    '[': [[(4, -16), (-3, -16), (-3, 16), (4, 16)]],
    ']': [[(-4, -16), (3, -16), (3, 16), (-4, 16)]],
    '{': [[(3, -16), (0, -13), (0, -3), (-3, 0), (0, 3), (0, 13), (3, 16)]],
    '`': [[(-2, -12), (1, -7)]],
    '}': [[(-3, -16), (0, -13), (0, -3), (3, 0), (0, 3), (0, 13), (-3, 16)]],
}
# Grid polylines used as they stand, where the design's own given glyphs
# fix the shape: the underline spans the cell; N takes the short flats of M;
# j has the short stem and low dot of i; ';' has the marks of ':' and ','
# the mark of '.', each with a tail.
GRID = {
    '_': [[(0, 3), (59, 3)]],
    'N': [[(13, 10), (13, 55), (15, 55), (48, 10), (50, 10), (50, 55)]],
    'j': [[(32, 31), (32, 8), (31, 5), (29, 3), (26, 2), (22, 2), (19, 3)], [(32, 40), (32, 38)]],
    ';': [[(28, 49), (32, 49), (32, 44), (28, 44), (28, 49), (32, 44)], [(32, 49), (28, 44)],
          [(28, 17), (32, 17), (32, 13), (28, 13), (28, 17), (32, 13)], [(32, 17), (28, 13)],
          [(32, 13), (32, 9), (28, 5)]],
    ',': [[(9, 13), (11, 15), (13, 15), (15, 13), (15, 11), (13, 9), (11, 9), (9, 11), (9, 13), (15, 13)],
          [(9, 11), (15, 11), (14, 6), (11, 3)]],
}
# Glyphs drawn after the zafont0 lettering (rows/zafont0.txt) where the
# simplex drawing is far richer than the count allows.
FROM_ZAFONT0 = {'@'}


def read_document(path):
    """Segment counts and the fully given rows of zafont."""
    text = open(path, encoding='utf-8').read()
    start = text.index('zafont and _zafont glyph sets\n')
    section = text[start:text.index('\n# ', start)]
    counts = {}
    for m in re.finditer(r'^\| 0x([2-7])_ \|((?:\s*\d+\s*\|){16})\s*$', section, re.M):
        values = [int(v) for v in m.group(2).split('|') if v.strip()]
        for low, v in enumerate(values):
            counts[int(m.group(1), 16) * 16 + low] = v
    given = {}
    for m in re.finditer(r'^\| 0x([0-9A-F]{2}) \|[^|]*\| ((?:\(\d+,\d+\)-\(\d+,\d+\) ?)+)\|', section, re.M):
        segs = [((int(a), int(b)), (int(c), int(d)))
                for a, b, c, d in re.findall(r'\((\d+),(\d+)\)-\((\d+),(\d+)\)', m.group(2))]
        given[int(m.group(1), 16)] = fit.strokes_of(segs)
    return counts, given


def split_marks(polylines):
    """Separate the small closed diamonds (Hershey dots) from the strokes:
    returns (strokes, mark centres)."""
    strokes, centres = [], []
    for p in polylines:
        if len(p) >= 5 and p[0] == p[4]:
            xs = [x for x, _ in p[:5]]
            ys = [y for _, y in p[:5]]
            if max(xs) - min(xs) <= 2 and max(ys) - min(ys) <= 2:
                centres.append(((min(xs) + max(xs)) / 2, (min(ys) + max(ys)) / 2))
                if len(p) > 5:
                    strokes.append(p[4:])
                continue
        strokes.append(p)
    return strokes, centres


def zafont0_rows():
    rows = {}
    with open(os.path.join(HERE, 'rows', 'zafont0.txt')) as f:
        for line in f:
            code, rest = line.split(' ', 1)
            rows[int(code)] = [[tuple(int(v) for v in pt.split(',')) for pt in pl.split()]
                               for pl in rest.split('/')]
    return rows


def source_of(code, hershey):
    ch = chr(code)
    if ch in GRID:
        return GRID[ch], []
    if ch in FROM_ZAFONT0:
        # zafont0 capitals: x 0..88, baseline 29, cap height 106.
        rows = zafont0_rows()[code]
        return fit.snap(fit.map_points(rows, lambda x: 7 + x * 48 / 88,
                                       lambda y: 10 + (y - 29) * 45 / 77)), []
    left, right, polylines = hershey[code]
    if ch in OUTLINES:
        polylines = OUTLINES[ch]
    fy = Y_TEXT
    if ch.isdigit():
        fy = Y_SEVEN if ch == '7' else Y_FIGURE
    centre = (left + right) / 2

    def fx(x):
        return min(59, max(0, X_CENTRE + (x - centre) * X_SCALE))
    strokes, centres = split_marks(polylines) if ch in MARKS else (polylines, [])
    grid_strokes = fit.snap(fit.map_points(strokes, fx, fy))
    marks = []
    for cx, cy in centres:
        gx, gy = round(fx(cx)), round(fy(cy))
        marks.append([[(gx + dx, gy + dy) for dx, dy in p] for p in MARKS[ch]])
    return grid_strokes, marks


def fit_glyph(code, want, hershey):
    if chr(code) in GRID:
        return fit.fit(GRID[chr(code)], want)
    strokes, marks = source_of(code, hershey)
    fixed = sum(fit.segment_count(m) for m in marks)
    if fixed:
        strokes = fit.fit(strokes, want - fixed) if strokes else []
    else:
        strokes = fit.fit(strokes, want)
    # Stroke order of the source: the marks stand where the dots stood.
    ordered = []
    _, _, src = hershey[code]
    mark_iter = iter(marks)
    stroke_iter = iter(strokes)
    for p in src if chr(code) in MARKS else []:
        if len(p) >= 5 and p[0] == p[4] and max(x for x, _ in p[:5]) - min(x for x, _ in p[:5]) <= 2:
            ordered.extend(next(mark_iter))
            if len(p) > 5:
                ordered.append(next(stroke_iter))
        else:
            ordered.append(next(stroke_iter))
    if chr(code) not in MARKS:
        ordered = strokes
    return ordered


def main():
    if len(sys.argv) not in (2, 3):
        raise SystemExit(__doc__)
    counts, given = read_document(sys.argv[1])
    hershey = fit.load_hershey(sys.argv[2] if len(sys.argv) == 3 else HERSHEY)
    if sorted(counts) != list(range(32, 128)) or len(given) != 10:
        raise SystemExit('document tables not found (%d counts, %d rows)' % (len(counts), len(given)))
    rows = {}
    for code in range(33, 127):
        if code in given:
            rows[code] = given[code]
        else:
            try:
                rows[code] = fit_glyph(code, counts[code], hershey)
            except fit.FitError as e:
                raise SystemExit('code %d %s: %s' % (code, chr(code), e))
        if fit.segment_count(rows[code]) != counts[code]:
            raise SystemExit('code %d: %d segments, want %d' % (code, fit.segment_count(rows[code]), counts[code]))
    drawn = {}
    for code, p in rows.items():
        key = tuple(map(tuple, p))
        if key in drawn:
            raise SystemExit('codes %d and %d draw the same glyph' % (drawn[key], code))
        drawn[key] = code
    box = fit.bbox([p for pls in rows.values() for p in pls])
    print('ink box x %d..%d y %d..%d' % box)

    root = zg.repo_root()
    with open(os.path.join(HERE, 'rows', 'zafont.txt'), 'w') as f:
        for code in range(33, 127):
            f.write('%d %s\n' % (code, ' / '.join(' '.join('%d,%d' % q for q in p) for p in rows[code])))
    low = {c: [[(x, y - 8) for x, y in p] for p in pls] for c, pls in rows.items()}
    out = os.path.join(root, 'fonts', 'glyphs')
    zg.write_glyph_table(os.path.join(out, 'zuken_zafont.cpp'), 'kGlyphSet_CCADFont_VF_ZUKEN1', 'zafont',
                         SCRIPT, rows, zg.rule_sixty_fourths())
    zg.write_glyph_table(os.path.join(out, 'zuken_zafont_low.cpp'), 'kGlyphSet_CCADFont_VF_ZUKEN2', '_zafont',
                         SCRIPT, low, zg.rule_sixty_fourths())
    print('wrote fonts/glyphs/zuken_zafont.cpp and zuken_zafont_low.cpp')


if __name__ == '__main__':
    main()
