// Draws tamrok's logo and writes it, with the window icon, as embedded PNG pictures
// (src/engine/app/shell/splash_logo_data.h).
//
//   logo_gen <output.cpp> [<folder for the .png files>]
//
// The logo is 1848×706 RGBA on a transparent background: on the left a rounded tile holding an
// 8×8 pixel landscape (sun, mountains, ground: the handheld's pixels), on the right the word
// "TAMROK" in geometric capitals built from rectangles, discs and slanted strokes. One picture is
// drawn for black backgrounds (light lettering, a light rim around the tile), one for white
// backgrounds (dark lettering). Edges are anti-aliased with 4×4 samples per pixel.
//
// A third picture, 128×128, is the window icon: the tile alone, as drawn for white backgrounds.
//
// The PNGs are plain 8-bit RGBA (IHDR, one IDAT, IEND), which the program's own decoder reads.
// Outputs are written to temporary files and renamed, so a failed run leaves no half file.

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "common/file_replace.h"
#include "common/png_writer.h"

namespace {

constexpr int kWidth = 1848;
constexpr int kHeight = 706;
constexpr int kIconSize = 128;  // the window icon, square
constexpr int kSamples = 4;     // per axis

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "logo_gen: %s\n", message.c_str());
  std::exit(1);
}

// ---- shapes ----

struct Box {
  double x0, y0, x1, y1;
};

struct Shape {
  Box box;
  std::function<bool(double, double)> inside;
};

Shape rect(double x0, double y0, double x1, double y1) {
  return {{x0, y0, x1, y1},
          [=](double x, double y) { return x >= x0 && x < x1 && y >= y0 && y < y1; }};
}

Shape rounded_rect(double x0, double y0, double x1, double y1, double r) {
  return {{x0, y0, x1, y1}, [=](double x, double y) {
            if (x < x0 || x >= x1 || y < y0 || y >= y1) return false;
            const double cx = std::clamp(x, x0 + r, x1 - r);
            const double cy = std::clamp(y, y0 + r, y1 - r);
            return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
          }};
}

Shape disc(double cx, double cy, double r) {
  return {{cx - r, cy - r, cx + r, cy + r},
          [=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; }};
}

// A simple polygon, filled by the even-odd rule.
Shape polygon(std::vector<std::pair<double, double>> points) {
  Box box{1e9, 1e9, -1e9, -1e9};
  for (auto [x, y] : points) {
    box = {std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x), std::max(box.y1, y)};
  }
  return {box, [points = std::move(points)](double x, double y) {
            bool in = false;
            for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
              const auto [xi, yi] = points[i];
              const auto [xj, yj] = points[j];
              if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
            }
            return in;
          }};
}

// A stroke from (x0, y0) to (x1, y1) whose horizontal thickness is t: the slanted strokes of
// the capitals keep the same width as the upright ones.
Shape slant(double x0, double y0, double x1, double y1, double t) {
  return polygon({{x0 - t / 2, y0}, {x0 + t / 2, y0}, {x1 + t / 2, y1}, {x1 - t / 2, y1}});
}

Shape minus(Shape a, Shape b) {
  return {a.box, [a = std::move(a), b = std::move(b)](double x, double y) {
            return a.inside(x, y) && !b.inside(x, y);
          }};
}

// The shape scaled by k about the origin, then moved by (dx, dy).
Shape placed(Shape s, double k, double dx, double dy) {
  const Box b{s.box.x0 * k + dx, s.box.y0 * k + dy, s.box.x1 * k + dx, s.box.y1 * k + dy};
  return {b, [s = std::move(s), k, dx, dy](double x, double y) {
            return s.inside((x - dx) / k, (y - dy) / k);
          }};
}

// ---- canvas: straight-alpha RGBA, painted layer by layer ----

struct Colour {
  double r, g, b;
};

Colour hex(std::uint32_t rgb) {
  return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0};
}

class Canvas {
 public:
  Canvas(int width, int height)
      : width_(width), height_(height), pixels_(std::size_t(width) * height * 4, 0.0) {}

