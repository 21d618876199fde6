#!/usr/bin/env python3
"""Independent model of the title logo's build, for the C++ tests to compare with.

Written from the formulas alone, in double precision, plane by plane at the logo area's size;
the high-resolution planes are evaluated only at the pixels asked for (each blur as the sum over
its window), so a fault in the C++ planes, blurs, sampling or blending shows up as a difference.
Reads one command a line from standard input and prints each one's result followed by "=".

  blur W H SIGMA V...            -> the blurred plane, one value a line
  build P... @ X Y [X Y ...]     -> P: the 224x144 picture as hex 0xRRGGBB words, row-major;
                                    one "argb" hex word a line for each pixel (X, Y) asked for
"""

import math
import operator
import sys

AW, AH = 176, 96
HW, HH = AW * 8, AH * 8


def weights(sigma):
    r = int(math.ceil(3 * sigma))
    return r, [math.exp(-(i * i) / (2 * sigma * sigma)) for i in range(-r, r + 1)]


def blur_line(line, r, wt):
    """One line blurred: each output the weighted sum over the window inside the line, divided
    by the weights inside it, summed left to right."""
    n = len(line)
    out = [0.0] * n
    for x in range(n):
        lo, hi = max(0, x - r), min(n, x + r + 1)
        taps = wt[lo - x + r:hi - x + r]
        out[x] = sum(map(operator.mul, taps, line[lo:hi])) / sum(taps)
    return out


def blur(plane, sigma, w, h):
    r, wt = weights(sigma)
    across = []
    for y in range(h):
        across.extend(blur_line(plane[y * w:(y + 1) * w], r, wt))
    columns = [blur_line(across[x::w], r, wt) for x in range(w)]
    return [columns[x][y] for y in range(h) for x in range(w)]


def blur_at(value, sigma, w, h, x, y):
    """The blur of the plane value(x, y) (w x h) at one position."""
    r, wt = weights(sigma)
    s = n = 0.0
    for j in range(-r, r + 1):
        yy = y + j
        if not 0 <= yy < h:
            continue
        rs = rn = 0.0
        for i in range(-r, r + 1):
            xx = x + i
            if 0 <= xx < w:
                rs += wt[i + r] * value(xx, yy)
                rn += wt[i + r]
        s += wt[j + r] * rs / rn
        n += wt[j + r]
    return s / n


def clamp(v, lo, hi):
    return max(lo, min(hi, v))


def bilinear(plane, x, y):
    fy = (y + 0.5) * 0.125 - 0.5
    fx = (x + 0.5) * 0.125 - 0.5
    y0, x0 = math.floor(fy), math.floor(fx)
    ty, tx = fy - y0, fx - x0
    r0, r1 = clamp(y0, 0, AH - 1), clamp(y0 + 1, 0, AH - 1)
    c0, c1 = clamp(x0, 0, AW - 1), clamp(x0 + 1, 0, AW - 1)
    top = plane[r0 * AW + c0] * (1 - tx) + plane[r0 * AW + c1] * tx
    bottom = plane[r1 * AW + c0] * (1 - tx) + plane[r1 * AW + c1] * tx
    return top * (1 - ty) + bottom * ty


def rnd(v):
    return int(math.floor(v + 0.5))


