// The system library's tiles, screen maps and windows, bank 0x34 (entries 0x34028E-0x340503): tile
// patterns into video RAM, rectangles of one cell value, cell maps copied plainly or with a value
// added, and the bordered menu windows drawn from a nine-cell frame set.
//
// Video memory is addressed as the cartridge addresses it: 16-bit offsets that wrap within their
// segment, so a caller's bad rectangle can only reach the handheld's own 64 KiB of RAM.

#include <array>

#include "game/routines/menus/library/routines.h"
#include "game/runtime/computed.h"
#include "game/text/reads/cell_text.h"

namespace tamrok::game {

namespace {

using emu::V30MZ;

constexpr std::uint16_t kTilePatterns = 0x4000;
constexpr std::uint16_t kTilePatternsEnd = 0xC000;
constexpr std::uint16_t kRowBytes = 64;

constexpr FrameTiles kPlainFrame = {0x1FD5, 0x1FD6, 0x1FD7, 0x1FD8, 0x1FD9,
                                    0x1FDA, 0x1FDB, 0x1FDC, 0x1FDD};
constexpr FrameTiles kSecondFrame = {0x1FE6, 0x1FE7, 0x1FE8, 0x1FE9, 0x1FD9,
                                     0x1FEA, 0x1FEB, 0x1FEC, 0x1FED};

void clear_direction(Machine& m) {
  m.regs->flags = static_cast<std::uint16_t>(m.regs->flags & ~V30MZ::kDF);
}

std::uint16_t plus(std::uint16_t a, int b) {
  return static_cast<std::uint16_t>(a + b);
}

// A loop count of the cartridge's byte counters: 0 runs 256 times.
int byte_count(std::uint8_t count) {
  return count == 0 ? 256 : count;
}

// Draws a window's frame at segment:cell of (AX, BL, BH), CL × CH cells.
void draw_window_frame(Machine& m, std::uint16_t segment, const FrameTiles& set) {
  clear_direction(m);
  draw_frame_tiles(m, segment, set);
}

}  // namespace

void draw_frame_tiles(Machine& m, std::uint16_t segment, const FrameTiles& tiles) {
  std::uint16_t row_start = screen_map_offset(m.regs->ax, m.regs->bx);
  m.set_bl(static_cast<std::uint8_t>(m.bl() * 2));
  const int inner = static_cast<std::uint8_t>(m.cl() - 2);
  const auto draw_row = [&](std::size_t first) {
    std::uint16_t cell = row_start;
    m.wr16(segment, cell, tiles[first]);
    cell = plus(cell, 2);
    for (int i = 0; i < inner; ++i, cell = plus(cell, 2)) m.wr16(segment, cell, tiles[first + 1]);
    m.wr16(segment, cell, tiles[first + 2]);
    row_start = plus(row_start, kRowBytes);
  };
  draw_row(0);
  const int middle_rows = static_cast<std::uint8_t>(m.ch() - 2);
  for (int row = 0; row < middle_rows; ++row) draw_row(3);
  draw_row(6);
  m.regs->ax = tiles[8];
  m.regs->cx = 0;
}

void copy_tiles_core(Machine& m) {
  clear_direction(m);
  const auto words = static_cast<std::uint16_t>((m.regs->cx * 16u) & 0xFFF0u);
  auto destination = static_cast<std::uint16_t>(m.regs->ax * 32u + kTilePatterns);
  for (unsigned i = 0; i < words; ++i) {
    m.wr16(0, destination, m.rd16(m.regs->ds, m.regs->si));
    m.regs->si = plus(m.regs->si, 2);
    destination = plus(destination, 2);
  }
  m.regs->ax = 0x0400;
  m.regs->cx = 0;
}

void copy_tiles(Machine& m) {
  copy_tiles_core(m);
  computed::far_return(m);
}

void clear_tiles(Machine& m) {
  clear_direction(m);
  m.fill16(0, kTilePatterns, (kTilePatternsEnd - kTilePatterns) / 2, 0);
  computed::far_return(m);
}

void fill_screen_rect_core(Machine& m) {
  std::uint16_t cell = screen_map_offset(m.regs->ax, m.regs->bx);
  m.set_bl(static_cast<std::uint8_t>(m.bl() * 2));
  const std::uint8_t width = m.cl();
  const auto row_gap = static_cast<std::uint16_t>((kRowBytes - 2 * width) & 0xFE);
  const int rows = byte_count(m.ch());
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < byte_count(width); ++column, cell = plus(cell, 2)) {
      m.wr16(0, cell, m.regs->dx);
    }
    cell = plus(cell, row_gap);
  }
  m.regs->ax = row_gap;
  m.regs->cx = width;
  // As the row counter's last decrement leaves them, with CF cleared.
  m.regs->flags =
      static_cast<std::uint16_t>((m.regs->flags & ~(V30MZ::kCF | V30MZ::kPF | V30MZ::kAF |
                                                    V30MZ::kZF | V30MZ::kSF | V30MZ::kOF)) |
                                 V30MZ::kZF | V30MZ::kPF);
}

