// Map cells, terrain flags and cell drawing, bank 0x35 (0x351893-0x351A71). The loaded map lies
// in battery RAM (segment 0x1000): an 80 × 80 grid of metatile ids with an 8-cell border on every
// side, the 256 metatiles of four tile words, and a 64 × 64 grid of attributes whose flags the
// map's loader put in work RAM. A metatile is 2 × 2 tiles, so each screen map holds 16 × 16 of
// them and wraps both ways while the field scrolls.

#include "game/routines/field/field_map/routines.h"
#include "game/runtime/computed.h"

namespace tamrok::game {

namespace {

constexpr std::uint16_t kMapSegment = 0x1000;
constexpr std::uint16_t kMetatiles = 0x1900;
constexpr std::uint16_t kAttributes = 0x2100;
constexpr std::uint16_t kFlagWords = 0xD53B;
constexpr std::uint16_t kFlagBytes = 0xD57B;
constexpr std::uint16_t kScreen1 = 0x1000;
constexpr std::uint16_t kScreen2 = 0x1800;
constexpr std::uint16_t kEmptyTile = 0x01FF;
constexpr std::uint16_t kScroll = 0xD511;
constexpr std::uint16_t kPlayerCell = 0xD0DD;
constexpr std::uint8_t kSecondLayer = 0x80;

std::uint8_t cell_id(Machine& m, std::uint8_t x, std::uint8_t y) {
  const auto column = static_cast<std::uint8_t>(x + 8);
  const auto row = static_cast<std::uint8_t>(y + 8);
  if (column > 79 || row > 79) return 0;
  return m.rd8(kMapSegment, static_cast<std::uint16_t>(column + row * 80));
}

std::uint8_t attribute(Machine& m, std::uint8_t x, std::uint8_t y) {
  return m.rd8(kMapSegment, static_cast<std::uint16_t>(kAttributes + x + y * 64));
}

// Rows 0 and 63 and columns 64 on are the attribute grid's frame: no flags are read there.
bool attribute_inside(std::uint8_t x, std::uint8_t y) {
  return x < 64 && y != 0 && y < 63;
}

// The screen-map offset of the metatile at pixel (x, y) of the scrolled plane.
std::uint16_t metatile_offset(std::uint8_t x, std::uint8_t y) {
  return static_cast<std::uint16_t>((y >> 4) * 0x80 + (x >> 4) * 4);
}

// One of the scrolling drawers: the cells from the player's cell moved by (dx, dy), at the
// scroll moved by (sx, sy) pixels; every register is kept.
void draw_relative(Machine& m, int dx, int dy, int sx, int sy, std::uint16_t size) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint16_t scroll = m.rd16(ss, kScroll);
  const std::uint16_t cell = m.rd16(ss, kPlayerCell);
  const auto x = static_cast<std::uint8_t>((cell & 0xFF) + dx);
  const auto y = static_cast<std::uint8_t>((cell >> 8) + dy);
  const std::uint16_t offset = metatile_offset(static_cast<std::uint8_t>((scroll & 0xFF) + sx),
                                               static_cast<std::uint8_t>((scroll >> 8) + sy));
  const auto saved = *m.regs;
  draw_map_rectangle_core(m, static_cast<std::uint16_t>(x | y << 8), offset, size);
  m.regs->ax = saved.ax;
  m.regs->bx = saved.bx;
  m.regs->cx = saved.cx;
  m.regs->si = saved.si;
  m.regs->di = saved.di;
}

}  // namespace

std::uint16_t map_tile_flags_word_core(Machine& m, std::uint8_t x, std::uint8_t y) {
  if (!attribute_inside(x, y)) return 0x000F;
  return m.rd16(m.regs->ss, static_cast<std::uint16_t>(kFlagWords + 2 * attribute(m, x, y)));
}

std::uint8_t map_tile_flags_byte_core(Machine& m, std::uint8_t x, std::uint8_t y) {
  if (!attribute_inside(x, y)) return 0;
  return m.rd8(m.regs->ss, static_cast<std::uint16_t>(kFlagBytes + attribute(m, x, y)));
}

void map_tile_flags_word_at_core(Machine& m) {
  m.regs->ax = map_tile_flags_word_core(m, m.bl(), m.bh());
}

void map_cell_id_at(Machine& m) {
  m.regs->ax = cell_id(m, m.bl(), m.bh());
  computed::far_return(m);
}

void map_tile_flags_word_at(Machine& m) {
  map_tile_flags_word_at_core(m);
  computed::far_return(m);
}