def build(picture, points):
    n = AW * AH
    R, G, B = [0.0] * n, [0.0] * n, [0.0] * n
    for row in range(AH):
        for col in range(AW):
            p = picture[row * 224 + col + 24]
            R[row * AW + col] = float((p >> 16) & 255)
            G[row * AW + col] = float((p >> 8) & 255)
            B[row * AW + col] = float(p & 255)
    V0 = [max(R[i], G[i], B[i]) for i in range(n)]
    ink = [1.0 if V0[i] > 40 else 0.0 for i in range(n)]
    dark = [V0[i] <= 40 for i in range(n)]
    removal = [False] * n
    for row in range(AH):
        for col in range(AW):
            i = row * AW + col
            v, lo = V0[i], min(R[i], G[i], B[i])
            if 62 <= row <= 81 and 15 <= col <= 161 and lo > 80 and v - lo < 60:
                removal[i] = True
            if 75 <= row <= 95 and 148 <= col <= 175 and \
                    clamp((lo - 110) / 90, 0, 1) * clamp(1 - (v - lo) / 90, 0, 1) > 0:
                removal[i] = True
    M = [False] * n
    for row in range(AH):
        for col in range(AW):
            for dy in (-1, 0, 1):
                for dx in (-1, 0, 1):
                    y, x = row + dy, col + dx
                    if 0 <= y < AH and 0 <= x < AW and removal[y * AW + x]:
                        M[row * AW + col] = True
    marked = list(M)
    while True:
        changed = False
        nxt = list(marked)
        for row in range(AH):
            for col in range(AW):
                i = row * AW + col
                if not marked[i]:
                    continue
                acc = [0.0, 0.0, 0.0, 0.0]
                count = 0
                for dy in (-1, 0, 1):
                    for dx in (-1, 0, 1):
                        y, x = row + dy, col + dx
                        if (dy or dx) and 0 <= y < AH and 0 <= x < AW and not marked[y * AW + x]:
                            j = y * AW + x
                            acc[0] += R[j]
                            acc[1] += G[j]
                            acc[2] += B[j]
                            acc[3] += ink[j]
                            count += 1
                if count:
                    R[i], G[i], B[i], ink[i] = (a / count for a in acc)
                    nxt[i] = False
                    changed = True
        marked = nxt
        if not changed:
            break
    V = [max(R[i], G[i], B[i]) for i in range(n)]
    # The 5x5 maximum (edges clamped), as a maximum across and then one down.
    Lx = [max(V[row * AW + clamp(col + dx, 0, AW - 1)] for dx in range(-2, 3))
          for row in range(AH) for col in range(AW)]
    L = [max(Lx[clamp(row + dy, 0, AH - 1) * AW + col] for dy in range(-2, 3))
         for row in range(AH) for col in range(AW)]
    interior = [False] * n
    W = [0.0] * n
    for row in range(AH):
        for col in range(AW):
            i = row * AW + col
            interior[i] = all(ink[clamp(row + dy, 0, AH - 1) * AW + clamp(col + dx, 0, AW - 1)] > 0
                              for dy, dx in ((0, -1), (0, 1), (-1, 0), (1, 0)))
            if ink[i] > 0 and (interior[i] or V[i] >= 0.85 * L[i]):
                W[i] = ink[i]
    Bw = blur(W, 3, AW, AH)
    chans = [R, G, B]
    for c in range(3):
        bl = blur([chans[c][i] * W[i] for i in range(n)], 3, AW, AH)
        chans[c] = [bl[i] / Bw[i] if Bw[i] > 0.001 else chans[c][i] for i in range(n)]
    Bi = blur(ink, 1.5, AW, AH)
    for c in range(3):
        bl = blur([chans[c][i] * ink[i] for i in range(n)], 1.5, AW, AH)
        chans[c] = [chans[c][i] if ink[i] > 0 else (bl[i] / Bi[i] if Bi[i] > 0.001 else 0.0)
                    for i in range(n)]
    A = [0.0] * n
    for i in range(n):
        if dark[i]:
            A[i] = 0.0 if M[i] else clamp(V0[i] / max(L[i], 1), 0, 1)
        elif interior[i] or M[i]:
            A[i] = max(1.0 if interior[i] else 0.0, ink[i])
        else:
            A[i] = clamp(V[i] / max(L[i], 1), 0, 1)
    outside = [False] * n
    stack = []
    for row in range(AH):
        for col in range(AW):
            if (row in (0, AH - 1) or col in (0, AW - 1)) and A[row * AW + col] < 0.5:
                outside[row * AW + col] = True
                stack.append((row, col))
    while stack:
        row, col = stack.pop()
        for y, x in ((row - 1, col), (row + 1, col), (row, col - 1), (row, col + 1)):
            if 0 <= y < AH and 0 <= x < AW and not outside[y * AW + x] and A[y * AW + x] < 0.5:
                outside[y * AW + x] = True
                stack.append((y, x))
    H = [0.0] * n
    for row in range(AH):
        for col in range(AW):
            left = any(A[row * AW + clamp(col - d, 0, AW - 1)] >= 0.5 for d in range(1, 5))
            right = any(A[row * AW + clamp(col + d, 0, AW - 1)] >= 0.5 for d in range(1, 5))
            H[row * AW + col] = 1.0 if outside[row * AW + col] and not (left and right) else 0.0

    mask = [1.0 if removal[i] else 0.0 for i in range(n)]
    kcache = {}
    mcache = {}

    def enlarged_mask(x, y):
        if (x, y) not in mcache:
            mcache[(x, y)] = bilinear(mask, x, y)
        return mcache[(x, y)]

    def kanji(x, y):
        if (x, y) not in kcache:
            v = blur_at(enlarged_mask, 1.5, HW, HH, x, y)
            kcache[(x, y)] = rnd(clamp((v - 0.35) / 0.3, 0, 1) * 255)
        return kcache[(x, y)]

    out = []
    for x, y in points:
        E = blur_at(lambda xx, yy: A[(yy // 8) * AW + xx // 8], 4, HW, HH, x, y)
        S = blur_at(lambda xx, yy: kanji(xx - 4, yy - 4) / 255 if xx >= 4 and yy >= 4 else 0.0,
                    2, HW, HH, x, y)
        K = kanji(x, y) / 255
        cell = (y // 8) * AW + x // 8
        a = A[cell]
        glow = min(2 * E, 1) * 0.8 * bilinear(H, x, y)
        word = rnd(clamp((767.5 - y) * 0.015625, 0, 1) * 255) << 24
        for c in range(3):
            cn = clamp(chans[c][cell], 0, 255)
            cb = clamp(bilinear(chans[c], x, y), 0, 255)
            v = cn * a + glow * cb * (1 - a)
            v = v + (56 - v) * S
            v = v + (255 - v) * K
            word |= rnd(v) << (16 - 8 * c)
        out.append("%08x" % word)
    return out


def run(words):
    if words[0] == "blur":
        w, h, sigma = int(words[1]), int(words[2]), float(words[3])
        return ["%.9g" % v for v in blur([float(v) for v in words[4:]], sigma, w, h)]
    if words[0] == "build":
        at = words.index("@")
        picture = [int(v, 16) for v in words[1:at]]
        coords = [int(v) for v in words[at + 1:]]
        return build(picture, list(zip(coords[0::2], coords[1::2])))
    raise SystemExit("unknown command " + words[0])


for line in sys.stdin:
    if line.strip():
        print("\n".join(run(line.split())))
        print("=")
