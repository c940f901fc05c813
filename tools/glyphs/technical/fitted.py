"""The technical glyph sets whose shapes are given partly or only by their
numbers (segments, strokes, box): each glyph is either taken from another
set where the two are the same drawing, written out where it is given in
full, or fitted from a source drawing with the shared fitter."""
import fit_glyphs as fg
import glyphlib
import tables
import tech_grid as tg
import techdoc as doc


def vf_std(t11, verify):
    import stdfont
    numbers = doc.box_table(doc.section(t11, 'vf_std font'))
    shared = stdfont.vf_spec()
    for code, entry in numbers.items():
        if shared[chr(code)] != entry:
            raise SystemExit('vf_std: code %d differs from the shared drawings\' numbers' % code)
    glyphs = {ord(c): s for c, s in stdfont.vf_std_drawings().items()}
    verify('std', glyphs, numbers, order=True)
    return ('std', 'CCADFont_VF_STD', tg.VF_STD, glyphs,
            'The lettering "vf_std": the drawings of "std" (tools/glyphs/mentor/stdfont.py) on the 1/66 grid.')


def build(t10, t11, *, mil, isom, verify):
    out = [vf_std(t11, verify), leroy(t11, mil, verify), vf_iso(t11, mil, verify),
           microfilm(t11, mil, verify), iso88591_p(t11, isom, verify), iges(t10, mil, verify)]
    return out


# ------------------------------------------------------------------ fitting

_HERSHEY = None


def hershey(ch):
    """Hershey simplex drawing of a character, y up."""
    global _HERSHEY
    if _HERSHEY is None:
        _HERSHEY = fg.load_hershey('/usr/share/hershey-fonts/futural.jhf')
    _, _, pls = _HERSHEY[ord(ch)]
    return [[(x, -y) for x, y in p] for p in pls]


def order_strokes(pls):
    """Strokes sorted by their first points (x, then y), each stroke turned
    round where it would otherwise start on the end of the one before."""
    pls = [list(p) for p in pls]
    for _ in range(len(pls) * 2 + 2):
        pls.sort(key=lambda p: p[0])
        bad = [k for k in range(1, len(pls)) if pls[k][0] == pls[k - 1][-1]]
        if not bad:
            return pls
        k = bad[0]
        for j in (k, k - 1):
            if pls[j][0] != pls[j][-1]:
                pls[j] = pls[j][::-1]
                break
        else:
            break
    return pls


def fit(font, code, src, n, s, box, order=True):
    """Fit src (polylines) to n segments in s strokes filling box."""
    errors = []
    attempts = [lambda: fg.fit(src, n, s, box)]
    # the ECAD generators' fitter resamples curves where the shared one cannot
    attempts.append(lambda: [list(map(tuple, p)) for p in glyphlib.fit_glyph(src, n, s, box)])
    for attempt in attempts:
        try:
            p = attempt()
        except Exception as e:  # noqa: BLE001 - try the next way of fitting
            errors.append(str(e))
            continue
        if order:
            p = order_strokes(p)
        segs = tables.segments(p)
        if (len(segs) == n and tables.chain_strokes(segs) == s and tables.bbox(p) == tuple(box)
                and not any(a == b for a, b in segs)):
            return p
        errors.append('numbers off')
    raise SystemExit('%s code %d %r: cannot fit (%s)' % (font, code, chr(code), '; '.join(errors)))


def src_of(code, *sources):
    """The first source drawing that has the character."""
    for s in sources:
        if code in s:
            return s[code]
    return hershey(chr(code))


def fill(font, numbers, glyphs, sources, order=True):
    """Fit every code of numbers that glyphs does not hold yet."""
    for code, (n, s, box) in sorted(numbers.items()):
        if code not in glyphs:
            glyphs[code] = fit(font, code, src_of(code, *sources), n, s, box, order)
    return glyphs


def same_values(font, glyphs, chars, rule):
    """The drawings a set takes from vf_mil_std must store as vf_mil_std does."""
    for c in chars:
        for p in glyphs[ord(c)]:
            for x, y in p:
                if rule.x(x) != tg.MIL.x(x) or rule.y(y) != tg.MIL.y(y):
                    raise SystemExit('%s %r: point %d,%d stores differently from vf_mil_std' % (font, c, x, y))


