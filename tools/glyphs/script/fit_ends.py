#!/usr/bin/env python3
"""Grid fitting with prescribed polyline ends and allowed grid steps.

`fit_ends` extends ../fit_glyphs.py for the glyph sets whose documents fix
more than counts and boxes: the first and last point of every polyline, the
steps a coordinate may take on each axis (odd x, even y, a listed set), and a
box that must be met exactly.  Steps:

1. the source drawing is stretched onto the target box (floats);
2. polylines are joined (nearest ends first, by a pen stroke when needed) or
   split at their sharpest corner until their number matches;
3. with prescribed ends, each source polyline is matched to a target
   polyline (either direction) and its ends are moved onto the target's;
4. points snap to the allowed steps, repeated points are dropped;
5. the box is met: points outside are clamped, an unreached edge is reached
   by moving the interior point nearest to it;
6. interior points are removed (least visible first) or segments split at an
   allowed grid point until the segment count matches.

Used by the sans-serif and script glyph-set generators.
"""
import itertools
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import fit_glyphs as fit  # noqa: E402

FitError = fit.FitError


def nearest(v, allowed):
    return min(allowed, key=lambda a: (abs(a - v), a))


def stretch(polylines, box):
    bx0, bx1, by0, by1 = fit.bbox(polylines)

    def axis(v, a0, a1, t0, t1):
        if a1 == a0:
            return (t0 + t1) / 2
        return t0 + (v - a0) * (t1 - t0) / (a1 - a0)
    return [[(axis(x, bx0, bx1, box[0], box[1]), axis(y, by0, by1, box[2], box[3])) for x, y in p]
            for p in polylines]


def _dist(a, b):
    return math.hypot(a[0] - b[0], a[1] - b[1])


def _length(p):
    return sum(_dist(a, b) for a, b in zip(p, p[1:]))


def set_count(polylines, k):
    """Join or split float polylines until there are k of them."""
    polylines = [list(p) for p in polylines if len(p) >= 2]
    while len(polylines) > k:
        # join the pair (consecutive in order) whose gap is smallest
        best = None
        for i in range(len(polylines) - 1):
            g = _dist(polylines[i][-1], polylines[i + 1][0])
            if best is None or g < best[0]:
                best = (g, i)
        _, i = best
        a, b = polylines[i], polylines[i + 1]
        polylines[i] = a + (b[1:] if a[-1] == b[0] else b)
        del polylines[i + 1]
    while len(polylines) < k:
        # the pen lifts after the sharpest corner: the segment leaving it is
        # dropped, so that the two parts are read as two strokes
        best = None
        for i, p in enumerate(polylines):
            for j in range(1, len(p) - 2):
                t = fit._turn(p[j - 1], p[j], p[j + 1])
                if best is None or t > best[0]:
                    best = (t, i, j)
        if best is not None:
            _, i, j = best
            p = polylines[i]
            polylines[i:i + 1] = [p[:j + 1], p[j + 1:]]
            continue
        # straight segments only: cut the longest one in two
        i = max(range(len(polylines)), key=lambda n: _length(polylines[n]))
        a, b = polylines[i][0], polylines[i][-1]
        m1 = (a[0] + (b[0] - a[0]) * 0.45, a[1] + (b[1] - a[1]) * 0.45)
        m2 = (a[0] + (b[0] - a[0]) * 0.55, a[1] + (b[1] - a[1]) * 0.55)
        polylines[i:i + 1] = [[a, m1], [m2, b]]
    return polylines


def match_ends(polylines, ends):
    """Order and orient the polylines so each is nearest its target ends."""
    n = len(ends)

    def cost(p, e):
        fwd = _dist(p[0], e[0]) + _dist(p[-1], e[1])
        rev = _dist(p[-1], e[0]) + _dist(p[0], e[1])
        return (fwd, False) if fwd <= rev else (rev, True)
    if n <= 7:
        perms = itertools.permutations(range(n))
        best = min(perms, key=lambda perm: sum(cost(polylines[perm[i]], ends[i])[0] for i in range(n)))
    else:
        best, used = [], set()
        for i in range(n):
            j = min((j for j in range(n) if j not in used), key=lambda j: cost(polylines[j], ends[i])[0])
            used.add(j)
            best.append(j)
    out = []
    for i in range(n):
        p = list(polylines[best[i]])
        if cost(p, ends[i])[1]:
            p.reverse()
        first, last = ends[i]
        closed = first == last
        if closed and _dist(p[0], p[-1]) > 1e-9 and len(p) >= 3:
            p = p + [p[0]]
        p[0] = first
        p[-1] = last
        out.append(p)
    return out


