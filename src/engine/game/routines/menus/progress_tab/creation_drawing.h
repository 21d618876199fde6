#pragma once

// Drawing steps the creation browser's files share: screen cells, the registers a routine puts
// back, texts by key, windows and blank rectangles.

#include <cstdint>

#include "game/routines/menus/library/routines.h"
#include "game/routines/menus/text_digits/routines.h"
#include "game/runtime/machine.h"
#include "game/text/reads/text_reads.h"

namespace tamrok::game::creation_drawing {

// A screen cell as the drawing routines take it in BX: row in the high byte.
constexpr std::uint16_t at(int row, int column) {
  return static_cast<std::uint16_t>(row << 8 | column);
}

inline std::uint16_t plus(std::uint16_t a, int b) {
  return static_cast<std::uint16_t>(a + b);
}

// Every register back as saved, the flags as they are now.
inline void put_back_registers(Machine& m, const emu::V30MZRegisters& saved) {
  const std::uint16_t flags = m.regs->flags;
  *m.regs = saved;
  m.regs->flags = flags;
}

// The text of key `number` on `screen` at `position` (`draw_text_core`).
inline void draw_key(Machine& m, int number, std::uint16_t screen, std::uint16_t position) {
  const auto key = static_cast<TextKey>(number);
  const std::uint32_t pointer = text(m, key);
  m.regs->ds = pointer_segment(pointer);
  m.regs->si = pointer_offset(pointer);
  m.regs->ax = screen;
  m.regs->bx = position;
  draw_text_core(m);
  text_done(m, key);
}

// The same, at most `count` characters (`draw_text_n_white_core`).
inline void draw_key_n(Machine& m, int number, std::uint16_t screen, std::uint16_t position,
                       int count) {
  const auto key = static_cast<TextKey>(number);
  const std::uint32_t pointer = text(m, key);
  m.regs->ds = pointer_segment(pointer);
  m.regs->si = pointer_offset(pointer);
  m.regs->ax = screen;
  m.regs->bx = position;
  m.regs->cx = static_cast<std::uint16_t>(count);
  draw_text_n_white_core(m);
  text_done(m, key);
}

// A bordered window on screen 0.
inline void window(Machine& m, std::uint16_t position, int width, int height) {
  m.regs->ax = 0;
  m.regs->bx = position;
  m.regs->cx = static_cast<std::uint16_t>(height << 8 | width);
  draw_window_core(m);
}

// A rectangle of one cell value.
inline void fill(Machine& m, std::uint16_t screen, std::uint16_t position, int width, int height,
                 std::uint16_t cell) {
  m.regs->ax = screen;
  m.regs->bx = position;
  m.regs->cx = static_cast<std::uint16_t>(height << 8 | width);
  m.regs->dx = cell;
  fill_screen_rect_core(m);
}

// The frame both full creation screens open with (DS = 0): the four cursor sprites parked off
// the picture, the whole screen a blanked window, and the list's window on the left.
inline void open_creation_screen(Machine& m) {
  constexpr std::uint16_t kOffScreen = 0x00E0;
  constexpr std::uint16_t kCursorTile = 0x3FFB;
  constexpr std::uint16_t kBlank = 0x01FF;
  m.regs->ds = 0;
  for (const std::uint16_t sprite : {0, 4, 8, 12}) {
    m.regs->ax = sprite;
    m.regs->bx = kOffScreen;
    m.regs->dx = kCursorTile;
    set_sprite_16x16_core(m);
  }
  window(m, at(0, 1), 28, 18);
  fill(m, 1, at(0, 1), 28, 18, kBlank);
  window(m, at(0, 1), 10, 18);
}

}  // namespace tamrok::game::creation_drawing
