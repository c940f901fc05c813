"""The standard lettering: the drawings of the font "std" and, on another
grid, of "vf_std".

The drawings are kept once, on the vf_std grid (i 0..42 across, j -34..66
up, 66 units to the cell height), with the strokes in the order the "std"
set writes them. `std_glyphs` maps them onto the std grid (x in odd
1/200 steps from 0.175 to 0.825, y in hundredths); a vf_std table can be
made from `drawings()` as it stands (its strokes sorted by first point)."""
import glyphlib as g

VF_STD_TABLE = """
33 5 7 19 22 0 66, 34 2 4 16 25 44 66, 35 4 8 0 42 -34 66, 36 21 24 0 42 0 66, 37 26 29 0 42 0 66,
38 33 34 0 42 0 66, 39 6 7 19 22 46 65, 40 9 10 0 42 -34 66, 41 9 10 0 42 -34 66, 42 3 6 0 42 9 47,
43 2 4 0 42 0 56, 44 7 8 19 22 -12 6, 45 1 2 0 42 28 28, 46 4 5 19 22 0 6, 47 1 2 0 42 -10 66,
48 16 17 0 42 0 65, 49 3 4 16 25 0 65, 50 13 14 0 42 0 66, 51 14 15 0 42 0 65, 52 3 5 0 42 0 65,
53 16 17 0 42 0 65, 54 22 23 0 42 0 65, 55 2 3 0 42 0 65, 56 28 29 0 42 0 65, 57 22 23 0 42 0 65,
58 8 10 19 22 0 44, 59 11 13 19 22 -12 44, 60 2 3 0 42 0 56, 61 2 4 0 42 19 37, 62 2 3 0 42 0 56,
63 17 19 0 42 0 66, 64 25 27 0 42 9 50, 65 3 5 0 42 0 66, 66 18 19 0 42 0 66, 67 17 18 0 42 0 66,
68 12 13 0 42 0 66, 69 4 6 0 42 0 66, 70 3 5 0 42 0 66, 71 19 20 0 42 0 66, 72 3 6 0 42 0 66,
73 1 2 21 21 0 66, 74 9 10 0 42 0 66, 75 3 6 0 42 0 66, 76 2 3 0 42 0 66, 77 4 5 0 42 0 66,
78 3 4 0 42 0 66, 79 20 21 0 42 0 66, 80 10 11 0 42 0 66, 81 21 23 0 42 -6 66, 82 11 13 0 42 0 66,
83 19 20 0 42 0 66, 84 2 4 0 42 0 66, 85 9 10 0 42 0 66, 86 2 3 0 42 0 66, 87 4 5 0 42 0 66,
88 2 4 0 42 0 66, 89 3 5 0 42 0 66, 90 3 4 0 42 0 66, 91 3 4 0 42 -34 66, 92 1 2 0 42 -10 66,
93 3 4 0 42 -34 66, 94 2 3 0 42 22 66, 95 1 2 0 42 -22 -22, 96 6 7 19 22 47 66, 97 14 16 0 42 0 43,
98 14 16 0 42 0 65, 99 13 14 0 42 0 43, 100 14 16 0 42 0 65, 101 16 17 0 42 0 43, 102 5 7 0 42 0 65,
103 19 21 0 42 -22 43, 104 7 9 0 42 0 65, 105 5 7 19 22 0 66, 106 8 10 0 42 -25 66,
107 3 6 0 42 0 65, 108 1 2 21 21 0 65, 109 13 16 0 42 0 43, 110 7 9 0 42 0 43, 111 16 17 0 42 0 43,
112 14 16 0 42 -22 43, 113 14 16 0 42 -22 43, 114 5 7 0 42 0 43, 115 16 17 0 42 0 43,
116 5 7 0 42 0 65, 117 7 9 0 42 0 43, 118 2 3 0 42 0 43, 119 4 5 0 42 0 43, 120 2 4 0 42 0 43,
121 6 8 0 42 -22 43, 122 3 4 0 42 0 43, 123 18 19 0 42 -34 66, 124 1 2 21 21 -9 66,
125 18 19 0 42 -34 66, 126 16 17 0 42 36 47,
"""


