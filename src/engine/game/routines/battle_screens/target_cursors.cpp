// Battle screens (bank 0x36): the target cursor (sprites 4-7) and its marker (sprite 8), placed
// on the enemy group or the party member that the current member's command targets.

#include "game/routines/battle_screens/battle_screens_internal.h"
#include "game/routines/battle_screens/routines.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/computed.h"

namespace tamrok::game {

using namespace battle_screens;

namespace {

constexpr int kCursorSprites = 4;
constexpr int kMarkerSprite = 8;
constexpr std::uint8_t kPartyCursorY = 116;
constexpr std::uint8_t kEnemyCursorY = 40;
constexpr std::uint8_t kMarkerX = 124;

std::uint8_t chosen_target(Machine& m) {
  m.regs->bx = m.rd8(0, kCurrentMember);
  return m.rd8(0, static_cast<std::uint16_t>(kTargetCursors + m.regs->bx));
}

// The cursor over party member `target`'s panel (any target past 2 as the fourth).
void place_over_member(Machine& m, std::uint8_t target) {
  const std::uint8_t x = target == 0 ? 0 : target == 1 ? 56 : target == 2 ? 112 : 168;
  place_cursor_sprites(m, kCursorSprites, kPartyCursorY, x);
}

void load_target_tiles(Machine& m) {
  draw_battle_cursor_tiles_alt_core(m);
  draw_battle_marker_sprite_core(m);
}

struct EnemySpot {
  std::uint8_t cursor_x, marker_y;
};

// Where the cursor stands over group `group` of `groups`; the formation of one group (or a count
// the menus never set) has one place.
EnemySpot enemy_spot(std::uint8_t groups, std::uint8_t group) {
  if (groups == 3) {
    if (group == 0) return {8, 84};
    if (group == 1) return {72, 92};
    return {136, 100};
  }
  if (groups == 2) return group == 0 ? EnemySpot{32, 84} : EnemySpot{112, 92};
  return {72, 84};
}

void set_enemy_target_cursor(Machine& m, const EnemySpot& spot) {
  place_cursor_sprites(m, kCursorSprites, kEnemyCursorY, spot.cursor_x);
  m.regs->ax = static_cast<std::uint16_t>(kMarkerX << 8 | spot.marker_y);
  m.wr16(0, static_cast<std::uint16_t>(sprite_entry(kMarkerSprite) + 2), m.regs->ax);
  load_target_tiles(m);
}

}  // namespace

void place_equipment_column_cursor_core(Machine& m) {
  hide_sprite(m, kMarkerSprite);
  m.regs->ds = 0;
  place_over_member(m, chosen_target(m));
  load_target_tiles(m);
}

void place_equipment_column_cursor(Machine& m) {
  place_equipment_column_cursor_core(m);
  computed::near_return(m);
}

void position_ally_target_cursor_core(Machine& m) {
  hide_sprite(m, kMarkerSprite);
  m.regs->ds = 0;
  place_over_member(m, chosen_target(m));
  // The loaders never leave their bank.
  static_cast<void>(bank_call(m, kBattleScreensSegment, draw_battle_cursor_tiles_alt_core));
  static_cast<void>(bank_call(m, kBattleScreensSegment, draw_battle_marker_sprite_core));
}

void position_enemy_target_cursor_core(Machine& m) {
  const std::uint8_t groups = m.rd8(0, kGroupCount);
  set_enemy_target_cursor(m, enemy_spot(groups, chosen_target(m)));
}

void position_enemy_target_cursor(Machine& m) {
  position_enemy_target_cursor_core(m);
  computed::near_return(m);
}

}  // namespace tamrok::game