def pl(text):
    return doc.polylines(text)


# vf_leroy: 57 drawings of vf_mil_std; the telling glyphs given in full; the
# rest fitted from the vf_mil_std drawing of the same character.
LEROY_FROM_MIL = ('!#$&,:;@APU`abcdefghimnopqrsuwy{}~' + '"\'*-/1<=>HIN' + 'V[\\]^_ktvx|')
LEROY_GIVEN = {
    'M': '0,0 0,66 2,66 17,0 33,66 36,66 36,0',
    '4': '24,0 24,66 20,66 0,30 0,23 32,23',
    'j': '4,-18 6,-19 7,-19 9,-18 11,-15 12,-11 12,43 / 11,62 11,66 13,66 13,62 11,62',
    # the vf_mil_std full stop's segments, one polyline started elsewhere
    '.': '0,1 0,3 0,5 2,5 2,3 2,1 0,1 0,3 2,3 2,1 2,0 0,0 0,1',
    '?': '0,59 3,63 8,66 14,66 19,63 23,57 23,49 22,43 19,37 13,34 8,33 8,13 / 7,3 9,3 9,1 7,1 7,3'
         ' / 7,5 9,5 10,3 10,1 9,0 7,0 6,1 6,3 7,5',
    'K': '0,0 0,66 / 0,23 28,66 / 9,37 28,0',
    'Z': '0,66 30,66 0,0 30,0',
    'l': '8,0 8,66',
    'W': '0,66 10,0 11,0 21,66 32,0 33,0 43,66',
    '7': '0,66 29,66 28,64 27,62 24,57 21,51 18,44 16,37 14,29 13,22 12,14 12,7 12,0',
    'T': '0,66 34,66 / 17,66 17,0',
    '+': '0,33 34,33 / 17,10 17,54',
}


def leroy(t11, mil, verify):
    numbers = doc.box_table(doc.section(t11, 'vf_leroy font'))
    g = {ord(c): [list(p) for p in mil[ord(c)]] for c in LEROY_FROM_MIL}
    for c, row in LEROY_GIVEN.items():
        g[ord(c)] = pl(row)
    # '%' opens with the degree ring of the grave accent
    n, s, box = numbers[ord('%')]
    ring = g[ord('`')][0]
    rest = fit('leroy', ord('%'), mil[ord('%')][1:], n - 12, s - 1, (10, 43, 0, 66))
    g[ord('%')] = [ring] + rest
    fill('leroy', {c: v for c, v in numbers.items() if c != ord('0')}, g, [mil])
    g[ord('0')] = g[ord('O')]
    verify('leroy', g, numbers, order=True)
    same_values('leroy', g, LEROY_FROM_MIL, tg.VF_LEROY)
    return ('leroy', 'CCADFont_VF_LEROY', tg.VF_LEROY, g,
            'The lettering "vf_leroy"; 57 of its drawings are those of "vf_mil_std".')


def shifted(pls, dx, dy):
    return [[(x + dx, y + dy) for x, y in p] for p in pls]


# vf_iso: twelve drawings of vf_mil_std, four given in full, the dots and
# the shared beginnings built once and reused, the rest fitted.
ISO_FROM_MIL = '@`{}~/[\\]^_|'
ISO_DOT = '0,2 0,4 1,6 3,6 4,4 4,2 3,0 1,0 0,2'
ISO_GIVEN = {
    '#': '0,7 40,7 / 2,26 43,26 / 23,67 2,-33 / 40,67 20,-33',
    'R': '0,0 0,66 15,66 18,64 22,62 24,57 25,52 25,46 24,40 22,36 18,33 15,33 0,33 / 17,33 26,0',
    'g': '21,0 6,0 3,1 1,2 0,5 0,9 0,36 0,39 1,42 3,44 6,46 21,46 21,-11 20,-15 19,-19 17,-21 15,-22 0,-23',
    '"': '4,66 0,52 / 17,66 13,52',
    ',': '4,2 4,4 3,6 1,6 0,4 0,2 1,0 3,0 4,2 4,0 3,-3 1,-6',
    '1': '0,52 13,66 13,0',
    'I': '8,0 8,66',
    'A': '0,0 15,66 30,0 / 4,19 26,19',
    'l': '4,66 7,66 7,3 8,1 9,0 10,0',
    'j': '11,62 11,64 12,66 14,66 15,64 15,62 14,60 12,60 11,62'
         ' / 13,46 13,-14 12,-18 10,-20 7,-21 3,-21 0,-19',
    'i': '4,62 4,64 5,66 7,66 8,64 8,62 7,60 5,60 4,62 / 6,46 6,0',
}


