"""Shared helpers of the ECAD glyph-set generators.

A drawing is a list of strokes; a stroke is a list of points (x, y) with y up.
The generators start from public-domain Hershey outlines or from drawings
given point by point, fit them to the counts and boxes a glyph set demands,
snap them to the set's grid and write the C++ tables.

Conventions used throughout:
  * grid units are integers (or halves, for the few glyphs that need them);
  * the segments of a glyph are the consecutive point pairs of its strokes,
    in stroke order;
  * a stroke, as counted by the fonts, is a run of segments each of which
    starts where the one before ended; the helpers keep consecutive strokes
    from touching so the counted strokes are the drawn ones.
"""
import math
import os

HERSHEY_DIR = "/usr/share/hershey-fonts"


# ---------------------------------------------------------------- Hershey ---

def parse_jhf(name):
    """Return {code: [stroke, ...]} of a Hershey .jhf file, codes 32..126.

    Coordinates are Hershey units with y turned upwards (baseline of the
    Roman simplex capitals at 0, cap height 21)."""
    path = os.path.join(HERSHEY_DIR, name)
    with open(path, encoding="latin-1") as f:
        raw = f.read().split("\n")
    # Glyph records may wrap over several lines; a record starts with a
    # five-character number field followed by a three-digit vertex count.
    records = []
    cur = ""
    for line in raw:
        if not line:
            continue
        if cur and len(cur) >= 8 and len(cur) - 8 >= 2 * int(cur[5:8]):
            records.append(cur)
            cur = ""
        cur += line
    if cur:
        records.append(cur)
    out = {}
    for i, rec in enumerate(records):
        nverts = int(rec[5:8])
        body = rec[8:8 + 2 * nverts]
        pairs = [body[k:k + 2] for k in range(2, len(body), 2)]
        strokes = []
        cur = []
        for p in pairs:
            if p == " R":
                if cur:
                    strokes.append(cur)
                cur = []
                continue
            x = ord(p[0]) - ord("R")
            y = ord(p[1]) - ord("R")
            cur.append((float(x), float(9 - y)))  # baseline at 9 in futural
        if cur:
            strokes.append(cur)
        out[32 + i] = strokes
    return out


_HERSHEY_CACHE = {}


def hershey(ch, font="futural.jhf"):
    """Strokes of one character of a Hershey font (deep copy)."""
    if font not in _HERSHEY_CACHE:
        _HERSHEY_CACHE[font] = parse_jhf(font)
    return [list(s) for s in _HERSHEY_CACHE[font][ord(ch)]]


# ------------------------------------------------------------- geometry ---

def segments(strokes):
    out = []
    for s in strokes:
        for a, b in zip(s, s[1:]):
            out.append((a, b))
    return out


def chain_strokes(segs):
    """Number of strokes as the fonts count them (runs of chained segments)."""
    n = 0
    prev = None
    for a, b in segs:
        if prev is None or a != prev:
            n += 1
        prev = b
    return n


def bbox(strokes):
    pts = [p for s in strokes for p in s]
    xs = [p[0] for p in pts]
    ys = [p[1] for p in pts]
    return (min(xs), max(xs), min(ys), max(ys))


def transform(strokes, f):
    return [[f(p) for p in s] for s in strokes]


def mirror_x(strokes, w):
    return transform(strokes, lambda p: (w - p[0], p[1]))


def move(strokes, dx, dy=0):
    return transform(strokes, lambda p: (p[0] + dx, p[1] + dy))


def fit_box(strokes, box, src_box=None):
    """Map the drawing's bounding box (or src_box) onto box = (x0, x1, y0, y1)."""
    sx0, sx1, sy0, sy1 = src_box or bbox(strokes)
    x0, x1, y0, y1 = box

    def m(v, a0, a1, b0, b1):
        if a1 == a0:
            return (b0 + b1) / 2.0
        return b0 + (v - a0) * (b1 - b0) / (a1 - a0)
    return transform(strokes, lambda p: (m(p[0], sx0, sx1, x0, x1), m(p[1], sy0, sy1, y0, y1)))


