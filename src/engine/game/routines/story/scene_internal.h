#pragma once

// What the scene commands of bank 0x3C share: far calls into the system library (bank 0x34),
// the field (bank 0x35) and the sound driver (bank 0x3D) with the cartridge's CS rule, the
// graphics of bank 0xF1, and screen positions made from map positions and the field's view.
// Every call returns false when the callee left through another CS (the game's restart): the
// caller then ends at once, without its pops.

#include <cstdint>

#include "game/routines/field/field_frame/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/menus/menu_gfx/routines.h"
#include "game/routines/story/sound_driver.h"
#include "game/routines/story/title_internal.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/computed.h"

namespace tamrok::game::scene {
// Each including file gets its own copy, as of the body helpers these call.
namespace {

inline constexpr std::uint16_t kSceneSegment = 0xC000;
inline constexpr std::uint16_t kLibrarySegment = 0x4000;
inline constexpr std::uint16_t kFieldSegment = 0x5000;
inline constexpr std::uint16_t kSoundSegment = 0xD000;
inline constexpr std::uint16_t kGraphicsSegment = 0x2000;
inline constexpr std::uint8_t kGraphicsBank = 0xF1;
inline constexpr std::uint16_t kWorkingPalettes = 0xC400;
inline constexpr std::uint16_t kTargetPalettes = 0xC600;
inline constexpr std::uint16_t kPreSpriteHandler = 0xD501;
inline constexpr std::uint16_t kViewX = 0xD59D;
inline constexpr std::uint16_t kViewY = 0xD59F;
inline constexpr std::uint16_t kSpriteCount = 0xC80F;
inline constexpr std::uint16_t kVblankCounter = 0xC80C;
inline constexpr std::uint16_t kWindowDisplay = 0xC812;
inline constexpr std::uint16_t kWorkArea = 0xD6FE;

template <class Body>
[[nodiscard, maybe_unused]] inline bool library(Machine& m, Body&& body) {
  return bank_call(m, kLibrarySegment, body);
}

template <class Body>
[[nodiscard, maybe_unused]] inline bool field(Machine& m, Body&& body) {
  return bank_call(m, kFieldSegment, body);
}

[[nodiscard, maybe_unused]] inline bool field_frame(Machine& m) {
  return field(m, update_field_frame_core);
}

[[nodiscard, maybe_unused]] inline bool wait_frames(Machine& m, std::uint16_t frames) {
  return title_steps::library_wait_frames(m, frames);
}

// The VBlank wait and the keypad read, reached by a far call through the fiber; false when the
// game was restarted meanwhile (Start+A+B inside the keypad read).
[[nodiscard, maybe_unused]] inline bool wait_vblank(Machine& m) {
  return title_steps::library_wait_vblank(m);
}

[[nodiscard, maybe_unused]] inline bool read_keypad(Machine& m) {
  return title_steps::library_read_keypad(m);
}

// Effect AL = `id` through the sound driver itself, whatever the window display shows.
[[nodiscard, maybe_unused]] inline bool sound_effect(Machine& m, std::uint8_t id) {
  m.set_al(id);
  return bank_call(m, kSoundSegment, play_sound_effect_entry_core);
}

// One sprite of 8 x 8 or 16 x 16 with the tile word DX at BX.
[[nodiscard, maybe_unused]] inline bool sprite_8x8(Machine& m, std::uint16_t tile) {
  m.regs->dx = tile;
  return library(m, append_sprite_8x8_core);
}

[[nodiscard, maybe_unused]] inline bool sprite_16x16(Machine& m, std::uint16_t tile) {
  m.regs->dx = tile;
  return library(m, append_sprite_16x16_core);
}

// `count` tiles from `segment`:`tiles` to tile `first` on, then one palette from
// `segment`:`palette` to palette `slot` of the set at `set` (the bank already mapped).
[[nodiscard, maybe_unused]] inline bool load_from(Machine& m, std::uint16_t segment,
                                                  std::uint16_t tiles, std::uint16_t first,
                                                  std::uint16_t count, std::uint16_t palette,
                                                  std::uint16_t slot,
                                                  std::uint16_t set = kWorkingPalettes) {
  m.regs->ds = segment;
  m.regs->si = tiles;
  m.regs->ax = first;
  m.regs->cx = count;
  if (!library(m, copy_tiles_core)) return false;
  m.regs->si = palette;
  m.regs->ax = slot;
  m.regs->cx = 1;
  m.regs->di = set;
  return library(m, copy_palettes_core);
}

// The same from bank 0xF1 mapped at 0x2000 (it stays so).
[[nodiscard, maybe_unused]] inline bool load_graphics(Machine& m, std::uint16_t tiles,
                                                      std::uint16_t first, std::uint16_t count,
                                                      std::uint16_t palette, std::uint16_t slot,
                                                      std::uint16_t set = kWorkingPalettes) {
  m.set_al(kGraphicsBank);
  m.out8(0xC2, m.al());
  return load_from(m, kGraphicsSegment, tiles, first, count, palette, slot, set);
}

// AX = a map position less the view's word at `view`; its low byte, returned, is the screen
// position.
[[maybe_unused]] inline std::uint8_t on_screen(Machine& m, std::uint16_t position,
                                               std::uint16_t view) {
  m.regs->ax = computed::subtract<std::uint16_t>(m, position, m.rd16(m.regs->ss, view), 0);
  return m.al();
}

// The native's near return, made only while CS is still the scene bank's.
[[maybe_unused]] inline void near_return_in_scene_bank(Machine& m) {
  if (m.regs->cs == kSceneSegment) computed::near_return(m);
}

[[maybe_unused]] inline void far_return_in_scene_bank(Machine& m) {
  if (m.regs->cs == kSceneSegment) computed::far_return(m);
}

}  // namespace
}  // namespace tamrok::game::scene