def vf_iso(t11, mil, verify):
    numbers = doc.box_table(doc.section(t11, 'vf_iso font'))
    g = {ord(c): [list(p) for p in mil[ord(c)]] for c in ISO_FROM_MIL}
    for c, row in ISO_GIVEN.items():
        g[ord(c)] = pl(row)
    dot = pl(ISO_DOT)
    raised = shifted(dot, 0, 27)
    g[ord('.')] = dot
    g[ord('!')] = dot + pl('2,66 2,14')
    g[ord(':')] = dot + raised
    g[ord(';')] = raised + g[ord(',')]
    g[ord("'")] = g[ord('"')][:1]
    g[ord('P')] = g[ord('R')][:1]
    n, s, box = numbers[ord('O')]
    g[ord('O')] = fit('iso', ord('O'), mil[ord('O')], n, s, box)
    g[ord('Q')] = g[ord('O')] + pl('17,12 30,0')
    n, s, box = numbers[ord('?')]
    g[ord('?')] = fit('iso', ord('?'), mil[ord('?')][:1], n - 8, 1, (6, 24, 14, 66)) + shifted(dot, 13, 0)
    n, s, box = numbers[ord('$')]
    g[ord('$')] = fit('iso', ord('$'), mil[ord('$')][:1], 19, 1, (0, 43, 7, 61)) + pl('17,67 17,1 / 26,67 26,1')
    fill('iso', numbers, g, [mil])
    verify('iso', g, numbers, order=True)
    same_values('iso', g, ISO_FROM_MIL, tg.VF_ISO)
    return ('iso', 'CCADFont_VF_ISO', tg.VF_ISO, g,
            'The lettering "vf_iso"; twelve of its drawings are those of "vf_mil_std"; \'*\' has none.')


# vf_microfilm: capitals only, the lower-case codes drawing the capitals.
MF_GIVEN = {
    'A': '5,1 19,63 34,1 / 8,17 30,17',
    '|': '3,7 39,7 / 3,33 39,33 / 21,54 21,12',
    '`': '3,50 3,45 5,42 7,39 10,39 13,40 15,43 16,48 16,52 15,56 13,60 10,61 7,60 5,58 3,54 3,50',
    '~': '3,-8 36,66 / 39,27 39,32 36,42 32,48 27,52 22,55 18,55 13,52 8,48 4,42 2,32 2,27 4,17 8,11'
         ' 13,7 18,5 22,5 27,7 32,11 36,17 39,27',
    '!': '15,21 15,63 / 16,1 16,3 16,4 15,4 14,3 14,1 15,0 16,0 16,1 / 16,2 15,2',
    '+': '3,33 39,33 / 21,54 21,10',
    '1': '21,1 21,63',
    'I': '9,1 27,1 / 9,63 27,63 / 18,63 18,1',
    '4': '8,63 8,22 32,22 / 26,45 26,1',
    "'": '24,63 18,34',
    'W': '6,63 11,1 21,63 30,1 35,63',  # the middle vertex on the axis of 1, +, T and Y
    '.': '18,4 18,5 18,6 18,7 19,9 20,10 22,10 23,9 24,7 24,6 24,5 24,4 23,2 22,1 20,1 19,2 18,4'
         ' / 20,4 20,7 21,8 22,7 22,4 21,3 20,4',
    ',': '17,1 19,4 21,6 23,8 24,10 24,15 / 18,15 18,16 18,17 18,18 19,20 20,21 22,21 23,20 24,18 24,17'
         ' 24,16 24,15 23,13 22,12 20,12 19,13 18,15',
}
MF_RING = ('18,4 18,5 18,6 18,7 19,9 20,10 22,10 23,9 24,7 24,6 24,5 24,4 23,2 22,1 20,1 19,2 18,4')
MF_COMMA = ('24,15 24,18 23,20 22,21 20,21 19,20 18,18 18,15 19,13 20,12 22,12 23,13 24,15'
            ' 24,12 24,10 23,7 22,5 20,3 18,1')