void map_tile_flags_byte_at(Machine& m) {
  m.regs->ax = map_tile_flags_byte_core(m, m.bl(), m.bh());
  computed::far_return(m);
}

void draw_map_rectangle_core(Machine& m, std::uint16_t first, std::uint16_t offset,
                             std::uint16_t size) {
  const std::uint16_t ss = m.regs->ss;
  const auto first_x = static_cast<std::uint8_t>(first);
  auto y = static_cast<std::uint8_t>(first >> 8);
  const int width = (size & 0xFF) == 0 ? 256 : size & 0xFF;
  const int height = (size >> 8) == 0 ? 256 : size >> 8;
  const auto cell_hook = m.hooks != nullptr ? m.hooks->field_cell_hook : nullptr;
  std::uint16_t row_start = offset;
  for (int row = 0; row < height; ++row) {
    std::uint8_t x = first_x;
    std::uint16_t di = row_start;
    for (int column = 0; column < width; ++column) {
      const std::uint8_t id = cell_id(m, x, y);
      const auto metatile = static_cast<std::uint16_t>(kMetatiles + 8 * id);
      const bool two_layer =
          attribute_inside(x, y) &&
          (m.rd8(ss, static_cast<std::uint16_t>(kFlagBytes + attribute(m, x, y))) & kSecondLayer);
      static constexpr std::uint16_t kQuarters[4] = {0, 2, 0x40, 0x42};
      std::uint16_t word = 0;
      for (int q = 0; q < 4; ++q) {
        word = m.rd16(kMapSegment, static_cast<std::uint16_t>(metatile + 2 * q));
        m.wr16(ss, static_cast<std::uint16_t>(kScreen1 + di + kQuarters[q]), word);
      }
      for (int q = 0; q < 4; ++q) {
        word = two_layer ? m.rd16(kMapSegment, static_cast<std::uint16_t>(metatile + 2 * q))
                         : kEmptyTile;
        m.wr16(ss, static_cast<std::uint16_t>(kScreen2 + di + kQuarters[q]), word);
      }
      m.regs->si = metatile;
      m.regs->ax = word;
      if (cell_hook != nullptr) {
        const int attr = y < 0x40 && x <= 63 ? attribute(m, x, y) : -1;
        cell_hook(m, static_cast<std::uint16_t>(kScreen1 + di), id, attr,
                  static_cast<std::int8_t>(x), static_cast<std::int8_t>(y));
      }
      di = static_cast<std::uint16_t>((di + 4) & ~0x40);
      ++x;
    }
    ++y;
    row_start = static_cast<std::uint16_t>((row_start + 0x80) & ~0x800);
  }
  m.regs->cx = size & 0xFF;
  m.regs->bx = static_cast<std::uint16_t>(first_x | y << 8);
  m.regs->di = row_start;
}

void draw_map_rectangle(Machine& m) {
  draw_map_rectangle_core(m, m.regs->bx, m.regs->di, m.regs->cx);
  computed::near_return(m);
}

void scroll_to_map_offset(Machine& m) {
  const std::uint16_t ax = m.regs->ax;
  m.regs->di = static_cast<std::uint16_t>(((ax >> 2) & 0x3C) | ((ax >> 5) & 0x780));
  computed::near_return(m);
}

void draw_map_top_edge_core(Machine& m) {
  draw_relative(m, -7, -5, -8, -16, 0x0110);
}

void draw_map_top_edge(Machine& m) {
  draw_map_top_edge_core(m);
  computed::far_return(m);
}

void draw_map_bottom_edge_call_core(Machine& m) {
  draw_relative(m, -7, 5, -8, 144, 0x0110);
}

void draw_map_bottom_edge(Machine& m) {
  draw_map_bottom_edge_call_core(m);
  computed::far_return(m);
}

void draw_map_left_edge_call_core(Machine& m) {
  draw_relative(m, -8, -4, -24, 0, 0x0B01);
}

void draw_map_left_edge(Machine& m) {
  draw_map_left_edge_call_core(m);
  computed::far_return(m);
}

void draw_map_right_edge_core(Machine& m) {
  draw_relative(m, 8, -4, -24, 0, 0x0B01);
}

void draw_map_right_edge(Machine& m) {
  draw_map_right_edge_core(m);
  computed::far_return(m);
}

void draw_map_viewport_core(Machine& m) {
  draw_relative(m, -7, -4, -8, 0, 0x0B10);
}

void draw_map_viewport(Machine& m) {
  draw_map_viewport_core(m);
  computed::far_return(m);
}

}  // namespace tamrok::game
