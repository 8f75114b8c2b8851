#!/usr/bin/python3
# figures_reference: the reference figures of figures_test.cpp, from scipy.signal.firwin's taps,
# located on grids of 2^22 + 1 points from 0 to Nyquist and refined on the response summed
# directly (scipy.optimize's bounded scalar search for extrema, brentq for edges).  The rules are
# those the program documents for its figures (designer/figures.h), written again here from
# their text.  Run once after a deliberate change of the cases, and commit what it writes:
#   /usr/bin/python3 tests/tools/figures_reference.py tests/data/designer/figures_reference.txt
# Every number is Python's repr.  Takes a few minutes.
import sys
import numpy as np
import scipy.signal as signal
from scipy.optimize import brentq, minimize_scalar

out = sys.argv[1] if len(sys.argv) > 1 else 'tests/data/designer/figures_reference.txt'
GRID = 2 ** 22 + 1
HALF = 20 * np.log10(0.5)
KINDS = ['lowpass', 'highpass', 'bandpass', 'bandstop']
WINDOWS = ['rectangular', 'hamming', 'hann', 'blackman', 'kaiser:4', 'kaiser:8', 'kaiser:14']
RATES = [0, 8000.0, 44100.0, 48000.0, 1e6, 2.5e9]


def scipy_window(name):
    if name == 'rectangular':
        return 'boxcar'
    if name.startswith('kaiser:'):
        return ('kaiser', float(name.split(':')[1]))
    return name