void fill_screen_rect(Machine& m) {
  fill_screen_rect_core(m);
  computed::far_return(m);
}

void clear_second_screen_map(Machine& m) {
  m.regs->ax = 1;
  m.regs->bx = 0;
  m.regs->cx = 0x2020;
  m.regs->dx = 0x01FF;
  fill_screen_rect_core(m);
}

void draw_tilemap_core(Machine& m) {
  const std::uint8_t width = m.cl();
  if (width == 0) return;
  const int step = (m.regs->flags & V30MZ::kDF) != 0 ? -2 : 2;
  const std::uint16_t ds = m.regs->ds;
  const std::uint16_t ss = m.regs->ss;
  std::uint16_t source = m.regs->si;
  std::uint16_t cell = screen_map_offset(m.regs->ax, m.regs->bx);
  const auto row_gap = static_cast<std::uint16_t>((kRowBytes - 2 * width) & 0x1FE);
  for (int row = 0; row < byte_count(m.ch()); ++row) {
    for (int column = 0; column < width; ++column) {
      m.wr16(ss, cell, m.rd16(ds, source));
      source = plus(source, step);
      cell = plus(cell, step);
    }
    cell = plus(cell, row_gap);
  }
}

void draw_tilemap(Machine& m) {
  draw_tilemap_core(m);
  computed::far_return(m);
}

void draw_tilemap_offset_core(Machine& m) {
  const std::uint16_t ds = m.regs->ds;
  const std::uint16_t ss = m.regs->ss;
  std::uint16_t source = m.regs->si;
  std::uint16_t row_start = screen_map_offset(m.regs->ax, m.regs->bx);
  for (int row = 0; row < byte_count(m.ch()); ++row) {
    std::uint16_t cell = row_start;
    for (int column = 0; column < byte_count(m.cl()); ++column) {
      m.wr16(ss, cell, static_cast<std::uint16_t>(m.rd16(ds, source) + m.regs->dx));
      source = plus(source, 2);
      cell = plus(cell, 2);
    }
    row_start = plus(row_start, kRowBytes);
  }
}

void draw_tilemap_offset(Machine& m) {
  draw_tilemap_offset_core(m);
  computed::far_return(m);
}

void draw_window_alt_core(Machine& m) {
  draw_window_frame(m, 0, kSecondFrame);
}

void draw_window_alt(Machine& m) {
  draw_window_alt_core(m);
  computed::far_return(m);
}

void draw_window_core(Machine& m) {
  draw_window_frame(m, m.regs->ss, kPlainFrame);
}

void draw_window(Machine& m) {
  draw_window_core(m);
  computed::far_return(m);
}

}  // namespace tamrok::game
