#!/usr/bin/env python3
"""Fit stroke drawings to the numbers a glyph set prescribes.

A source drawing (Hershey data, or the rows of another glyph set) is a list of
polylines.  `fit` turns it into integer grid polylines whose segment count,
polyline count, bounding box and stroke order equal a target:

- map:   the caller's coordinate maps carry the source onto the target grid
         (scale, move, piecewise metrics);
- snap:  points are rounded to the grid and repeated points dropped;
- box:   optionally, each axis is stretched so the ink box equals the target;
- strokes: polylines are broken at their sharpest corner, or joined where one
         ends on the other's start, until their number matches;
- segments: the interior vertex whose removal moves the drawing least is
         removed, or the longest segment is split at its grid midpoint,
         until the segment count matches.

Stroke order and direction are those of the source throughout.  The module
also reads Hershey .jhf files.  Used by the glyph-set scripts under
tools/glyphs/<family>/.
"""
import math


class FitError(Exception):
    pass


# ---------------------------------------------------------------- Hershey
def load_hershey(path, first_code=32):
    """Read a .jhf file: {code: (left, right, polylines)}, y growing downwards,
    the baseline at y = 9 and the cap height at y = -12 for the simplex sets."""
    data = open(path, encoding='ascii').read().replace('\n', '').replace('\r', '')
    glyphs = {}
    i = 0
    code = first_code
    while i < len(data):
        n = int(data[i + 5:i + 8])
        body = data[i + 8:i + 8 + 2 * n]
        i += 8 + 2 * n
        left, right = ord(body[0]) - 82, ord(body[1]) - 82
        polylines = [[]]
        for j in range(2, len(body), 2):
            pair = body[j:j + 2]
            if pair == ' R':
                polylines.append([])
                continue
            polylines[-1].append((ord(pair[0]) - 82, ord(pair[1]) - 82))
        glyphs[code] = (left, right, [p for p in polylines if len(p) >= 2])
        code += 1
    return glyphs


# ---------------------------------------------------------------- helpers
def segment_count(polylines):
    return sum(len(p) - 1 for p in polylines)


def bbox(polylines):
    xs = [x for p in polylines for x, _ in p]
    ys = [y for p in polylines for _, y in p]
    return min(xs), max(xs), min(ys), max(ys)


def segments(polylines):
    return [(a, b) for p in polylines for a, b in zip(p, p[1:])]


def piecewise(knots):
    """Linear interpolation through (source, target) knots, extended at both ends."""
    knots = sorted(knots)

    def f(v):
        pairs = list(zip(knots, knots[1:]))
        for (a, fa), (b, fb) in pairs:
            if v <= b:
                break
        return fa + (v - a) * (fb - fa) / (b - a)
    return f


def map_points(polylines, fx, fy):
    return [[(fx(x), fy(y)) for x, y in p] for p in polylines]


def snap(polylines):
    out = []
    for p in polylines:
        q = []
        for x, y in p:
            pt = (int(math.floor(x + 0.5)), int(math.floor(y + 0.5)))
            if not q or q[-1] != pt:
                q.append(pt)
        if len(q) >= 2:
            out.append(q)
    return out


def fit_box(polylines, box):
    """Stretch each axis so the ink box is exactly box = (x0, x1, y0, y1)."""
    bx0, bx1, by0, by1 = bbox(polylines)

    def axis(v, a0, a1, t0, t1):
        if a1 == a0:
            return (t0 + t1) / 2
        return t0 + (v - a0) * (t1 - t0) / (a1 - a0)
    mapped = [[(axis(x, bx0, bx1, box[0], box[1]), axis(y, by0, by1, box[2], box[3])) for x, y in p]
              for p in polylines]
    return snap(mapped)


def _turn(a, b, c):
    ux, uy = b[0] - a[0], b[1] - a[1]
    vx, vy = c[0] - b[0], c[1] - b[1]
    nu, nv = math.hypot(ux, uy), math.hypot(vx, vy)
    if nu == 0 or nv == 0:
        return 0.0
    return math.acos(max(-1.0, min(1.0, (ux * vx + uy * vy) / (nu * nv))))


