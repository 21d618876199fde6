#pragma once

// What the overlays, the fades, the vignette and the ending share beyond scene_internal.h: the
// cartridge's counted loops (PUSH CX ... POP CX; LOOP), the music fade, the palette and screen
// map fills, the palette steps and the sprite grid.

#include <cstdint>

#include "game/routines/menus/menu_display/routines.h"
#include "game/routines/story/scene_commands.h"
#include "game/routines/story/scene_internal.h"

namespace tamrok::game::scene {
namespace {

// `count` passes of `pass`, CX counted down from `count` as the cartridge's loop counts it: each
// pass starts with CX = its count (which it receives) and CX is put back at its end; CX = 0
// after the last. A count of 0 makes 65,536 passes, as LOOP does. False as soon as a pass
// returns false.
template <class Pass>
[[nodiscard, maybe_unused]] bool counted(Machine& m, std::uint16_t count, Pass&& pass) {
  std::uint16_t left = count;
  do {
    m.regs->cx = left;
    if (!pass(left)) return false;
    m.regs->cx = left;
  } while (--left != 0);
  m.regs->cx = 0;
  return true;
}

// `count` passes of `pass` with CX counting up from 0 (XOR CX, CX; PUSH CX ... POP CX; INC CX;
// CMP CX, count; JB): each pass receives its number n in CX and CX is put back at its end; CX =
// `count` after the last.
template <class Pass>
[[nodiscard, maybe_unused]] bool counted_up(Machine& m, std::uint16_t count, Pass&& pass) {
  for (std::uint16_t n = 0; n != count; ++n) {
    m.regs->cx = n;
    if (!pass(n)) return false;
    m.regs->cx = n;
  }
  m.regs->cx = count;
  return true;
}

// The music fades out in the sound driver: AL = 2, CL = 1, CH = `period`.
[[nodiscard, maybe_unused]] bool fade_music(Machine& m, std::uint8_t period) {
  m.regs->ax = 2;
  m.regs->cx = static_cast<std::uint16_t>(period << 8 | 1);
  return bank_call(m, kSoundSegment, sound_channel_reset_core);
}

// A palette step of the library over `count` palettes from `first`.
[[nodiscard, maybe_unused]] bool palette_step(Machine& m, void (*step)(Machine&),
                                              std::uint16_t first, std::uint16_t count) {
  m.regs->ax = first;
  m.regs->cx = count;
  return library(m, step);
}

// `count` palettes of the set at DI = `set` from `first` filled with the colour `colour`.
[[nodiscard, maybe_unused]] bool fill_palettes(Machine& m, std::uint16_t first, std::uint16_t count,
                                               std::uint16_t colour, std::uint16_t set) {
  m.regs->ax = first;
  m.regs->cx = count;
  m.regs->dx = colour;
  m.regs->di = set;
  return library(m, fill_palette_core);
}

// The whole 32 x 32 screen map `map` filled with the word `word`.
[[nodiscard, maybe_unused]] bool fill_screen_map(Machine& m, std::uint8_t map, std::uint16_t word) {
  m.regs->ax = map;
  m.regs->bx = 0;
  m.regs->cx = 0x2020;
  m.regs->dx = word;
  return library(m, fill_screen_rect_core);
}

// A grid of CL x CH sprites from the tile words at `segment`:`words` plus `added` at (x, y).
[[nodiscard, maybe_unused]] bool sprite_grid(Machine& m, std::uint16_t segment, std::uint16_t words,
                                             std::uint8_t columns, std::uint8_t rows,
                                             std::uint8_t x, std::uint8_t y, std::uint16_t added) {
  m.regs->ds = segment;
  m.regs->si = words;
  m.set_cl(columns);
  m.set_ch(rows);
  m.set_bl(x);
  m.set_bh(y);
  m.regs->dx = added;
  return bank_call(m, kSceneSegment, append_intro_sprite_grid_offset_core);
}

}  // namespace
}  // namespace tamrok::game::scene
