#!/usr/bin/env python3
"""Writes the PIL-made PNG fixtures of png_test.cpp (run from this folder; needs Pillow).

Each picture's pixels follow the formula beside it; png_test.cpp computes the same formulas,
so the files and the test must change together.
"""
from PIL import Image


def rgba_small():
    # 7x5 RGBA: R = 36x, G = 50y, B = 17xy & 255, A = 127 / 128 / 255 by (x + y) % 3.
    im = Image.new("RGBA", (7, 5))
    for y in range(5):
        for x in range(7):
            a = (127, 128, 255)[(x + y) % 3]
            im.putpixel((x, y), (36 * x, 50 * y, (17 * x * y) & 255, a))
    im.save("pil_rgba.png")


def rgba_gradient():
    # 40x30 RGBA gradient, which Pillow stores with sub and Paeth filtered rows:
    # R = 6x, G = 8y, B = (3x + 5y) & 255, A = 255 - 2x.
    im = Image.new("RGBA", (40, 30))
    for y in range(30):
        for x in range(40):
            im.putpixel((x, y), (6 * x, 8 * y, (3 * x + 5 * y) & 255, 255 - 2 * x))
    im.save("pil_gradient.png")


def rgb_small():
    # 6x4 RGB: colour k = (x + 2y) % 4 of PALETTE, each channel raised by 3.
    palette = [(0, 0, 0), (200, 40, 40), (40, 200, 40), (250, 250, 250)]
    im = Image.new("RGB", (6, 4))
    for y in range(4):
        for x in range(6):
            r, g, b = palette[(x + 2 * y) % 4]
            im.putpixel((x, y), (min(r + 3, 255), min(g + 3, 255), min(b + 3, 255)))
    im.save("pil_rgb.png")


def indexed_2bit():
    # 9x3 indexed at 2 bits per pixel: index = (x + y) % 4.
    im = Image.new("P", (9, 3))
    im.putpalette([0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255])
    for y in range(3):
        for x in range(9):
            im.putpixel((x, y), (x + y) % 4)
    im.save("pil_p2.png", bits=2)


def grey_1bit():
    # 10x2 black and white at 1 bit per pixel: white where (x + y) is odd.
    im = Image.new("1", (10, 2))
    for y in range(2):
        for x in range(10):
            im.putpixel((x, y), 255 if (x + y) % 2 else 0)
    im.save("pil_grey1.png")


def grey_alpha():
    # 4x4 grey with alpha: L = 80x, A = 60y.
    im = Image.new("LA", (4, 4))
    for y in range(4):
        for x in range(4):
            im.putpixel((x, y), (80 * x, 60 * y))
    im.save("pil_la.png")


if __name__ == "__main__":
    rgba_small()
    rgba_gradient()
    rgb_small()
    indexed_2bit()
    grey_1bit()
    grey_alpha()
