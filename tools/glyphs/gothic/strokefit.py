"""Shared machinery of the Gothic, Old English and Roman glyph-set generators.

A glyph is a list of polylines of integer points in the font's units (1/66 or
1/63 of the cell).  The fonts of these families keep their polylines in
ascending order of their first point (x, then y), and a polyline never starts
where the one before it ends, so the polyline count of a glyph is what the
chaining rule reads back from its segment list.

`fit_glyph` turns a Hershey drawing into a glyph with a prescribed segment
count, polyline count and box on the font's lattice (the points a font may
use, e.g. odd x and even y).  The drawing is moved and stretched onto the box,
snapped to the lattice, its polylines chained as the ordering rule chains
them, and then `fit_glyphs.py` splits and merges vertices until the numbers
match; `order` finally sorts the polylines and resolves accidental chaining.
"""
import math
import os
import random
import sys
from fractions import Fraction

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
import fit_glyphs as fg  # noqa: E402

HERSHEY_DIR = '/usr/share/hershey-fonts'


def hershey(name):
    return fg.load_hershey(os.path.join(HERSHEY_DIR, name + '.jhf'))


# ---------------------------------------------------------------- storage
def _decimal(q, cut):
    scaled = q * 10000
    n = math.floor(scaled) if cut else math.floor(scaled + Fraction(1, 2))
    s = '%d.%04d' % (n // 10000, n % 10000)
    s = s.rstrip('0')
    return s + '0' if s.endswith('.') else s


def store66(n):
    """k/66 to four places: rounded, but cut for quotients in [0.5, 0.75) and above 1."""
    q = Fraction(n, 66)
    return _decimal(q, Fraction(1, 2) <= q < Fraction(3, 4) or q > 1)


def store63(n):
    return _decimal(Fraction(n, 63), False)


# ---------------------------------------------------------------- glyph helpers
def segs_of(polys):
    return [(a[0], a[1], b[0], b[1]) for p in polys for a, b in zip(p, p[1:])]


def chain(segs):
    """Polylines that a segment list reads back as."""
    out = []
    for s in segs:
        a, b = (s[0], s[1]), (s[2], s[3])
        if out and out[-1][-1] == a:
            out[-1].append(b)
        else:
            out.append([a, b])
    return out


def box_of(polys):
    return fg.bbox(polys)


def numbers(polys):
    segs = segs_of(polys)
    return len(segs), len(chain(segs)), box_of(polys)


def moved(polys, dx=0, dy=0):
    return [[(x + dx, y + dy) for x, y in p] for p in polys]


def mirrored_x(polys, axis2):
    """x -> axis2 - x for every point, polylines in reverse order."""
    return [[(axis2 - x, y) for x, y in p] for p in reversed(polys)]


def sort_key(p):
    return p[0]


def chained_conflicts(polys):
    return [i for i in range(len(polys) - 1) if polys[i][-1] == polys[i + 1][0]]


def _overlap(a, c):
    """True when two segments lie on one straight line and share a stretch."""
    x1, y1, x2, y2 = a
    x3, y3, x4, y4 = c
    dx, dy = x2 - x1, y2 - y1
    if dx * (y3 - y1) - dy * (x3 - x1) or dx * (y4 - y1) - dy * (x4 - x1):
        return False
    n = dx * dx + dy * dy
    if n == 0:
        return False
    t3 = (dx * (x3 - x1) + dy * (y3 - y1)) / n
    t4 = (dx * (x4 - x1) + dy * (y4 - y1)) / n
    return min(1, max(t3, t4)) - max(0, min(t3, t4)) > 1e-9


def faults(polys):
    """Zero-length segments and lines drawn twice, in part or whole."""
    segs = segs_of(polys)
    out = [('overlap', segs[i]) for i in range(len(segs)) for j in range(i + 1, len(segs))
           if _overlap(segs[i], segs[j])]
    seen = set()
    for s in segs:
        a, b = (s[0], s[1]), (s[2], s[3])
        if a == b:
            out.append(('zero', s))
            continue
        key = (min(a, b), max(a, b))
        if key in seen:
            out.append(('twice', s))
        seen.add(key)
    return out


def order(polys, fixed_prefix=0, seed=1):
    """Sorts the polylines by first point (stable) and resolves chaining
    between neighbours by reversing or rotating polylines; the first
    `fixed_prefix` polylines are neither moved nor changed."""
    rnd = random.Random(seed)
    head = [list(p) for p in polys[:fixed_prefix]]
    rest = [list(p) for p in polys[fixed_prefix:]]
    for _ in range(400):
        rest.sort(key=sort_key)
        cur = head + rest
        bad = chained_conflicts(cur)
        if not bad:
            return cur
        i = rnd.choice(bad)
        j = i + 1 if i + 1 >= fixed_prefix else i
        if j < fixed_prefix:
            raise fg.FitError('fixed polylines chain with the next')
        k = rnd.choice([i, j]) if i >= fixed_prefix else j
        p = cur[k]
        r = k - fixed_prefix
        if p[0] == p[-1] and len(p) > 2:
            m = rnd.randrange(1, len(p) - 1)
            rest[r] = p[m:-1] + p[:m] + [p[m]]
        else:
            rest[r] = p[::-1]
    raise fg.FitError('cannot order polylines without chaining')


# ---------------------------------------------------------------- lattices
class Lattice:
    """Unit = step * k + offset on each axis."""

    def __init__(self, sx, ox, sy, oy):
        self.sx, self.ox, self.sy, self.oy = sx, ox, sy, oy

    def to_units(self, polys):
        return [[(self.sx * x + self.ox, self.sy * y + self.oy) for x, y in p] for p in polys]

    def to_lattice_box(self, box):
        x0, x1, y0, y1 = box
        return (math.ceil((x0 - self.ox) / self.sx), math.floor((x1 - self.ox) / self.sx),
                math.ceil((y0 - self.oy) / self.sy), math.floor((y1 - self.oy) / self.sy))

    def on(self, x, y):
        return (x - self.ox) % self.sx == 0 and (y - self.oy) % self.sy == 0


def _edge_fix(polys, box):
    """Moves points on the lattice box's edges out to a box edge that the
    lattice cannot reach (such as x = 0 on the odd-x lattice)."""
    bx = box_of(polys)
    x0, x1, y0, y1 = box
    return [[(x0 if x == bx[0] else x1 if x == bx[1] else x,
              y0 if y == bx[2] else y1 if y == bx[3] else y) for x, y in p] for p in polys]


def _natural_chain(polys):
    """Joins polylines that the ordering rule would read as one."""
    polys = sorted([list(p) for p in polys], key=sort_key)
    out = []
    for p in polys:
        if out and out[-1][-1] == p[0]:
            out[-1] = out[-1] + p[1:]
        else:
            out.append(p)
    return out


def _dedupe(polys):
    """Drops lines drawn twice, splitting the polylines there."""
    seen = set()
    out = []
    for p in polys:
        cur = [p[0]]
        for a, b in zip(p, p[1:]):
            key = (min(a, b), max(a, b))
            if a == b or key in seen:
                if len(cur) >= 2:
                    out.append(cur)
                cur = [b]
                continue
            seen.add(key)
            cur.append(b)
        if len(cur) >= 2:
            out.append(cur)
    return out


def _polyline_count(polys, k):
    polys = [list(p) for p in polys]
    while len(polys) > k:
        done = False
        for i in range(len(polys)):
            for j in range(len(polys)):
                if i != j and polys[i][-1] == polys[j][0]:
                    polys[i] = polys[i] + polys[j][1:]
                    del polys[j]
                    done = True
                    break
                if i < j and polys[i][-1] == polys[j][-1]:
                    polys[i] = polys[i] + polys[j][::-1][1:]
                    del polys[j]
                    done = True
                    break
            if done:
                break
        if not done:
            lengths = [sum(math.hypot(b[0] - a[0], b[1] - a[1]) for a, b in zip(p, p[1:]))
                       for p in polys]
            del polys[lengths.index(min(lengths))]
    while len(polys) < k:
        try:
            polys = fg.set_polyline_count(polys, len(polys) + 1)
        except fg.FitError:
            # no corner left: cut the longest segment in two
            best = None
            for i, p in enumerate(polys):
                for j, (a, b) in enumerate(zip(p, p[1:])):
                    if max(abs(b[0] - a[0]), abs(b[1] - a[1])) >= 2:
                        ln = math.hypot(b[0] - a[0], b[1] - a[1])
                        if best is None or ln > best[0]:
                            best = (ln, i, j)
            if best is None:
                raise
            _, i, j = best
            p = polys[i]
            a, b = p[j], p[j + 1]
            m = ((a[0] + b[0]) // 2, (a[1] + b[1]) // 2)
            polys[i:i + 1] = [p[:j + 1] + [m], [p[j + 1], m] if j + 2 == len(p) else p[j + 1:][::-1] + [m]]
    return polys


def _detour(polys, n):
    """Adds segments where no segment is long enough to split: a corner
    point next to a unit segment."""
    polys = [list(p) for p in polys]
    while fg.segment_count(polys) < n:
        done = False
        for p in polys:
            for j, (a, b) in enumerate(zip(p, p[1:])):
                dx, dy = b[0] - a[0], b[1] - a[1]
                for c in ((a[0] + dx, a[1]), (a[0], a[1] + dy), (a[0] - dy, a[1] + dx)):
                    if c != a and c != b:
                        p.insert(j + 1, c)
                        done = True
                        break
                if done:
                    break
            if done:
                break
        if not done:
            raise fg.FitError('no room for more segments')
    return polys


def fit_lattice(src, n_seg, n_poly, lbox):
    """src: float polylines already mapped near the lattice box."""
    p = fg.snap(src)
    p = _dedupe(p)
    p = _natural_chain(p)
    p = fg.fit_box(p, lbox) if p else p
    p = _dedupe(p)
    for _ in range(6):
        p = _polyline_count(p, n_poly)
        if fg.segment_count(p) > n_seg:
            try:
                p = fg.merge_to(p, n_seg)
            except fg.FitError:
                p = fg.merge_to(p, n_seg, keep_box=False)
        elif fg.segment_count(p) < n_seg:
            try:
                p = fg.split_to(p, n_seg)
            except fg.FitError:
                p = _detour(p, n_seg)
        if box_of(p) != tuple(lbox):
            p = fg.fit_box(p, lbox)
            p = _dedupe(p)
        if fg.segment_count(p) == n_seg and len(p) == n_poly and box_of(p) == tuple(lbox):
            return p
    raise fg.FitError('did not settle')


def map_to_box(src_polys, box, flip_y=True):
    """Moves and stretches a Hershey drawing (y down) onto box (x0, x1, y0, y1)."""
    pts = [(x, -y if flip_y else y) for p in src_polys for x, y in p]
    xs = [x for x, _ in pts]
    ys = [y for _, y in pts]
    sx0, sx1, sy0, sy1 = min(xs), max(xs), min(ys), max(ys)

    def ax(v, a0, a1, t0, t1):
        return (t0 + t1) / 2 if a1 == a0 else t0 + (v - a0) * (t1 - t0) / (a1 - a0)
    return [[(ax(x, sx0, sx1, box[0], box[1]), ax(-y if flip_y else y, sy0, sy1, box[2], box[3]))
             for x, y in p] for p in src_polys]


def fit_glyph(src_polys, n_seg, n_poly, box, lattice, fixed=(), seed=1):
    """A glyph with exactly n_seg segments and n_poly polylines (chaining
    rule) and the box `box` in units, on `lattice`; `fixed` polylines (in
    units) are part of the glyph as given and the fit supplies the rest."""
    fixed = [list(p) for p in fixed]
    fs, fp = fg.segment_count(fixed), len(fixed)
    lbox = lattice.to_lattice_box(box)
    last = None
    for attempt in range(8):
        try:
            src = map_to_box(src_polys, lbox)
            if attempt:
                rnd = random.Random(attempt)
                src = [[(x + rnd.uniform(-0.3, 0.3), y + rnd.uniform(-0.3, 0.3)) for x, y in p]
                       for p in src]
            p = fit_lattice(src, n_seg - fs, n_poly - fp, lbox)
            units = _edge_fix(lattice.to_units(p), box) if not fixed else lattice.to_units(p)
            glyph = order(fixed + units, seed=seed + attempt)
            s, k, b = numbers(glyph)
            if (s, k, b) != (n_seg, n_poly, tuple(box)):
                raise fg.FitError('numbers %s' % ((s, k, b),))
            if faults(glyph):
                raise fg.FitError('faults %s' % faults(glyph)[:2])
            return glyph
        except fg.FitError as e:
            last = e
    raise fg.FitError(str(last))


def synthetic(n_seg, n_poly, box, lattice):
    """Zig-zag strokes that meet the numbers when no drawing can be fitted."""
    x0, x1, y0, y1 = lattice.to_lattice_box(box)
    per = [n_seg // n_poly + (1 if i < n_seg % n_poly else 0) for i in range(n_poly)]
    polys = []
    for i, n in enumerate(per):
        x = x0 + (x1 - x0) * i // max(1, n_poly - 1) if n_poly > 1 else x0
        p = [(x, y0 + (y1 - y0) * j // max(1, n)) for j in range(n + 1)]
        p = [(x + (j % 2), y) for j, (x, y) in enumerate(p)]
        polys.append(p)
    return lattice.to_units(polys)


# ---------------------------------------------------------------- one glyph
def _stretch(polys, box, lattice):
    """Affine stretch of unit polylines onto box, rounded to the lattice."""
    lb = lattice.to_lattice_box(box)
    lat = [[((x - lattice.ox) / lattice.sx, (y - lattice.oy) / lattice.sy) for x, y in p] for p in polys]
    bx = box_of(lat)

    def ax(v, a0, a1, t0, t1):
        return (t0 + t1) / 2 if a1 == a0 else t0 + (v - a0) * (t1 - t0) / (a1 - a0)
    out = [[(ax(x, bx[0], bx[1], lb[0], lb[1]), ax(y, bx[2], bx[3], lb[2], lb[3])) for x, y in p]
           for p in lat]
    out = fg.snap(out)
    return _edge_fix(lattice.to_units(out), box)


def _on_grid(polys, lattice, any_step, box):
    for p in polys:
        for x, y in p:
            if x != int(x) or y != int(y):
                return False
            if not any_step[0] and x not in box[:2] and (x - lattice.ox) % lattice.sx:
                return False
            if not any_step[1] and y not in box[2:] and (y - lattice.oy) % lattice.sy:
                return False
    return True


def _accept(polys, n_seg, n_poly, box, lattice=None, any_step=(False, False)):
    if not polys:
        return None
    if lattice is not None and not _on_grid(polys, lattice, any_step, box):
        return None
    try:
        glyph = order([[(int(x), int(y)) for x, y in p] for p in polys])
    except fg.FitError:
        return None
    if numbers(glyph) == (n_seg, n_poly, tuple(box)) and not faults(glyph):
        return glyph
    return None


def _axis_values(lattice, axis, lo, hi, any_step):
    if any_step:
        return list(range(lo, hi + 1))
    step, off = (lattice.sx, lattice.ox) if axis == 0 else (lattice.sy, lattice.oy)
    vals = [v for v in range(lo, hi + 1) if (v - off) % step == 0]
    return sorted(set(vals + [lo, hi]))


def squeezed(polys, box, lattice, rnd, jitter, any_step=(False, False)):
    """Moves each distinct x (and y) value of the drawing onto the box by a
    monotone map to the lattice values inside the box: a linear map, rounded
    to the nearest allowed value, with `jitter` steps of random play."""
    out = [list(p) for p in polys]
    for axis in (0, 1):
        lo, hi = box[2 * axis], box[2 * axis + 1]
        src = sorted({pt[axis] for p in out for pt in p})
        if (src[0], src[-1]) == (lo, hi) and not jitter:
            continue
        allowed = _axis_values(lattice, axis, lo, hi, any_step[axis])
        m = {}
        prev = lo
        for v in src:
            t = lo if len(src) == 1 else lo + (v - src[0]) * (hi - lo) / (src[-1] - src[0])
            t += rnd.uniform(-jitter, jitter)
            best = min(allowed, key=lambda a: (abs(a - t), a))
            if v == src[0]:
                best = lo
            if v == src[-1]:
                best = hi
            best = max(best, prev)
            m[v] = best
            prev = best
        out = [[(m[x], y) if axis == 0 else (x, m[y]) for x, y in p] for p in out]
    # drop repeated points, keep polylines of two points or more
    clean = []
    for p in out:
        q = [p[0]]
        for pt in p[1:]:
            if pt != q[-1]:
                q.append(pt)
        if len(q) >= 2:
            clean.append(q)
    return clean


def _variants(cand, n_poly):
    yield 'as drawn', _natural_chain(cand)
    base = _natural_chain(cand)
    if len(base) > n_poly:
        try:
            joined = _polyline_count(base, n_poly)
            if fg.segment_count(joined) == fg.segment_count(base):
                yield 'joined', joined
        except fg.FitError:
            pass
    yield 'apart', cand
    for i in range(len(base)):
        yield 'one reversed', _natural_chain([p[::-1] if j == i else p for j, p in enumerate(base)])


def make_glyph(mech, target, lattice, fixed=(), any_step=(False, False), tries=300):
    """The glyph for one published row (segments, polylines, box in units):
    the mechanically mapped drawing `mech` (unit polylines) when its numbers
    already agree, with its extreme points moved onto the box or its
    coordinates squeezed by a monotone map when only the box differs; a fit
    (vertices merged or split) when the segment count differs; randomly
    played squeezes as the last resort.  Returns (glyph, how)."""
    n_seg, n_poly = target[0], target[1]
    box = tuple(target[2:6])
    rnd = random.Random(7)

    def attempt(base, how):
        for what, cand in _variants(base, n_poly):
            g = _accept(cand, n_seg, n_poly, box, lattice, any_step)
            if g:
                return g, how if what == 'as drawn' else how + ', ' + what
        return None

    def squeezes(count, top):
        for t in range(count):
            r = attempt(squeezed(mech, box, lattice, rnd, min(top, 0.2 + t / 60), any_step), 'squeezed')
            if r:
                return r
        return None

    if not fixed:
        r = (attempt(mech, 'mapped') or attempt(_edge_fix(mech, box), 'edges moved')
             or attempt(squeezed(mech, box, lattice, rnd, 0.0, any_step), 'squeezed'))
        if r:
            return r
        if fg.segment_count(mech) == n_seg:
            r = squeezes(tries, 1.5)
            if r:
                return r
    src = [[(x, -y) for x, y in p] for p in mech]  # fit_glyph expects y down
    try:
        return fit_glyph(src, n_seg, n_poly, box, lattice, fixed=fixed), 'fitted'
    except fg.FitError:
        pass
    if not fixed:
        r = squeezes(tries, 3.0)
        if r:
            return r
    g = order(list(fixed) + synthetic(n_seg - fg.segment_count(fixed), n_poly - len(fixed), box, lattice))
    return g, 'synthetic'