  // Paints the union of shapes in one colour, with anti-aliased coverage.
  void paint(const std::vector<Shape>& shapes, Colour colour) {
    Box box{1e9, 1e9, -1e9, -1e9};
    for (const Shape& s : shapes) {
      box = {std::min(box.x0, s.box.x0), std::min(box.y0, s.box.y0), std::max(box.x1, s.box.x1),
             std::max(box.y1, s.box.y1)};
    }
    const int x0 = std::max(0, static_cast<int>(std::floor(box.x0)) - 1);
    const int y0 = std::max(0, static_cast<int>(std::floor(box.y0)) - 1);
    const int x1 = std::min(width_, static_cast<int>(std::ceil(box.x1)) + 1);
    const int y1 = std::min(height_, static_cast<int>(std::ceil(box.y1)) + 1);
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        int hits = 0;
        for (int sy = 0; sy < kSamples; ++sy) {
          for (int sx = 0; sx < kSamples; ++sx) {
            const double px = x + (sx + 0.5) / kSamples;
            const double py = y + (sy + 0.5) / kSamples;
            for (const Shape& s : shapes) {
              if (px >= s.box.x0 && px <= s.box.x1 && py >= s.box.y0 && py <= s.box.y1 &&
                  s.inside(px, py)) {
                ++hits;
                break;
              }
            }
          }
        }
        if (hits > 0) blend(x, y, colour, static_cast<double>(hits) / (kSamples * kSamples));
      }
    }
  }

  std::vector<std::uint8_t> rgba() const {
    std::vector<std::uint8_t> out(pixels_.size());
    for (std::size_t i = 0; i < pixels_.size(); i += 4) {
      const double a = pixels_[i + 3];
      for (int c = 0; c < 3; ++c) {
        out[i + c] =
            static_cast<std::uint8_t>(std::lround(a > 0 ? pixels_[i + c] / a * 255.0 : 0.0));
      }
      out[i + 3] = static_cast<std::uint8_t>(std::lround(a * 255.0));
    }
    return out;
  }

 private:
  // Source-over in premultiplied form.
  void blend(int x, int y, Colour c, double a) {
    double* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
    p[0] = c.r * a + p[0] * (1 - a);
    p[1] = c.g * a + p[1] * (1 - a);
    p[2] = c.b * a + p[2] * (1 - a);
    p[3] = a + p[3] * (1 - a);
  }

  int width_;
  int height_;
  std::vector<double> pixels_;  // premultiplied r, g, b, a in 0..1
};

// ---- the logo ----

struct Palette {
  Colour lettering;
  Colour tile;
  Colour sky;
  Colour rim;
  bool draw_rim;
};

constexpr double kCap = 270;    // capital height
constexpr double kStroke = 58;  // upright stroke width
constexpr double kGap = 34;     // between letters