def _deviation(a, b, c):
    """How far b lies from the chord a-c (times the chord's length, for ties)."""
    dx, dy = c[0] - a[0], c[1] - a[1]
    n = math.hypot(dx, dy)
    if n == 0:
        return float('inf')
    return abs(dx * (b[1] - a[1]) - dy * (b[0] - a[0])) / n


def set_polyline_count(polylines, k):
    polylines = [list(p) for p in polylines]
    while len(polylines) > k:
        for i in range(len(polylines) - 1):
            if polylines[i][-1] == polylines[i + 1][0]:
                polylines[i] = polylines[i] + polylines[i + 1][1:]
                del polylines[i + 1]
                break
        else:
            raise FitError('cannot join polylines to %d without new strokes' % k)
    while len(polylines) < k:
        best = None
        for i, p in enumerate(polylines):
            for j in range(1, len(p) - 1):
                t = _turn(p[j - 1], p[j], p[j + 1])
                if best is None or t > best[0]:
                    best = (t, i, j)
        if best is None:
            raise FitError('no corner left to break a polyline at')
        _, i, j = best
        p = polylines[i]
        polylines[i:i + 1] = [p[:j + 1], p[j:]]
    return polylines


def merge_to(polylines, n, keep_box=True):
    polylines = [list(p) for p in polylines]
    box = bbox(polylines)
    while segment_count(polylines) > n:
        best = None
        for i, p in enumerate(polylines):
            for j in range(1, len(p) - 1):
                a, b, c = p[j - 1], p[j], p[j + 1]
                if a == c:
                    continue
                if keep_box and (b[0] in box[:2] or b[1] in box[2:]):
                    rest = [q for pi, pl in enumerate(polylines) for qi, q in enumerate(pl)
                            if not (pi == i and qi == j)]
                    xs = [q[0] for q in rest]
                    ys = [q[1] for q in rest]
                    if (min(xs), max(xs), min(ys), max(ys)) != box:
                        continue
                d = _deviation(a, b, c)
                if best is None or d < best[0]:
                    best = (d, i, j)
        if best is None:
            raise FitError('no vertex can be removed to reach %d segments' % n)
        _, i, j = best
        del polylines[i][j]
    return polylines


def split_to(polylines, n):
    polylines = [list(p) for p in polylines]
    while segment_count(polylines) < n:
        best = None
        for i, p in enumerate(polylines):
            for j in range(len(p) - 1):
                a, b = p[j], p[j + 1]
                if max(abs(b[0] - a[0]), abs(b[1] - a[1])) < 2:
                    continue
                length = math.hypot(b[0] - a[0], b[1] - a[1])
                if best is None or length > best[0]:
                    best = (length, i, j)
        if best is None:
            raise FitError('no segment long enough to split')
        _, i, j = best
        a, b = polylines[i][j], polylines[i][j + 1]
        mid = ((a[0] + b[0]) // 2, (a[1] + b[1]) // 2)
        polylines[i].insert(j + 1, mid)
    return polylines


def fit(polylines, n_segments, n_polylines=None, box=None):
    """Grid polylines with exactly the requested numbers (see module text)."""
    p = snap(polylines)
    if box is not None:
        p = fit_box(p, box)
    if n_polylines is not None:
        p = set_polyline_count(p, n_polylines)
    if segment_count(p) > n_segments:
        try:
            p = merge_to(p, n_segments)
        except FitError:
            if box is not None:
                raise
            p = merge_to(p, n_segments, keep_box=False)
    else:
        p = split_to(p, n_segments)
    check(p, n_segments, n_polylines, box)
    return p


def check(polylines, n_segments, n_polylines=None, box=None):
    if segment_count(polylines) != n_segments:
        raise FitError('%d segments, want %d' % (segment_count(polylines), n_segments))
    if n_polylines is not None and len(polylines) != n_polylines:
        raise FitError('%d polylines, want %d' % (len(polylines), n_polylines))
    if box is not None and bbox(polylines) != tuple(box):
        raise FitError('box %s, want %s' % (bbox(polylines), tuple(box)))
    for a, b in segments(polylines):
        if a == b:
            raise FitError('zero-length segment at %s' % (a,))


def strokes_of(segs):
    """Polylines of a segment list: a stroke runs on while each segment starts
    where the one before it ended."""
    out = []
    for a, b in segs:
        if out and out[-1][-1] == a:
            out[-1].append(b)
        else:
            out.append([a, b])
    return out
