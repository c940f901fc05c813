#!/usr/bin/env python3
"""Write the vf_script and vf_scriptbold glyph tables
(fonts/glyphs/script_regular.cpp, fonts/glyphs/script_bold.cpp).

The design document gives, per code, the segment and polyline counts, the
box on the 1/76 grid and the first and last point of every polyline, a few
glyphs in full, the polylines that glyphs share and the stored decimal of
every grid step.  Glyphs given in full (or fixed by their remarks) are the
grid rows below; every other glyph starts from the public-domain Hershey
script drawing of the same hand (Debian package hershey-fonts-data:
scripts.jhf for the single-stroke weight, scriptc.jhf for the doubled one)
and is brought to its numbers by fit_ends.py.

usage: gen_script.py DOCUMENT.md [HERSHEY_DIR]
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.dirname(HERE))
import fit_ends as fe  # noqa: E402
import fit_glyphs as fit  # noqa: E402
import glyph_tables  # noqa: E402
import vf_doc  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
HERSHEY_DIR = '/usr/share/hershey-fonts'
N = 76
CUT = [13, 20, 27, 32, 34, 39, 41, 46, 48, 51, 53, 55, 58, 60, 62, 70, 72, 74]


def own_values(cut_steps, extra):
    own = {k: vf_doc.decimal4(k, N, cut=True) for k in cut_steps}
    own.update(extra)
    return own


def moved(text, dx, dy):
    return ' | '.join(' '.join('%d,%d' % (x + dx, y + dy) for x, y in p)
                      for p in vf_doc.polylines_text(text))


def mirrored(text, axis2):
    """x -> axis2 - x, point for point."""
    return ' | '.join(' '.join('%d,%d' % (axis2 - x, y) for x, y in p)
                      for p in vf_doc.polylines_text(text))


# ---------------------------------------------------------------- vf_script
S_DOT = '16,28 15,26 16,24 17,26 16,28'
S_DOT2 = '16,52 15,50 16,48 17,50 16,52'
S_COMMA = '17,26 16,24 15,26 16,28 17,26 17,22 16,18 15,16'
SCRIPT_GRID = {
    '!': S_DOT + ' | 16,66 16,38',
    '"': '17,66 17,52 | 29,66 29,52',
    '%': '17,16 41,62 33,60 25,62 19,60 17,56 19,52 23,50 27,52 28,56 25,62'
         ' | 46,28 42,28 38,26 36,22 37,18 40,14 44,14 48,16 49,20 49,24 46,28',
    '@': '43,40 40,38 36,38 33,40 33,46 35,48 39,50 42,50 43,48 | 43,40 43,52'
         ' | 48,28 44,26 38,24 32,24 27,26 23,30 21,36 21,44 23,52 27,58 32,62 38,64 44,64 49,62 52,58 53,52'
         ' 53,46 52,42 50,38 47,36 45,38 43,40',
    '#': '33,74 23,10 | 46,74 37,10 | 48,28 14,28 | 53,48 19,48',
    '*': '22,28 42,56 | 42,28 22,56 | 45,42 19,42',
    '+': '19,42 49,42 | 34,60 34,24',
    ',': S_COMMA,
    '-': '20,42 49,42',
    '.': S_DOT,
    '/': '41,74 14,10',
    '1': '27,58 32,62 37,66 37,24',
    '4': '30,66 30,24 | 30,66 15,38 37,38',
    '7': '16,66 37,66 22,24',
    ':': S_DOT + ' | ' + S_DOT2,
    ';': S_DOT2 + ' | ' + S_COMMA,
    '<': '35,16 11,42 35,66',
    '=': '20,36 49,36 | 20,48 49,48',
    '>': '14,14 35,40 14,64',
    'C': '29,54 29,52 30,50 33,50 36,52 37,56 37,60 36,64 33,66 29,66 24,64 21,60 18,54 17,50 15,42 15,34'
         ' 17,28 18,26 21,24 24,24 29,26 32,30 33,34',
    'N': '18,52 15,54 14,58 14,60 15,64 18,66 19,66 22,64 24,60 24,56 22,46 21,38 18,24'
         ' | 21,38 25,54 28,62 30,64 32,66 35,66 38,64 40,60 40,56 38,46 35,32 35,26 37,24 38,24 41,26'
         ' 42,28 45,34',
    'T': '22,54 19,54 17,56 15,60 17,64 20,66 24,66 29,64 33,64 35,66'
         ' | 29,64 27,50 24,38 22,30 19,26 17,24 14,24 12,26 10,30 10,34 12,36 14,36 17,34',
    '[': '33,10 19,10 19,74 33,74',
    '\\': '13,74 41,10',
    ']': '19,10 33,10 33,74 19,74',
    '^': '33,50 23,60 13,50',
    '_': '43,6 12,6',
    'l': '6,34 8,40 11,50 11,54 12,60 12,64 11,66 10,64 9,60 8,52 7,38 7,26 8,24 9,24 11,26 11,28 13,34',
    'y': '9,34 11,42 9,30 9,26 10,24 13,24 15,26 17,30 20,36'
         ' | 21,42 14,6 13,2 10,0 9,2 9,6 10,12 14,18 17,22 20,24 24,28 27,34',
    '{': '33,6 29,8 27,12 27,36 20,40 27,44 27,64 29,70 33,70',
    '|': '13,74 13,10',
    '}': '21,6 25,8 27,12 27,36 33,40 27,44 27,64 25,70 21,70',
    '~': '33,58 27,50 19,58 13,50',
}
S_IJ_DOT = '8,52 8,50 9,50 9,52 8,52'
# polyline index -> grid row, the rest of the glyph fitted around it
SCRIPT_FIXED = {
    '?': {1: '24,28 23,26 24,24 26,26 24,28'},
    'i': {1: S_IJ_DOT},
    'j': {1: S_IJ_DOT},
}
# polyline index -> (character, its polyline index): polylines two glyphs share
SCRIPT_SHARE = {
    'H': {1: ('K', 0)},
    'u': {0: ('y', 0)},
    'q': {0: ('g', 0, 'droplast')},
}
# polyline index -> (head, tail), each (character, polyline index, points) or
# None: a polyline that begins or ends with points of another glyph
SCRIPT_SPLICE = {
    'U': {0: (('N', 0, 10), None), 1: (None, ('N', 1, 7))},
    'Y': {0: (('V', 0, 13), None)},
    'a': {0: (('d', 0, 13), ('d', 1, 8))},
    'g': {1: (None, ('y', 1, 11))},
}
# glyphs made from another one
# (none: the right parenthesis's box, x 15 to 25, is not the mirror image of
# the left one's, x 16 to 25, so both are fitted on their own)
SCRIPT_DERIVED = {}

# ------------------------------------------------------------ vf_scriptbold
B_SQUARE = '16,28 16,26 18,26 18,28 16,28'
B_RING = '16,30 15,28 15,26 16,24 18,24 19,26 19,28 18,30 16,30'
B_DOT = B_SQUARE + ' | ' + B_RING
B_APOS = ('16,64 16,62 18,62 18,64 16,64 | 18,60 19,58'
          ' | 19,62 18,60 16,60 15,62 15,64 16,66 18,66 19,64 19,58 18,54 15,52 | 19,62 18,54')
B_COMMA = moved(B_APOS, 0, -36)
B_COMMA_P = B_COMMA.split(' | ')
B_SLASH = '41,74 43,74 15,10 | 41,74 13,10 15,10'
B_IJ_DOT = '10,54 9,52 10,50 11,52 10,54'
B_L = ('6,34 8,40 9,48 | 12,66 7,30 7,26 8,24 10,26 11,28 13,34 | 13,66 8,30 8,26 8,24')
B_L_P = B_L.split(' | ')
BOLD_GRID = {
    '!': B_DOT + ' | 16,66 16,38 18,38 | 16,66 18,66 18,38',
    '"': moved(B_APOS, 2, 0) + ' | ' + moved(B_APOS, 10, 0),
    '#': '14,32 14,30 47,30 47,32 14,32 | 14,48 14,46 47,46 47,48 14,48'
         ' | 23,66 23,10 25,10 25,66 23,66 | 36,66 36,10 38,10 38,66 36,66',
    "'": B_APOS,
    '%': '15,16 43,66 34,60 29,60 20,66 | 17,16 43,64'
         ' | 17,64 16,62 16,56 17,54 21,54 22,56 22,62 21,64 17,64'
         ' | 17,66 14,62 14,56 17,52 21,52 24,56 24,62 21,66 17,66'
         ' | 37,26 35,24 35,20 36,18 40,18 41,20 41,24 40,26 37,26'
         ' | 37,28 34,26 33,20 35,16 40,16 43,20 43,24 40,28 37,28',
    '@': '31,40 28,38 24,38 21,40 20,44 22,48 26,50 29,48 31,46 | 31,40 31,50 | 33,36 32,44 31,50'
         ' | 35,28 30,26 24,26 19,28 15,32 13,36 12,42 13,48 15,52 19,58 24,60 29,62 33,62 36,60 38,56 39,50'
         ' 39,44 38,40 36,38 34,38 31,40 | 35,28 15,32 13,48 29,62 39,50 36,36',
    '*': '14,50 29,38 | 14,50 19,48 24,44 29,38 | 14,50 19,44 24,40 29,38'
         ' | 22,56 22,32 | 22,56 21,48 21,40 22,32 | 22,56 23,48 23,40 22,32'
         ' | 29,50 14,38 | 29,50 24,48 19,44 14,38 | 29,50 24,44 19,40 14,38',
    '+': '18,42 49,42 | 34,60 34,24',
    ',': B_COMMA,
    '-': '16,42 49,42',
    '.': B_DOT,
    '/': B_SLASH,
    '0': '20,28 25,26 28,26 33,28 | 21,64 18,58 17,48 17,42 18,32 21,26'
         ' | 25,66 20,64 17,58 15,48 15,42 17,32 20,26 25,24 28,24 33,26 36,32 37,42 37,48 36,58 33,64'
         ' 28,66 25,66 | 31,26 34,32 36,42 36,48 34,58 31,64 | 33,62 28,64 25,64 20,62',
    '1': '25,58 29,60 35,66 35,24 | 25,58 25,56 29,58 33,62 33,24 35,24',
    '4': '16,36 37,36 37,34 | 30,60 16,34 | 30,60 30,24 31,24 | 31,66 31,24 | 31,66 14,34 37,34',
    '7': '15,66 15,64 36,64 | 15,66 37,66 21,24 | 36,66 20,24 21,24',
    ':': B_DOT + ' | ' + moved(B_DOT, 0, 22),
    ';': B_COMMA_P[0] + ' | ' + moved(B_DOT, 0, 22) + ' | ' + ' | '.join(B_COMMA_P[1:]),
    '<': '45,12 13,42 45,74 | 45,14 15,42 45,72',
    '=': '16,36 47,36 47,34 | 16,36 16,34 47,34 | 16,52 47,52 47,50 | 16,52 16,50 47,50',
    '>': '16,12 45,42 16,74 | 16,14 44,42 16,72',
    'I': '27,62 24,56 21,46 19,36 17,32 15,26 12,24'
         ' | 29,54 27,50 23,48 19,48 16,50 15,54 15,58 16,62 19,64 24,66 29,66 27,62 25,58 23,46 20,34'
         ' 19,30 16,26 12,24 10,24 8,26 8,30 10,32 11,30 10,28',
    'T': '22,54 20,50 18,48 15,48 14,52 14,56 15,60 18,64 22,66 33,66 31,64 29,62 28,56 25,40 24,34 23,30'
         ' 20,26 16,24 14,24 11,26 10,28 10,30 11,32 12,30 11,28 | 24,66 29,64 31,64'
         ' | 29,62 28,58 25,48 23,36 22,32 19,26 16,24',
    '[': '23,72 11,72 11,12 23,12 23,14 13,14 13,70 23,70 23,72',
    ']': '11,72 23,72 23,12 11,12 11,14 21,14 21,70 11,70 11,72',
    '\\': mirrored(B_SLASH, 56),
    '^': '13,50 29,66 45,50 29,62 13,50',
    '_': '14,14 14,12 47,12 47,14 14,14',
    '`': '15,62 16,60 18,60 19,62 19,64 18,66 16,66 15,64 15,58 16,54 19,52 | 15,62 16,54 | 16,60 15,58'
         ' | 18,64 18,62 16,62 16,64 18,64',
    'l': B_L,
    'o': '14,42 12,38 10,34 10,28 13,24 | 17,42 14,42 12,40 10,38 9,34 9,30 10,26 13,24 15,24 18,26 19,28'
         ' 20,32 20,36 19,40 17,42 15,40 15,36 17,32 19,30 22,30 24,32 25,34',
    't': B_L_P[0] + ' | 8,50 13,50 | ' + ' | '.join(B_L_P[1:]),
    '{': '31,74 25,72 23,66 23,46 21,42 14,40 21,38 23,34 23,12 25,8 31,6 27,10 25,14 25,34 23,40 25,46'
         ' 25,66 27,70 31,74',
    '|': '16,74 16,8 17,8 17,74 16,74',
    '}': '14,74 20,72 22,66 22,46 24,42 31,40 24,38 22,34 22,12 20,8 14,6 18,10 20,14 20,34 22,40 20,46'
         ' 20,66 18,70 14,74',
    '~': '15,44 13,44 19,50 27,48 39,54 41,54 35,48 25,44 15,44',
}
BOLD_FIXED = {
    '$': {2: '27,70 27,10 28,10 28,70 27,70', 3: '37,70 37,10 39,10 39,70 37,70'},
    '?': {3: '24,28 24,26 26,26 26,28 24,28', 4: '24,30 23,28 23,26 24,24 26,24 28,26 28,28 26,30 24,30',
          5: '24,46 24,38 26,38 26,46'},
    'i': {2: B_IJ_DOT},
    'j': {2: B_IJ_DOT},
}
BOLD_SHARE = {
    'd': {0: ('a', 0), 1: ('a', 1)},
    'g': {0: ('a', 0), 1: ('a', 1)},
    'u': {2: ('a', 2), 3: ('a', 3)},
    'y': {0: ('u', 0), 1: ('u', 1), 2: ('g', 2), 3: ('g', 3)},
    'q': {0: ('a', 0), 1: ('a', 1, 'droplast')},
    'b': {0: ('k', 0)},
    'h': {0: ('p', 0), 1: ('p', 1), 3: ('p', 4), 2: ('k', 3), 4: ('k', 4)},
    'c': {0: ('e', 1)},
}

FONTS = {
    'script': dict(
        titles=('Script font', 'Script glyphs of codes 80 to 126'), hershey='scripts.jhf',
        upright='futural.jhf',
        xs=[x for x in range(0, 64) if x != 61], ys=[y for y in range(0, 75, 2) if y not in (68, 72)],
        own=own_values([k for k in CUT if k != 72], {57: '0.7499', 64: '0.8420'}),
        grid=SCRIPT_GRID, fixed=SCRIPT_FIXED, share=SCRIPT_SHARE, derived=SCRIPT_DERIVED,
        splice=SCRIPT_SPLICE,
        out='script_regular.cpp', symbol='kGlyphSet_CCADFont_VF_SCRIPT', name='vf_script'),
    'scriptbold': dict(
        titles=('Script bold font', 'Script bold glyphs of codes 80 to 126'), hershey='scriptc.jhf',
        upright='futuram.jhf',
        xs=[0] + list(range(2, 51)) + [53], ys=[y for y in range(0, 75, 2) if y != 4],
        own=own_values([k for k in CUT if k not in (51, 55, 57, 64)], {64: '0.8420'}),
        grid=BOLD_GRID, fixed=BOLD_FIXED, share=BOLD_SHARE, derived={}, splice={},
        out='script_bold.cpp', symbol='kGlyphSet_CCADFont_VF_SCRIPTBOLD', name='vf_scriptbold'),
}


def hershey_up(polylines):
    return [[(x, -y) for x, y in p] for p in polylines]


def build(doc, font, hershey_dir):
    fdef = FONTS[font]
    text = open(doc, encoding='utf-8').read()
    rows = {}
    for title in fdef['titles']:
        rows.update(vf_doc.glyph_rows(vf_doc.section(text, title)))
    hershey = fit.load_hershey(os.path.join(hershey_dir, fdef['hershey']))
    # The digits and signs of this hand stand upright: they start from the
    # Hershey sans-serif of the same weight.
    upright = fit.load_hershey(os.path.join(hershey_dir, fdef['upright']))
    for code in range(33, 65):
        hershey[code] = upright[code]
    glyphs = {}
    pending = [c for c in range(33, 127)]
    while pending:
        progressed = False
        for code in list(pending):
            ch = chr(code)
            row = rows[code]
            deps = [s[0] for s in fdef['share'].get(ch, {}).values()]
            deps += [part[0] for ends in fdef['splice'].get(ch, {}).values() for part in ends if part]
            if ch in fdef['derived']:
                deps.append('(')
            if any(ord(d) not in glyphs for d in deps):
                continue
            try:
                glyphs[code] = make(ch, row, fdef, hershey, glyphs)
            except fe.FitError as e:
                raise SystemExit('%s %r: %s' % (font, ch, e))
            pending.remove(code)
            progressed = True
        if not progressed:
            raise SystemExit('circular shares')
    return rows, glyphs


def make(ch, row, fdef, hershey, glyphs):
    code = ord(ch)
    if ch in fdef['grid']:
        polys = vf_doc.polylines_text(fdef['grid'][ch])
    elif ch == '$' and fdef['name'] == 'vf_scriptbold':
        polys = bold_dollar(hershey[code][2], fdef) + vf_doc.polylines_text(
            ' | '.join(fdef['fixed']['$'][i] for i in (2, 3)))
    elif ch in fdef['derived']:
        polys = vf_doc.polylines_text(fdef['derived'][ch]({k: rows_text(glyphs[ord(k)])
                                                          for k in '(' if ord(k) in glyphs}))
    else:
        fixed = {i: vf_doc.polylines_text(t)[0] for i, t in fdef['fixed'].get(ch, {}).items()}
        for i, share in fdef['share'].get(ch, {}).items():
            p = list(glyphs[ord(share[0])][share[1]])
            if len(share) > 2 and share[2] == 'droplast':
                p = p[:-1]
            fixed[i] = p
        src = hershey_up(hershey[code][2])
        polys = fe.fit_ends(src, row.segments, row.polylines, row.box, fdef['xs'], fdef['ys'],
                            row.ends, fixed)
    fe.check(polys, row.segments, row.polylines, row.box, row.ends)
    off = [pt for p in polys for pt in p if pt[0] not in fdef['xs'] or pt[1] not in fdef['ys']]
    if off:
        raise fe.FitError('off the grid: %s' % off)
    if ch in fdef['splice']:
        polys = splice(polys, fdef['splice'][ch], row, fdef, glyphs)
    return polys


def splice(polys, parts, row, fdef, glyphs):
    """Give polylines the head or tail points they share with another glyph:
    the fitted points between are kept where they lie beyond the shared
    part, then the glyph is brought back to its segment count."""
    polys = [list(p) for p in polys]
    fixed_counts = {}
    for i, (head, tail) in parts.items():
        p = polys[i]
        h = list(glyphs[ord(head[0])][head[1]][:head[2]]) if head else []
        t = list(glyphs[ord(tail[0])][tail[1]][-tail[2]:]) if tail else []
        lo = 1 + min(range(len(p)), key=lambda k: fe._dist(p[k], h[-1])) if h else 1
        hi = min(range(len(p)), key=lambda k: fe._dist(p[k], t[0])) if t else len(p) - 1
        middle = p[lo:hi] if lo < hi else []
        q = (h or [p[0]]) + middle + (t or [p[-1]])
        polys[i] = fe.dedupe([q])[0]
        fixed_counts[i] = (len(h), len(t))
    # back to the segment count: only points outside the shared parts move
    n = row.segments
    while fit.segment_count(polys) != n:
        best = None
        grow = fit.segment_count(polys) < n
        for i, p in enumerate(polys):
            nh, nt = fixed_counts.get(i, (1, 1))
            lo, hi = max(nh, 1), len(p) - max(nt, 1)
            if grow:
                for j in range(max(lo - 1, 0), min(hi, len(p) - 1)):
                    mid = fe._grid_mid(p[j], p[j + 1], fdef['xs'], fdef['ys'])
                    if mid is not None:
                        d = fe._dist(p[j], p[j + 1])
                        if best is None or d > best[0]:
                            best = (d, i, j + 1, mid)
            else:
                for j in range(lo, hi):
                    if p[j - 1] == p[j + 1]:
                        continue
                    d = fit._deviation(p[j - 1], p[j], p[j + 1])
                    if best is None or d < best[0]:
                        best = (d, i, j, None)
        if best is None:
            raise fe.FitError('cannot splice to %d segments' % n)
        _, i, j, mid = best
        if grow:
            polys[i].insert(j, mid)
        else:
            del polys[i][j]
    fe.check(polys, row.segments, row.polylines, row.box, row.ends)
    return polys


def bold_dollar(source, fdef):
    """The S of the bold dollar sign: the Hershey S from its lower-left end to
    its upper-right end, drawn twice, the second line two steps to the right
    between the shared ends."""
    s = max(source, key=len)[::-1]
    x0, x1, y0, y1 = fit.bbox([s])
    main = [(18 + (x - x0) * 27 / (x1 - x0), 16 + (y1 - y) * 48 / (y1 - y0)) for x, y in s]
    snapped = [(fe.nearest(x, fdef['xs']), fe.nearest(y, fdef['ys'])) for x, y in main]
    first = fe.fit_ends([main], 19, 1, fit.bbox([snapped]), fdef['xs'], fdef['ys'],
                        [((18, 26), (45, 56))])[0]
    second = [first[0]] + [(fe.nearest(x + 2, fdef['xs']), y) for x, y in first[1:-1]] + [first[-1]]
    k = max(range(1, len(second) - 1), key=lambda i: second[i][0])
    second[k] = (47, second[k][1])
    return [first, second]


def rows_text(polys):
    return ' | '.join(' '.join('%d,%d' % pt for pt in p) for p in polys)


def write(font, rows, glyphs):
    fdef = FONTS[font]
    segs = {c: [(a[0], a[1], b[0], b[1]) for a, b in fit.segments(p)] for c, p in glyphs.items()}
    counts = {c: rows[c].segments + rows[c].polylines for c in range(32, 128) if c in rows}
    counts[127] = 0
    fixed = {32: ('0', '0.7', '0', '0.7'), 127: ('0', '0.7', '0', '0.7')}

    def text(k):
        return vf_doc.stored_text(k, N, fdef['own'])
    glyph_tables.write_glyph_set(
        os.path.join(ROOT, 'fonts', 'glyphs', fdef['out']), symbol=fdef['symbol'], font_name=fdef['name'],
        first=32, last=127, glyphs=segs, counts=counts, fixed_boxes=fixed, x_text=text, y_text=text,
        generator='tools/glyphs/script/gen_script.py',
        source_note='Grid 1/76; Hershey %s where the shapes are open.' % fdef['hershey'])
    os.makedirs(os.path.join(HERE, 'rows'), exist_ok=True)
    with open(os.path.join(HERE, 'rows', font + '.txt'), 'w') as f:
        for c in sorted(glyphs):
            f.write('%d %s\n' % (c, rows_text(glyphs[c])))


def main():
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    hershey_dir = sys.argv[2] if len(sys.argv) > 2 else HERSHEY_DIR
    for font in FONTS:
        rows, glyphs = build(sys.argv[1], font, hershey_dir)
        write(font, rows, glyphs)


if __name__ == '__main__':
    main()
