#pragma once

// The steps that the scene commands of bank 0x3C from 0x3C0F98 on repeat: runs of field frames
// and of palette steps with their counters kept on the stack, NPC records set walking, progress
// counters written, grids of 8 x 8 sprites at map positions, and graphics from any bank. Each
// returns false when a callee left through another CS (the game's restart): the caller then
// ends at once.

#include <cstdint>

#include "game/routines/field/field_people/routines.h"
#include "game/routines/field/story_state/routines.h"
#include "game/routines/story/scene_commands.h"
#include "game/routines/story/scene_internal.h"

namespace tamrok::game::scene {
namespace {

inline constexpr std::uint16_t kPostSpriteHandler = 0xD503;
inline constexpr std::uint16_t kNpcHandler = 0xD505;
inline constexpr std::uint16_t kPlayerSpriteX = 0xD522;
inline constexpr std::uint16_t kPlayerSpriteY = 0xD524;
inline constexpr std::uint16_t kNpcRecordBase = 0xD5AE;
inline constexpr std::uint8_t kEmptyNpc = 0xFF;

[[maybe_unused]] inline std::uint16_t npc_at(int n) {
  return static_cast<std::uint16_t>(kNpcRecordBase + 20 * n);
}

// `count` field frames, CX counting them down on the stack over each.
[[nodiscard, maybe_unused]] inline bool field_frames(Machine& m, std::uint16_t count) {
  m.regs->cx = count;
  do {
    computed::push(m, m.regs->cx);
    if (!field_frame(m)) return false;
    m.regs->cx = computed::pop(m);
  } while (--m.regs->cx != 0);  // LOOP: no flags
  return true;
}

// How a palette step is shown: at the next VBlank (with the keys read between the wait and the
// upload, or not), or by a field frame.
enum class Beat { vblank, vblank_keys, field };

// `times` palette steps of `step` on CL = `count` palettes from AL = `first`, each shown by its
// beat and followed by `pause` frames of `wait_frames` (none for 0); CX counts on the stack.
template <class Step>
[[nodiscard, maybe_unused]] inline bool palette_steps(Machine& m, Step&& step, std::uint8_t first,
                                                      std::uint8_t count, std::uint16_t times,
                                                      Beat beat, std::uint16_t pause = 0) {
  m.regs->cx = times;
  do {
    computed::push(m, m.regs->cx);
    m.set_al(first);
    m.set_cl(count);
    if (!library(m, step)) return false;
    if (beat == Beat::field) {
      if (!field_frame(m)) return false;
    } else {
      if (!scene::wait_vblank(m)) return false;
      if (beat == Beat::vblank_keys && !scene::read_keypad(m)) return false;
      if (!library(m, dma_palettes_core)) return false;
    }
    if (pause != 0 && !wait_frames(m, pause)) return false;
    m.regs->cx = computed::pop(m);
  } while (--m.regs->cx != 0);  // LOOP: no flags
  return true;
}

// NPC record `n` set walking one cell: the step word at +10 (x) or +12 (y), its moving pose and
// one cell to go; an empty record is left alone.
[[maybe_unused]] inline void start_npc_move(Machine& m, int n, bool vertical, std::uint16_t step,
                                            std::uint8_t pose) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint16_t record = npc_at(n);
  if (m.rd8(ss, record) == kEmptyNpc) return;
  m.wr16(ss, static_cast<std::uint16_t>(record + (vertical ? 12 : 10)), step);
  m.wr8(ss, record, pose);
  m.wr8(ss, static_cast<std::uint16_t>(record + 14), 1);
}

// A translated body called as the cartridge calls it: its return address pushed (CS and an
// offset for a far call, the offset alone for a near one), so that what the body pushes under it
// (a register frame, a counter) lies where the cartridge's callee puts it; the address is
// dropped afterwards.
template <class Body>
[[nodiscard, maybe_unused]] inline bool call_as_cartridge(Machine& m, std::uint16_t segment,
                                                          bool far, Body&& body) {
  if (far) computed::push(m, m.regs->cs);
  computed::push(m, 0xFFFF);
  if (!bank_call(m, segment, body)) return false;
  m.regs->sp = static_cast<std::uint16_t>(m.regs->sp + (far ? 4 : 2));
  return true;
}

// The scene bank's own far and near routines.
template <class Body>
[[nodiscard, maybe_unused]] inline bool scene_far(Machine& m, Body&& body) {
  return call_as_cartridge(m, kSceneSegment, true, body);
}

template <class Body>
[[nodiscard, maybe_unused]] inline bool scene_near(Machine& m, Body&& body) {
  return call_as_cartridge(m, kSceneSegment, false, body);
}

[[nodiscard, maybe_unused]] inline bool wait_npc_moves(Machine& m) {
  return call_as_cartridge(m, kFieldSegment, true,
                           [](Machine& f) { (void)wait_npc_movements_core(f); });
}

// Progress counter AL = `counter` := DL = `value`.
[[nodiscard, maybe_unused]] inline bool write_progress(Machine& m, std::uint8_t counter,
                                                       std::uint8_t value) {
  m.set_al(counter);
  m.set_dl(value);
  return field(m, write_packed_progress_core);
}

[[nodiscard, maybe_unused]] inline bool rebuild_npcs(Machine& m) {
  return field(m, initialize_map_npcs_core);
}

// `count` tiles from DS:`tiles` to tile `first` on, then one palette from DS:`palette` to
// palette `slot` of the set at `set`, DS being whatever the caller mapped.
[[nodiscard, maybe_unused]] inline bool copy_graphics(Machine& m, std::uint16_t tiles,
                                                      std::uint16_t first, std::uint16_t count,
                                                      std::uint16_t palette, std::uint16_t slot,
                                                      std::uint16_t set = kWorkingPalettes) {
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

// SI = `base` + `size` x AX: frame AX of frames of `size` bytes.
[[maybe_unused]] inline void frame_tiles(Machine& m, std::uint16_t base, std::uint16_t size) {
  m.regs->si = static_cast<std::uint16_t>(base + size * m.regs->ax);
}

// Bank `bank` mapped at 0x2000 (port 0xC2 through AL), DS = 0x2000 through AX.
[[maybe_unused]] inline void map_graphics(Machine& m, std::uint8_t bank = kGraphicsBank) {
  m.set_al(bank);
  m.out8(0xC2, m.al());
  m.regs->ax = kGraphicsSegment;
  m.regs->ds = m.regs->ax;
}

// A CL x CH grid from DS:`tiles` at BX with DX = `offset` added to each word, AX = 0 first.
[[nodiscard, maybe_unused]] inline bool grid_with_offset(Machine& m, std::uint8_t columns,
                                                         std::uint8_t rows, std::uint16_t tiles,
                                                         std::uint16_t offset) {
  m.regs->ax = 0;
  m.set_cl(columns);
  m.set_ch(rows);
  m.regs->dx = offset;
  m.regs->si = tiles;
  return scene_far(m, append_intro_sprite_grid_offset_core);
}

// The text tiles back to tiles 0x100-0x1FF from segment 0x9000 (read through the text table).
[[nodiscard, maybe_unused]] inline bool restore_text_tiles(Machine& m) {
  m.regs->ax = 0x9000;
  m.regs->ds = m.regs->ax;
  m.regs->ax = 0x100;
  m.regs->cx = 0x100;
  m.regs->si = 0x0080;
  return library(m, copy_tiles_core);
}

}  // namespace
}  // namespace tamrok::game::scene
