#!/usr/bin/env python3
"""Generates fonts/glyphs/PadsRoman.cpp, the glyph set of the PADS stroke
font, from the Hershey Roman Simplex drawings (rowmans.jhf of Debian's
hershey-fonts-data, public domain).

The PADS lettering is that design on a grid of 1/44 of the cell across and
1/32 up, one Hershey unit being one grid step, baseline at y = 0 and every
glyph moved so that its leftmost point is at x = 0. Most glyphs are the
Hershey drawings unchanged; the few that the PADS font draws with fewer
segments or at another height are reduced or redrawn below so that every
glyph has the font's segment count and extent.

Usage: tools/glyphs/pads/pads_roman.py [repository root]
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import fit_glyphs  # noqa: E402
import glyph_tables  # noqa: E402

ROMAN_SIMPLEX = "/usr/share/hershey-fonts/rowmans.jhf"

# Segments per character, as the font draws them.
SEGMENTS = {
    0: "space DEL", 1: "' - / I \\ _ ` l |", 2: '" + 7 < = > L T V X ^ v x',
    3: "* 1 4 A F H K N Y Z [ ] k z", 4: "# . E M W w", 5: "! f i r t ~", 6: "y",
    7: ", h n u", 8: ": j", 9: "( ) J U", 10: "P { }", 11: "; R", 12: "D", 13: "2 c m",
    14: "3 a b d p q", 16: "0 5 e o s", 17: "% ? C", 18: "B", 19: "G S g", 20: "O",
    21: "$ Q", 22: "6 9", 26: "@", 28: "8", 33: "&",
}

# The font's own count table (not the segment numbers).
COUNTS = {
    0: "space DEL", 2: "' - / I \\ _ ` l |", 3: "< L ^", 4: '" + 7 = > T V X [ ] v x',
    5: "1 4", 6: "* . A F H K N Y Z k z", 8: "! # E M W f t w ~", 9: "i r", 10: "y",
    11: ", h n u", 12: ") : U", 14: "( J j", 16: "D P", 17: ";", 18: "R { }", 19: "2 3",
    20: "c m", 21: "0", 22: "a b d p q", 23: "5 s", 24: "C o", 25: "% ? e", 28: "B G",
    29: "6 9 S", 30: "g", 31: "O", 33: "$ Q", 41: "8 @", 50: "&",
}

# Boxes of the two codes without ink, as stored.
FIXED_BOXES = {32: ("0", "0.03", "0", "0.08"), 127: ("0.174216", "0.3924", "0.06", "0.3924")}


def expand(table):
    out = {}
    for value, names in table.items():
        for tok in names.split():
            code = {"space": 32, "DEL": 127}.get(tok, None)
            code = ord(tok) if code is None else code
            assert code not in out, tok
            out[code] = value
    assert sorted(out) == list(range(32, 128))
    return out


def redrawn():
    """Glyphs the PADS font draws otherwise than the Hershey source, as grid
    strokes (x, y up from the baseline)."""
    return {
        ord("'"): [[(0, 21), (0, 14)]],
        ord("`"): [[(0, 24), (5, 19)]],
        ord("^"): [[(0, 18), (6, 24), (12, 18)]],
        ord("~"): [[(0, 8), (2, 11), (5, 12), (9, 9), (12, 8), (14, 11)]],
        ord("["): [[(7, 21), (0, 21), (0, 0), (7, 0)]],
        ord("]"): [[(0, 21), (7, 21), (7, 0), (0, 0)]],
        ord("{"): [[(8, 20), (6, 19), (5, 17), (5, 13), (4, 11), (0, 10), (4, 9), (5, 7),
                    (5, 3), (6, 1), (8, 0)]],
        ord("}"): [[(0, 20), (2, 19), (3, 17), (3, 13), (4, 11), (8, 10), (4, 9), (3, 7),
                    (3, 3), (2, 1), (0, 0)]],
    }


def reduced(source):
    """Glyphs drawn as the Hershey design with fewer points: the doubled
    strokes that thicken a few symbols are left out and the remaining
    polylines lose the points whose removal moves the drawing least."""
    def merge(stroke, n):
        return fit_glyphs.merge_to([stroke], n, keep_box=False)[0]

    out = {}
    pct = source[ord("%")]
    out[ord("%")] = [pct[0], merge(pct[1], 8), merge(pct[2], 8)]
    at = source[ord("@")]
    out[ord("@")] = fit_glyphs.merge_to([at[0], at[2]], 26)
    return out


def from_hershey(strokes):
    """Hershey strokes (y down, baseline at 9) on the font's grid: y up from
    the baseline, one Hershey unit one grid step."""
    return [[(x, 9 - y) for x, y in s] for s in strokes]


def shift_left(strokes):
    left = min(x for s in strokes for x, _ in s)
    return [[(x - left, y) for x, y in s] for s in strokes]


def segments_of(strokes):
    return [(a[0], a[1], b[0], b[1]) for a, b in fit_glyphs.segments(strokes)]


def x_text(k):
    """k/44 with five decimals cut off, as the font stores its x values."""
    q = (k * 100000) // 44 if k >= 0 else -((-k * 100000) // 44)
    sign = "-" if q < 0 else ""
    q = abs(q)
    whole, frac = divmod(q, 100000)
    text = f"{sign}{whole}.{frac:05d}".rstrip("0").rstrip(".")
    return text if text not in ("-0", "") else "0"


def y_text(k):
    """k/32, exact in binary and in decimal."""
    return repr(k / 32) if k % 32 else str(k // 32)


def build():
    rows = fit_glyphs.load_hershey(ROMAN_SIMPLEX)
    source = {code: from_hershey(glyph[2]) for code, glyph in rows.items()}
    glyphs = {}
    for code in range(33, 127):
        glyphs[code] = source[code]
    glyphs.update(reduced(source))
    glyphs.update({c: s for c, s in redrawn().items()})
    return {code: segments_of(shift_left(strokes)) for code, strokes in glyphs.items()}


def check(glyphs, segments):
    problems = []
    for code in range(33, 127):
        segs = glyphs[code]
        if len(segs) != segments[code]:
            problems.append(f"{chr(code)}: {len(segs)} segments, font has {segments[code]}")
        x0, x1, y0, y1 = glyph_tables.bbox(segs)
        if x0 != 0 or x1 > 22 or y0 < -7 or y1 > 25:
            problems.append(f"{chr(code)}: box {x0}..{x1} x {y0}..{y1} outside the cell")
    return problems


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "..")
    segments = expand(SEGMENTS)
    counts = expand(COUNTS)
    glyphs = build()
    problems = check(glyphs, segments)
    if problems:
        sys.exit("\n".join(problems))
    glyph_tables.write_glyph_set(
        os.path.join(root, "fonts", "glyphs", "PadsRoman.cpp"),
        symbol="kGlyphSet_CPadsRomanFont", font_name="<Romansim Stroke Font>",
        first=32, last=127, glyphs=glyphs, counts=counts, fixed_boxes=FIXED_BOXES,
        x_text=x_text, y_text=y_text, generator="tools/glyphs/pads/pads_roman.py",
        source_note="Shapes: Hershey Roman Simplex (public domain), on a 1/44 x 1/32 grid.")


if __name__ == "__main__":
    main()
