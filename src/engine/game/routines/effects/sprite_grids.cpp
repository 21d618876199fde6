// Bank 0x37: the effect sprite grids. The layout writes the Y and X of a grid of 8 x 8 sprites
// from the anchor at 0xDCBB, the hide moves them away (through DS, so that a ROM window in DS
// changes nothing), and the placements put the standard 10 x 10 grid over the targeted enemy
// group or the 7 x 4 grid over a party member's panel. The object shapes serve animations that
// move several small objects.

#include <cstdint>

#include "game/routines/effects/effects_internal.h"
#include "game/routines/effects/routines.h"
#include "game/runtime/computed.h"

namespace tamrok::game {

namespace {

// Lays out and hides rectangular blocks of 8 x 8 sprites in a table of 4-byte entries: a tile
// word, then Y at byte 2 and X at byte 3. The placers store an anchor and column count through SS,
// load the rows into CH, then run the layout or the hide. The object helpers split the work: one
// writes tile words, the other Y and X, so both must agree on the first slot.
constexpr std::uint16_t kFirstY = kSpriteTable + 2;
constexpr std::uint8_t kBelowScreen = 144;

// The flags of the DEC CH that ends every layout and hide (from 1 to 0; CF kept).
void last_row_flags(Machine& m) {
  (void)computed::increment<std::uint8_t>(m, 1, true);
}

}  // namespace

// The left X is stored twice because the layout restarts each row from one copy and advances the
// other. The layout also moves the stored top, so set the anchor again before every placement.
void set_grid_anchor(Machine& m, std::uint8_t top, std::uint8_t left, std::uint8_t columns) {
  const std::uint16_t ss = m.regs->ss;
  m.wr8(ss, kGridTop, top);
  m.wr8(ss, kGridLeft, left);
  m.wr8(ss, kGridRunning, left);
  m.wr8(ss, kGridColumns, columns);
}

void hide_placed_grid(Machine& m, std::uint8_t columns, std::uint16_t cx) {
  set_grid_anchor(m, kBelowScreen, 0, columns);
  m.regs->cx = cx;
  hide_grid_core(m);
}

// CH holds the rows. Afterwards the stored top is that of the last row: 10 rows from 0 leave 72.
// Counts are decremented before the test, so a zero would run as 256.
void grid_position_core(Machine& m, bool offset) {
  const std::uint16_t ss = m.regs->ss;
  std::uint8_t columns = m.rd8(ss, kGridColumns);
  std::uint8_t rows = m.ch();
  std::uint8_t x = m.rd8(ss, kGridLeft);
  std::uint8_t y = m.rd8(ss, kGridTop);
  std::uint16_t si = kFirstY;
  // Four bytes a slot: first slot 8 starts 32 bytes further on and leaves slots 0-7 alone.
  if (offset) si = static_cast<std::uint16_t>(kFirstY + 4 * m.rd8(ss, kGridFirstSlot));
  for (;;) {
    m.wr8(ss, si, y);
    m.wr8(ss, static_cast<std::uint16_t>(si + 1), x);
    if (--columns != 0) {
      si = static_cast<std::uint16_t>(si + 4);
      x = static_cast<std::uint8_t>(m.rd8(ss, kGridRunning) + 8);
      m.wr8(ss, kGridRunning, x);
      y = m.rd8(ss, kGridTop);
      continue;
    }
    if (--rows == 0) break;
    columns = m.rd8(ss, kGridColumns);
    si = static_cast<std::uint16_t>(si + 4);
    m.wr8(ss, kGridRunning, m.rd8(ss, kGridLeft));
    y = static_cast<std::uint8_t>(m.rd8(ss, kGridTop) + 8);
    m.wr8(ss, kGridTop, y);
    x = m.rd8(ss, kGridLeft);
  }
  last_row_flags(m);
}

void hide_grid_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint16_t ds = m.regs->ds;
  std::uint8_t columns = m.rd8(ss, kGridColumns);
  std::uint8_t rows = m.ch();
  std::uint16_t si = kFirstY;
  std::uint16_t ax = kBelowScreen;
  for (;;) {
    m.wr8(ds, si, static_cast<std::uint8_t>(ax));
    // The first sprite of a row gets Y 144 and X 0. Later ones take Y from DL and X from DH, so
    // the caller's DX matters: 0x08C0 gives Y 192 and X 8.
    m.wr8(ds, static_cast<std::uint16_t>(si + 1), static_cast<std::uint8_t>(ax >> 8));
    if (--columns != 0) {
      si = static_cast<std::uint16_t>(si + 4);
      ax = m.regs->dx;
      continue;
    }
    if (--rows == 0) break;
    columns = m.rd8(ss, kGridColumns);
    si = static_cast<std::uint16_t>(si + 4);
    ax = kBelowScreen;
  }
  m.regs->ax = ax;
  m.regs->cx = 0;
  m.regs->si = si;
  last_row_flags(m);
}

