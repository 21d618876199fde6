// The system library's menu graphics, bank 0x34 (0x340279-0x345FC1): appended sprites and sprite
// grids in the shadow sprite table, screen cell addresses, screen-map rectangles and wrapped
// views, masked character graphics and two-bit tiles. Offsets wrap within their segments as the
// cartridge's 16-bit arithmetic does, so a caller's bad size stays in the handheld's own RAM.

#include "game/routines/menus/library/routines.h"
#include "game/routines/menus/menu_gfx/routines.h"
#include "game/runtime/computed.h"
#include "game/text/reads/cell_text.h"

namespace tamrok::game {

namespace {

using emu::V30MZ;

constexpr std::uint16_t kBank34Segment = 0x4000;
constexpr std::uint16_t kSpriteCount = 0xC80F;
constexpr std::uint16_t kMonoTiles = 0x2000;
constexpr std::uint16_t kRowBytes = 64;

std::uint16_t plus(std::uint16_t a, int b) {
  return static_cast<std::uint16_t>(a + b);
}

// A loop count of the cartridge's byte counters (DEC, JNZ): 0 runs 256 times.
int byte_count(std::uint8_t count) {
  return count == 0 ? 256 : count;
}

// The CS rule: the return only from bank 0x34's own segment.
void return_in_bank(Machine& m, bool far) {
  if (m.regs->cs != kBank34Segment) return;
  if (far) {
    computed::far_return(m);
  } else {
    computed::near_return(m);
  }
}

// The sprite number at SS:0xC80F into AX (after XOR AX, AX), then a 16 × 16 sprite there.
std::uint8_t append_sprite(Machine& m) {
  m.regs->ax = computed::bit_xor<std::uint16_t>(m, m.regs->ax, m.regs->ax);
  const std::uint8_t count = m.rd8(m.regs->ss, kSpriteCount);
  m.set_al(count);
  set_sprite_16x16_core(m);
  return count;
}

void sprite_grid(Machine& m, std::uint16_t addend) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint16_t ds = m.regs->ds;
  std::uint16_t source = m.regs->si;
  std::uint16_t entry = static_cast<std::uint16_t>(m.regs->ax * 4 - 0x4000);
  std::uint8_t y = m.bh();
  for (int row = 0; row < byte_count(m.ch()); ++row, y = static_cast<std::uint8_t>(y + 8)) {
    std::uint8_t x = m.bl();
    for (int column = 0; column < byte_count(m.cl()); ++column) {
      m.regs->ax = static_cast<std::uint16_t>(m.rd16(ds, source) + addend);
      m.wr16(ss, entry, m.regs->ax);
      m.wr8(ss, plus(entry, 2), y);
      m.wr8(ss, plus(entry, 3), x);
      source = plus(source, 2);
      entry = plus(entry, 4);
      x = static_cast<std::uint8_t>(x + 8);
    }
  }
  // FLAGS as the row counter's last decrement leaves them, CF from the last y step.
  computed::add<std::uint8_t>(m, static_cast<std::uint8_t>(y - 8), 8, 0);
  computed::increment<std::uint8_t>(m, 1, true);
}

}  // namespace

void append_sprite_16x16_core(Machine& m) {
  append_sprite(m);
  m.regs->ax = 4;
  const std::uint8_t count = m.rd8(m.regs->ss, kSpriteCount);
  m.wr8(m.regs->ss, kSpriteCount, computed::add<std::uint8_t>(m, count, 4, 0));
}

void append_sprite_16x16(Machine& m) {
  append_sprite_16x16_core(m);
  return_in_bank(m, true);
}

void append_sprite_8x8_core(Machine& m) {
  const std::uint8_t count = append_sprite(m);
  m.wr8(m.regs->ss, kSpriteCount, computed::increment<std::uint8_t>(m, count, false));
}

void append_sprite_8x8(Machine& m) {
  append_sprite_8x8_core(m);
  return_in_bank(m, true);
}

void draw_sprite_tile_grid_core(Machine& m) {
  sprite_grid(m, 0);
}

void draw_sprite_tile_grid(Machine& m) {
  draw_sprite_tile_grid_core(m);
  return_in_bank(m, true);
}

void draw_sprite_tile_grid_offset_core(Machine& m) {
  sprite_grid(m, m.regs->dx);
}

void draw_sprite_tile_grid_offset(Machine& m) {
  draw_sprite_tile_grid_offset_core(m);
  return_in_bank(m, true);
}

void screen_cell_pointer_core(Machine& m) {
  auto address = static_cast<std::uint16_t>((m.al() << 11) + 0x1000 + m.bh() * kRowBytes);
  // The column goes into the low byte alone, as the cartridge's 8-bit addition puts it.
  const auto low = computed::add<std::uint8_t>(m, static_cast<std::uint8_t>(address),
                                               static_cast<std::uint8_t>(m.bl() * 2), 0);
  m.regs->di = static_cast<std::uint16_t>((address & 0xFF00) | low);
}

