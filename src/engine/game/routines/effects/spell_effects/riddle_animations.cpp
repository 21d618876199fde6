// Bank 0x37: the riddle, three sprite-group animations the status attack plays back to back. The
// opening moves a 4 x 4 group along a path of anchors with its pattern from a step table, the
// flash shows ten 10 x 10 pictures at one anchor, the fade places nine 3 x 3 groups per step,
// each with its pattern byte from a row of the step table (0xFF: the group keeps its tiles and
// goes to the spare anchor). None shows a sprite in its closing frame.

#include <cstdint>

#include "game/routines/effects/effects_internal.h"
#include "game/routines/effects/spell_effects/routines.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/computed.h"

namespace tamrok::game {

// File-local names in their own namespace: the folder is compiled in unity batches.
namespace riddle {
namespace {

struct RiddleGraphics {
  std::uint8_t bank;
  std::uint16_t tiles;
  std::uint16_t tile_count;
  std::uint16_t palettes;
  std::uint16_t palette_count;
};

// A riddle part's steps: what its sprites are made from, how long each is shown, and the sound
// that follows each advance of the step number listed.
struct RiddlePart {
  int address;
  RiddleGraphics graphics;
  std::uint8_t frame_limit;  // frames a step - 1
  std::uint8_t last_step;
  std::uint8_t sound;
  bool sound_every_step;  // else only on the way to step 1
  std::uint8_t shown;     // sprites shown during the steps
  bool (*build_step)(Machine& m, std::uint8_t step);
  bool (*build_closing)(Machine& m);
};

bool call_with(Machine& m, void (*body)(Machine&), std::uint8_t ah, std::uint8_t al) {
  m.set_ah(ah);
  m.set_al(al);
  return effect_call(m, body);
}

bool load_part(Machine& m, const RiddleGraphics& g) {
  if (!load_effect_graphics(m, g.bank, g.tile_count, g.tiles, g.palettes, g.palette_count)) {
    return false;
  }
  clear_counters_and_work_area(m);
  return true;
}

// The step loop and the closing frame, false when a callee transferred control.
bool play_steps(Machine& m, const RiddlePart& part) {
  const std::uint16_t ss = m.regs->ss;
  for (;;) {
    const std::uint8_t step = m.rd8(ss, kStepNumber);
    if (!part.build_step(m, step) || !send_effect_tables(m, part.shown)) return false;
    sequence_wait(m, part.frame_limit, false);
    m.wr8(ss, kWaitCounter, 0);
    const std::uint8_t now = m.rd8(ss, kStepNumber);
    m.set_al(now);
    if (misc_cmp(m, now, part.last_step, 8)) break;
    const auto next = computed::increment<std::uint8_t>(m, now, false);
    m.set_al(next);
    m.wr8(ss, kStepNumber, next);
    if ((part.sound_every_step || next == 1) && !effect_sound(m, part.sound)) return false;
  }
  if (!part.build_closing(m) || !send_effect_tables(m, 0)) return false;
  present_effect_frame(m);
  return true;
}

void play_part(Machine& m, const RiddlePart& part) {
  AnimationScope scope(m, part.address);
  menu_save(m);
  if (!load_part(m, part.graphics) || !play_steps(m, part)) return scope.close();
  menu_restore(m);
  scope.close();
}

// Group AL's grid for AH from the pair table at DS:`pairs`.
bool grid_at(Machine& m, void (*grid)(Machine&), std::uint16_t pairs, std::uint8_t ah,
             std::uint8_t al) {
  m.regs->si = pairs;
  return call_with(m, grid, ah, al);
}

// --- Opening: one group of 16 along 20 anchors, its pattern from a byte per step ---
constexpr std::uint16_t kOpeningAnchors = 0x4010;
constexpr std::uint16_t kOpeningPatterns = 0x4038;
constexpr std::uint8_t kOpeningClosingAnchor = 19;

bool opening_step(Machine& m, std::uint8_t step) {
  m.regs->ds = kEffectTables;
  const std::uint8_t pattern =
      m.rd8(kEffectTables, static_cast<std::uint16_t>(kOpeningPatterns + step));
  return call_with(m, prepare_riddle_opening_sprites_core, pattern, 0) &&
         grid_at(m, position_riddle_opening_sprite_grid_core, kOpeningAnchors, step, 0);
}

bool opening_closing(Machine& m) {
  return grid_at(m, position_riddle_opening_sprite_grid_core, kOpeningAnchors,
                 kOpeningClosingAnchor, 0);
}

// --- Flash: a 100-sprite picture per step, always at the one anchor ---
constexpr std::uint16_t kFlashAnchor = 0x4060;

bool flash_step(Machine& m, std::uint8_t step) {
  m.regs->ds = kEffectTables;
  return call_with(m, prepare_riddle_flash_sprites_core, step, 0) &&
         grid_at(m, position_riddle_flash_sprite_grid_core, kFlashAnchor, step, 0);
}

// AX = 0x0400: the product grid reads the anchor for AL alone, so the same one.
bool flash_closing(Machine& m) {
  return grid_at(m, position_riddle_flash_sprite_grid_core, kFlashAnchor, 4, 0);
}

// --- Fade: nine groups of nine, a row of pattern bytes per step ---
constexpr std::uint8_t kFadeGroups = 9;
constexpr std::uint16_t kFadeAnchors = 0x40A0;
constexpr std::uint16_t kFadePatterns = 0x40B4;
constexpr std::uint8_t kAbsent = 0xFF;
constexpr std::uint8_t kSpareAnchor = 9;  // where an absent group goes

bool fade_step(Machine& m, std::uint8_t step) {
  m.regs->ds = kEffectTables;
  const auto row = static_cast<std::uint16_t>(kFadePatterns + kFadeGroups * step);
  for (std::uint8_t g = 0; g < kFadeGroups; ++g) {
    m.regs->si = row;
    const std::uint8_t pattern = m.rd8(kEffectTables, static_cast<std::uint16_t>(row + g));
    std::uint8_t anchor = kSpareAnchor;
    if (pattern != kAbsent) {
      if (!call_with(m, prepare_riddle_fade_sprites_core, pattern, g)) return false;
      anchor = g;
    }
    if (!grid_at(m, position_riddle_fade_sprite_grid_core, kFadeAnchors, anchor, g)) return false;
    m.regs->si = row;
  }
  return true;
}

// SI is not reloaded: the last step's row, advanced by 18 at each call, so the nine groups go to
// the bytes at 0x410E + 18g (the closing shows no sprite whatever they hold).
bool fade_closing(Machine& m) {
  for (std::uint8_t g = 0; g < kFadeGroups; ++g) {
    if (!call_with(m, position_riddle_fade_sprite_grid_core, kSpareAnchor, g)) return false;
  }
  return true;
}

// Groups 0-7 are shown during the steps: group 8 is placed but never seen.
constexpr RiddlePart kOpening{
    0x374F00, {0xDB, 0x1910, 41, 0x18F0, 1}, 2, 18, 0x3C, false, 16, opening_step, opening_closing};
constexpr RiddlePart kFlash{
    0x375100, {0xDC, 0x9200, 80, 0x91E0, 3}, 8, 4, 0x74, false, 100, flash_step, flash_closing};
constexpr RiddlePart kFade{
    0x3752F0, {0xDC, 0xA010, 24, 0x9FF0, 3}, 10, 8, 0x3D, true, 72, fade_step, fade_closing};

}  // namespace
}  // namespace riddle

void play_riddle_opening_animation_core(Machine& m) {
  riddle::play_part(m, riddle::kOpening);
}
void play_riddle_flash_animation_core(Machine& m) {
  riddle::play_part(m, riddle::kFlash);
}
void play_riddle_fade_animation_core(Machine& m) {
  riddle::play_part(m, riddle::kFade);
}

TAMROK_EFFECT_FAR_NATIVE(play_riddle_opening_animation)
TAMROK_EFFECT_FAR_NATIVE(play_riddle_flash_animation)
TAMROK_EFFECT_FAR_NATIVE(play_riddle_fade_animation)

}  // namespace tamrok::game
