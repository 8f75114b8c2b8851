#!/usr/bin/python3
# methods_vectors: writes the expected values of methods_test.cpp from scipy.signal 1.10, once;
# the tests read the files and never need Python.  Run it with Debian's python3 and
# python3-scipy after a deliberate change of the cases below, and commit what it writes:
#   /usr/bin/python3 tests/tools/methods_vectors.py tests/data/methods
# Frequencies are fractions of Nyquist throughout.  A case is one line, `KIND key=value ...`
# (lists comma-separated), followed by value lines `NAME v v v ...`; every number is Python's
# repr, the shortest text that reads back to the same double.
import sys
import warnings
import numpy as np
import scipy
import scipy.signal as signal

assert scipy.__version__.startswith('1.10'), scipy.__version__
out_dir = sys.argv[1] if len(sys.argv) > 1 else 'tests/data/methods'
warnings.simplefilter('ignore')


def lst(values):
    return ','.join(repr(float(v)) for v in values)


def row(name, values):
    return name + ' ' + ' '.join(repr(float(v)) for v in values) + '\n'


# kaiserord, kaiser_beta and kaiser_atten, bit for bit, over the attenuations a design asks for
# (and the formula's joints at 21 and 50 dB), and firwin with a Kaiser window.
def write_kaiser(f):
    rng = np.random.default_rng(3)
    f.write('# kaiserord A WIDTH -> taps beta (scipy.signal.kaiserord, width in Nyquist)\n')
    atts = [8.0, 20.999999, 21.0, 21.000001, 30.0, 49.99, 50.0, 50.01, 60.0, 80.0, 100.0, 120.0, 200.0, 300.0]
    atts += list(rng.uniform(8, 150, 40))
    for i, a in enumerate(atts):
        for w in ([0.01, 0.05, 0.1, 0.3] if i < 14 else [float(rng.uniform(0.005, 0.3))]):
            n, beta = signal.kaiserord(a, w)
            f.write('kaiserord a=%r width=%r\n' % (float(a), float(w)))
            f.write(row('result', [n, beta]))
            f.write(row('atten', [signal.kaiser_atten(n, w)]))
    f.write('# kaiser_beta A -> beta\n')
    for a in atts + [0.0, 5.0, 21.5, 50.5]:
        f.write('kaiser_beta a=%r\n' % float(a))
        f.write(row('beta', [signal.kaiser_beta(a)]))


def write_firwin(f):
    rng = np.random.default_rng(5)
    f.write('# firwin taps=N cutoffs=... pass_zero=0|1 beta=B (window (kaiser, B); B<0: hamming)\n')
    for i in range(40):
        k = int(rng.integers(1, 6))
        cut = np.sort(rng.uniform(0.02, 0.98, k))
        pass_zero = bool(rng.integers(0, 2))
        nyq_pass = (k % 2 == 1) != pass_zero
        n = int(rng.integers(3, 300))
        if nyq_pass and n % 2 == 0:
            n += 1
        beta = float(rng.uniform(0, 12)) if i % 4 else -1.0
        window = ('kaiser', beta) if beta >= 0 else 'hamming'
        h = signal.firwin(n, cut, window=window, pass_zero=pass_zero)
        f.write('firwin taps=%d cutoffs=%s pass_zero=%d beta=%r\n' % (n, lst(cut), pass_zero, beta))
        f.write(row('taps', h))