def snap(polylines, xs, ys, fixed_ends):
    out = []
    for p in polylines:
        q = []
        for idx, (x, y) in enumerate(p):
            if fixed_ends and idx in (0, len(p) - 1):
                pt = (int(x), int(y))
            else:
                pt = (nearest(x, xs), nearest(y, ys))
            if q and q[-1] == pt:
                if fixed_ends and idx == len(p) - 1 and len(q) > 1:
                    q[-1] = pt   # keep the prescribed end, drop the interior twin
                continue
            q.append(pt)
        out.append(q)
    return out


def _widen(p, xs, ys):
    """A polyline reduced to one point: give it a minimal detour."""
    a = p[0]
    xi = xs.index(a[0]) if a[0] in xs else 0
    yi = ys.index(a[1]) if a[1] in ys else 0
    bx = xs[min(xi + 1, len(xs) - 1)] if xi + 1 < len(xs) else xs[xi - 1]
    by = ys[min(yi + 1, len(ys) - 1)] if yi + 1 < len(ys) else ys[yi - 1]
    return [a, (bx, a[1]), (a[0], by), a] if len(p) >= 1 else p


def meet_box(polylines, box, xs, ys, fixed_ends, others=()):
    x0, x1, y0, y1 = box
    polylines = [[(min(max(x, x0), x1), min(max(y, y0), y1)) for x, y in p] for p in polylines]

    def interior():
        for i, p in enumerate(polylines):
            lo = 1 if fixed_ends else 0
            hi = len(p) - 1 if fixed_ends else len(p)
            for j in range(lo, hi):
                yield i, j
    for axis, target in ((0, x0), (0, x1), (1, y0), (1, y1)):
        if any(pt[axis] == target for p in list(polylines) + list(others) for pt in p):
            continue
        cands = list(interior())
        if not cands:
            # split the longest segment to get an interior point
            i = max(range(len(polylines)), key=lambda n: _length(polylines[n]))
            p = polylines[i]
            j = max(range(len(p) - 1), key=lambda n: _dist(p[n], p[n + 1]))
            m = ((p[j][0] + p[j + 1][0]) / 2, (p[j][1] + p[j + 1][1]) / 2)
            p.insert(j + 1, (nearest(m[0], xs), nearest(m[1], ys)))
            cands = list(interior())
        i, j = min(cands, key=lambda c: abs(polylines[c[0]][c[1]][axis] - target))
        pt = list(polylines[i][j])
        pt[axis] = target
        polylines[i][j] = tuple(pt)
    return polylines


def dedupe(polylines):
    out = []
    for p in polylines:
        q = [p[0]]
        for pt in p[1:]:
            if pt != q[-1]:
                q.append(pt)
        out.append(q)
    return out


def _grid_mid(a, b, xs, ys):
    m = ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2)
    cands = sorted(((x, y) for x in xs for y in ys
                    if abs(x - m[0]) <= max(2, abs(a[0] - b[0])) and abs(y - m[1]) <= max(2, abs(a[1] - b[1]))),
                   key=lambda c: _dist(c, m))
    for c in cands:
        if c != a and c != b and _dist(c, m) < _dist(a, b) / 2 + 1e-9:
            return c
    return None


