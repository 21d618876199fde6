// The people wandering, walking and drawn, bank 0x35 (0x35282F-0x35297E). A walk moves a person
// by its velocity in half-pixels each frame and ends on a cell boundary; while walking, a person
// blocks both the cell it leaves and the one it enters. Each person drawn costs four sprite
// entries, four tiles of its own in the buffer the display is not showing, and one 128-byte DMA.

#include "game/routines/field/field_frame/routines.h"
#include "game/routines/field/field_map/routines.h"
#include "game/routines/field/field_people/npc_record.h"
#include "game/routines/field/field_people/routines.h"
#include "game/routines/field/field_sprites/sprite_sets.h"
#include "game/routines/menus/library/routines.h"
#include "game/runtime/computed.h"

namespace tamrok::game {

namespace {

using namespace npc;

// Moves and draws the sixteen people records held in the machine's memory.
// npc_ai_trigger_move_core picks one person and, if the neighbouring cell is free, writes a walk
// into its record. advance_and_draw_npcs_core then adds the velocity on each call, ends the walk
// at its last cell boundary and draws whoever is on screen. wait_npc_movements_core runs field
// frames until no record has cells left to go. Drawing shares the sprite count and the tile toggle
// with the player's sprite, so both must be current before it is called.
constexpr std::uint16_t kFieldSegment = 0x5000;
constexpr std::uint16_t kWalkTable = 0x291D;  // per direction: pose, x and y velocity, dx, dy
constexpr std::uint16_t kShadowSprites = 0xC000;
constexpr std::uint16_t kVblankCounter = 0xC80C;
constexpr std::uint16_t kSpritesUsed = 0xC80F;
constexpr std::uint16_t kTileToggle = 0xD500;
constexpr std::uint16_t kCameraLeft = 0xD59D;
constexpr std::uint16_t kCameraTop = 0xD59F;
constexpr std::uint16_t kPeopleFrame = 0xD5A3;
constexpr std::uint16_t kWanderTurn = 0xD5A5;
constexpr std::uint8_t kBumpsToMove = 30;
constexpr std::uint8_t kWanderChance = 30;  // a draw above it: nobody starts a walk
constexpr int kFirstTile = 24;

// Takes the draw from AL and puts AX back, so the caller's AX survives.
std::uint8_t draw_random(Machine& m) {
  const std::uint16_t ax = m.regs->ax;
  random_byte_call_core(m);
  const auto drawn = static_cast<std::uint8_t>(m.regs->ax);
  m.regs->ax = ax;
  return drawn;
}

// Whether terrain flags `flags` keep a wandering person out of the cell.
bool blocks_wanderers(std::uint16_t flags) {
  // Either of the top two bits blocks outright: 0x9001 keeps a person out although it also has
  // 0x1000.
  if (flags & 0xC000) return true;
  // Bit 0 blocks unless bit 12 or 13 lifts it: 0x0001 keeps a person out, 0x1001 lets it in.
  return (flags & 0x0001) && !(flags & 0x3000);
}

// One walking person's frame: the move, and on each cell boundary a cell fewer to go.
void advance_walk(Machine& m, std::uint16_t at) {
  const std::uint16_t ss = m.regs->ss;
  const auto word = [&](std::uint16_t offset) {
    return m.rd16(ss, static_cast<std::uint16_t>(at + offset));
  };
  // The sum wraps at 16 bits, so a velocity of 0xFFFE moves back by 2: 320 becomes 318.
  const auto x = static_cast<std::uint16_t>(word(kX) + word(kVelocityX));
  const auto y = static_cast<std::uint16_t>(word(kY) + word(kVelocityY));
  m.wr16(ss, static_cast<std::uint16_t>(at + kX), x);
  m.wr16(ss, static_cast<std::uint16_t>(at + kY), y);
  // The velocity is added before this test, so the boundary the walk starts on is not counted. At
  // velocity 2 a walk from 320 reaches 352 on the sixteenth frame. A velocity must land on
  // multiples of 32, or no cell is ever counted off.
  if ((x & 31) != 0 || (y & 31) != 0) return;
  const std::uint8_t left = m.rd8(ss, static_cast<std::uint16_t>(at + kCellsToGo));
  m.wr8(ss, static_cast<std::uint16_t>(at + kCellsToGo), static_cast<std::uint8_t>(left - 1));
  if (left != 1) return;
  const auto cell_x = static_cast<std::uint8_t>(x >> 5);
  const auto cell_y = static_cast<std::uint8_t>(y >> 5);
  // Both cells become the one reached, 352 >> 5 = 11, which frees the cell left behind for lookups
  // by other people.
  for (const std::uint16_t offset : {kCellX, kFromX}) {
    m.wr8(ss, static_cast<std::uint16_t>(at + offset), cell_x);
  }
  for (const std::uint16_t offset : {kCellY, kFromY}) {
    m.wr8(ss, static_cast<std::uint16_t>(at + offset), cell_y);
  }
  m.wr16(ss, static_cast<std::uint16_t>(at + kVelocityX), 0);
  m.wr16(ss, static_cast<std::uint16_t>(at + kVelocityY), 0);
  m.wr8(ss, static_cast<std::uint16_t>(at + kBumps), 0);
  // Only the walking bit goes. The animated bit stays, so the person keeps alternating its two
  // poses while standing.
  m.wr8(ss, at, static_cast<std::uint8_t>(m.rd8(ss, at) & ~kWalking));
}

// Four sprite entries at (sx, sy), the pose's tiles sent by DMA; returns the pose drawn.
std::uint8_t draw_person(Machine& m, std::uint16_t at, std::uint16_t first, int tile,
                         std::uint8_t slot, std::uint16_t sx, std::uint16_t sy) {
  const std::uint16_t ss = m.regs->ss;
  const auto x = static_cast<std::uint8_t>(sx);
  const auto y = static_cast<std::uint8_t>(sy);
  const auto right = static_cast<std::uint8_t>(x + 8);
  const auto lower = static_cast<std::uint8_t>(y + 8);
  // Coordinates wrap as bytes: at sx = -8 the left half gets 248 and the right half 0, so only the
  // right half shows at the screen's edge. The upper pair comes first because the caller may count
  // just two entries.
  const std::uint8_t places[4][2] = {{x, y}, {right, y}, {x, lower}, {right, lower}};
  for (int q = 0; q < 4; ++q) {
    const auto entry = static_cast<std::uint16_t>(first + 4 * q);
    m.wr8(ss, entry, static_cast<std::uint8_t>(tile + q));
    // The palette sits in bits 1-3 and counts from 8: slot 3 gives 6, which is palette 11.
    m.wr8(ss, static_cast<std::uint16_t>(entry + 1), static_cast<std::uint8_t>(2 * slot));
    m.wr8(ss, static_cast<std::uint16_t>(entry + 2), places[q][1]);
    m.wr8(ss, static_cast<std::uint16_t>(entry + 3), places[q][0]);
  }
  const std::uint8_t pose_byte = m.rd8(ss, at);
  auto pose = pose_byte;
  // The shared frame, 0 or 1, selects between two consecutive poses; the mask with 0x3F below
  // drops the walking and animated bits.
  if (pose_byte & kAnimated) pose = static_cast<std::uint8_t>(pose + m.rd8(ss, kPeopleFrame));
  const std::uint16_t set = m.rd8(ss, static_cast<std::uint16_t>(kSlotSets + slot));
  const auto source = static_cast<std::uint16_t>(sprite_sets::poses(m, set) +
                                                 sprite_sets::kPoseBytes * (pose & 0x3F));
  // The destination is 0x4000 + 32 * tile: tile 28 gives 0x80 and 0x43, so 0x4380.
  m.out8(0x44, static_cast<std::uint8_t>((tile & 7) << 5));
  m.out8(0x45, static_cast<std::uint8_t>(((tile >> 3) & 0x1F) | 0x40));
  m.out8(0x40, static_cast<std::uint8_t>(source));
  m.out8(0x41, static_cast<std::uint8_t>(source >> 8));
  m.out8(0x42, static_cast<std::uint8_t>(sprite_sets::dma_bank(m, set) & 0x0F));
  m.out8(0x43, 0);
  // The length is 0x0080. The write to port 0x48 starts the transfer, so source, destination and
  // length must all be set before it.
  m.out8(0x46, 0x80);
  m.out8(0x47, 0);
  m.out8(0x48, 0x80);
  return static_cast<std::uint8_t>(pose & 0x3F);
}

}  // namespace

// If a frame ends outside the field segment, this returns false with the saved registers still on
// the emulated stack, and the wrapper then skips its far return.
bool wait_npc_movements_core(Machine& m) {
  computed::save_registers(m);
  computed::push(m, m.regs->ds);
  computed::push(m, m.regs->es);
  computed::push(m, m.regs->ss);
  for (;;) {
    bool walking = false;
    for (int i = 0; i < kCount && !walking; ++i) {
      const std::uint16_t at = record(i);
      walking = m.rd8(m.regs->ss, at) != kEmpty &&
                m.rd8(m.regs->ss, static_cast<std::uint16_t>(at + kCellsToGo)) != 0;
    }
    if (!walking) {
      // The scan ends past the last record: its step from there is what the flags show.
      (void)computed::add<std::uint16_t>(m, record(kCount - 1), kSize, 0);
      break;
    }
    update_field_frame_core(m);
    if (m.regs->cs != kFieldSegment) return false;
  }
  m.regs->ss = computed::pop(m);
  m.regs->es = computed::pop(m);
  m.regs->ds = computed::pop(m);
  computed::restore_registers(m);
  return true;
}

void wait_npc_movements(Machine& m) {
  if (wait_npc_movements_core(m)) computed::far_return(m);
}

void npc_ai_trigger_move_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  int chosen = -1;
  // The lowest record with 30 bumps or more goes first, without the draw that otherwise decides
  // whether anyone moves.
  for (int i = 0; i < kCount && chosen < 0; ++i) {
    if (m.rd8(ss, static_cast<std::uint16_t>(record(i) + kBumps)) >= kBumpsToMove) chosen = i;
  }
  if (chosen < 0) {
    // The turn advances even when the draw fails, so the choice goes round the records: turn 18
    // picks record 2. Draws from 0 to 30 pass, 31 of the 256 byte values.
    const auto turn = static_cast<std::uint8_t>(m.rd8(ss, kWanderTurn) + 1);
    m.wr8(ss, kWanderTurn, turn);
    if (draw_random(m) > kWanderChance) return;
    chosen = turn & 0x0F;
  }
  const std::uint16_t at = record(chosen);
  // Cleared before the checks, so a bumped person who cannot move is not chosen again on every
  // call ahead of the others.
  m.wr8(ss, static_cast<std::uint16_t>(at + kBumps), 0);
  // This also turns away empty records, because 0xFF has the walking bit set.
  if ((m.rd8(ss, at) & kWalking) ||
      !(m.rd8(ss, static_cast<std::uint16_t>(at + kFlags)) & kWanders)) {
    return;
  }
  const auto walk = static_cast<std::uint16_t>(kWalkTable + 8 * (draw_random(m) & 3));
  // Steps are added as bytes: 0xFF goes one cell back, and from cell 0 that gives 255, which the
  // test against 63 rejects just as it does 64.
  const auto x =
      static_cast<std::uint8_t>(m.rd8(ss, static_cast<std::uint16_t>(at + kCellX)) +
                                m.rd8(kFieldSegment, static_cast<std::uint16_t>(walk + 6)));
  const auto y =
      static_cast<std::uint8_t>(m.rd8(ss, static_cast<std::uint16_t>(at + kCellY)) +
                                m.rd8(kFieldSegment, static_cast<std::uint16_t>(walk + 7)));
  if (x > 63 || y > 63) return;
  // The player's cell is one word, x low and y high: cell (5, 3) reads 0x0305.
  if (m.rd16(ss, kPlayerCell) == (x | y << 8)) return;
  if (npc_table_find_core(m, x, y)) return;
  if (blocks_wanderers(map_tile_flags_word_core(m, x, y))) return;
  // Only the destination changes here; kFromX and kFromY keep the old cell until advance_walk ends
  // the walk, so record_at matches both.
  m.wr8(ss, static_cast<std::uint16_t>(at + kCellX), x);
  m.wr8(ss, static_cast<std::uint16_t>(at + kCellY), y);
  m.wr8(ss, at, static_cast<std::uint8_t>(m.rd8(kFieldSegment, walk) | kWalking | kAnimated));
  m.wr8(ss, static_cast<std::uint16_t>(at + kCellsToGo), 1);
  m.wr16(ss, static_cast<std::uint16_t>(at + kVelocityX),
         m.rd16(kFieldSegment, static_cast<std::uint16_t>(walk + 2)));
  m.wr16(ss, static_cast<std::uint16_t>(at + kVelocityY),
         m.rd16(kFieldSegment, static_cast<std::uint16_t>(walk + 4)));
}

