// Draws the lettering of the four world cards and writes it as embedded PNG pictures
// (src/engine/game/ui/compositor/world_card_art.h).
//
//   world_card_gen <unifont_jp.hex> <host_texts.cpp> <output.cpp> [<folder for the .png files>]
//
// Card N's title is the English text of host text "world_card_N" (read from the host text
// table's source, so the art follows the table), set in GNU Unifont's glyphs across the card's
// four reveal rectangles: the glyphs are spaced out from the first rectangle's left edge to the
// last one's right edge, over a rule that spans the same width, so every part of the reveal
// starts with lettering in its first column. The lettering is drawn at eight times the screen's
// resolution (each glyph enlarged bilinearly, blurred and cut by a soft threshold into a smooth
// stroke), in a dark ink inside a light halo, readable on the card's light or dark grounds; the
// screen-resolution pictures are the same drawing averaged over 8×8 blocks.
//
// Each card is cut into its four parts: part k keeps the pixels from its rectangle's left edge
// to the next part's left edge (the last part to its own right edge), on a transparent canvas of
// 224×144 (scale 1) or 1792×1152 (scale 8). A part is embedded as the box around its pixels
// that are not fully transparent, with the box's place on the canvas: the program keeps only
// that box, and decoding whole canvases, nearly all empty, took over a second of processor time
// at every start. The table of parts is written in the order card, scale, part; the folder, when
// given, gets the whole canvases for a look. Outputs are written to temporary files and renamed,
// so a failed run leaves no half file.

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/file_replace.h"
#include "common/png_writer.h"

namespace {

constexpr int kCards = 4;
constexpr int kParts = 4;
constexpr int kScale = 8;
constexpr int kLowW = 224;
constexpr int kLowH = 144;
constexpr int kHighW = kLowW * kScale;
constexpr int kHighH = kLowH * kScale;
constexpr int kGlyphH = 16;

struct Rect {
  int x0, y0, x1, y1;
};
// The reveal rectangles the game's progress is measured against, per card and part: at scale 1,
// then at scale 8 (the same as the program's table).
constexpr Rect kLow[kCards][kParts] = {
    {{37, 57, 77, 81}, {76, 57, 118, 81}, {118, 57, 156, 81}, {152, 57, 188, 81}},
    {{29, 52, 69, 82}, {68, 52, 129, 82}, {117, 52, 152, 82}, {151, 52, 196, 82}},
    {{21, 53, 61, 81}, {60, 53, 111, 81}, {109, 53, 163, 81}, {157, 53, 204, 81}},
    {{48, 57, 88, 80}, {87, 57, 101, 80}, {112, 57, 146, 80}, {146, 57, 179, 80}},
};
constexpr Rect kHigh[kCards][kParts] = {
    {{291, 457, 611, 642}, {601, 457, 937, 642}, {938, 457, 1243, 642}, {1217, 457, 1508, 642}},
    {{230, 415, 550, 650}, {540, 415, 1025, 650}, {937, 415, 1213, 650}, {1207, 415, 1571, 650}},
    {{165, 424, 485, 639}, {475, 424, 882, 639}, {862, 424, 1306, 639}, {1250, 424, 1635, 639}},
    {{376, 455, 696, 634}, {686, 455, 797, 634}, {892, 455, 1157, 634}, {1160, 455, 1425, 634}},
};

constexpr float kInk[3] = {0x1C, 0x22, 0x30};    // the lettering's body
constexpr float kHalo[3] = {0xF4, 0xF0, 0xE6};   // the light ground around it
constexpr int kRuleHeight = 12;                  // at scale 8
constexpr int kRuleGap = 10;                     // between the rule and the rectangles' foot
constexpr int kTextGap = 24;                     // between the glyphs and the rule

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "world_card_gen: %s\n", message.c_str());
  std::exit(1);
}

using Bitmap = std::vector<std::vector<int>>;  // [row][column], 0 or 1

// Unifont's .hex format: "XXXX:" and 32 (8×16) or 64 (16×16) hex digits, top row first.
std::map<std::uint32_t, Bitmap> read_hex(const std::string& path) {
  std::ifstream in(path);
  if (!in) fail("cannot open " + path + " (" + std::strerror(errno) + ")");
  std::map<std::uint32_t, Bitmap> font;
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::string digits = line.substr(colon + 1);
    if (digits.size() != 32 && digits.size() != 64) fail(path + ": not a Unifont .hex glyph line");
    const auto cp = static_cast<std::uint32_t>(std::stoul(line.substr(0, colon), nullptr, 16));
    if (cp > 0x7E) continue;  // the titles are ASCII
    const int width = digits.size() == 32 ? 8 : 16;
    const int per_row = width / 4;
    Bitmap b(kGlyphH, std::vector<int>(static_cast<std::size_t>(width), 0));
    for (int y = 0; y < kGlyphH; ++y) {
      const unsigned long row = std::stoul(digits.substr(static_cast<std::size_t>(y * per_row),
                                                         static_cast<std::size_t>(per_row)),
                                           nullptr, 16);
      for (int x = 0; x < width; ++x) b[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = (row >> (width - 1 - x)) & 1;
    }
    font[cp] = std::move(b);
  }
  if (font.empty()) fail(path + " holds no ASCII glyphs");
  return font;
}