void screen_cell_pointer(Machine& m) {
  screen_cell_pointer_core(m);
  return_in_bank(m, true);
}

void copy_screen_rectangle_core(Machine& m) {
  m.set_bl(static_cast<std::uint8_t>(m.bl() * 2));
  const auto rows = static_cast<std::uint16_t>(m.bh() * kRowBytes);
  const auto offset = static_cast<std::uint16_t>(
      (rows & 0xFF00) | static_cast<std::uint8_t>(static_cast<std::uint8_t>(rows) + m.bl()));
  std::uint16_t source = plus(m.regs->si, offset);
  std::uint16_t target = plus(m.regs->di, offset);
  const auto skip = static_cast<std::uint16_t>(kRowBytes - 2 * m.cl());
  for (int row = 0; row < byte_count(m.ch()); ++row) {
    for (int word = 0; word < m.cl(); ++word) {
      m.wr16(0, target, m.rd16(0, source));
      source = plus(source, 2);
      target = plus(target, 2);
    }
    source = plus(source, skip);
    target = plus(target, skip);
  }
  m.regs->si = source;
  m.regs->ax = skip;
  // The row counter ends at 0; FLAGS (the direction flag too) are put back as they came.
  m.set_ch(0);
}

void copy_screen_rectangle(Machine& m) {
  copy_screen_rectangle_core(m);
  return_in_bank(m, false);
}

void copy_wrapped_screen_view_core(Machine& m) {
  const std::uint16_t view = m.regs->ax;
  const auto column =
      static_cast<std::uint16_t>((static_cast<std::uint16_t>(view - 8) >> 2) & 0x3C);
  std::uint16_t row_source = static_cast<std::uint16_t>(((view >> 5) & 0x0780) | column);
  const std::uint16_t ds = m.regs->ds;
  const std::uint16_t es = m.regs->es;
  std::uint16_t row_target = 0;
  for (int row = 0; row < 16; ++row) {
    std::uint16_t source = row_source;
    std::uint16_t target = row_target;
    for (int block = 0; block < 16; ++block) {
      for (const int at : {0, 2, 64, 66}) {
        m.regs->ax = m.rd16(ds, plus(source, at));
        m.wr16(es, plus(target, at), m.regs->ax);
      }
      target = plus(target, 4);
      source = static_cast<std::uint16_t>(plus(source, 4) & 0xFFBF);
    }
    row_target = plus(row_target, 128);
    row_source = computed::bit_and<std::uint16_t>(m, plus(row_source, 128), 0xF7FF);
  }
  m.regs->bx = row_source;
  m.regs->di = row_target;
  m.regs->cx = 0x0010;
  computed::increment<std::uint8_t>(m, 1, true);
}

void copy_wrapped_screen_view(Machine& m) {
  copy_wrapped_screen_view_core(m);
  return_in_bank(m, false);
}

void masked_character_tilemap_core(Machine& m) {
  std::uint16_t row_start = screen_map_offset(m.al(), m.regs->bx);
  m.set_bl(static_cast<std::uint8_t>(m.bl() * 2));
  const std::uint16_t ss = m.regs->ss;
  const std::uint16_t ds = m.regs->ds;
  for (int row = 0; row < byte_count(m.ch()); ++row) {
    std::uint16_t cell = row_start;
    for (int column = 0; column < m.cl(); ++column) {
      m.regs->ax = static_cast<std::uint16_t>((m.rd16(ds, m.regs->si) & 0x01FF) + m.regs->dx);
      m.wr16(ss, cell, m.regs->ax);
      m.regs->si = plus(m.regs->si, 2);
      cell = plus(cell, 2);
    }
    row_start = plus(row_start, kRowBytes);
  }
  m.set_ch(computed::subtract<std::uint8_t>(m, 1, 1, 0));
}

void draw_masked_character_tilemap(Machine& m) {
  masked_character_tilemap_core(m);
  computed::far_return(m);
}

void copy_mono_tiles(Machine& m) {
  m.regs->flags = static_cast<std::uint16_t>(m.regs->flags & ~V30MZ::kDF);
  // tamrok: a tile count whose word count does not fit 16 bits (8,192 tiles and more, far past
  // the 512 tiles of tile memory) writes nothing instead of a wrapped count of words.
  if (m.regs->cx < 0x2000) {
    const auto words = static_cast<std::uint16_t>(m.regs->cx * 8);
    auto target = static_cast<std::uint16_t>(m.regs->ax * 16 + kMonoTiles);
    for (unsigned i = 0; i < words; ++i) {
      m.wr16(0, target, m.rd16(m.regs->ds, m.regs->si));
      m.regs->si = plus(m.regs->si, 2);
      target = plus(target, 2);
    }
  }
  m.regs->ax = 0x0200;
  m.regs->cx = computed::bit_xor<std::uint16_t>(m, m.regs->cx, m.regs->cx);
  computed::far_return(m);
}

}  // namespace tamrok::game
