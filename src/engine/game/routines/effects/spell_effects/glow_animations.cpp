// Bank 0x37: the glows over a party member at the foot of the battle screen. The healing glow,
// full healing, status cure and shield are a 7 x 4 grid over the member's 56-pixel column, the
// protective aura a 3 x 3 grid; all but the aura tint the background palettes first (the healing
// glow only when the battle asks for it) and fade them back to the battle's own afterwards.

#include <array>
#include <cstdint>

#include "game/routines/battle_screens/routines.h"
#include "game/routines/effects/effects_internal.h"
#include "game/routines/effects/spell_effects/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/runtime/computed.h"

namespace tamrok::game {

namespace {

constexpr std::uint16_t kBattleScreensSegment = 0x6000;  // bank 0x36
// The background palettes the tint and the fade back move: working slots 0-6.
constexpr std::uint8_t kBackgroundPalettes = 7;

// Where a glow stands: its top line, its left X for targets 1-3 (index 1-3) and for every other
// target (index 0), and its size.
struct GlowPlace {
  std::uint8_t top;
  std::array<std::uint8_t, 4> left;
  std::uint8_t columns;
  std::uint8_t rows;
};

// The party columns are 56 pixels wide; the aura stands 4 pixels in from the column's edge.
constexpr GlowPlace kHealingGlowPlace = {0x70, {0x00, 0x38, 0x70, 0xA8}, 7, 4};
constexpr GlowPlace kFullHealingPlace = kHealingGlowPlace;
constexpr GlowPlace kShieldPlace = kHealingGlowPlace;
// Four lines lower: its last row reaches past the bottom of the screen.
constexpr GlowPlace kStatusCurePlace = {0x74, {0x00, 0x38, 0x70, 0xA8}, 7, 4};
constexpr GlowPlace kProtectiveAuraPlace = {0x78, {0x04, 0x3C, 0x74, 0xAC}, 3, 3};

// BL 0xFF takes the grid away (through DS, which the animations leave on the ROM window, so
// nothing changes); any other BL places it over the column of the target in RAM 0xDBFF.
void position_glow(Machine& m, const GlowPlace& place) {
  const auto size = static_cast<std::uint16_t>(place.rows << 8 | place.columns);
  if (m.bl() == 0xFF) return hide_placed_grid(m, place.columns, size);
  const std::uint16_t ss = m.regs->ss;
  const std::uint8_t target = m.rd8(ss, kActionTarget);
  m.set_al(target);
  const std::uint8_t left = place.left[target <= 3 ? target : 0];
  set_grid_anchor(m, place.top, left, place.columns);
  m.regs->cx = static_cast<std::uint16_t>(place.rows << 8 | m.rd8(ss, kGridColumns));
  grid_position_core(m, false);
}

// One pass of a palette fade: working slots 0-6 one level toward the target set, the sprite table
// sent, then one announced frame or two silent ones, then the palettes sent.
bool glow_palette_pass(Machine& m, bool announced) {
  return palette_fade_frame(m, {.palettes = kBackgroundPalettes, .two_silent_frames = !announced});
}

// The tint: the seven palettes at 0x8000:`tint` become the target set, and four announced frames
// move the background toward them.
bool tint_background(Machine& m, std::uint16_t tint) {
  m.regs->ds = kEffectTables;
  m.regs->si = tint;
  m.regs->di = kTargetPalettes;
  m.regs->ax = 0;
  m.regs->cx = kBackgroundPalettes;
  if (!library_call(m, copy_palettes_core)) return false;
  for (int pass = 0; pass < 4; ++pass) {
    if (!glow_palette_pass(m, true)) return false;
  }
  return true;
}

// The fade back: the target set reloaded from the formation's layers 2, 1, 0 and the battle's
// own palettes (which also put port 0xC2 back on the battle's graphics bank), then eight passes
// of two silent frames. A channel more than 8 levels away does not get all the way back.
bool fade_background_back(Machine& m) {
  for (const std::uint16_t layer : {2, 1, 0}) {
    m.regs->ax = layer;
    if (!bank_call(m, kBattleScreensSegment, load_formation_layer_target_palette_core)) {
      return false;
    }
  }
  if (!bank_call(m, kBattleScreensSegment, load_battle_palette_display_core)) return false;
  for (int pass = 0; pass < 8; ++pass) {
    if (!glow_palette_pass(m, false)) return false;
  }
  return true;
}

// A glow that tints the background: `tint` is its palettes' offset in bank 0x38, and the healing
// glow skips the tint when RAM 0xDD73 holds 0xFF.
struct TintedGlow {
  EffectFrame frame;
  std::uint16_t tint;
  bool tint_always;
};

void play_tinted_glow(Machine& m, const TintedGlow& glow) {
  AnimationScope scope(m, glow.frame.address);
  computed::save_registers(m);
  computed::push(m, m.regs->ds);
  computed::push(m, m.regs->es);
  computed::push(m, m.regs->ss);
  const bool tinted = glow.tint_always || m.rd8(m.regs->ss, kEffectPlacement) != 0xFF;
  if (tinted && !tint_background(m, glow.tint)) return scope.close();
  if (!load_effect_frame(m, glow.frame, scope) || !run_effect_steps(m, glow.frame, scope) ||
      !close_effect_frame(m, glow.frame, scope)) {
    return;
  }
  if (!fade_background_back(m)) return scope.close();
  menu_restore(m);
  scope.close();
}

constexpr EffectSound kHealingSounds[] = {{0x44, 1ull << 3}};
constexpr EffectSound kAuraSounds[] = {{0x5D, 1ull << 3}};
constexpr EffectSound kShieldSounds[] = {{0x9E, 1ull << 3}};

// A 28-sprite glow from tile 0 with one palette (+ 32 x the palette byte, unbounded) into palette
// 12, ending with no sprite shown.
constexpr EffectFrame glow_frame(int address, std::uint8_t bank, std::uint16_t tile_count,
                                 std::uint16_t tile_source, std::uint16_t palette_table,
                                 void (*position)(Machine&), std::uint16_t sprite_words,
                                 std::uint16_t sprites, std::uint8_t wait_target,
                                 std::uint8_t last_step, std::span<const EffectSound> sounds) {
  EffectFrame frame = grid_animation(address, bank, tile_count, tile_source, palette_table,
                                     position, sprite_words, wait_target, last_step, sounds, 0);
  frame.sprite_count = sprites;
  return frame;
}

}  // namespace

void position_healing_glow_effect_core(Machine& m) {
  position_glow(m, kHealingGlowPlace);
}
void position_full_healing_effect_core(Machine& m) {
  position_glow(m, kFullHealingPlace);
}
void position_shield_effect_core(Machine& m) {
  position_glow(m, kShieldPlace);
}
void position_status_cure_effect_core(Machine& m) {
  position_glow(m, kStatusCurePlace);
}
void position_protective_aura_effect_core(Machine& m) {
  position_glow(m, kProtectiveAuraPlace);
}

namespace {

constexpr TintedGlow kHealingGlow = {
    glow_frame(0x376C80, 0xD8, 94, 0xAEE0, 0xAD80, position_healing_glow_effect_core, 0xBAA0, 28,
               5, 13, kHealingSounds),
    0x4380, false};
constexpr TintedGlow kFullHealing = {
    glow_frame(0x378270, 0xDE, 136, 0x0140, 0x0000, position_full_healing_effect_core, 0x1240, 28,
               5, 13, kHealingSounds),
    0x4610, true};
constexpr TintedGlow kStatusCure = {
    glow_frame(0x379480, 0xDE, 151, 0xB270, 0xB130, position_status_cure_effect_core, 0xC550, 28,
               5, 13, kHealingSounds),
    0x46F0, true};
constexpr TintedGlow kShield = {
    glow_frame(0x3796C0, 0xDE, 101, 0xCCB0, 0xCB70, position_shield_effect_core, 0xD950, 28, 2, 27,
               kShieldSounds),
    0x47D0, true};
constexpr EffectFrame kProtectiveAura =
    glow_frame(0x377140, 0xD8, 49, 0xBEF0, 0xBDB0, position_protective_aura_effect_core, 0xC510, 9,
               5, 14, kAuraSounds);

}  // namespace

void play_healing_glow_animation_core(Machine& m) {
  play_tinted_glow(m, kHealingGlow);
}
void play_full_healing_animation_core(Machine& m) {
  play_tinted_glow(m, kFullHealing);
}
void play_status_cure_animation_core(Machine& m) {
  play_tinted_glow(m, kStatusCure);
}
void play_shield_animation_core(Machine& m) {
  play_tinted_glow(m, kShield);
}

TAMROK_EFFECT_NEAR_NATIVE(position_healing_glow_effect)
TAMROK_EFFECT_NEAR_NATIVE(position_full_healing_effect)
TAMROK_EFFECT_NEAR_NATIVE(position_shield_effect)
TAMROK_EFFECT_NEAR_NATIVE(position_status_cure_effect)
TAMROK_EFFECT_NEAR_NATIVE(position_protective_aura_effect)
TAMROK_EFFECT_FAR_NATIVE(play_healing_glow_animation)
TAMROK_EFFECT_FAR_NATIVE(play_full_healing_animation)
TAMROK_EFFECT_FAR_NATIVE(play_status_cure_animation)
TAMROK_EFFECT_FAR_NATIVE(play_shield_animation)
TAMROK_EFFECT_FRAME_ROUTINE(play_protective_aura_animation, kProtectiveAura)

}  // namespace tamrok::game
