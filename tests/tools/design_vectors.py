#!/usr/bin/env python3
# design_vectors: an independent computation of the expected values in design_test.cpp.
# Python floats are doubles; f32() rounds a double to single precision, so every place where
# the program stores a float is written out here as an explicit f32() call.  Prints each value
# as its float bits in hex and as seven significant digits.
#   python3 tests/tools/design_vectors.py
import math
import struct


def f32(v):
    return struct.unpack('<f', struct.pack('<f', v))[0]


def bits(v):
    return '0x%08x' % struct.unpack('<I', struct.pack('<f', v))[0]


PI = f32(3.1415927)


def design(kind, n, u=1.0, l=1.0):
    u, l = f32(u), f32(l)
    b = int((n - 1) / 2)  # truncation toward zero
    lu = l / u            # the ratio stays double
    q = []
    for i in range(n):
        m = i - b
        if kind == 'lp':
            v = 1.0 / PI if m == 0 else math.sin(m) / (m * PI)
        elif kind == 'hp':
            v = 1.0 - 1.0 / PI if m == 0 else f32(math.sin(m * PI) - math.sin(m)) / (m * PI)
        elif kind == 'bp':
            v = (lu - 1) / PI if m == 0 else f32(math.sin(m * lu) - math.sin(m)) / (m * PI)
        else:
            v = (PI - lu + 1) / PI if m == 0 else \
                f32(math.sin(m) - math.sin(m * lu) + math.sin(m * PI)) / (m * PI)
        q.append(f32(v))
    return q


def amp(z, n, x):
    k = int((n - 1) / 2)
    last = int(n / 2) - 1 if n % 2 == 0 else int((n - 3) / 2)
    s = 0.0
    for i in range(last + 1):
        s = f32(math.cos((k - i) * z) * (2.0 * x[i]) + s)
    return s if n % 2 == 0 else f32(x[k] + s)


def grid(step):
    z = 0.0
    out = []
    while z <= PI:
        out.append(z)
        z = f32(z + step)
    return out


def peak(n, x):
    s = 0.0
    at = None
    for z in grid(0.0004):
        a = amp(z, n, x)
        if a > s:
            s, at = a, z
    return s, at


def show(label, vals):
    print(label)
    for v in vals:
        print('   ', bits(v), '%.7g' % v)


if __name__ == '__main__':
    g = grid(0.0004)
    print('grid', len(g), 'z2500', bits(g[2500]), '%.8g' % g[2500], 'z5000', bits(g[5000]),
          '%.8g' % g[5000], 'last', bits(g[-1]), '%.8g' % g[-1], 'next', '%.8g' % f32(g[-1] + 0.0004))
    g5 = grid(0.0005)
    print('grid5', len(g5), 'last', bits(g5[-1]), '%.8g' % g5[-1])
    cases = [('lp', 5, 1, 1), ('lp', 6, 1, 1), ('hp', 5, 1, 1), ('bp', 5, 1, 2), ('br', 5, 1, 2),
             ('lp', 1, 1, 1), ('hp', 1, 1, 1), ('lp', 2, 1, 1), ('hp', 2, 1, 1), ('bp', 5, 1, 1),
             ('br', 5, 1, 1), ('bp', 1, 1, 0.5), ('lp', 21, 1, 1), ('lp', 199, 1, 1),
             ('lp', 200, 1, 1), ('bp', 5, 0.5, 1), ('br', 5, 0.5, 1), ('bp', 6, 1, 2),
             ('br', 6, 1, 2), ('hp', 6, 1, 1)]
    for kind, n, u, l in cases:
        x = design(kind, n, u, l)
        s, at = peak(n, x)
        show('%s n=%d u=%g l=%g  s=%s %.7g at %s  A(0)=%s %.7g' % (
            kind, n, u, l, bits(s), s, at, bits(amp(0.0, n, x)) if n else '-',
            amp(0.0, n, x) if n else 0), x if n <= 6 else [])