def polyline_len(s):
    return sum(math.dist(a, b) for a, b in zip(s, s[1:]))


def is_closed(s):
    return len(s) > 2 and s[0] == s[-1]


# --------------------------------------------------------- stroke counts ---

def _close(a, b, eps=1e-6):
    return abs(a[0] - b[0]) < eps and abs(a[1] - b[1]) < eps


def merge_strokes(strokes, target):
    """Join strokes that share an end point until `target` strokes remain;
    when none share one, join the nearest ends with a connecting segment."""
    strokes = [list(s) for s in strokes]
    while len(strokes) > target:
        best = None
        for i in range(len(strokes)):
            for j in range(len(strokes)):
                if i == j:
                    continue
                a, b = strokes[i], strokes[j]
                for ra in (False, True):
                    for rb in (False, True):
                        aa = a[::-1] if ra else a
                        bb = b[::-1] if rb else b
                        d = math.dist(aa[-1], bb[0])
                        if best is None or d < best[0]:
                            best = (d, i, j, aa, bb)
        d, i, j, aa, bb = best
        joined = aa + (bb[1:] if d < 1e-6 else bb)
        strokes = [s for k, s in enumerate(strokes) if k not in (i, j)]
        strokes.insert(min(i, j), joined)
    return strokes


def split_strokes(strokes, target):
    """Split the longest strokes at a corner until `target` strokes exist."""
    strokes = [list(s) for s in strokes]
    while len(strokes) < target:
        k = max(range(len(strokes)), key=lambda i: (len(strokes[i]), polyline_len(strokes[i])))
        s = strokes[k]
        if len(s) < 3:
            # a single segment: cut it in the middle
            a, b = s
            m = ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2)
            strokes[k:k + 1] = [[a, m], [b, m]]
            continue
        # split at the sharpest interior vertex near the middle
        best = None
        for v in range(1, len(s) - 1):
            ang = _turn(s[v - 1], s[v], s[v + 1])
            mid = abs(v - (len(s) - 1) / 2) / len(s)
            score = ang - mid
            if best is None or score > best[0]:
                best = (score, v)
        v = best[1]
        strokes[k:k + 1] = [s[:v + 1], s[v:][::-1]]
    return strokes


def _turn(a, b, c):
    ux, uy = b[0] - a[0], b[1] - a[1]
    vx, vy = c[0] - b[0], c[1] - b[1]
    lu, lv = math.hypot(ux, uy), math.hypot(vx, vy)
    if lu == 0 or lv == 0:
        return 0.0
    return math.acos(max(-1.0, min(1.0, (ux * vx + uy * vy) / (lu * lv))))


# ------------------------------------------------------------ resampling ---

def distribute(strokes, total):
    """Segments per stroke: at least one each (three for closed strokes),
    the rest in proportion to the stroke's drawn length and detail."""
    mins = [3 if is_closed(s) else 1 for s in strokes]
    rest = total - sum(mins)
    if rest < 0:
        raise ValueError("too few segments for the strokes")
    w = [polyline_len(s) * 0.7 + (len(s) - 1) * 0.3 * (polyline_len(s) / max(1, len(s) - 1))
         for s in strokes]
    w = [max(x, 1e-9) for x in w]
    tw = sum(w)
    # target counts near the source detail, never below the minimum
    exact = [rest * x / tw for x in w]
    alloc = [int(math.floor(e)) for e in exact]
    order = sorted(range(len(strokes)), key=lambda i: exact[i] - alloc[i], reverse=True)
    for i in order[:rest - sum(alloc)]:
        alloc[i] += 1
    return [m + a for m, a in zip(mins, alloc)]


def _area(a, b, c):
    return abs((b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1])) / 2.0


def _is_extreme(p, src):
    xs = [q[0] for q in src]
    ys = [q[1] for q in src]
    return p[0] in (min(xs), max(xs)) or p[1] in (min(ys), max(ys))