// The English column of host text `key` in the table's source: {"key", "...", "English", ...}.
std::string english_text(const std::string& source, const std::string& key) {
  const std::string opening = "{\"" + key + "\", \"";
  const std::size_t at = source.find(opening);
  if (at == std::string::npos) fail("host text " + key + " not found in the table");
  const std::size_t japanese_end = source.find("\", \"", at + opening.size());
  if (japanese_end == std::string::npos) fail("host text " + key + ": no English column");
  const std::size_t start = japanese_end + 4;
  const std::size_t end = source.find('"', start);
  if (end == std::string::npos) fail("host text " + key + ": unterminated English column");
  const std::string text = source.substr(start, end - start);
  for (const char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) {
      fail("host text " + key + ": only ASCII titles can be drawn");
    }
  }
  if (text.empty()) fail("host text " + key + " is empty");
  return text;
}

using Plane = std::vector<float>;  // kHighW × kHighH

float& at(Plane& p, int x, int y) { return p[static_cast<std::size_t>(y) * kHighW + x]; }

// Glyph g enlarged by `scale` with its top-left at (left, top): bilinear samples of the bitmap,
// kept where larger than what the plane holds.
void stamp(Plane& plane, const Bitmap& g, double left, double top, double scale) {
  const int w = static_cast<int>(g[0].size());
  auto texel = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= w || y >= kGlyphH) return 0.0;
    return static_cast<double>(g[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]);
  };
  const int x_begin = std::max(0, static_cast<int>(std::floor(left - scale)));
  const int x_end = std::min(kHighW, static_cast<int>(std::ceil(left + (w + 1) * scale)));
  const int y_begin = std::max(0, static_cast<int>(std::floor(top - scale)));
  const int y_end = std::min(kHighH, static_cast<int>(std::ceil(top + (kGlyphH + 1) * scale)));
  for (int y = y_begin; y < y_end; ++y) {
    const double fy = (y + 0.5 - top) / scale - 0.5;
    const int ty = static_cast<int>(std::floor(fy));
    const double wy = fy - ty;
    for (int x = x_begin; x < x_end; ++x) {
      const double fx = (x + 0.5 - left) / scale - 0.5;
      const int tx = static_cast<int>(std::floor(fx));
      const double wx = fx - tx;
      const double v = (texel(tx, ty) * (1 - wx) + texel(tx + 1, ty) * wx) * (1 - wy) +
                       (texel(tx, ty + 1) * (1 - wx) + texel(tx + 1, ty + 1) * wx) * wy;
      at(plane, x, y) = std::max(at(plane, x, y), static_cast<float>(v));
    }
  }
}

Plane blur(const Plane& in, double sigma) {
  const int r = static_cast<int>(std::ceil(3 * sigma));
  std::vector<double> w(static_cast<std::size_t>(2 * r + 1));
  for (int i = -r; i <= r; ++i) w[static_cast<std::size_t>(i + r)] = std::exp(-i * i / (2 * sigma * sigma));
  Plane across(in.size());
  Plane out(in.size());
  for (int y = 0; y < kHighH; ++y) {
    for (int x = 0; x < kHighW; ++x) {
      double s = 0, n = 0;
      for (int i = std::max(-r, -x); i <= std::min(r, kHighW - 1 - x); ++i) {
        s += w[static_cast<std::size_t>(i + r)] * in[static_cast<std::size_t>(y) * kHighW + x + i];
        n += w[static_cast<std::size_t>(i + r)];
      }
      across[static_cast<std::size_t>(y) * kHighW + x] = static_cast<float>(s / n);
    }
  }
  for (int y = 0; y < kHighH; ++y) {
    for (int x = 0; x < kHighW; ++x) {
      double s = 0, n = 0;
      for (int i = std::max(-r, -y); i <= std::min(r, kHighH - 1 - y); ++i) {
        s += w[static_cast<std::size_t>(i + r)] * across[static_cast<std::size_t>(y + i) * kHighW + x];
        n += w[static_cast<std::size_t>(i + r)];
      }
      out[static_cast<std::size_t>(y) * kHighW + x] = static_cast<float>(s / n);
    }
  }
  return out;
}

