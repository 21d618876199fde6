// Bank 0x37: the spell casting glow every spell opens with, a 48 x 24-pixel picture of 18
// sprites at the middle of the screen (columns 88-135, lines 56-79) whatever the target, played
// step by step from bank 0xD8 as the common effect frame with a placement of its own.

#include <cstdint>

#include "game/routines/effects/effects_internal.h"
#include "game/routines/effects/spell_effects/routines.h"

namespace tamrok::game {

namespace {

constexpr std::uint8_t kCastingTop = 0x38;
constexpr std::uint8_t kCastingLeft = 0x58;
constexpr std::uint8_t kCastingColumns = 6;
constexpr std::uint8_t kCastingRows = 3;
// The take-away sets 28 columns for the 6-column grid: it runs while DS still selects the ROM
// window, so its writes change nothing either way, and the 28 stays in RAM 0xDCBE.
constexpr std::uint8_t kTakeAwayColumns = 28;

constexpr EffectSound kCastingSounds[] = {{0x4E, 1ull << 1}};

// Palettes 0xE990 + 32 x the palette byte: bytes 8 and up read the tiles that follow (from
// 0xEA90), larger ones wrap within the window.
constexpr EffectFrame kSpellCasting = {.address = 0x378130,
                                       .bank = 0xD8,
                                       .first_tile = 0,
                                       .tile_count = 108,
                                       .tile_source = 0xEA90,
                                       .palette_table = 0xE990,
                                       .palette_count = 1,
                                       .position = position_spell_casting_effect_core,
                                       .sprite_words = 0xF810,
                                       .sprite_count = kCastingColumns * kCastingRows,
                                       .wait_target = 6,
                                       .last_step = 7,
                                       .sounds = kCastingSounds,
                                       .end_sprite_count = 0};

}  // namespace

void position_spell_casting_effect_core(Machine& m) {
  if (m.bl() == 0xFF) {
    return hide_placed_grid(m, kTakeAwayColumns, kCastingRows << 8 | kCastingColumns);
  }
  set_grid_anchor(m, kCastingTop, kCastingLeft, kCastingColumns);
  m.regs->cx = static_cast<std::uint16_t>(kCastingRows << 8 | m.rd8(m.regs->ss, kGridColumns));
  grid_position_core(m, false);
}

TAMROK_EFFECT_NEAR_NATIVE(position_spell_casting_effect)
TAMROK_EFFECT_FRAME_ROUTINE(play_spell_casting_animation, kSpellCasting)

}  // namespace tamrok::game
