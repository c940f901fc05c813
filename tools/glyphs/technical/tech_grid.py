"""Storage rules of the technical glyph sets: how a grid index becomes the
four-decimal constant a table holds.  Exact rational arithmetic throughout,
so every tie is seen as a tie and goes the way its font stores it."""
from fractions import Fraction as F

Q = F(1, 10000)


def _round(v, tie):
    """v to the nearest 0.0001; tie is 'up' (towards +inf), 'down' or 'zero'."""
    k = v / Q
    lo = k.numerator // k.denominator
    frac = k - lo
    if frac > F(1, 2):
        lo += 1
    elif frac == F(1, 2):
        if tie == 'up':
            lo += 1
        elif tie == 'zero':
            lo += 1 if lo < 0 else 0
    return F(lo) * Q


def text(v):
    """A stored decimal as C++ literal text (always with a decimal point)."""
    v = F(v)
    neg = v < 0
    k = abs(v) / Q
    assert k.denominator == 1, v
    k = k.numerator
    s = '%d.%04d' % (k // 10000, k % 10000)
    s = s.rstrip('0')
    if s.endswith('.'):
        s += '0'
    return ('-' if neg else '') + s


class Rule:
    """x(i) and y(j) give the stored value (a Fraction) of a grid index."""

    def __init__(self, x, y, note):
        self.x, self.y, self.note = x, y, note


# fixed: 1/64 grid; y values are whole sixteenths, x six-decimal values ending
# in 75 held rounded up.
FIXED = Rule(lambda i: _round(F(i, 64), 'up'), lambda j: F(j, 64),
             'x = i/64 to four decimals (halves up), y = j/64 exact')

# iso88591-m and -p: 1/91 grid shifted right by 0.175, no ties occur.
ISO91 = Rule(lambda i: _round(F(175, 1000) + F(i, 91), 'up'), lambda j: _round(F(j, 91), 'up'),
             'x = 0.175 + i/91, y = j/91, to the nearest four decimals')

# mil_std: unit 0.014925; halves of x go down, halves of y towards +inf.
MIL_U = F(14925, 1000000)
MIL = Rule(lambda i: _round(F(175, 1000) + i * MIL_U, 'down'), lambda j: _round(j * MIL_U, 'up'),
           'x = 0.175 + 0.014925 i (halves down), y = 0.014925 j (halves up)')

# plot: k x 0.015151 to four decimals, halves up, on both axes.
STEP66 = F(15151, 1000000)
PLOT = Rule(lambda i: _round(i * STEP66, 'up'), lambda j: _round(j * STEP66, 'up'),
            'k x 0.015151 to four decimals (halves up), both axes')

# iges1003: thousandths, held as the three-decimal number itself.
IGES = Rule(lambda i: F(i, 1000), lambda j: F(j, 1000), 'k/1000 exact')

# vf_std: 0.175 + i x 0.015151 and j x 0.015151 to the nearest, halves up;
# three small x values are held one step lower.
_STD_X = {1: F('0.1901'), 3: F('0.2204'), 5: F('0.2507')}
VF_STD = Rule(lambda i: _STD_X.get(i, _round(F(175, 1000) + i * STEP66, 'up')),
              lambda j: _round(j * STEP66, 'up'),
              'x = 0.175 + 0.015151 i, y = 0.015151 j, to the nearest (halves up); i = 1, 3, 5 one step lower')


def _step_nearer_zero(v):
    return v - Q if v > 0 else v + Q


def _sixty_seven(x_low, y_low):
    def x(i):
        v = _round(F(175, 1000) + F(i, 67), 'up')
        return _step_nearer_zero(v) if i in x_low else v

    def y(j):
        v = _round(F(j, 67), 'up')
        return _step_nearer_zero(v) if j in y_low else v
    return x, y


_ISO_X, _ISO_Y = _sixty_seven({2, 6, 10, 14, 18, 22, 26, 30, 34}, {-2, -6, -18, -22})
VF_ISO = Rule(_ISO_X, _ISO_Y, 'x = 0.175 + i/67, y = j/67 to the nearest; thirteen values one step nearer zero')

_LEROY_X, _LEROY_Y = _sixty_seven({2, 6, 10, 14, 18, 22, 26, 30, 34, 42}, {-18, -14})
VF_LEROY = Rule(_LEROY_X, _LEROY_Y, 'x = 0.175 + n/67, y = n/67 to the nearest; twelve values one step nearer zero')

# microfilm: x = (i + 11.55) x 0.015151, y = j x 0.015151, to the nearest.
MICROFILM = Rule(lambda i: _round((i + F(1155, 100)) * STEP66, 'up'), lambda j: _round(j * STEP66, 'up'),
                 'x = (i + 11.55) x 0.015151, y = j x 0.015151, to the nearest (halves up)')
