// Field state reset, overlay clearing and line distortion, bank 0x35 (0x350032-0x35BC21). The
// string stores and moves here honour the direction flag as the cartridge's REP STOSW and
// REP MOVSW do: with DF set they run downward from the same start, into what lies below.

#include "game/routines/field/field_state/routines.h"
#include "game/runtime/computed.h"
#include "game/runtime/hooks.h"

namespace tamrok::game {

namespace {

constexpr std::uint16_t kFieldBlock = 0xD500;
constexpr std::uint16_t kFieldBlockWords = 255;
constexpr std::uint16_t kOverlayMap = 0x2000;
constexpr std::uint16_t kEmptyTile = 0x01FF;
constexpr std::uint16_t kShadowSprites = 0xC000;
constexpr std::uint16_t kDisplayBackup = 0x3800;
constexpr std::uint16_t kWarpPending = 0xD6F5;
constexpr std::uint16_t kLineOffsets = 0xDCFE;
constexpr int kScreenLines = 144;
constexpr std::uint16_t kVblankCounter = 0xC80C;
constexpr std::uint16_t kWaveSegment = 0x4000;
constexpr std::uint16_t kWaveTable = 0x0CD7;

std::uint16_t string_step(const Machine& m) {
  return (m.regs->flags & emu::V30MZ::kDF) ? 0xFFFE : 2;
}

}  // namespace

void reset_field_state_core(Machine& m) {
  m.regs->es = 0;
  m.regs->ds = 0;
  m.regs->di = kFieldBlock;
  m.regs->cx = kFieldBlockWords;
  m.regs->ax = 0;
  // With DF set this clears 0xD304-0xD501, game state below the block: the cartridge does so.
  computed::repeat_store_string<std::uint16_t>(m);
  for (const std::uint16_t at :
       {0xC80F, 0xD517, 0xD526, 0xD5A3, 0xD51A, 0xD51C, 0xD6EE, 0xD52C, 0xD52A, 0xD500}) {
    m.wr8(0, at, 0);
  }
  for (const std::uint16_t at : {0xD515, 0xD59D, 0xD59F, 0xD501, 0xD503, 0xD505}) {
    m.wr16(0, at, 0);
  }
  m.wr8(0, 0xD528, 1);  // motion speed: standing
  for (const std::uint16_t at : {0xD51B, 0xD51D, 0xD527, 0xD5A4}) m.wr8(0, at, 0x20);
  m.wr16(0, 0xD511, 0x0008);  // scroll X 8, Y 0: aligned to a cell
  m.wr16(0, 0xD513, 0x0008);
  m.regs->ax = 8;
}

void reset_field_state(Machine& m) {
  reset_field_state_core(m);
  computed::far_return(m);
}

void clear_field_overlay_core(Machine& m) {
  hooks::emit(hooks::Event::field_dialogue, m, {0, 0, 0});
  const std::uint16_t ss = m.regs->ss;
  m.wr8(ss, 0xD52B, 0);
  // The line-compare interrupt that split the screen for the overlay goes off.
  m.out8(0xB2, static_cast<std::uint8_t>(m.in8(0xB2) & ~0x10));
  for (std::uint16_t i = 0; i < 1024; ++i) {
    m.wr16(ss, static_cast<std::uint16_t>(kOverlayMap + 2 * i), kEmptyTile);
  }
}

void clear_field_overlay(Machine& m) {
  clear_field_overlay_core(m);
  computed::far_return(m);
}

void clear_field_word_buffer_core(Machine& m) {
  m.regs->flags = static_cast<std::uint16_t>(m.regs->flags & ~emu::V30MZ::kDF);
  for (std::uint16_t i = 0; i < 256; ++i) {
    m.wr16(m.regs->ss, static_cast<std::uint16_t>(m.regs->di + 2 * i), 0);
  }
}

void clear_field_word_buffer(Machine& m) {
  clear_field_word_buffer_core(m);
  computed::far_return(m);
}

void backup_field_display_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint16_t step = string_step(m);
  std::uint16_t from = kShadowSprites;
  std::uint16_t to = kDisplayBackup;
  for (int i = 0; i < 1024; ++i) {
    m.wr16(ss, to, m.rd16(ss, from));
    from = static_cast<std::uint16_t>(from + step);
    to = static_cast<std::uint16_t>(to + step);
  }
  m.wr8(ss, kWarpPending, 0);
}

void backup_field_display(Machine& m) {
  backup_field_display_core(m);
  computed::far_return(m);
}

void clear_field_interaction_core(Machine& m) {
  m.regs->ax = 0;
  m.wr8(m.regs->ss, 0xC82A, 0);
  m.wr8(m.regs->ss, 0xC82B, 0);
}

void clear_field_interaction(Machine& m) {
  clear_field_interaction_core(m);
  computed::near_return(m);
}

void clear_field_event_core(Machine& m) {
  for (const std::uint16_t at : {0xC825, 0xC826, 0xC827}) m.wr8(m.regs->ss, at, 0);
}

void clear_field_event(Machine& m) {
  clear_field_event_core(m);
  computed::far_return(m);
}

void build_field_distortion_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint16_t amplitude = m.regs->ax;
  const std::uint16_t frame = m.rd16(ss, kVblankCounter);
  for (int line = 0; line < kScreenLines; ++line) {
    const auto n = static_cast<std::uint16_t>(0x480 - 8 * line);
    const auto index = static_cast<std::uint16_t>(((n + 4 * frame) * 2) & 0x1F8);
    const std::uint16_t wave = m.rd16(kWaveSegment, static_cast<std::uint16_t>(kWaveTable + index));
    const std::uint32_t product = computed::multiply<std::uint16_t>(m, amplitude, wave);
    m.wr8(ss, static_cast<std::uint16_t>(kLineOffsets + line),
          static_cast<std::uint8_t>(product >> 8));
  }
  m.regs->ax = amplitude;
}

void build_field_distortion(Machine& m) {
  build_field_distortion_core(m);
  computed::near_return(m);
}

}  // namespace tamrok::game