def vf_spec():
    """{char: (segments, strokes, (i0, i1, j0, j1))} on the shared grid."""
    out = {}
    for row in VF_STD_TABLE.replace("\n", " ").split(","):
        if not row.strip():
            continue
        code, seg, pts, x0, x1, y0, y1 = map(int, row.split())
        out[chr(code)] = (seg, pts - seg, (x0, x1, y0, y1))
    assert len(out) == 94
    return out


DOT = [(21, 6), (19, 3), (21, 0), (22, 3), (21, 6)]
RAISED = [(21, 44), (19, 41), (21, 37), (22, 41), (21, 44)]
COMMA = [(22, 3), (21, 0), (19, 3), (21, 6), (22, 3), (22, -3), (21, -9), (19, -12)]
C_SRC = g.hershey("c")


def _hs(c, keep=None):
    s = g.hershey(c)
    return s if keep is None else [s[i] for i in keep]


def drawings():
    sp = vf_spec()
    d = {}

    def fit(c, src, per_stroke=None, box=None, n=None, s=None):
        nn, ss, bb = sp[c]
        return g.fit_glyph(src, n or nn, s or ss, box or bb, per_stroke=per_stroke)

    d["!"] = [[(21, 66), (21, 22)], list(DOT)]
    d["."] = [list(DOT)]
    d[":"] = [list(RAISED), list(DOT)]
    d[","] = [list(COMMA)]
    d[";"] = [list(COMMA), list(RAISED)]
    d["A"] = [[(7, 22), (35, 22)], [(0, 0), (21, 66), (42, 0)]]
    d["0"] = [[(17, 65), (9, 62), (3, 53), (0, 37), (0, 28), (3, 12), (9, 3), (17, 0), (24, 0), (32, 3),
               (39, 12), (42, 28), (42, 37), (39, 53), (32, 62), (24, 65), (17, 65)]]
    d["R"] = [[(0, 0), (0, 66), (27, 66), (36, 62), (39, 59), (42, 53), (42, 47), (39, 41), (36, 37), (27, 34),
               (0, 34)], [(21, 34), (42, 0)]]
    d["#"] = [[(0, 6), (39, 6)], [(2, 25), (42, 25)], [(22, 66), (2, -34)], [(39, 66), (19, -34)]]
    d["y"] = [[(3, 43), (22, 0)], [(42, 43), (22, 0), (16, -13), (9, -19), (3, -22), (0, -22)]]
    d["-"] = [[(0, 28), (42, 28)]]
    d["I"] = [[(21, 66), (21, 0)]]
    d["l"] = [[(21, 65), (21, 0)]]
    d["|"] = [[(21, 66), (21, -9)]]
    d["/"] = [[(0, -10), (42, 66)]]
    d["\\"] = [[(0, 66), (42, -10)]]
    d["_"] = [[(0, -22), (42, -22)]]
    d["E"] = [[(42, 66), (0, 66), (0, 0), (42, 0)], [(0, 34), (28, 34)]]
    d["F"] = [[(42, 66), (0, 66), (0, 0)], [(0, 34), (28, 34)]]
    d["L"] = [[(0, 66), (0, 0), (42, 0)]]
    d["T"] = [[(0, 66), (42, 66)], [(21, 66), (21, 0)]]
    d['"'] = [[(16, 66), (16, 44)], [(25, 66), (25, 44)]]
    d["["] = [[(42, 66), (0, 66), (0, -34), (42, -34)]]
    d["]"] = g.mirror_x(d["["], 42)
    d["i"] = [[(21, 43), (21, 0)], [(21, 66), (19, 63), (21, 60), (22, 63), (21, 66)]]
    d["j"] = [[(41, 43), (41, -12), (35, -21), (22, -25), (0, -25)], [(41, 66), (39, 63), (41, 60), (42, 63), (41, 66)]]
    d["{"] = [[(42, 66), (32, 64), (26, 60), (23, 54), (22, 46), (22, 30), (20, 23), (14, 19), (0, 16),
               (14, 13), (20, 9), (22, 2), (22, -14), (23, -22), (26, -28), (32, -32), (38, -33), (42, -34),
               ]]
    d["{"] = [d["{"][0][:1] + [(36, 65)] + d["{"][0][1:]]
    d["}"] = g.mirror_x(d["{"], 42)
    # the question mark: its hook, then a diamond wider than the full stop's
    d["?"] = [fit("?", [_hs("?")[0]], n=13, s=1, box=(0, 42, 17, 66))[0], [(21, 6), (17, 3), (21, 0), (25, 3), (21, 6)]]
    # shapes fitted from the Roman simplex outlines
    d["C"] = fit("C", _hs("C"))
    d["C"][0][-1] = (42, 16)
    d["G"] = [d["C"][0] + [(42, 28), (27, 28)]]
    d["O"] = fit("O", _hs("O"))
    d["Q"] = [[(25, 13), (42, -6)], g.fit_glyph(_hs("O"), 20, 1, (0, 42, 0, 66))[0]]
    d["S"] = fit("S", _hs("S"))
    d["$"] = [g.fit_glyph(_hs("S"), 19, 1, (0, 42, 5, 61))[0], [(16, 66), (16, 0)], [(26, 66), (26, 0)]]
    c = g.fit_glyph(C_SRC, 13, 1, (0, 42, 0, 43))[0]
    d["c"] = [c]
    d["a"] = [c, [(42, 43), (42, 0)]]
    d["d"] = [c, [(42, 65), (42, 0)]]
    d["q"] = [c, [(42, 43), (42, -22)]]
    d["g"] = [c, [(42, 43), (42, -6), (39, -15), (36, -19), (30, -22), (21, -22), (12, -19)]]
    bowl = [(42 - x, y) for x, y in c]
    d["b"] = [bowl, [(0, 65), (0, 0)]]
    d["p"] = [bowl, [(0, 43), (0, -22)]]
    arch = g.fit_glyph([_hs("n")[1]], 6, 1, (0, 42, 0, 43))[0]
    d["n"] = [arch, [(0, 43), (0, 0)]]
    d["h"] = [arch, [(0, 65), (0, 0)]]
    d["~"] = fit("~", [_hs("~")[0]])
    if d["~"][0][-1] != (42, 44):
        d["~"] = [d["~"][0][:-1] + [(42, 44)]]
    for ch in "BDJPU23456789%&'()*+<=>@^`Vefkmorstuvwxz1":
        src = _hs(ch)
        if ch == "@":
            src = [src[0], src[2]]
        d[ch] = fit(ch, src)
    d["K"] = fit("K", _hs("K"))
    d["H"] = fit("H", _hs("H"))
    d["M"] = fit("M", _hs("M"))
    d["N"] = fit("N", _hs("N"))
    d["W"] = fit("W", _hs("W"))
    d["X"] = fit("X", _hs("X"))
    d["Y"] = fit("Y", _hs("Y"))
    d["Z"] = fit("Z", _hs("Z"))
    return d


