// Bank 0x37: two effects outside the common frame. The formation palette effect flashes or
// recolours the enemy formation's background palettes and tints the targeted group; the
// directional transformation effect plays over a party member's panel in two calls, an opening
// before the transformation menu's choice and a closing after it, sharing the step number.

#include <cstdint>
#include <optional>

#include "game/routines/battle_screens/routines.h"
#include "game/routines/effects/effects_internal.h"
#include "game/routines/effects/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/story/sound_driver.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/computed.h"

namespace tamrok::game {

namespace {

constexpr std::uint16_t kFormationTarget = 0x44D0;  // four palettes at 0x8000:0x44D0

bool send_tables(Machine& m, std::uint8_t sprites) {
  if (!library_call(m, dma_sprite_table_core) || !library_call(m, dma_palettes_core)) return false;
  show_effect_sprites(m, sprites);
  return true;
}

// Step 1: 16 frames of the formation's palettes 0-3 faded toward the four at 0x8000:0x44D0
// (palette byte 3) or brightened.
bool formation_palette_work(Machine& m, std::uint8_t palette) {
  if (palette == 3) {
    m.regs->ds = 0x8000;
    m.regs->si = kFormationTarget;
    m.regs->di = kTargetPalettes;
    m.regs->ax = 0;
    m.regs->cx = 4;
    if (!library_call(m, copy_palettes_core)) return false;
  }
  for (int i = 16; i > 0; --i) {
    if (palette == 3) {
      if (!palette_fade_frame(m, {.palettes = 4})) return false;
    } else {
      m.regs->ax = 0;
      m.regs->cx = 4;
      if (!library_call(m, brighten_palette_step_core) || !library_call(m, dma_palettes_core))
        return false;
      present_effect_frame(m);
    }
  }
  m.regs->cx = 0;
  return true;
}

// Step 5: the battle palette back, sound 56, the target group's portrait tinted by the palette.
bool formation_tint(Machine& m, std::uint8_t palette) {
  if (!battle_screens_call(m, load_battle_palette_backup_core) || !effect_sound(m, 56)) {
    return false;
  }
  m.set_al(palette);
  const KeptRegisters kept = KeptRegisters::of(m);
  const std::uint8_t group = m.rd8(m.regs->ss, kTargetGroup);
  m.set_al(group);
  m.wr8(m.regs->ss, kPortraitGroup, group);
  void (*tint)(Machine&) = copy_formation_palette_core;
  switch (palette) {
    case 3:
      tint = apply_formation_portrait_tint1_core;
      break;
    case 7:
      tint = apply_formation_portrait_tint3_core;
      break;
    case 6:
      tint = apply_formation_portrait_tint2_core;
      break;
    default:
      break;
  }
  if (!battle_screens_call(m, tint)) return false;
  kept.restore(m);
  return true;
}

}  // namespace

void play_formation_palette_effect_core(Machine& m) {
  AnimationScope scope(m, 0x377FC0);
  const KeptRegisters kept = KeptRegisters::of(m);
  const std::uint16_t ss = m.regs->ss;
  m.wr8(ss, kWaitCounter, 0);
  m.wr8(ss, kStepNumber, 0);
  for (;;) {
    if (!send_tables(m, 0)) return scope.close();
    sequence_wait(m, 5, false);
    const std::optional<std::uint8_t> next = end_step(m, 9, ss);
    if (!next) break;
    const std::uint8_t palette = m.rd8(ss, kEffectPalette);
    if (*next == 1) {
      if (!formation_palette_work(m, palette)) return scope.close();
    } else if (*next == 5) {
      if (!formation_tint(m, palette)) return scope.close();
    } else if (*next == 8) {
      for (const std::uint8_t group : {2, 1, 0}) {
        m.set_al(group);
        if (!battle_screens_call(m, restore_formation_portrait_palette_core)) return scope.close();
      }
    }
  }
  kept.restore(m);
  scope.close();
}

void play_directional_transformation_effect_core(Machine& m) {
  const KeptRegisters kept = KeptRegisters::of(m);
  const std::uint16_t ss = m.regs->ss;
  m.set_al(m.rd8(ss, kEffectPlacement));
  if (m.al() != 0xFF) {
    m.wr8(ss, kWaitCounter, 0);
    m.wr8(ss, kStepNumber, 0);
    m.set_al(0xDE);
    m.out8(0xC2, 0xDE);
    m.regs->ds = kRomWindow;
    m.regs->ax = 0x00C0;
    m.regs->cx = 60;
    m.regs->si = 0xDF90;
    if (!library_call(m, copy_tiles_core)) return;
    m.regs->si = 0xDF70;
    m.regs->di = kWorkingPalettes;
    m.regs->ax = 0x000C;
    m.regs->cx = 1;
    if (!library_call(m, copy_palettes_core)) return;
    m.regs->bx = 0;
    position_directional_battle_effect_core(m);
  }
  m.regs->ax = kRomWindow;
  m.regs->es = kRomWindow;
  m.regs->dx = 0x08C0;  // also moves the tile numbers to 192 on, where the tiles were loaded
  for (;;) {
    sequence_sprite_words(m, 0xE710, 56, kSpriteTable + 4 * 8, 28);
    if (!send_tables(m, 36)) return;
    sequence_wait(m, 5, false);
    m.wr8(ss, kWaitCounter, 0);
    const std::uint8_t step = m.rd8(ss, kStepNumber);
    m.set_al(step);
    if (m.rd8(ss, kEffectPlacement) != 0) {
      if (step == 6) {
        // The hide writes through the caller's DS: a closing call sets none.
        m.regs->bx = 0x00FF;
        position_directional_battle_effect_core(m);
        if (!send_tables(m, 0)) return;
        break;
      }
    } else if (step == 3) {
      break;
    }
    const auto next = static_cast<std::uint8_t>(step + 1);
    m.set_al(next);
    m.wr8(ss, kStepNumber, next);
    if (next == 1 && !effect_sound(m, 61)) return;
  }
  present_effect_frame(m);
  kept.restore(m);
}

TAMROK_EFFECT_FAR_NATIVE(play_formation_palette_effect)
TAMROK_EFFECT_FAR_NATIVE(play_directional_transformation_effect)

}  // namespace tamrok::game