def to_segments(polylines, n, box, xs, ys, others=()):
    polylines = [list(p) for p in polylines]
    other_points = [q for pl in others for q in pl]

    def boxed_without(i, j):
        rest = [q for pi, pl in enumerate(polylines) for qi, q in enumerate(pl) if not (pi == i and qi == j)]
        rest += other_points
        return (min(q[0] for q in rest), max(q[0] for q in rest),
                min(q[1] for q in rest), max(q[1] for q in rest)) == tuple(box)
    while fit.segment_count(polylines) > n:
        best = None
        for i, p in enumerate(polylines):
            closed = p[0] == p[-1]
            if closed and len(p) <= 4:
                continue
            for j in range(1, len(p) - 1):
                a, b, c = p[j - 1], p[j], p[j + 1]
                if a == c:
                    continue
                if not boxed_without(i, j):
                    continue
                d = fit._deviation(a, b, c) + 0.01 * (_dist(a, b) + _dist(b, c) - _dist(a, c))
                if best is None or d < best[0]:
                    best = (d, i, j)
        if best is None:
            raise FitError('no vertex can be removed to reach %d segments' % n)
        _, i, j = best
        del polylines[i][j]
    while fit.segment_count(polylines) < n:
        order = sorted(((_dist(p[j], p[j + 1]), i, j) for i, p in enumerate(polylines)
                        for j in range(len(p) - 1)), reverse=True)
        for _, i, j in order:
            mid = _grid_mid(polylines[i][j], polylines[i][j + 1], xs, ys)
            if mid is not None:
                polylines[i].insert(j + 1, mid)
                break
        else:
            raise FitError('no segment long enough to split')
    return polylines


def _drop_drawn(source, fixed, n):
    """Source polylines already drawn by the fixed ones are left out (nearest
    ends first) while more remain than are wanted."""
    source = [list(p) for p in source]
    for f in fixed:
        if len(source) <= n:
            break
        k = min(range(len(source)), key=lambda i: min(_dist(source[i][0], f[0]) + _dist(source[i][-1], f[-1]),
                                                    _dist(source[i][-1], f[0]) + _dist(source[i][0], f[-1])))
        del source[k]
    return source


def _companions(source, ends):
    """Where the target draws a stroke twice (two polylines with the same
    ends: an outline or a companion line) and the source has too few
    polylines, the stroke nearest those ends is drawn again one step aside."""
    source = [list(p) for p in source]
    twice = [e for i, e in enumerate(ends) if e in ends[:i]]
    for e in twice:
        if len(source) >= len(ends):
            break
        k = min(range(len(source)), key=lambda i: min(_dist(source[i][0], e[0]) + _dist(source[i][-1], e[1]),
                                                    _dist(source[i][-1], e[0]) + _dist(source[i][0], e[1])))
        source.insert(k + 1, [(x + 1.5, y) for x, y in source[k]])
    return source


def fit_ends(source, n_segments, n_polylines, box, xs, ys, ends=None, fixed=None):
    """Integer polylines meeting every prescribed number (module text).

    fixed: {index: polyline} of polylines taken as they are (shared with
    another glyph); the counts, ends and box are those of the whole glyph."""
    xs = sorted(xs)
    ys = sorted(ys)
    fixed = fixed or {}
    free = [i for i in range(n_polylines) if i not in fixed]
    n_free = n_segments - sum(len(p) - 1 for p in fixed.values())
    free_ends = [ends[i] for i in free] if ends is not None else None
    p = stretch(source, box)
    if fixed:
        p = _drop_drawn(p, list(fixed.values()), len(free))
    if free_ends is not None:
        p = _companions(p, free_ends)
    p = set_count(p, len(free))
    if free_ends is not None:
        p = match_ends(p, free_ends)
    p = snap(p, xs, ys, ends is not None)
    p = [q if len(q) >= 2 else _widen(q, xs, ys) for q in p]
    others = list(fixed.values())
    p = meet_box(p, box, xs, ys, ends is not None, others)
    p = dedupe(p)
    p = to_segments(p, n_free, box, xs, ys, others)
    out, it = [], iter(p)
    for i in range(n_polylines):
        out.append(list(fixed[i]) if i in fixed else next(it))
    check(out, n_segments, n_polylines, box, ends)
    return out


def check(polylines, n_segments, n_polylines, box, ends=None):
    fit.check(polylines, n_segments, n_polylines, box)
    if ends is not None:
        got = [(p[0], p[-1]) for p in polylines]
        if got != [tuple(e) for e in ends]:
            raise FitError('ends %s, want %s' % (got, ends))
    # the polyline count is what a reader sees: no polyline may run on into the next
    runs = fit.strokes_of(fit.segments(polylines))
    if len(runs) != n_polylines:
        raise FitError('%d strokes as read, want %d' % (len(runs), n_polylines))