def resample(src, n, snap, protect=()):
    """Polyline of exactly n segments following the polyline src.

    snap maps a float point to a grid point. Vertices are removed by least
    area (Visvalingam) or added in the middle of the longest chords, taken on
    the source curve, so corners survive and curves stay round. Points in
    `protect` (grid points, e.g. box extremes) are never removed."""
    # parameterise the source by arc length so new points lie on it
    cum = [0.0]
    for a, b in zip(src, src[1:]):
        cum.append(cum[-1] + math.dist(a, b))
    total = cum[-1]

    def at(t):
        if total == 0:
            return src[0]
        for i in range(1, len(cum)):
            if cum[i] >= t:
                seg = cum[i] - cum[i - 1]
                f = 0.0 if seg == 0 else (t - cum[i - 1]) / seg
                a, b = src[i - 1], src[i]
                return (a[0] + (b[0] - a[0]) * f, a[1] + (b[1] - a[1]) * f)
        return src[-1]

    # choose the vertices on the unsnapped curve, so that the chosen chords
    # follow it; snapping afterwards only moves each by half a grid step
    fpts = [(p, t) for p, t in zip(src, cum)]
    prot = set(protect)
    while len(fpts) - 1 > n:
        best = None
        for i in range(1, len(fpts) - 1):
            if snap(fpts[i][0]) in prot and _is_extreme(fpts[i][0], src):
                continue
            a = _area(fpts[i - 1][0], fpts[i][0], fpts[i + 1][0])
            if best is None or a < best[0]:
                best = (a, i)
        if best is None:
            break
        del fpts[best[1]]
    pts = [(snap(p), t) for p, t in fpts]
    dedup = [pts[0]]
    for p in pts[1:]:
        if p[0] != dedup[-1][0]:
            dedup.append(p)
    if len(dedup) == 1 and len(src) > 1:
        dedup.append((snap(src[-1]), total))
    pts = dedup
    while len(pts) - 1 > n:
        best = None
        for i in range(1, len(pts) - 1):
            if pts[i][0] in prot:
                continue
            a = _area(pts[i - 1][0], pts[i][0], pts[i + 1][0])
            if best is None or a < best[0]:
                best = (a, i)
        if best is None:
            raise ValueError("cannot remove protected vertices")
        del pts[best[1]]
    guard = 0
    while len(pts) - 1 < n:
        guard += 1
        cands = sorted(range(len(pts) - 1),
                       key=lambda i: -math.dist(pts[i][0], pts[i + 1][0]))
        done = False
        for i in cands:
            ta, tb = pts[i][1], pts[i + 1][1]
            for f in (0.5, 0.4, 0.6, 0.3, 0.7):
                q = snap(at(ta + (tb - ta) * f))
                if q != pts[i][0] and q != pts[i + 1][0]:
                    pts.insert(i + 1, (q, ta + (tb - ta) * f))
                    done = True
                    break
            if done:
                break
        if not done:
            # every chord is one grid step: split a straight chord at its midpoint
            # on a finer snap is impossible, so repeat the longest chord's end
            raise ValueError("no room for %d segments" % n)
        if guard > 1000:
            raise ValueError("resample did not converge")
    return [p for p, _ in pts]