// Each capital in its own box with the top-left corner at (0, 0); returns its width.
double letter(char c, std::vector<Shape>& out) {
  const double h = kCap, s = kStroke;
  switch (c) {
    case 'T': {
      const double w = 200;
      out.push_back(rect(0, 0, w, s));
      out.push_back(rect((w - s) / 2, 0, (w + s) / 2, h));
      return w;
    }
    case 'A': {
      // Two legs whose centre lines stand `apex` apart at the top.
      const double w = 236, apex = 12, leg = s * 1.18;
      out.push_back(slant(w / 2 - apex / 2, 0, leg / 2, h, leg));
      out.push_back(slant(w / 2 + apex / 2, 0, w - leg / 2, h, leg));
      // The bar, between the legs' centre lines.
      const double y0 = h * 0.60, y1 = y0 + s * 0.82;
      auto centre = [&](double y) { return leg / 2 + (w / 2 - apex / 2 - leg / 2) * (h - y) / h; };
      out.push_back(polygon(
          {{centre(y0), y0}, {w - centre(y0), y0}, {w - centre(y1), y1}, {centre(y1), y1}}));
      return w;
    }
    case 'M': {
      const double w = 262, bottom = h * 0.74, t = s * 1.12;
      out.push_back(rect(0, 0, s, h));
      out.push_back(rect(w - s, 0, w, h));
      out.push_back(slant(t / 2, 0, w / 2, bottom, t));
      out.push_back(slant(w - t / 2, 0, w / 2, bottom, t));
      return w;
    }
    case 'R': {
      const double w = 214, bowl = h * 0.56, r = bowl / 2;
      out.push_back(rect(0, 0, s, h));
      const Shape outer_rect = rect(0, 0, w - r, bowl);
      const Shape outer_disc = disc(w - r, r, r);
      const Shape inner_rect = rect(s, s * 0.9, w - r, bowl - s * 0.9);
      const Shape inner_disc = disc(w - r, r, r - s * 0.9);
      out.push_back(minus(outer_rect, inner_rect));
      out.push_back(minus(minus(outer_disc, inner_disc), rect(0, 0, w - r, bowl)));
      out.push_back(slant(w * 0.42, bowl - s * 0.4, w - s * 0.62, h, s * 1.18));
      return w;
    }
    case 'O': {
      const double w = 236, r = 92;
      out.push_back(minus(rounded_rect(0, 0, w, h, r),
                          rounded_rect(s, s * 0.9, w - s, h - s * 0.9, r - s * 0.8)));
      return w;
    }
    case 'K': {
      const double w = 222, t = s * 1.18, joint = h * 0.54;
      out.push_back(rect(0, 0, s, h));
      out.push_back(slant(s * 0.7, joint, w - t / 2, 0, t));
      out.push_back(slant(w * 0.38, h * 0.40, w - t / 2, h, t));
      return w;
    }
  }
  fail(std::string("no capital drawn for '") + c + "'");
}

// The rounded tile with its 8×8 pixel landscape, `tile` pixels wide with its top-left corner
// at (tx, ty); every measure is a share of the tile so that the window icon is the same
// picture.
void draw_tile(Canvas& canvas, const Palette& p, double tx, double ty, double tile) {
  const double unit = tile / 540;
  const double radius = 104 * unit;
  if (p.draw_rim) {
    const double rim = 14 * unit;
    canvas.paint(
        {minus(rounded_rect(tx - rim, ty - rim, tx + tile + rim, ty + tile + rim, radius + rim),
               rounded_rect(tx, ty, tx + tile, ty + tile, radius))},
        p.rim);
  }
  canvas.paint({rounded_rect(tx, ty, tx + tile, ty + tile, radius)}, p.tile);
  static const char* const kScene[8] = {
      "........", ".....ss.", ".....ss.", "........",
      "...m....", "..mmm..m", ".mmmmmmm", "gggggggg",
  };
  const double cell = 54 * unit, gap = 6 * unit, origin = tx + (tile - 8 * cell) / 2,
               top = ty + (tile - 8 * cell) / 2;
  const struct {
    char key;
    Colour colour;
  } kInks[] = {{'.', p.sky}, {'s', hex(0xFFC94A)}, {'m', hex(0x3FBF9F)}, {'g', hex(0x2A8C6E)}};
  for (const auto& ink : kInks) {
    std::vector<Shape> cells;
    for (int row = 0; row < 8; ++row) {
      for (int col = 0; col < 8; ++col) {
        if (kScene[row][col] != ink.key) continue;
        const double x = origin + col * cell + gap / 2, y = top + row * cell + gap / 2;
        cells.push_back(rounded_rect(x, y, x + cell - gap, y + cell - gap, 7 * unit));
      }
    }
    canvas.paint(cells, ink.colour);
  }
}