float soft_threshold(float v, float lo, float hi) { return std::clamp((v - lo) / (hi - lo), 0.0f, 1.0f); }

// The card's lettering at scale 8 as RGBA floats (colour 0-255, alpha 0-1).
struct Picture {
  Plane r, g, b, a;
};

Picture draw_card(const std::map<std::uint32_t, Bitmap>& font, const std::string& title, int card) {
  const Rect first = kHigh[card][0];
  const Rect last = kHigh[card][kParts - 1];
  const int left = first.x0;
  const int right = last.x1;
  const int top = first.y0;
  const int rule_bottom = first.y1 - kRuleGap;
  const int rule_top = rule_bottom - kRuleHeight;
  const int text_bottom = rule_top - kTextGap;

  std::vector<const Bitmap*> glyphs;
  int text_width = 0;  // in glyph pixels
  for (const char c : title) {
    const auto it = font.find(static_cast<unsigned char>(c));
    if (it == font.end()) fail(std::string("Unifont has no glyph for '") + c + "'");
    glyphs.push_back(&it->second);
    text_width += static_cast<int>(it->second[0].size());
  }
  double scale = static_cast<double>(text_bottom - top) / kGlyphH;
  scale = std::min(scale, static_cast<double>(right - left) / text_width);
  // The glyphs are spaced out evenly so the first starts at the left edge and the last ends at
  // the right edge.
  const double spare = (right - left) - text_width * scale;
  const double gap = glyphs.size() > 1 ? spare / static_cast<double>(glyphs.size() - 1) : 0.0;
  const double glyph_top = text_bottom - kGlyphH * scale;

  Plane strokes(static_cast<std::size_t>(kHighW) * kHighH, 0.0f);
  double x = left + (glyphs.size() > 1 ? 0.0 : spare / 2);
  for (const Bitmap* g : glyphs) {
    stamp(strokes, *g, x, glyph_top, scale);
    x += static_cast<double>((*g)[0].size()) * scale + gap;
  }
  Plane body = blur(strokes, 1.5);
  for (float& v : body) v = soft_threshold(v, 0.35f, 0.65f);
  for (int y = rule_top; y < rule_bottom; ++y) {
    for (int xx = left; xx < right; ++xx) at(body, xx, y) = 1.0f;
  }
  Plane halo = blur(body, 4.0);
  for (float& v : halo) v = soft_threshold(v, 0.02f, 0.2f);

  Picture p;
  const std::size_t n = body.size();
  p.r.resize(n);
  p.g.resize(n);
  p.b.resize(n);
  p.a.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const float under = halo[i] * (1.0f - body[i]);
    const float alpha = body[i] + under;
    p.a[i] = alpha;
    if (alpha <= 0.0f) continue;
    p.r[i] = (kInk[0] * body[i] + kHalo[0] * under) / alpha;
    p.g[i] = (kInk[1] * body[i] + kHalo[1] * under) / alpha;
    p.b[i] = (kInk[2] * body[i] + kHalo[2] * under) / alpha;
  }
  return p;
}

std::uint8_t byte_of(float v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

// The part's pixels of columns [from, to) on a transparent canvas, as RGBA bytes; at scale 1
// each pixel averages its 8×8 block (colours weighted by alpha).
std::vector<std::uint8_t> cut(const Picture& p, int scale, int from, int to) {
  const int w = scale == 1 ? kLowW : kHighW;
  const int h = scale == 1 ? kLowH : kHighH;
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4, 0);
  for (int y = 0; y < h; ++y) {
    for (int x = std::max(from, 0); x < std::min(to, w); ++x) {
      float r = 0, g = 0, b = 0, a = 0;
      const int block = scale == 1 ? kScale : 1;
      for (int dy = 0; dy < block; ++dy) {
        for (int dx = 0; dx < block; ++dx) {
          const std::size_t i = static_cast<std::size_t>(y * block + dy) * kHighW + x * block + dx;
          r += p.r[i] * p.a[i];
          g += p.g[i] * p.a[i];
          b += p.b[i] * p.a[i];
          a += p.a[i];
        }
      }
      if (a <= 0.0f) continue;
      const std::size_t o = (static_cast<std::size_t>(y) * w + x) * 4;
      rgba[o] = byte_of(r / a);
      rgba[o + 1] = byte_of(g / a);
      rgba[o + 2] = byte_of(b / a);
      rgba[o + 3] = byte_of(a / static_cast<float>(block * block) * 255.0f);
    }
  }
  return rgba;
}

// The box around the pixels of `rgba` (w×h) whose alpha is not 0, and its pixels; an empty
// `pixels` when every pixel is transparent.
struct Box {
  int x = 0, y = 0, width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
};