void npc_ai_trigger_move(Machine& m) {
  npc_ai_trigger_move_core(m);
  computed::far_return(m);
}

void advance_and_draw_npcs_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  // Cleared up front so that a person skipped below leaves an empty group. Group 0 is the player's
  // and is left alone.
  for (int i = 1; i <= kCount; ++i) m.wsc->live_sprite_groups[i] = emu::SpriteGroup{};
  const auto sprite_hook = m.hooks != nullptr ? m.hooks->npc_sprite_hook : nullptr;
  int tile_base = kFirstTile;
  for (int i = 0; i < kCount; ++i) {
    const std::uint16_t at = record(i);
    const std::uint8_t pose = m.rd8(ss, at);
    if (pose == kEmpty) continue;
    // This comes before the hidden and off-screen checks, so people out of sight still finish
    // their walks; otherwise wait_npc_movements_core would keep waiting for them.
    if (pose & kWalking) advance_walk(m, at);
    const std::uint8_t flags = m.rd8(ss, static_cast<std::uint16_t>(at + kFlags));
    if (flags & kHidden) continue;
    const std::uint16_t x = m.rd16(ss, static_cast<std::uint16_t>(at + kX));
    const std::uint16_t y = m.rd16(ss, static_cast<std::uint16_t>(at + kY));
    const auto sx = static_cast<std::uint16_t>((x >> 1) - m.rd16(ss, kCameraLeft));
    const auto sy = static_cast<std::uint16_t>((y >> 1) - m.rd16(ss, kCameraTop));
    // Adding 16 lets one unsigned comparison cover both sides: sx from -16 to 239 and sy from -16
    // to 159 pass, while -17 wraps to 0xFFFF and fails.
    if (static_cast<std::uint16_t>(sx + 16) > 0xFF || static_cast<std::uint16_t>(sy + 16) > 0xAF) {
      continue;  // off screen: neither tiles nor a transfer
    }
    const std::uint8_t n = m.rd8(ss, kSpritesUsed);
    // The first person drawn gets tiles 24-27 or 28-31 by the toggle, the second 32-35 or 36-39.
    const int tile = tile_base + 4 * m.rd8(ss, kTileToggle);
    const auto slot = static_cast<std::uint8_t>(flags & 7);
    const auto first = static_cast<std::uint16_t>(kShadowSprites + 4 * n);
    const std::uint8_t drawn = draw_person(m, at, first, tile, slot, sx, sy);
    if (sprite_hook != nullptr) sprite_hook(m, at, first, drawn);
    tile_base += 8;
    const std::uint16_t vblank = m.rd16(ss, kVblankCounter);
    // Leaving before the sprite count is raised lets the next person overwrite these four entries.
    // The person shows for eight counts and is gone for eight.
    if ((flags & kBlinking) && (vblank & 8)) continue;
    int counted = 4;
    std::uint8_t mark = 0;
    if (!(flags & kDrawnWhole)) {
      // The flags are those of the cell under the present position, not of the walk's destination.
      const std::uint8_t cell = map_tile_flags_byte_core(m, static_cast<std::uint8_t>(x >> 5),
                                                         static_cast<std::uint8_t>(y >> 5));
      if (cell & 0x20) {
        mark = 1;
        // Counting two drops the lower pair of entries, here on odd counts only, which makes the
        // legs flicker.
        counted = (vblank & 1) ? 2 : 4;
      } else if (cell & 0x40) {
        counted = 2;
      }
    }
    m.wsc->live_sprite_groups[1 + i] = {n, static_cast<std::uint16_t>(tile | slot << 9), mark};
    m.wr8(ss, kSpritesUsed, static_cast<std::uint8_t>(n + counted));
  }
}

void advance_and_draw_npcs(Machine& m) {
  advance_and_draw_npcs_core(m);
  computed::far_return(m);
}

}  // namespace tamrok::game