# remez: the weighted error of a design on scipy's grid (per band, round(width / delf) points
# delf = 0.5 / (16 nfcns) cycles apart from the lower edge, the last replaced by the upper edge;
# an antisymmetric design starts at delf, an odd one ends at 0.5 - delf), and whether it
# alternates there (nfcns + 1 extrema of alternating sign within `tol` of the largest).
# scipy 1.10 stops once its extrema agree within 1e-4, so its "converged" designs are minimax to
# about that; only those that are minimax to 1e-9 are compared tap by tap.
def remez_grid(n, bands, kind, density=16):
    neg = kind != 'bandpass'
    odd = n % 2 == 1
    delf = 0.5 / (density * nfcns(n, kind))
    grid, band_of = [], []
    for b in range(len(bands) // 2):
        f = bands[2 * b] / 2
        up = bands[2 * b + 1] / 2
        if b == 0 and neg and f < delf:
            f = delf
        count = int((up - f) / delf + 0.5)
        pts = []
        for i in range(count):
            pts.append(f)
            f = f + delf
        pts[-1] = up
        grid += pts
        band_of += [b] * len(pts)
    if neg and odd and grid[-1] > 0.5 - delf:
        grid[-1] = 0.5 - delf
    return np.array(grid), np.array(band_of)


def remez_error(h, bands, desired, weight, kind):
    n = len(h)
    f, b = remez_grid(n, bands, kind)
    w = 2 * np.pi * f
    H = np.exp(-1j * np.outer(w, np.arange(n))) @ h
    A = H * np.exp(1j * w * (n - 1) / 2)
    A = A.real if kind == 'bandpass' else (A / 1j).real
    des = np.array(desired)[b]
    wt = np.array(weight)[b]
    if kind == 'differentiator':
        wt = np.where(des != 0, wt / f, wt)
        des = des * f
    return f, (A - des) * wt


def alternations(e, tol=1e-7):
    big = np.max(np.abs(e))
    count, sign = 0, 0
    for v in e:
        if abs(v) >= big * (1 - tol):
            s = 1 if v > 0 else -1
            if s != sign:
                count += 1
                sign = s
    return count, big


def nfcns(n, kind):
    return n // 2 + (1 if (n % 2 == 1 and kind == 'bandpass') else 0)


# A random design of the kind designers ask for: transitions a few times 1/N wide (wider ones
# leave the polynomial free to grow between the bands until double precision cannot hold it).
def remez_case(rng, i):
    kind = ['bandpass', 'bandpass', 'differentiator', 'hilbert'][i % 4]
    n = int(np.exp(rng.uniform(np.log(5), np.log(1025))))
    tw = lambda: min(float(rng.uniform(2, 12)) / n, 0.25)
    if kind == 'bandpass':
        nb = int(rng.integers(2, 5))
        gaps = [tw() for _ in range(nb - 1)]
        room = 1 - sum(gaps)
        widths = rng.dirichlet(np.ones(nb)) * room
        edges, at = [], 0.0
        for b in range(nb):
            edges += [at, at + widths[b]]
            at += widths[b] + (gaps[b] if b < nb - 1 else 0)
        edges[-1] = 1.0
        desired = [float(b % 2) for b in range(nb)]
        if rng.uniform() < 0.5:
            desired = desired[::-1]
        if rng.uniform() < 0.3:
            desired = list(rng.uniform(0, 2, nb))
    elif kind == 'differentiator':
        nb = 1 if rng.uniform() < 0.6 else 2
        t = tw()
        top = 1.0 - t if (nb == 1 and n % 2 == 1) else float(rng.uniform(0.5, 1.0 - t))
        edges = [0.0, top] if nb == 1 else [0.0, top, top + t, 1.0]
        desired = [1.0] if nb == 1 else [1.0, 0.0]
    else:
        nb = 1
        lo = tw()
        edges = [lo, 1.0 - lo if n % 2 == 1 else 1.0]
        desired = [1.0]
    weight = list(np.exp(rng.uniform(np.log(0.1), np.log(10), nb))) if rng.uniform() < 0.5 else [1.0] * nb
    return kind, n, edges, desired, weight


def write_remez(f):
    rng = np.random.default_rng(11)
    f.write('# remez taps=N type=T density=16 bands=... desired=... weight=... status=minimax|loose|unconverged error=E\n'
            '#   (E: the largest weighted error of scipy\'s taps on the grid)\n'
            '#   minimax: scipy alternates to 1e-9 (maxiter raised until it does) and the taps follow;\n'
            '#   loose: scipy alternates to 1e-3 only (its own stopping rule) and the taps follow;\n'
            '#   unconverged: no maxiter up to 2000 gave an alternating design (or scipy gave NaN)\n')
    made = 0
    tried = 0
    while made < 150:
        tried += 1
        kind, n, edges, desired, weight = remez_case(rng, tried)
        e = np.array(edges)
        if np.any(np.diff(e) <= 0):
            continue
        delf = 0.5 / (16 * nfcns(n, kind))
        if np.any((e[1::2] - e[0::2]) / 2 < 2 * delf):
            continue  # a band narrower than the grid: a refusal, written below
        status = 'unconverged'
        h = None
        largest = 0.0
        for maxiter in (25, 100, 400, 2000):
            try:
                h = signal.remez(n, e / 2, desired, weight=weight, type=kind, maxiter=maxiter, grid_density=16)
            except Exception:
                h = None
                break
            if not np.all(np.isfinite(h)):
                break
            _, err = remez_error(h, e, desired, weight, kind)
            need = nfcns(n, kind) + 1
            largest = float(np.max(np.abs(err)))
            if alternations(err, 1e-9)[0] >= need:
                status = 'minimax'
                break
            if alternations(err, 1e-3)[0] >= need:
                status = 'loose'
                break
        f.write('remez taps=%d type=%s density=16 bands=%s desired=%s weight=%s status=%s error=%r\n' %
                (n, kind, lst(e), lst(desired), lst(weight), status, largest))
        if status != 'unconverged':
            f.write(row('taps', h))
        made += 1
    # Hard designs: transitions many times 1/N wide, where the exchange's numbers break down.
    for n, e, d in ((180, [0, 0.1, 0.6, 1], [1, 0]), (301, [0, 0.2, 0.3, 0.35, 0.9, 1], [0, 1, 0]),
                    (505, [0, 0.05, 0.5, 0.55], [1, 0]), (255, [0.2, 0.3, 0.7, 0.8], [1, 0])):
        status = 'unconverged'
        try:
            h = signal.remez(n, np.array(e) / 2, d, maxiter=2000)
            _, err = remez_error(h, np.array(e), d, [1.0] * len(d), 'bandpass')
            if np.all(np.isfinite(h)) and alternations(err, 1e-6)[0] >= nfcns(n, 'bandpass') + 1:
                status = 'minimax'
        except Exception:
            pass
        f.write('remez taps=%d type=bandpass density=16 bands=%s desired=%s weight=%s status=%s\n' %
                (n, lst(e), lst(d), lst([1.0] * len(d)), status))
        if status == 'minimax':
            f.write(row('taps', h))
    # Bands narrower than the grid (scipy 1.10 ends the interpreter on some of them): refused.
    f.write('# refused: a band narrower than the grid, touching bands\n')
    for n, e in ((101, [0, 0.3, 0.4, 0.4001]), (21, [0, 0.5, 0.50001, 0.50002, 0.6, 1]), (31, [0, 0.3, 0.3, 1])):
        f.write('remez taps=%d type=bandpass density=16 bands=%s desired=%s weight=%s status=refused\n' %
                (n, lst(e), lst([1, 0, 1][:len(e) // 2]), lst([1] * (len(e) // 2))))


def write_firls(f):
    rng = np.random.default_rng(13)
    f.write('# firls taps=N bands=... desired=(two per band) weight=... cond=C (of the normal equations)\n')
    for i in range(60):
        n = 2 * int(np.exp(rng.uniform(np.log(2), np.log(200)))) + 1
        nb = int(rng.integers(1, 5))
        e = np.sort(rng.uniform(0, 1, 2 * nb))
        if rng.uniform() < 0.5:
            e[0] = 0.0
        if rng.uniform() < 0.5:
            e[-1] = 1.0
        if np.any(np.diff(e) <= 0):
            continue
        desired = list(rng.integers(0, 2, 2 * nb).astype(float)) if i % 3 else list(rng.uniform(0, 2, 2 * nb))
        if i % 3:
            desired[1::2] = desired[0::2]
        weight = list(np.exp(rng.uniform(np.log(0.1), np.log(10), nb)))
        h = signal.firls(n, e, desired, weight=weight)
        # the normal equations' matrix, in the basis cos(k pi f): its condition number
        m = (n - 1) // 2
        k = np.arange(m + 1)
        Q = np.zeros((m + 1, m + 1))
        for b in range(nb):
            x, g = np.polynomial.legendre.leggauss(4 * m + 40)
            lo, hi = e[2 * b], e[2 * b + 1]
            fq = lo + (hi - lo) * (x + 1) / 2
            gq = g * (hi - lo) / 2
            C = np.cos(np.pi * np.outer(fq, k))
            Q += weight[b] * (C * gq[:, None]).T @ C
        cond = np.linalg.cond(Q)
        f.write('firls taps=%d bands=%s desired=%s weight=%s cond=%r\n' % (n, lst(e), lst(desired), lst(weight), cond))
        f.write(row('taps', h))


def write_firwin2(f):
    rng = np.random.default_rng(17)
    f.write('# firwin2 taps=N freq=... gain=... antisymmetric=0|1 window=hamming|boxcar|kaiser:B\n')
    for i in range(60):
        anti = i % 3 == 2
        n = int(rng.integers(3, 400))
        k = int(rng.integers(0, 6))
        inner = list(np.sort(rng.uniform(0.01, 0.99, k)))
        if k >= 2 and rng.uniform() < 0.5:
            inner[1] = inner[0]  # a jump
        freq = [0.0] + inner + [1.0]
        gain = list(rng.uniform(0, 2, len(freq)))
        if anti or n % 2 == 0:
            if anti:
                gain[0] = 0.0
            if (anti and n % 2 == 1) or (not anti and n % 2 == 0):
                gain[-1] = 0.0
        window = ['hamming', 'boxcar', 'kaiser:%r' % float(rng.uniform(0, 10))][i % 3]
        w = ('kaiser', float(window.split(':')[1])) if window.startswith('kaiser') else window
        h = signal.firwin2(n, freq, gain, window=w, antisymmetric=anti)
        f.write('firwin2 taps=%d freq=%s gain=%s antisymmetric=%d window=%s\n' % (n, lst(freq), lst(gain), anti, window))
        f.write(row('taps', h))


# minimum_phase: stable where doubling n_fft moves the result by less than 1e-12 of its largest
# tap; elsewhere only the magnitude error against sqrt|H| is compared.
def write_minimum_phase(f):
    rng = np.random.default_rng(19)
    f.write('# minimum_phase method=M source=remez|firwin taps=N ... stable=0|1, then the source taps and the result\n')
    for i in range(56):
        method = ['homomorphic', 'hilbert'][i % 2] if i < 40 else 'homomorphic'
        n = int(rng.integers(5, 120))
        if i % 4 < 2 or i >= 40:
            # a stopband whose gain stays above zero (desired `floor`): no zero on the unit circle,
            # and so a cepstrum that does not hang on the transform's size
            fp = rng.uniform(0.1, 0.6)
            fs = fp + rng.uniform(0.05, 0.2)
            floor = [0.0, float(rng.uniform(0.02, 0.3))][i % 8 < 4 or i >= 40]
            h = signal.remez(n, [0, fp / 2, fs / 2, 0.5], [1, floor], weight=[1, float(rng.uniform(1, 30))])
            src = 'remez'
        else:
            h = signal.firwin(n, rng.uniform(0.1, 0.8), window=('kaiser', float(rng.uniform(2, 12))))
            src = 'firwin'
        hm = signal.minimum_phase(h, method=method)
        n_fft = 2 ** int(np.ceil(np.log2(2 * (len(h) - 1) / 0.01)))
        hm2 = signal.minimum_phase(h, method=method, n_fft=2 * n_fft)
        stable = np.max(np.abs(hm - hm2)) < 1e-12 * np.max(np.abs(hm))
        f.write('minimum_phase method=%s source=%s taps=%d stable=%d\n' % (method, src, n, stable))
        f.write(row('source', h))
        f.write(row('result', hm))


for name, writer in (('kaiser', write_kaiser), ('firwin', write_firwin), ('remez', write_remez),
                     ('firls', write_firls), ('firwin2', write_firwin2), ('minimum_phase', write_minimum_phase)):
    with open('%s/%s.txt' % (out_dir, name), 'w') as f:
        f.write('# Written by tests/tools/methods_vectors.py from scipy %s; do not edit.\n' % scipy.__version__)
        writer(f)
    print(name)