Box opaque_box(const std::vector<std::uint8_t>& rgba, int w, int h) {
  int x0 = w, y0 = h, x1 = -1, y1 = -1;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (rgba[(static_cast<std::size_t>(y) * w + x) * 4 + 3] == 0) continue;
      x0 = std::min(x0, x);
      y0 = std::min(y0, y);
      x1 = std::max(x1, x);
      y1 = std::max(y1, y);
    }
  }
  Box box;
  if (x1 < 0) return box;
  box.x = x0;
  box.y = y0;
  box.width = x1 - x0 + 1;
  box.height = y1 - y0 + 1;
  box.pixels.reserve(static_cast<std::size_t>(box.width) * box.height * 4);
  for (int y = y0; y <= y1; ++y) {
    const std::size_t from = (static_cast<std::size_t>(y) * w + x0) * 4;
    box.pixels.insert(box.pixels.end(), rgba.begin() + static_cast<std::ptrdiff_t>(from),
                      rgba.begin() + static_cast<std::ptrdiff_t>(from) + box.width * 4);
  }
  return box;
}

void write_file(const std::string& path, const std::string& bytes) {
  if (const std::string error = tamrok_tools::replace_file(path, bytes); !error.empty()) {
    fail(error);
  }
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail("cannot open " + path + " (" + std::strerror(errno) + ")");
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    fail("usage: world_card_gen <unifont_jp.hex> <host_texts.cpp> <output.cpp> [<png folder>]");
  }
  const auto font = read_hex(argv[1]);
  const std::string texts = read_file(argv[2]);
  std::ostringstream out;
  out << "// generated by tools/world_cards/world_card_gen; do not edit.\n"
      << "#include \"game/ui/compositor/world_card_art.h\"\n\n"
      << "namespace tamrok::game {\nnamespace {\n\n";
  std::size_t total = 0;
  std::vector<Box> boxes;  // in the table's order
  for (int card = 0; card < kCards; ++card) {
    const std::string title = english_text(texts, "world_card_" + std::to_string(card + 1));
    const Picture picture = draw_card(font, title, card);
    for (const int scale : {1, kScale}) {
      const auto& rects = scale == 1 ? kLow[card] : kHigh[card];
      for (int k = 0; k < kParts; ++k) {
        const int from = rects[k].x0;
        const int to = k + 1 < kParts ? rects[k + 1].x0 : rects[k].x1;
        const int w = scale == 1 ? kLowW : kHighW;
        const int h = scale == 1 ? kLowH : kHighH;
        const std::vector<std::uint8_t> canvas = cut(picture, scale, from, to);
        const std::string name =
            "part_" + std::to_string(card + 1) + "_" + std::to_string(scale) + "_" + std::to_string(k);
        if (argc == 5) {
          // Mostly empty canvases: their empty rows go unfiltered.
          const auto whole = tamrok_tools::encode_rgba_png(canvas, w, h, true);
          if (!whole) fail("zlib could not compress a picture");
          write_file(std::string(argv[4]) + "/world_card_" + name + ".png",
                     std::string(whole->begin(), whole->end()));
        }
        const Box box = opaque_box(canvas, w, h);
        boxes.push_back(box);
        if (box.pixels.empty()) continue;
        const auto png = tamrok_tools::encode_rgba_png(box.pixels, box.width, box.height);
        if (!png) fail("zlib could not compress a picture");
        out << "const std::uint8_t k_" << name << "[] = {";
        for (std::size_t i = 0; i < png->size(); ++i) {
          out << (i % 20 == 0 ? "\n    " : " ") << static_cast<int>((*png)[i]) << ",";
        }
        out << "\n};\n\n";
        total += png->size();
      }
    }
  }
  out << "}  // namespace\n\nconst std::array<WorldCardArt, kWorldCardArtCount> kWorldCardArt = {{\n";
  std::size_t index = 0;
  for (int card = 1; card <= kCards; ++card) {
    for (const int scale : {1, kScale}) {
      for (int k = 0; k < kParts; ++k) {
        const Box& box = boxes[index++];
        if (box.pixels.empty()) {
          out << "    {nullptr, 0, 0, 0},\n";
          continue;
        }
        const std::string name =
            "k_part_" + std::to_string(card) + "_" + std::to_string(scale) + "_" + std::to_string(k);
        out << "    {" << name << ", sizeof " << name << ", " << box.x << ", " << box.y << "},\n";
      }
    }
  }
  out << "}};\n\n}  // namespace tamrok::game\n";
  write_file(argv[3], out.str());
  std::printf("world_card_gen: 32 parts, %zu bytes of PNG\n", total);
  return 0;
}