// Each grid is 80 pixels wide. Two groups sit side by side at 32 and 112; three are 64 apart and
// overlap by 16. Any other group count gets the centred 72.
std::uint8_t target_grid_left(std::uint8_t groups, std::uint8_t target) {
  if (groups == 3) return target == 0 ? 8 : target == 1 ? 72 : 136;
  if (groups == 2) return target == 0 ? 32 : 112;
  return 72;
}

// The shift toward the target group: the target grid's left X less the single group's.
int layout_shift(Machine& m) {
  // With three groups, target 0 gives 8 - 72 = -64 and target 2 gives +64; a single group gives 0.
  const std::uint16_t ss = m.regs->ss;
  return target_grid_left(m.rd8(ss, kEnemyGroupCount), m.rd8(ss, kTargetGroup)) -
         target_grid_left(1, 0);
}

// Must run after the anchor is set and before the layout; both copies of the left X move together,
// or the first column would part from the rest.
void shift_anchor(Machine& m, int shift) {
  const std::uint16_t ss = m.regs->ss;
  const auto x = static_cast<std::uint8_t>(m.rd8(ss, kGridLeft) + shift);
  m.wr8(ss, kGridLeft, x);
  m.wr8(ss, kGridRunning, x);
}

TargetLayout read_target_layout(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint8_t groups = m.rd8(ss, kEnemyGroupCount);
  m.set_al(groups);
  std::uint8_t target = 0;
  // The target byte is read only for two or three groups; otherwise AL keeps the group count and
  // the target is 0.
  if (groups == 3 || groups == 2) {
    target = m.rd8(ss, kTargetGroup);
    m.set_al(target);
  }
  return {groups, target};
}

void target_grid_core(Machine& m) {
  if (m.bl() == 0xFF) return hide_placed_grid(m, 10, 0x0A0A);
  const TargetLayout layout = read_target_layout(m);
  set_grid_anchor(m, 0, target_grid_left(layout.groups, layout.target), 10);
  m.regs->cx = 0x0A0A;
  grid_position_core(m, false);
}

void position_directional_battle_effect_core(Machine& m) {
  if (m.bl() == 0xFF) return hide_placed_grid(m, 7, 0x0407);
  const std::uint16_t ss = m.regs->ss;
  const std::uint8_t member = m.rd8(ss, kTransformingMember);
  m.set_al(member);
  // Panels are 7 x 8 = 56 pixels wide, so members 0-3 start at 0, 56, 112 and 168; a higher number
  // falls back to 0.
  set_grid_anchor(m, 112, member <= 3 ? static_cast<std::uint8_t>(56 * member) : 0, 7);
  m.regs->cx = 0x0407;
  m.wr8(ss, kGridFirstSlot, 8);
  grid_position_core(m, true);
}

