// Bank 0x37: the riddle, three sprite-group animations the status attack plays back to back. The
// opening moves a 4 x 4 group along a path of anchors with its pattern from a step table, the
// flash shows ten 10 x 10 pictures at one anchor, the fade places nine 3 x 3 groups per step,
// each with its pattern byte from a row of the step table (0xFF: the group keeps its tiles and
// goes to the spare anchor). None shows a sprite in its closing frame.

#include <cstdint>

#include "game/routines/effects/effects_internal.h"
#include "game/routines/effects/spell_effects/routines.h"
#include "game/routines/effects/spell_effects/sprite_group_animation.h"

namespace tamrok::game {

// File-local names in their own namespace: the folder is compiled in unity batches.
namespace riddle {
namespace {

// --- Opening: one group of 16 along 20 anchors, its pattern from a byte per step ---
constexpr std::uint16_t kOpeningAnchors = 0x4010;
constexpr std::uint16_t kOpeningPatterns = 0x4038;
constexpr std::uint8_t kOpeningClosingAnchor = 19;

constexpr PatternPath kOpeningPath{prepare_riddle_opening_sprites_core,
                                   position_riddle_opening_sprite_grid_core, kOpeningPatterns,
                                   kOpeningAnchors};

bool opening_step(Machine& m, std::uint8_t step) {
  return pattern_path_step(m, kOpeningPath, step);
}

bool opening_closing(Machine& m) {
  return group_grid_at(m, position_riddle_opening_sprite_grid_core, kOpeningAnchors,
                       kOpeningClosingAnchor, 0);
}

// --- Flash: a 100-sprite picture per step, always at the one anchor ---
constexpr std::uint16_t kFlashAnchor = 0x4060;

bool flash_step(Machine& m, std::uint8_t step) {
  m.regs->ds = kEffectTables;
  return group_call(m, prepare_riddle_flash_sprites_core, step, 0) &&
         group_grid_at(m, position_riddle_flash_sprite_grid_core, kFlashAnchor, step, 0);
}

// AX = 0x0400: the product grid reads the anchor for AL alone, so the same one.
bool flash_closing(Machine& m) {
  return group_grid_at(m, position_riddle_flash_sprite_grid_core, kFlashAnchor, 4, 0);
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
      if (!group_call(m, prepare_riddle_fade_sprites_core, pattern, g)) return false;
      anchor = g;
    }
    if (!group_grid_at(m, position_riddle_fade_sprite_grid_core, kFadeAnchors, anchor, g))
      return false;
    m.regs->si = row;
  }
  return true;
}

// SI is not reloaded: the last step's row, advanced by 18 at each call, so the nine groups go to
// the bytes at 0x410E + 18g (the closing shows no sprite whatever they hold).
bool fade_closing(Machine& m) {
  return group_grids_in_turn(m, position_riddle_fade_sprite_grid_core, kSpareAnchor, kFadeGroups);
}

constexpr EffectSound kOpeningSound[] = {{0x3C, 1u << 1}};
constexpr EffectSound kFlashSound[] = {{0x74, 1u << 1}};
constexpr EffectSound kFadeSound[] = {{0x3D, 0x1FE}};  // every step from 1 to 8

// Groups 0-7 are shown during the steps: group 8 is placed but never seen.
constexpr GroupAnimation kOpening{
    0x374F00,
    {0xDB, 0x1910, 41, 0x18F0, 1},
    {2, 18, 16, kOpeningSound, opening_step, nullptr, opening_closing}};
constexpr GroupAnimation kFlash{0x375100,
                                {0xDC, 0x9200, 80, 0x91E0, 3},
                                {8, 4, 100, kFlashSound, flash_step, nullptr, flash_closing}};
constexpr GroupAnimation kFade{0x3752F0,
                               {0xDC, 0xA010, 24, 0x9FF0, 3},
                               {10, 8, 72, kFadeSound, fade_step, nullptr, fade_closing}};

}  // namespace
}  // namespace riddle

TAMROK_GROUP_ANIMATION_ROUTINE(play_riddle_opening_animation, riddle::kOpening)
TAMROK_GROUP_ANIMATION_ROUTINE(play_riddle_flash_animation, riddle::kFlash)
TAMROK_GROUP_ANIMATION_ROUTINE(play_riddle_fade_animation, riddle::kFade)

}  // namespace tamrok::game