def vf_std_drawings():
    """The shared drawings in the order the vf_std tables write strokes:
    ascending by first point, x first, then y."""
    return {c: sorted(s, key=lambda st: (st[0][0], st[0][1])) for c, s in drawings().items()}


# ------------------------------------------------------------ std grid ---

NARROW = set("!',.:;`i")
_NARROW_X = {19: 93, 20: 95, 21: 97, 22: 103}


def std_point(p, narrow):
    i, j = p
    x = _NARROW_X[i] if narrow else 35 + 2 * round(i * 65 / 42)
    y = (abs(j) * 100 // 66) * (1 if j >= 0 else -1)
    return (x, y)


# Glyphs whose std drawing is not the mechanical mapping of the shared one.
STD_OVERRIDE = {
    "A": [[(59, 33), (139, 33)], [(35, 0), (97, 100), (165, 0)]],
    "0": [[(89, 98), (63, 93), (45, 80), (35, 56), (35, 42), (45, 18), (63, 4), (89, 0), (109, 0), (135, 4),
           (155, 18), (165, 42), (165, 56), (155, 80), (135, 93), (109, 98), (89, 98)]],
}


def std_glyphs(d):
    out = {}
    for c, strokes in d.items():
        if c in STD_OVERRIDE:
            out[c] = STD_OVERRIDE[c]
            continue
        s = [[std_point(p, c in NARROW) for p in st] for st in strokes]
        if c == "?":
            s[-1] = [(97, 9), (89, 4), (97, 0), (109, 4), (97, 9)]
        if c == "~":
            s[-1] = s[-1] + [s[-1][-1]]  # the closing zero-length segment
        out[c] = s
    return out


# x boxes of the std set, in cell units (they sit right of the strokes)
STD_XBOX = [(("0.52", "0.57"), "!',.:;`i"), (("0.47", "0.62"), '"'), (("0.48", "0.61"), "1"),
            (("0.55", "0.55"), "Il|"), (("0.22", "0.87"), "J{")]
STD_YRANGE = [
    ((-51, 100), "#()[]{}"), ((-37, 100), "j"), ((-33, -33), "_"), ((-33, 65), "gpqy"), ((-18, 9), ","),
    ((-18, 66), ";"), ((-15, 100), "/\\"), ((-13, 100), "|"), ((-9, 100), "Q"), ((0, 9), "."),
    ((0, 65), "acemnorsuvwxz"), ((0, 66), ":"), ((0, 84), "+<>"), ((0, 98), "013456789bdfhklt"),
    ((0, 100), "!$%&2?ABCDEFGHIJKLMNOPRSTUVWXYZi"), ((13, 71), "*"), ((13, 75), "@"), ((28, 56), "="),
    ((33, 100), "^"), ((42, 42), "-"), ((54, 71), "~"), ((66, 100), '"'), ((69, 98), "'"), ((71, 100), "`"),
]
# segments per character of the std set
STD_SEGMENTS = [
    (1, "-/I\\_l|"), (2, '+7<=>LTVX^vx"'), (3, "*14AFHKNYZ[]kz"), (4, "#.EMWw"), (5, "!firt"),
    (6, "'y`"), (7, ",hnu"), (8, ":j"), (9, "()JU"), (10, "P"), (11, ";R"), (12, "D"), (13, "2cm"),
    (14, "3abdpq"), (16, "05eos"), (17, "?C~"), (18, "B{}"), (19, "GSg"), (20, "O"), (21, "$Q"),
    (22, "69"), (25, "@"), (26, "%"), (28, "8"), (33, "&"),
]


def std_spec():
    """{char: (segments, x box strings, (y0, y1) in hundredths)}."""
    xb = {c: b for b, cs in STD_XBOX for c in cs}
    yr = {c: r for r, cs in STD_YRANGE for c in cs}
    seg = {c: n for n, cs in STD_SEGMENTS for c in cs}
    out = {}
    for code in range(33, 127):
        c = chr(code)
        out[c] = (seg[c], xb.get(c, ("0.22", "0.88")), yr[c])
    return out


def std_value_x(x):
    return _dec(x, 200)


def std_value_y(y):
    return _dec(y, 100)


def _dec(k, den):
    from fractions import Fraction
    f = Fraction(k, den)
    s = "%.4f" % float(f)
    s = s.rstrip("0").rstrip(".")
    return "0" if s in ("", "-0") else s