def cases():
    rng = np.random.default_rng(20270102)
    out = []
    for k in range(208):
        kind = KINDS[k % 4]
        window = WINDOWS[(k // 4) % len(WINDOWS)]
        if k < 8:
            taps = [65535, 65535, 32767, 16383, 65535, 40001, 65535, 65535][k]
        else:
            taps = int(round(np.exp(rng.uniform(np.log(5), np.log(65535)))))
        if kind in ('highpass', 'bandstop') and taps % 2 == 0:
            taps += 1 if taps < 65535 else -1
        # cutoffs at least a few main lobes from the ends and from each other, mostly
        margin = min(0.2, 6.0 / taps)
        if kind in ('lowpass', 'highpass'):
            cut = [float(rng.uniform(margin, 1 - margin))]
        else:
            a = float(rng.uniform(margin, 1 - 3 * margin))
            b = float(rng.uniform(a + margin, 1 - margin))
            cut = [a, b]
        out.append((kind, taps, window, RATES[k % len(RATES)], cut))
    return out


class Filter:
    def __init__(self, h):
        self.h = h
        self.n = len(h)
        spectrum = np.fft.rfft(h, 2 * (GRID - 1))
        with np.errstate(divide='ignore'):
            self.gain = 20 * np.log10(np.abs(spectrum))
        self.f = np.arange(GRID) / (GRID - 1)
        self.i = np.arange(self.n)

    def g(self, f):
        H = np.dot(self.h, np.exp(-1j * np.pi * f * self.i))
        a = abs(H)
        return -np.inf if a == 0 else 20 * np.log10(a)

    def extremum(self, a, b, sign):
        a, b = max(0.0, a), min(1.0, b)
        r = minimize_scalar(lambda x: -sign * self.g(x), bounds=(a, b), method='bounded',
                            options={'xatol': 1e-13})
        best = (r.x, self.g(r.x))
        for e in (a, b):
            v = self.g(e)
            if sign * v > sign * best[1]:
                best = (e, v)
        return best

    def root(self, a, b, target):
        # as the program's: a bracket whose start already lies below gives its start
        if self.g(a) < target:
            return a
        if self.g(b) >= target:
            return b
        return brentq(lambda x: self.g(x) - target, a, b, xtol=1e-15, rtol=1e-12)


def first_below(arr, start, step, target):
    """The first index from start (exclusive) in direction step with arr < target, or None."""
    seg = arr[start + step::step] if step > 0 else arr[start - 1::-1] if start > 0 else arr[:0]
    hit = np.nonzero(seg < target)[0]
    if len(hit) == 0:
        return None
    return start + step * (int(hit[0]) + 1)


def walk_down(gain, start, end, step):
    """From start towards end, the first minimum the gain then rises from by 1 dB (or end)."""
    seg = gain[start:end + 1] if step > 0 else gain[end:start + 1][::-1]
    d = np.diff(seg)
    k = 0
    while True:
        rising = np.nonzero(d[k:] >= 0)[0]
        if len(rising) == 0:
            return start + step * (len(seg) - 1)
        k += int(rising[0])
        falling = np.nonzero(d[k:] < 0)[0]
        top = k + int(falling[0]) if len(falling) else len(seg) - 1
        if seg[top] - seg[k] >= 1 or np.isinf(seg[k]):
            return start + step * k
        k = top


def better(e, best):
    """Of peaks within 1e-4 dB of each other, the lowest in frequency."""
    return e[1] > best[1] + 1e-4 or (e[1] >= best[1] - 1e-4 and e[0] < best[0]) or np.isinf(best[1])


def peak_over(F, lo, hi):
    best = (lo, F.g(lo))
    e = (hi, F.g(hi))
    if better(e, best) and e[1] > -np.inf:
        best = e
    g = F.gain
    a = max(1, int(np.ceil(lo * (GRID - 1))))
    b = min(GRID - 2, int(np.floor(hi * (GRID - 1))))
    if b >= a:
        seg = g[a:b + 1]
        m = np.nonzero((seg >= g[a - 1:b]) & (seg > g[a + 1:b + 2]))[0] + a
        if len(m):
            order = m[np.argsort(-g[m])][:3]
            for i in order:
                e = F.extremum(max(lo, F.f[i - 1]), min(hi, F.f[i + 1]), 1)
                if better(e, best):
                    best = e
    return best


def figures(h):
    F = Filter(h)
    g = F.gain
    step = 1.0 / (GRID - 1)
    res = {}
    with np.errstate(divide='ignore'):
        res['dc'] = 20 * np.log10(abs(np.sum(h[:len(h) // 2] + h[::-1][:len(h) // 2]) + (h[len(h) // 2] if len(h) % 2 else 0)))
        alt = h * (-1.0) ** np.arange(len(h))
        res['nyquist'] = 20 * np.log10(abs(np.sum(alt)))
    peak = np.max(g[np.isfinite(g)])
    inside = g >= peak + HALF
    edges = np.diff(inside.astype(np.int8))
    starts = list(np.nonzero(edges == 1)[0] + 1)
    ends = list(np.nonzero(edges == -1)[0])
    if inside[0]:
        starts.insert(0, 0)
    if inside[-1]:
        ends.append(GRID - 1)
    runs = list(zip(starts, ends))
    bands = []
    for (a, b) in runs:
        if a == 0:
            ref = 0.0
        elif b == GRID - 1:
            ref = 1.0
        else:
            floor = peak + HALF
            ref = 0.5 * (F.root(F.f[a], F.f[a - 1], floor) + F.root(F.f[b], F.f[b + 1], floor))
        rg = F.g(ref)
        ri = int(round(ref * (GRID - 1)))
        band = {'ref': ref, 'ref_gain': rg, 'm3': {}, 'm6': {}, 'edge': {}}
        high, low = rg, rg
        lasts = {}
        for side, s in (('low', -1), ('high', 1)):
            if (side == 'low' and a == 0) or (side == 'high' and b == GRID - 1):
                continue
            for drop, key in ((3, 'm3'), (6, 'm6')):
                i = first_below(g, ri, s, rg - drop)
                if i is not None:
                    band[key][side] = F.root(F.f[i - s], F.f[i], rg - drop)
            i3 = first_below(g, ri, s, rg - 3)
            stop = i3 if i3 is not None else (GRID - 1 if s > 0 else 0)
            lo_i, hi_i = (ri, stop) if s > 0 else (stop, ri)
            lo_i, hi_i = max(lo_i, 1), min(hi_i, GRID - 2)
            idx = np.arange(lo_i, hi_i + 1)
            idx = idx[(idx != ri)]
            if s > 0:
                idx = idx[idx < stop]
            else:
                idx = idx[idx > stop]
            mx = idx[(g[idx] >= g[idx - 1]) & (g[idx] > g[idx + 1])]
            mn = idx[(g[idx] <= g[idx - 1]) & (g[idx] < g[idx + 1])]
            # in walking order, each turn confirmed by a swing of 0.001 dB away from it
            ext = np.sort(np.concatenate([mx, mn]))
            if s < 0:
                ext = ext[::-1]
            seq = [(ri, rg)] + [(int(i), g[i]) for i in ext]
            if i3 is not None:
                seq.append((i3, g[i3]))
            conf_max, conf_min = [], []
            last = None
            top = bot = seq[0]
            direction = 0
            for v in seq[1:]:
                if direction == 0:
                    if v[1] > top[1]:
                        top = v
                    if v[1] < bot[1]:
                        bot = v
                    if top[1] - v[1] >= 1e-3:
                        if top[0] != ri:
                            conf_max.append(top[0]); last = top[0]
                        direction, bot = -1, v
                    elif v[1] - bot[1] >= 1e-3:
                        if bot[0] != ri:
                            conf_min.append(bot[0]); last = bot[0]
                        direction, top = 1, v
                elif direction < 0:
                    if v[1] < bot[1]:
                        bot = v
                    elif v[1] - bot[1] >= 1e-3:
                        conf_min.append(bot[0]); last = bot[0]
                        direction, top = 1, v
                else:
                    if v[1] > top[1]:
                        top = v
                    elif top[1] - v[1] >= 1e-3:
                        conf_max.append(top[0]); last = top[0]
                        direction, bot = -1, v
            if not conf_min:
                conf_max, last = [], None
            mx = np.array(conf_max, dtype=int)
            mn = np.array(conf_min, dtype=int)
            lasts[side] = last
            for i in mx[np.argsort(-g[mx])][:2]:
                high = max(high, F.extremum(F.f[i - 1], F.f[i + 1], 1)[1])
            for i in mn[np.argsort(g[mn])][:2]:
                low = min(low, F.extremum(F.f[i - 1], F.f[i + 1], -1)[1])
        band['has_ripple'] = any(v is not None for v in lasts.values())
        band['ripple'] = high - low
        for side, s in (('low', -1), ('high', 1)):
            if side not in lasts:
                continue
            if lasts[side] is not None and low < rg:
                i = first_below(g, lasts[side], s, low)
                if i is not None:
                    band['edge'][side] = F.root(F.f[i - s], F.f[i], low)
            elif side in band['m3']:
                band['edge'][side] = band['m3'][side]
        band['low'] = 0.0 if a == 0 else band['edge'].get('low')
        band['high'] = 1.0 if b == GRID - 1 else band['edge'].get('high')
        bands.append(band)
    res['passbands'] = bands
    stopbands, transitions = [], []

    def gap(lo, hi, below, above):
        if lo > hi:
            return
        a, b = lo, hi
        if below is not None:
            a = walk_down(g, lo, hi, 1)
        if above is not None:
            b = walk_down(g, hi, lo, -1)
        if below is not None and above is None and a == hi and hi == GRID - 1:
            return
        if above is not None and below is None and b == lo and lo == 0:
            return
        s_lo, s_hi = 0.0, 1.0
        if below is not None:
            s_lo = F.extremum(F.f[max(0, a - 1)], F.f[min(GRID - 1, a + 1)], -1)[0]
        if above is not None:
            s_hi = F.extremum(F.f[max(0, b - 1)], F.f[min(GRID - 1, b + 1)], -1)[0]
        s_lo, s_hi = min(s_lo, s_hi), max(s_lo, s_hi)
        pf, pg = peak_over(F, s_lo, s_hi)
        stopbands.append((s_lo, s_hi, pg, pf))
        if below is not None and 'high' in bands[below]['edge']:
            transitions.append((bands[below]['edge']['high'], s_lo))
        if above is not None and 'low' in bands[above]['edge']:
            transitions.append((bands[above]['edge']['low'], s_hi))

    start, prev = 0, None
    for k, (a, b) in enumerate(runs):
        gap(start, a - 1, prev, k)
        start, prev = b + 1, k
    gap(start, GRID - 1, prev, None)
    res['stopbands'] = stopbands
    res['transitions'] = transitions
    return res


def num(v):
    if v is None:
        return 'none'
    return repr(float(v))


def main():
    with open(out, 'w') as o:
        o.write('# reference figures: case TYPE TAPS WINDOW FS CUTOFFS (fractions of Nyquist), then\n'
                '# dc DB, nyquist DB, passband REF REF_GAIN LOW HIGH RIPPLE|none M3LOW M3HIGH M6LOW M6HIGH,\n'
                '# transition FROM TO, stopband LOW HIGH PEAK_DB PEAK_FREQUENCY; written by figures_reference.py\n')
        for kind, taps, window, fs, cut in cases():
            h = signal.firwin(taps, cut if len(cut) > 1 else cut[0], window=scipy_window(window),
                              pass_zero=kind in ('lowpass', 'bandstop'), scale=True, fs=2.0)
            r = figures(h)
            o.write('case %s %d %s %r %s\n' % (kind, taps, window, fs, ' '.join(repr(c) for c in cut)))
            o.write('dc %s\nnyquist %s\n' % (num(r['dc']), num(r['nyquist'])))
            for b in r['passbands']:
                o.write('passband %s %s %s %s %s %s %s %s %s\n' % (
                    num(b['ref']), num(b['ref_gain']), num(b['low']), num(b['high']),
                    num(b['ripple']) if b['has_ripple'] else 'none',
                    num(b['m3'].get('low')), num(b['m3'].get('high')),
                    num(b['m6'].get('low')), num(b['m6'].get('high'))))
            for t in r['transitions']:
                o.write('transition %s %s\n' % (num(t[0]), num(t[1])))
            for s in r['stopbands']:
                o.write('stopband %s %s %s %s\n' % tuple(num(x) for x in s))
            o.flush()
            print(kind, taps, window, file=sys.stderr)


main()