def microfilm(t11, mil, verify):
    numbers = doc.box_table(doc.section(t11, 'vf_microfilm font'))
    g = {}
    for c, row in MF_GIVEN.items():
        g[ord(c)] = pl(row)
    ring = pl(MF_RING)
    g[ord(':')] = shifted(ring, 0, 8) + shifted(ring, 0, 45)
    g[ord(';')] = shifted(ring, 0, 41) + pl(MF_COMMA)
    g[ord('-')] = g[ord('+')][:1]
    g[ord('%')] = g[ord('`')] + shifted(g[ord('`')], 25, -38) + pl('41,63 1,1')
    g[ord('?')] = fit('microfilm', ord('?'), mil[ord('?')][:1], 11, 1, (6, 30, 21, 66)) + g[ord('!')][1:]
    n, s, box = numbers[ord('S')]
    g[ord('S')] = fit('microfilm', ord('S'), mil[ord('S')], n, s, box)
    g[ord('$')] = g[ord('S')] + pl('21,1 21,63')
    g[ord('P')] = fit('microfilm', ord('P'), mil[ord('P')], 12, 1, numbers[ord('P')][2])
    g[ord('R')] = g[ord('P')] + pl('20,30 33,1')
    capitals = {c: v for c, v in numbers.items() if not ord('a') <= c <= ord('z')}
    fill('microfilm', capitals, g, [mil])
    for c in range(ord('a'), ord('z') + 1):
        g[c] = g[c - 32]
    verify('microfilm', g, numbers, order=True)
    return ('microfilm', 'CCADFont_VF_MICROFILM', tg.MICROFILM, g,
            'The capitals-only lettering "vf_microfilm"; a to z draw A to Z.')


# vf_iso88591-p: the vf_iso88591-m design on a taller body, one unit wider.
ISOP_GIVEN = {
    '-': '16,37 42,37',
    'A': '10,0 29,73 48,0 / 16,24 42,24',
    'p': '10,-18 10,37 23,49 35,49 48,37 48,13 35,0 23,0 10,13',
    '\x7f': '0,0 0,73 59,73 59,0 0,0',
    '!': '29,73 29,37',
    'i': '29,0 29,49',
    '|': '29,0 29,73',
    "'": '29,73 29,49',
    '.': '29,1 30,1 30,0 29,0 29,1',
    ':': '29,1 30,1 30,0 29,0 29,1 / 29,49 30,49 30,48 29,48 29,49',
}


def isop_source(rows):
    def y(j):
        if j <= 0:
            return j
        if j <= 48:
            return j * 49 / 48
        return 49 + (j - 48) * 24 / 23
    return {c: [[(10 + i * 38 / 37, y(j)) for i, j in p] for p in pls] for c, pls in rows.items()}


def iso88591_p(t11, isom, verify):
    numbers = doc.box_table(doc.section(t11, 'vf_iso88591-p font'))
    g = {}
    for c, row in ISOP_GIVEN.items():
        g[ord(c)] = pl(row)
    fill('iso88591-p', {c: v for c, v in numbers.items() if c != ord('0')}, g, [isop_source(isom)])
    g[ord('0')] = g[ord('O')]
    verify('iso88591-p', g, numbers, order=True)
    return ('iso88591-p', 'CCADFont_VF_ISO88591_P', tg.ISO91, g,
            'The ISO 8859-1 lettering "vf_iso88591-p"; 0 and O share one drawing.')


