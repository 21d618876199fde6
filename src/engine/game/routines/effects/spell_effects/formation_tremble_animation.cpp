// Bank 0x37: the formation tremble. The targeted enemy group's own picture is loaded into the
// sprite tiles and palettes, one sprite is laid per picture tile as a block at the group's place
// in the enemy row, and the block is moved by an offset pair from a table in bank 0x38 at every
// step; a sound at steps 1, 9 and 18, and no sprite in the closing frame.

#include <cstdint>

#include "game/routines/battle_screens/routines.h"
#include "game/routines/effects/effects_internal.h"
#include "game/routines/effects/spell_effects/routines.h"
#include "game/routines/effects/spell_effects/sprite_group_animation.h"
#include "game/routines/menus/library/routines.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/computed.h"

namespace tamrok::game {

// File-local names in their own namespace: the folder is compiled in unity batches.
namespace tremble {
namespace {

constexpr int kAddress = 0x376350;
constexpr std::uint16_t kBattleScreensSegment = 0x6000;  // bank 0x36
constexpr std::uint16_t kPictureSegment = 0xE000;        // ROM 0x3E0000-0x3EFFFF

// The formation layer records of enemy groups 0-2, 12 bytes each, and the working copy of the
// target's behind the block's place (column, row in tiles).
constexpr std::uint16_t kGroupRecords = 0xD500;
constexpr std::uint16_t kRecordSize = 12;
constexpr std::uint16_t kPlace = 0xD524;
constexpr std::uint16_t kRecord = 0xD526;
constexpr std::uint16_t kTileWords = kRecord + 4;
constexpr std::uint16_t kWidth = kRecord + 9;
constexpr std::uint16_t kHeight = kRecord + 10;

constexpr std::uint16_t kOffsets = 0x42C0;  // bank 0x38: (X, Y) a step
constexpr std::uint8_t kFrameLimit = 3;
constexpr std::uint8_t kLastStep = 29;
constexpr std::uint8_t kSound = 0x5C;
constexpr std::uint8_t kRow = 3;
// The closing's place: its X byte is the step number the last comparison left in AL.
constexpr std::uint16_t kClosingPlace = 0x9000;

// Shadow sprite entries the block may fill before it reaches the working palettes: past entry
// 127 the bytes land in 0xC200-0xC3FF, which nothing shows.
constexpr int kMostTiles = 256;

// The record's picture fits: neither side 0 (counted as 256 by the grid layout) and no more
// tiles than the RAM below the palettes holds.
bool block_fits(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  const int width = m.rd8(ss, kWidth);
  const int height = m.rd8(ss, kHeight);
  return width != 0 && height != 0 && width * height <= kMostTiles;
}

// AX = the picture's width x height (byte MUL), its tile count.
std::uint16_t picture_tiles(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  m.set_al(m.rd8(ss, kWidth));
  m.regs->ax = computed::multiply<std::uint8_t>(m, m.al(), m.rd8(ss, kHeight));
  return m.regs->ax;
}

std::uint8_t group_column(std::uint8_t groups, std::uint8_t target) {
  if (groups == 2) return target == 0 ? 7 : 17;
  if (groups == 3) return target == 0 ? 4 : target == 1 ? 12 : 20;
  return 12;
}

// The target's record into the working copy: group 1 or 2, else group 0 whatever the byte.
void copy_target_record(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint8_t target = m.rd8(ss, kTargetGroup);
  m.set_al(target);
  std::uint16_t record = kGroupRecords;
  if (!misc_cmp(m, target, 0, 8)) {
    if (misc_cmp(m, target, 1, 8)) {
      record = kGroupRecords + kRecordSize;
    } else if (misc_cmp(m, target, 2, 8)) {
      record = kGroupRecords + 2 * kRecordSize;
    }
  }
  for (std::uint16_t at = 0; at < kRecordSize; at += 2) {
    m.wr16(ss, static_cast<std::uint16_t>(kRecord + at),
           m.rd16(ss, static_cast<std::uint16_t>(record + at)));
  }
}

// The block's column among the groups (a target byte of 3 or more counts as the last group).
void choose_place(Machine& m) {
  const TargetLayout layout = read_target_layout(m);
  m.regs->bx = static_cast<std::uint16_t>(kRow << 8 | group_column(layout.groups, layout.target));
  m.wr16(m.regs->ss, kPlace, m.regs->bx);
}

bool position_block(Machine& m, std::uint16_t ax) {
  m.regs->ax = ax;
  return effect_call(m, position_formation_tremble_sprite_grid_core);
}

// Steps 0-29, each placed at its offset pair, then the closing frame with no sprite shown.
bool play_steps(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  for (;;) {
    const std::uint8_t step = m.rd8(ss, kStepNumber);
    m.regs->ds = kEffectTables;
    m.regs->si = static_cast<std::uint16_t>(kOffsets + 2 * step);
    if (!position_block(m, m.rd16(kEffectTables, m.regs->si))) return false;
    if (!library_call(m, dma_sprite_table_core) || !library_call(m, dma_palettes_core)) {
      return false;
    }
    m.set_al(0);
    m.out8(0x05, 0);
    const std::uint16_t tiles = picture_tiles(m);
    // tamrok: a block that does not fit is never shown, as nothing of it was written.
    m.out8(0x06, block_fits(m) ? static_cast<std::uint8_t>(tiles) : 0);
    std::uint8_t next = 0;
    if (!next_group_step(m, kFrameLimit, kLastStep, next)) break;
    if ((next == 1 || next == 9 || next == 18) && !effect_sound(m, kSound)) return false;
  }
  // AX as the last comparison left it: AL the step number 29, AH the tile count's high byte.
  m.wr16(ss, kPlace, kClosingPlace);
  if (!position_block(m, m.regs->ax) || !send_effect_tables(m, 0)) return false;
  present_effect_frame(m);
  return true;
}

}  // namespace
}  // namespace tremble

void play_formation_tremble_animation_core(Machine& m) {
  AnimationScope scope(m, tremble::kAddress);
  menu_save(m);
  tremble::copy_target_record(m);
  tremble::choose_place(m);
  if (!bank_call(m, tremble::kBattleScreensSegment, load_formation_front_layer_core)) {
    return scope.close();
  }
  m.wr8(m.regs->ss, kWaitCounter, 0);
  m.wr8(m.regs->ss, kStepNumber, 0);
  m.regs->ax = 0;
  if (!effect_call(m, prepare_formation_tremble_sprites_core) || !tremble::play_steps(m)) {
    return scope.close();
  }
  menu_restore(m);
  scope.close();
}

void prepare_formation_tremble_sprites_core(Machine& m) {
  const KeptRegisters kept = KeptRegisters::of(m);
  const std::uint16_t ss = m.regs->ss;
  m.set_cl(m.ah());
  m.regs->es = tremble::kPictureSegment;
  std::uint16_t si = m.rd16(ss, tremble::kTileWords);
  std::uint16_t di = kSpriteTable;
  const std::uint16_t product = tremble::picture_tiles(m);
  std::uint8_t count = static_cast<std::uint8_t>(product);
  // tamrok: a picture too large for the sprite table gets no tile word.
  if (!tremble::block_fits(m)) count = 0;
  for (; count != 0; --count) {
    m.regs->ax = static_cast<std::uint16_t>(
        (m.rd16(tremble::kPictureSegment, si) + kEffectTileOffset) | kSpritePriority);
    m.wr16(ss, di, m.regs->ax);
    di = static_cast<std::uint16_t>(di + 4);
    si = static_cast<std::uint16_t>(si + 2);
  }
  const std::uint16_t ax = m.regs->ax;
  kept.restore(m);
  m.regs->ax = ax;
  m.regs->es = tremble::kPictureSegment;
}

void position_formation_tremble_sprite_grid_core(Machine& m) {
  const std::uint16_t bx = m.regs->bx;
  const std::uint16_t cx = m.regs->cx;
  const std::uint16_t ss = m.regs->ss;
  m.wr8(ss, kGridFirstSlot, 0);
  const std::uint8_t column = m.rd8(ss, tremble::kPlace);
  const std::uint8_t row = m.rd8(ss, tremble::kPlace + 1);
  m.wr8(ss, kGridTop, static_cast<std::uint8_t>(8 * row - 4 + m.ah()));
  const auto x = static_cast<std::uint8_t>(8 * column + m.al());
  m.wr8(ss, kGridLeft, x);
  m.wr8(ss, kGridRunning, x);
  m.set_al(m.rd8(ss, tremble::kWidth));
  m.wr8(ss, kGridColumns, m.al());
  m.set_al(m.rd8(ss, tremble::kHeight));
  m.set_ch(m.al());
  m.regs->bx = m.rd16(ss, tremble::kPlace);
  // tamrok: a picture too large for the sprite table is not laid out: its rows would run over
  // the palettes, the battle RAM and the game stack.
  if (tremble::block_fits(m)) grid_position_core(m, true);
  m.regs->bx = bx;
  m.regs->cx = cx;
}

TAMROK_EFFECT_FAR_NATIVE(play_formation_tremble_animation)
TAMROK_EFFECT_NEAR_NATIVE(prepare_formation_tremble_sprites)
TAMROK_EFFECT_NEAR_NATIVE(position_formation_tremble_sprite_grid)

}  // namespace tamrok::game