def smooth(stroke, corner=50.0, k=4):
    """Densify a polyline along a Catmull-Rom curve through its points, with
    vertices turning by more than `corner` degrees kept as sharp corners."""
    n = len(stroke)
    if n < 3:
        return list(stroke)
    closed = stroke[0] == stroke[-1]
    sharp = [False] * n
    for i in range(1, n - 1):
        sharp[i] = math.degrees(_turn(stroke[i - 1], stroke[i], stroke[i + 1])) > corner
    if closed:
        sharp[0] = sharp[-1] = math.degrees(_turn(stroke[-2], stroke[0], stroke[1])) > corner
    else:
        sharp[0] = sharp[-1] = True
    out = [stroke[0]]
    for i in range(n - 1):
        p1, p2 = stroke[i], stroke[i + 1]
        if sharp[i]:
            p0 = (2 * p1[0] - p2[0], 2 * p1[1] - p2[1])
        else:
            p0 = stroke[i - 1] if i > 0 else stroke[-2]
        if sharp[i + 1]:
            p3 = (2 * p2[0] - p1[0], 2 * p2[1] - p1[1])
        else:
            p3 = stroke[i + 2] if i + 2 < n else stroke[1]
        for j in range(1, k + 1):
            t = j / k
            t2, t3 = t * t, t * t * t
            out.append(tuple(0.5 * ((2 * p1[d]) + (-p0[d] + p2[d]) * t + (2 * p0[d] - 5 * p1[d] + 4 * p2[d] - p3[d]) * t2
                                    + (-p0[d] + 3 * p1[d] - 3 * p2[d] + p3[d]) * t3) for d in (0, 1)))
        out[-1] = p2
    return out


def fit_glyph(src, nseg, nstrokes, box, snap=None, per_stroke=None, src_box=None, smooth_curves=True):
    """Fit a drawing to nseg segments in nstrokes strokes inside box.

    box = (x0, x1, y0, y1) in grid units; the result reaches every edge.
    Curved strokes (many short chords) are smoothed first so that the chords
    chosen afterwards follow the curve rather than the source's polygon."""
    snap = snap or (lambda p: (round(p[0]), round(p[1])))
    s = [list(x) for x in src]
    if len(s) > nstrokes:
        s = merge_strokes(s, nstrokes)
    elif len(s) < nstrokes:
        s = split_strokes(s, nstrokes)
    counts = per_stroke or distribute(s, nseg)
    if smooth_curves and src_box is None:
        s = [smooth(x) if len(x) > 3 and n >= len(x) - 1 else x for x, n in zip(s, counts)]
    s = fit_box(s, box, src_box)
    x0, x1, y0, y1 = box
    out = []
    for stroke, n in zip(s, counts):
        prot = [snap(p) for p in stroke
                if abs(p[0] - x0) < 1e-6 or abs(p[0] - x1) < 1e-6
                or abs(p[1] - y0) < 1e-6 or abs(p[1] - y1) < 1e-6]
        # keep at most the first point at each extreme
        out.append(resample(stroke, n, snap, _unique_extremes(prot, box)))
    return unchain(out)


def _unique_extremes(prot, box):
    keep = []
    seen = set()
    x0, x1, y0, y1 = box
    for p in prot:
        for key, ok in (("x0", p[0] == x0), ("x1", p[0] == x1), ("y0", p[1] == y0), ("y1", p[1] == y1)):
            if ok and key not in seen:
                seen.add(key)
                keep.append(p)
    return keep


def unchain(strokes):
    """Reverse strokes where needed so that no stroke starts where the one
    before it ended (which would merge the two in the count)."""
    out = [list(strokes[0])]
    for s in strokes[1:]:
        s = list(s)
        if s[0] == out[-1][-1]:
            if s[-1] != out[-1][-1]:
                s = s[::-1]
            elif out[-1][0] != s[0] and len(out) == 1:
                out[-1] = out[-1][::-1]
        out.append(s)
    return out


def check(strokes, nseg, nstrokes, box=None, name=""):
    segs = segments(strokes)
    errs = []
    if len(segs) != nseg:
        errs.append("segments %d != %d" % (len(segs), nseg))
    ns = chain_strokes(segs)
    if nstrokes is not None and ns != nstrokes:
        errs.append("strokes %d != %d" % (ns, nstrokes))
    if box is not None and tuple(bbox(strokes)) != tuple(box):
        errs.append("box %s != %s" % (bbox(strokes), box))
    zero = sum(1 for a, b in segs if a == b)
    if errs:
        raise ValueError("%s: %s" % (name, "; ".join(errs)))
    return zero
