#!/usr/bin/env python3
"""Independent model of the high-resolution menu formulas, for the C++ tests to compare with.

Written from the formulas alone, in double precision with Python's math.erf, so a fault in the
C++ arithmetic (sample offsets, mirroring, the gradient span, the blurred-box integral) shows up
as a difference. Each command prints one result per line, numbers separated by spaces.

  kernel S K LIMIT                 -> "first" then one weight per line
  corner CX CY MIRRORED TOP BOTTOM LIGHT DARK BORDER INNER OUTER FLAT UNDER X Y SX SY
                                   -> "ox oy r g b" for every output pixel of the 8x8 tile
                                      (channels 0-255, unrounded)
  bar W H MX MY SX SY              -> one line per texel row: the alphas (0-255) of that row
  -                                -> reads one command a line from standard input and prints
                                      each one's result followed by a line "="
"""

import math
import sys


def box_blur(u):
    s = 0.45 * math.sqrt(2.0)
    return 0.5 * (math.erf(u / s) - math.erf((u - 1) / s))


def kernel(s, k, limit):
    first = max(0, math.floor(s))
    end = min(limit, math.ceil(s + 5 * k))
    return first, [box_blur((i + 0.5 - (s + 2 * k)) / k) for i in range(first, end)]


def channels(colour):
    return [(colour >> 16) & 255, (colour >> 8) & 255, colour & 255]


def corner(a):
    cx, cy, mirrored, top, bottom = (int(v) for v in a[:5])
    light, dark, border, inner, outer = (int(v, 0) for v in a[5:10])
    flat, under = int(a[10]), int(a[11], 0)
    x, y, sx, sy = (float(v) for v in a[12:16])
    out = []
    for row in range(cy, cy + 8):
        for col in range(cx, cx + 8):
            out += corner_pixel(cx, cy, mirrored, top, bottom, light, dark, border, inner, outer,
                                flat, under, x, y, sx, sy, col, row)
    return out


def corner_pixel(cx, cy, mirrored, top, bottom, light, dark, border, inner, outer, flat, under,
                 x, y, sx, sy, col, row):
    x0, x1 = math.floor(x + col * sx), math.floor(x + (col + 1) * sx)
    y0, y1 = math.floor(y + row * sy), math.floor(y + (row + 1) * sy)
    g0, g1 = math.floor(y + sy * top), math.floor(y + sy * bottom)
    out = []
    for oy in range(y0, y1):
        for ox in range(x0, x1):
            total = [0.0, 0.0, 0.0]
            for j in range(4):
                for i in range(4):
                    fx, fy = (2 * i + 1) / 8, (2 * j + 1) / 8
                    u = (ox + fx - x0) / (x1 - x0) + (col - cx)
                    if mirrored:
                        u = 7 - u
                    v = (oy + fy - y0) / (y1 - y0) + (row - cy)
                    if v < 4.5:
                        d = 2.5 - u
                    elif u > 2.5:
                        d = v - 4.5
                    else:
                        d = math.hypot(u - 2.5, v - 4.5)
                    if 1.5 <= d < 2.5:
                        c = channels(border)
                    elif 0.5 <= d < 1.5 and u < 2.5 and not mirrored:
                        c = channels(inner)
                    elif 2.5 <= d < 3.5:
                        c = channels(outer)
                    elif flat:
                        c = channels(under)
                    else:
                        t = min(max((oy + fy - g0) / max(g1 - g0, 1), 0.0), 1.0)
                        c = [l + t * (k - l) for l, k in zip(channels(light), channels(dark))]
                    total = [s + v / 16 for s, v in zip(total, c)]
            out.append("%d %d %.6f %.6f %.6f" % (ox, oy, *total))
    return out


def integral(t, sigma):
    return 0.5 * t * (1 + math.erf(t / (sigma * math.sqrt(2)))) + \
        sigma / math.sqrt(2 * math.pi) * math.exp(-t * t / (2 * sigma * sigma))


def profile(count, lo, hi, sigma):
    def cover(t):
        return integral(t - lo, sigma) - integral(t - hi, sigma)
    return [max(0.0, cover(i + 1) - cover(i)) for i in range(count)]


def bar(a):
    w, h, mx, my = (int(v) for v in a[:4])
    sx, sy = float(a[4]), float(a[5])
    width, height = w + 2 * mx, h + 2 * my
    px = profile(width, mx + 0.5 * sx, mx + 0.5 * sx + w, 0.35 * sx)
    py = profile(height, my + 0.5 * sy, my + 0.5 * sy + h, 0.35 * sy)
    rows = []
    for j in range(height):
        row = []
        for i in range(width):
            inside = my <= j <= height - my - 1 and mx <= i <= width - mx - 1
            c = min(max(px[i] * py[j], 0.0), 1.0) * 0.85
            row.append(0 if inside or c <= 0.0001 else int(math.floor(c * 255 + 0.5)))
        rows.append(" ".join(str(v) for v in row))
    return rows


def run(cmd, args):
    if cmd == "kernel":
        first, weights = kernel(float(args[0]), float(args[1]), int(args[2]))
        return [str(first)] + ["%.9f" % w for w in weights]
    if cmd == "corner":
        return corner(args)
    if cmd == "bar":
        return bar(args)
    raise SystemExit("unknown command " + cmd)


def main():
    if sys.argv[1] == "-":
        for line in sys.stdin:
            words = line.split()
            if words:
                print("\n".join(run(words[0], words[1:]) + ["="]))
    else:
        print("\n".join(run(sys.argv[1], sys.argv[2:])))


if __name__ == "__main__":
    main()
