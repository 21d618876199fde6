// Bank 0x37: telekinesis and the curse eye, two sprite-group animations over the targeted enemy
// group. Telekinesis shows fourteen 10 x 10 pictures at one anchor, with sounds after its first
// five steps; the curse eye moves three 4 x 4 eyes, each between the five anchors of its own
// table as a row of the step table says (0xFF: the eye keeps its tiles and goes to its anchor 4),
// with a sound at every step. Neither shows a sprite in its closing frame.

#include <cstdint>

#include "game/routines/effects/effects_internal.h"
#include "game/routines/effects/spell_effects/routines.h"
#include "game/routines/effects/spell_effects/sprite_group_animation.h"

namespace tamrok::game {

// File-local names in their own namespace: the folder is compiled in unity batches.
namespace telekinesis {
namespace {

constexpr std::uint16_t kAnchor = 0x4300;  // bank 0x38: every step's pair

bool step(Machine& m, std::uint8_t s) {
  if (!group_call(m, prepare_telekinesis_sprites_core, s, 0)) return false;
  m.regs->ds = kEffectTables;
  return group_grid_at(m, position_telekinesis_sprite_grid_core, kAnchor, 0, 0);
}

// AX = 0x0400: the product grid reads the anchor for AL alone, so the same one.
bool closing(Machine& m) {
  return group_grid_at(m, position_telekinesis_sprite_grid_core, kAnchor, 4, 0);
}

// 0x5A and then 0x31 as the step number becomes 2 or 4, 0x31 alone as it becomes 1, 3 or 5.
constexpr EffectSound kSounds[] = {{0x5A, 1u << 2 | 1u << 4}, {0x31, 0x3E}};

constexpr GroupAnimation kTelekinesis{
    0x3765E0, {0xDC, 0xAA20, 0xE2, 0xA960, 3}, {5, 13, 100, kSounds, step, nullptr, closing}};

}  // namespace
}  // namespace telekinesis

namespace curse_eye {
namespace {

constexpr std::uint8_t kEyes = 3;
constexpr std::uint16_t kSteps = 0x435E;  // bank 0x38: a byte per eye a step
// Each eye's five anchors (bank 0x38); eye 1's table comes first in the bank.
constexpr std::uint16_t kAnchors[kEyes] = {0x434A, 0x4340, 0x4354};
constexpr std::uint8_t kAbsent = 0xFF;
constexpr std::uint8_t kSpareAnchor = 4;  // where an absent eye goes
constexpr std::uint8_t kLastStep = 8;
// The closing's AH: each grid call reads its pair 18 bytes past the SI the one before left.
constexpr std::uint8_t kClosingPair = 9;

// Eye n always draws its own pattern n; its byte only says whether and where.
bool step(Machine& m, std::uint8_t s) {
  m.regs->ax = kEffectTables;
  m.regs->ds = kEffectTables;
  const auto row = static_cast<std::uint16_t>(kSteps + kEyes * s);
  m.regs->si = row;
  for (std::uint8_t eye = 0; eye < kEyes; ++eye) {
    m.regs->bx = eye;
    const std::uint8_t place = m.rd8(kEffectTables, static_cast<std::uint16_t>(row + eye));
    if (place != kAbsent && !group_call(m, prepare_curse_eye_sprites_core, eye, eye)) {
      return false;
    }
    m.regs->si = row;
    m.regs->bx = eye;
    m.set_dl(place);
    const std::uint8_t anchor = place == kAbsent ? kSpareAnchor : place;
    if (!group_grid_at(m, position_curse_eye_sprite_grid_core, kAnchors[eye], anchor, eye)) {
      return false;
    }
    m.regs->si = row;
    m.regs->bx = eye;
  }
  return true;
}

// SI is not reloaded: the last step's row, advanced by 18 at each call, so the nine groups go to
// the pairs at 0x4376 + 18 (k + 1); group 8 lays its places over RAM 0xC200-0xC23F, past the
// sprite table, which nothing shows (the closing shows no sprite whatever they hold).
bool closing(Machine& m) {
  return group_grids_in_turn(m, position_curse_eye_sprite_grid_core, kClosingPair, kLastStep + 1);
}

constexpr EffectSound kSounds[] = {{0x42, 0x1FE}};  // every step from 1 to 8

constexpr GroupAnimation kCurseEye{
    0x376810, {0xDC, 0xD170, 0x25, 0xD150, 3}, {3, kLastStep, 48, kSounds, step, nullptr, closing}};

}  // namespace
}  // namespace curse_eye

TAMROK_GROUP_ANIMATION_ROUTINE(play_telekinesis_animation, telekinesis::kTelekinesis)
TAMROK_GROUP_ANIMATION_ROUTINE(play_curse_eye_animation, curse_eye::kCurseEye)

}  // namespace tamrok::game