# ------------------------------------------------------------------ IGES 1003
# Rows in thousandths of the cell, every value on the 5-thousandths grid.
IGES_ROWS = {
    '`': '235,290 665,290 / 235,590 665,590 / 445,360 445,800',
    'a': '655,250 175,250 655,680',
    'b': '175,120 825,120 / 495,120 495,860',
    'c': '175,250 355,750 825,750 655,250 175,250',
    'f': '175,120 445,870 / 645,870 375,120',
    'i': '305,250 695,250 / 305,750 695,750 / 825,500 175,500',
    'o': '285,250 775,250 775,750 285,750 285,250',
    't': '175,90 525,90 695,480 775,410 825,840 595,570 695,480 / 175,90 335,480 415,410 465,840 245,570 335,480',
    'u': '825,500 175,500',
    'v': '175,750 175,250 825,250 825,750',
    'w': '175,750 495,250 825,750',
    'x': '175,750 495,750 / 225,550 335,250 445,550 / 335,750 335,250',
    'y': '175,500 825,500 / 695,500 305,600 305,400 695,500',
    'z': '175,330 825,330 175,600 175,330',
    '$': '205,610 240,620 275,610 300,580 305,510 300,440 275,410 240,400 205,410 180,440 175,510 180,580 205,610',
    '~': '255,840 310,860 365,840 420,790 445,710 420,630 365,580 310,560 255,580 200,630 175,710 200,790 255,840',
    '.': '305,210 305,200 275,200 265,210 265,240 275,250 305,250 305,230 305,210 275,210 275,230 305,230 305,210',
    '!': '335,300 365,295 385,270 385,230 365,205 335,200 305,205 275,230 275,270 305,295 335,300'
         ' / 335,390 395,780 390,830 365,855 335,860 305,855 280,830 265,780 335,390',
    '*': '235,420 595,620 / 235,520 595,520 / 235,620 595,420 / 415,740 415,300',
    '"': '335,830 305,630 / 465,830 435,630',
    "'": '365,830 335,630',
    'M': '175,200 175,860 405,210 645,860 645,200',
    'W': '175,860 305,200 495,860 695,200 825,860',
    'X': '175,200 565,860 / 205,860 595,200',
    'Z': '205,860 625,860 175,200 595,200',
    'K': '175,500 565,860 / 175,860 175,200 / 345,660 595,200',
    '4': '535,200 535,860 175,430 655,430',
    'E': '175,540 495,540 / 565,200 175,200 175,540 175,860 565,860',
    'F': '565,860 175,860 175,200 / 175,540 495,540',
    'H': '175,200 175,860 / 175,530 595,530 / 595,860 595,200',
    'I': '365,860 365,200',
    'L': '175,860 175,200 565,200',
    'N': '175,200 175,860 575,200 575,860',
    'T': '175,860 565,860 / 370,860 370,200',
    'V': '175,860 375,200 575,860',
    'Y': '175,860 385,530 595,860 / 385,530 385,200',
    '1': '355,200 355,860',
    '7': '175,860 645,860 615,800 580,740 545,680 505,610 470,540 435,470 405,400 380,330 360,260 350,200',
    '+': '175,520 595,520 / 385,740 385,300',
    '-': '175,530 695,530',
    '/': '175,200 595,860',
    '\\': '175,860 595,200',
    '_': '175,0 725,0',
    '|': '385,170 385,870',
    '[': '385,870 175,870 175,170 385,170',
    ']': '385,870 595,870 595,170 385,170',
    '{': '385,870 315,860 285,830 285,570 175,520 285,470 285,200 315,180 385,170',
    '}': '385,870 455,860 485,830 485,570 595,520 485,470 485,200 455,180 385,170',
    '<': '485,720 265,525 485,330',
    '>': '265,720 485,525 265,330',
    '=': '285,630 595,630 / 285,410 595,410',
    '^': '235,630 445,860 665,630',
    'p': '375,300 375,700 555,700 600,685 625,655 635,620 635,580 625,545 600,515 555,500 375,500',
}
IGES_DOT = '345,250 375,250 385,240 385,210 375,200 345,200 335,210 335,240 345,250'
IGES_INNER = '355,210 375,210 375,230 355,230 355,210'


def _snap5(v):
    return int(5 * round(v / 5.0))


def ellipse(x0, x1, y0, y1, n, start_deg, clockwise=False):
    """Closed polygon of n segments on the ellipse in the box, on the 5 grid."""
    import math
    cx, cy, rx, ry = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2, (y1 - y0) / 2
    pts = []
    for k in range(n):
        a = math.radians(start_deg + (-1 if clockwise else 1) * 360.0 * k / n)
        pts.append((_snap5(cx + rx * math.cos(a)), _snap5(cy + ry * math.sin(a))))
    return [pts + [pts[0]]]