void object_sprites_core(Machine& m, const ObjectSprites& shape) {
  const auto& r = *m.regs;
  const std::uint16_t bx = r.bx, cx = r.cx, dx = r.dx, si = r.si, di = r.di;
  m.regs->bx = kRomWindow;
  m.regs->es = kRomWindow;
  const std::uint8_t object = m.al();
  const std::uint8_t frame = m.ah();
  m.regs->si = static_cast<std::uint16_t>(shape.table + frame * 2 * shape.sprites);
  // A zero group step packs the objects one after another; a nonzero one sets the slots between
  // their starts.
  const std::uint8_t step = shape.group_step != 0 ? shape.group_step : shape.sprites;
  m.set_al(static_cast<std::uint8_t>(object * step));
  m.regs->di = static_cast<std::uint16_t>(kSpriteTable + 4 * m.al());
  m.regs->dx = kEffectTileOffset;
  for (std::uint8_t k = 0; k < shape.sprites; ++k) {
    const auto word =
        static_cast<std::uint16_t>((m.rd16(m.regs->es, m.regs->si) + m.regs->dx) | kSpritePriority);
    m.regs->ax = word;
    m.wr16(m.regs->ss, m.regs->di, word);
    m.regs->di = static_cast<std::uint16_t>(m.regs->di + 4);
    m.regs->si = static_cast<std::uint16_t>(m.regs->si + 2);
  }
  // AX and ES are not restored: AX keeps the last word written and ES the ROM window.
  m.regs->bx = bx, m.regs->cx = cx, m.regs->dx = dx, m.regs->si = si, m.regs->di = di;
}

void place_grid_from_slot(Machine& m, const GridPlace& place) {
  const std::uint16_t cx = m.regs->cx;
  set_grid_anchor(m, place.top, place.left, place.columns);
  m.regs->cx = static_cast<std::uint16_t>(place.rows << 8 | place.columns);
  if (place.adjust != nullptr) {
    place.adjust(m);
    // If CS has changed, the adjustment handed control elsewhere, so neither the layout nor the CX
    // restore may run.
    if (m.regs->cs != kEffectSegment) return;
  }
  grid_position_core(m, true);
  m.regs->cx = cx;
}

GridPoint table_point(Machine& m) {
  return {m.rd8(m.regs->ds, m.regs->si),
          m.rd8(m.regs->ds, static_cast<std::uint16_t>(m.regs->si + 1))};
}

void object_grid_core(Machine& m, const ObjectGrid& shape) {
  // With a 3 x 2 grid, object 2 starts at slot 12. AH picks the two-byte point record, Y before X.
  const auto first = static_cast<std::uint8_t>(m.al() * shape.columns * shape.rows);
  m.set_al(first);
  m.wr8(m.regs->ss, kGridFirstSlot, first);
  m.regs->si = static_cast<std::uint16_t>(m.regs->si + 2 * m.ah());
  const GridPoint point = table_point(m);
  place_grid_from_slot(m, {point.top, point.left, shape.columns, shape.rows, shape.adjust});
}

// --- Natives ---

void position_effect_sprite_grid_core(Machine& m) {
  grid_position_core(m, false);
}
void position_offset_effect_sprite_grid_core(Machine& m) {
  grid_position_core(m, true);
}
void hide_effect_sprite_grid_core(Machine& m) {
  hide_grid_core(m);
}

TAMROK_EFFECT_NEAR_NATIVE(position_effect_sprite_grid)
TAMROK_EFFECT_NEAR_NATIVE(position_offset_effect_sprite_grid)
TAMROK_EFFECT_NEAR_NATIVE(hide_effect_sprite_grid)
TAMROK_EFFECT_NEAR_NATIVE(position_directional_battle_effect)

// The target grid placement at each of its ROM addresses: one body.
TAMROK_TARGET_GRID_NATIVES(TAMROK_TARGET_GRID_NATIVE)

}  // namespace tamrok::game