std::vector<std::uint8_t> draw(const Palette& p) {
  Canvas canvas(kWidth, kHeight);
  const double tile = 540, tx = 36, ty = (kHeight - tile) / 2;
  draw_tile(canvas, p, tx, ty, tile);

  // The word, centred in the space right of the tile.
  std::vector<Shape> word;
  const std::string text = "TAMROK";
  std::vector<std::vector<Shape>> letters(text.size());
  std::vector<double> widths;
  double total = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    widths.push_back(letter(text[i], letters[i]));
    total += widths.back() + (i > 0 ? kGap : 0);
  }
  const double left = tx + tile + 60, right = kWidth - 40;
  const double k = std::min(1.0, (right - left) / total);
  const double word_x = left + (right - left - total * k) / 2;
  const double y = (kHeight - kCap * k) / 2 - 40;
  double x = word_x;
  for (std::size_t i = 0; i < text.size(); ++i) {
    for (Shape& s : letters[i]) word.push_back(placed(std::move(s), k, x, y));
    x += (widths[i] + kGap) * k;
  }
  canvas.paint(word, p.lettering);
  total *= k;

  // A row of pixels under the word, in the landscape's colours.
  const double bar_y = y + kCap * k + 50, bar_x = word_x;
  const Colour kBar[] = {hex(0xFFC94A), hex(0x3FBF9F), hex(0x2A8C6E)};
  for (int i = 0; i < 3; ++i) {
    const double bx = bar_x + i * 62;
    canvas.paint({rounded_rect(bx, bar_y, bx + 50, bar_y + 50, 7)}, kBar[i]);
  }
  canvas.paint({rect(bar_x + 3 * 62, bar_y + 19, bar_x + total, bar_y + 31)}, p.lettering);
  return canvas.rgba();
}

// ---- PNG ----

std::vector<std::uint8_t> encode_png(const std::vector<std::uint8_t>& rgba, int width, int height) {
  auto png = tamrok_tools::encode_rgba_png(rgba, width, height);
  if (!png) fail("zlib could not compress the picture");
  return *png;
}

void write_file(const std::string& path, const std::string& bytes) {
  if (const std::string error = tamrok_tools::replace_file(path, bytes); !error.empty()) {
    fail(error);
  }
}

void array(std::ostringstream& out, const char* name, const std::vector<std::uint8_t>& bytes) {
  out << "const std::uint8_t " << name << "[] = {";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    out << (i % 20 == 0 ? "\n    " : " ") << static_cast<int>(bytes[i]) << ",";
  }
  out << "\n};\nconst std::size_t " << name << "Size = " << bytes.size() << ";\n\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) fail("usage: logo_gen <output.cpp> [<folder for the .png files>]");
  const Palette on_black{hex(0xF2EEE3), hex(0x1D3557), hex(0x27497A), hex(0xF2EEE3), true};
  const Palette on_white{hex(0x1C2230), hex(0x1D3557), hex(0x27497A), hex(0x1C2230), false};
  const std::vector<std::uint8_t> black_png = encode_png(draw(on_black), kWidth, kHeight);
  const std::vector<std::uint8_t> white_png = encode_png(draw(on_white), kWidth, kHeight);
  // The window icon is the tile alone, rimless, filling its square.
  Canvas icon(kIconSize, kIconSize);
  draw_tile(icon, on_white, 0, 0, kIconSize);
  const std::vector<std::uint8_t> icon_png = encode_png(icon.rgba(), kIconSize, kIconSize);

  if (argc == 3) {
    const std::string folder = argv[2];
    write_file(folder + "/logo_on_black.png", std::string(black_png.begin(), black_png.end()));
    write_file(folder + "/logo_on_white.png", std::string(white_png.begin(), white_png.end()));
    write_file(folder + "/window_icon.png", std::string(icon_png.begin(), icon_png.end()));
  }
  std::ostringstream out;
  out << "// generated by tools/logo/logo_gen; do not edit.\n"
      << "#include \"app/shell/splash_logo_data.h\"\n\n"
      << "namespace tamrok::app {\n\n";
  array(out, "kOnBlackPng", black_png);
  array(out, "kOnWhitePng", white_png);
  array(out, "kWindowIconPng", icon_png);
  out << "}  // namespace tamrok::app\n";
  write_file(argv[1], out.str());
  std::printf("logo_gen: %zu, %zu and %zu bytes of PNG\n", black_png.size(), white_png.size(),
              icon_png.size());
  return 0;
}