def arc_k():
    """The profile-of-a-line arc: 20 segments from 825,280 over a flat top
    at 620 (x 545 to 445) down to 175,280."""
    import math
    right = [(_snap5(545 + 280 * math.cos(t)), _snap5(280 + 340 * math.sin(t)))
             for t in [math.pi / 2 * k / 10 for k in range(11)]]
    left = [(_snap5(445 - 270 * math.cos(t)), _snap5(280 + 340 * math.sin(t)))
            for t in [math.pi / 2 * k / 9 for k in range(9, -1, -1)]]
    return right + left


def iges(t10, mil, verify):
    body = doc.section(t10, 'IGES 1003 stroke font')
    counts = doc.iges_counts(body)
    boxes = doc.iges_boxes(body)
    numbers = {ord(c): (n, s, boxes[c]) for c, (n, s) in counts.items()}
    g = {code: pls for code, pls in doc.iges_rows(body).items()}
    for c, row in IGES_ROWS.items():
        g[ord(c)] = pl(row)
    r = g[ord('r')]
    large, middle = [r[0]], [r[1]]
    g[ord('e')] = large
    g[ord('j')] = middle + pl('485,120 485,870 / 825,500 175,500')
    g[ord('l')] = large + pl('355,700 355,300 635,300')
    g[ord('m')] = large + pl('325,280 325,680 485,280 655,680 655,280')
    g[ord('n')] = shifted(middle, -100, 0) + pl('205,120 565,870')
    g[ord('p')] = large + g[ord('p')]
    # the cylindricity ring: the middle ring squeezed to x 335..655, y 320..660,
    # still starting and ending at its leftmost point on y = 500
    def ring_y(y):
        return 500 + (y - 500) * (180 / 230 if y < 500 else 160 / 220)
    ring_g = [[(_snap5(335 + (x - 275) * 320 / 430), _snap5(ring_y(y))) for x, y in middle[0]]]
    if tables.bbox(ring_g) != (335, 655, 320, 660) or ring_g[0][0] != (335, 500):
        raise SystemExit('iges1003 g: ring off its box')
    g[ord('g')] = pl('175,120 465,870') + ring_g + pl('815,870 525,120')
    arc = arc_k()
    g[ord('k')] = [arc]
    g[ord('d')] = [arc + [arc[0]]]
    g[ord('%')] = (ellipse(175, 415, 560, 860, 16, 180) + pl('305,200 585,860')
                   + ellipse(485, 725, 200, 480, 16, 180))
    colon = g[ord(':')]
    g[ord(';')] = colon[:1] + colon[2:] + pl('315,300 335,330 355,380 335,410 305,410 305,400 305,380'
                                            ' 305,370 335,370 355,380')

    def fit5(code, src, n, s, box):
        b5 = tuple(v // 5 for v in box)
        p = fit('iges1003', code, [[(x / 5, y / 5) for x, y in q] for q in src], n, s, b5, order=False)
        return [[(5 * x, 5 * y) for x, y in q] for q in p]

    def mil_src(c):
        return [[(175 + 15 * i, 200 + 10 * j) for i, j in q] for q in mil[ord(c)]]

    hook = fit5(ord('?'), mil_src('?')[:1], 11, 1, (235, 595, 300, 860))
    g[ord('?')] = hook + pl(IGES_INNER) + pl(IGES_DOT)
    g[ord('(')] = fit5(ord('('), [[(385, 870), (300, 760), (265, 520), (300, 280), (385, 170)]], 15, 1,
                       boxes['('])
    g[ord(')')] = fit5(ord(')'), [[(325, 870), (410, 760), (445, 520), (410, 280), (325, 170)]], 14, 1,
                       boxes[')'])
    n, s, box = numbers[ord('s')]
    letter_s = fit5(ord('s'), mil_src('S'), n - 40, 1, (355, 615, 300, 700))[0]
    letter_s[0], letter_s[-1] = (355, 380), (615, 610)  # its published ends
    g[ord('s')] = large + [letter_s]
    for code, (n, s, box) in sorted(numbers.items()):
        if code not in g:
            g[code] = fit5(code, mil_src(chr(code)), n, s, box)
    verify('iges1003', g, numbers)
    return ('iges1003', 'CCADFont_VF_IGES1003', tg.IGES, g,
            'The lettering "vf_iges1003"; its lower-case codes draw tolerancing and hole symbols.')
