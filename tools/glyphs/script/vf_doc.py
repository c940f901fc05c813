"""Reading the glyph tables of the design document and the stored decimals
of the sans-serif and script glyph sets.

The document's glyph tables have one row per code: code, character, segments,
polylines, x range, y range, and for the script sets the first and last point
of each polyline ("(16,28)→(16,28); (16,66)→(16,38)").
"""
import re
from fractions import Fraction


def section(text, title):
    """The text under the level-one heading that ends in ': <title>'."""
    m = re.search(r'^# [^\n]*: ' + re.escape(title) + r'\n', text, re.M)
    if not m:
        raise SystemExit('heading not found: ' + title)
    end = text.find('\n# ', m.end())
    return text[m.end():end if end >= 0 else len(text)]


class Row:
    def __init__(self, code, segments, polylines, box, ends, remark):
        self.code = code
        self.segments = segments
        self.polylines = polylines
        self.box = box          # (x0, x1, y0, y1) in grid steps, None without ink
        self.ends = ends        # [((x, y), (x, y)), ...] or None
        self.remark = remark


def _range(cell):
    nums = [int(v) for v in re.findall(r'\d+', cell)]
    if not nums:
        return None
    return (nums[0], nums[-1])


def glyph_rows(sec):
    rows = {}
    for line in sec.splitlines():
        cells = [c.strip() for c in line.split('|')]
        if len(cells) < 8 or not re.fullmatch(r'\d+', cells[1]):
            continue
        code = int(cells[1])
        if not (32 <= code <= 127) or not re.fullmatch(r'\d+', cells[3]):
            continue
        segs, polys = int(cells[3]), int(cells[4])
        xr, yr = _range(cells[5]), _range(cells[6])
        box = (xr[0], xr[1], yr[0], yr[1]) if segs else None
        ends = None
        rest = cells[7:]
        if rest and '→' in rest[0]:
            ends = [((int(a), int(b)), (int(c), int(d))) for a, b, c, d in
                    re.findall(r'\((\d+),(\d+)\)→\((\d+),(\d+)\)', rest[0])]
            rest = rest[1:]
        rows[code] = Row(code, segs, polys, box, ends, ' '.join(rest))
    return rows


def polylines_text(s):
    """'(1,2) (3,4) | (5,6) (7,8)' or '1,2 3,4 | 5,6 7,8' -> polylines."""
    out = []
    for part in s.split('|'):
        pts = [(int(a), int(b)) for a, b in re.findall(r'\(?(\d+),\s*(\d+)\)?', part)]
        if pts:
            out.append(pts)
    return out


def decimal4(k, n, cut=False):
    """k/n as a four-place decimal text, rounded or cut after the fourth place."""
    v = Fraction(k, n) * 10000
    q = int(v) if cut else int(v + Fraction(1, 2))
    return '%d.%04d' % (q // 10000, q % 10000) if q >= 0 else None


def stored_text(k, n, own):
    """Stored decimal of step k on a 1/n grid; own: step -> text where the
    set stores a value of its own (cut, or set by hand)."""
    text = own.get(k)
    if text is None:
        text = decimal4(k, n)
    # '0.2500' -> '0.25', '1.0000' -> '1.0': shorter, same double
    text = text.rstrip('0')
    return text + '0' if text.endswith('.') else text
