// Bank 0x37: the defense increase, four groups of 20 sprites (each a 16 x 80-pixel column) that a
// pattern table in bank 0x38 moves through a 14-step cycle; each completed cycle moves the
// groups on to the next four of the anchor table's places.

#include <cstdint>
#include <optional>

#include "game/routines/effects/effects_internal.h"
#include "game/routines/effects/spell_effects/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/runtime/computed.h"

namespace tamrok::game {

namespace {

constexpr int kDefenseIncreaseAddress = 0x376ED0;
constexpr std::uint8_t kDefenseBank = 0xDD;
constexpr std::uint8_t kGroups = 4;
constexpr std::uint8_t kGroupSprites = 20;
constexpr std::uint8_t kSprites = kGroups * kGroupSprites;
constexpr std::uint8_t kCycle = 14;
constexpr std::uint8_t kLastStep = 56;
constexpr std::uint8_t kFrameLimit = 1;  // two frames a step
constexpr std::uint8_t kSound = 0x29;
// A pattern byte of 0xFF sends its group to this anchor (the one after the last cycle's).
constexpr std::uint8_t kSpareAnchor = 16;

// Bank 0x38: four pattern bytes a cycle position, the anchors' {Y, X} pairs, and the pair the
// closing frame places group 0 at (anchor 4 from 0x4482).
constexpr std::uint16_t kPatterns = 0x448C;
constexpr std::uint16_t kAnchors = 0x4460;
constexpr std::uint16_t kClosingAnchors = 0x4482;
constexpr std::uint8_t kClosingAnchor = 4;

// RAM: the next position in the pattern cycle, and 4 x the cycles completed.
constexpr std::uint16_t kPatternPosition = 0xDCFC;
constexpr std::uint16_t kAnchorBase = 0xDCEC;

constexpr ObjectSprites kGroupWords = {.table = 0x25C0, .sprites = kGroupSprites};
constexpr ObjectGrid kGroupGrid = {.columns = 2, .rows = 10, .adjust = nullptr};

bool load_defense_graphics(Machine& m) {
  m.set_al(kDefenseBank);
  m.out8(0xC2, kDefenseBank);
  m.regs->ds = kRomWindow;
  m.regs->ax = 0;
  m.regs->cx = 23;
  m.regs->si = 0x22E0;
  if (!library_call(m, copy_tiles_core)) return false;
  m.regs->ax = 0x80;
  m.regs->cx = 23;
  m.regs->si = 0x2860;
  if (!library_call(m, copy_tiles_core)) return false;
  m.regs->si = static_cast<std::uint16_t>(0x2220 + 32 * m.rd8(m.regs->ss, kEffectPalette));
  m.regs->ax = 0x000C;
  m.regs->cx = 1;
  m.regs->di = kWorkingPalettes;
  return library_call(m, copy_palettes_core);
}

// Group `group` at anchor `anchor` of the table at DS:`table`, SI kept.
bool place_group(Machine& m, std::uint8_t group, std::uint8_t anchor, std::uint16_t table) {
  const std::uint16_t si = m.regs->si;
  m.regs->si = table;
  m.set_al(group);
  m.set_ah(anchor);
  if (!effect_call(m, position_defense_increase_sprite_grid_core)) return false;
  m.regs->si = si;
  return true;
}

// One step's four groups: each its pattern's tile words, at its anchor of this cycle.
bool build_step(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  m.regs->ds = kEffectTables;
  m.regs->si = kPatterns;
  std::uint8_t position = m.rd8(ss, kPatternPosition);
  if (position == kCycle) {
    position = 0;
    m.wr8(ss, kAnchorBase, static_cast<std::uint8_t>(m.rd8(ss, kAnchorBase) + 4));
  }
  m.wr8(ss, kPatternPosition, static_cast<std::uint8_t>(position + 1));
  m.regs->si = static_cast<std::uint16_t>(m.regs->si + 4 * position);
  for (std::uint8_t group = 0; group < kGroups; ++group) {
    const auto at = static_cast<std::uint16_t>(m.regs->si + group);
    m.set_al(group);
    m.set_ah(m.rd8(m.regs->ds, at));
    if (!effect_call(m, prepare_defense_increase_sprites_core)) return false;
    const std::uint8_t pattern = m.rd8(m.regs->ds, at);
    const std::uint8_t anchor =
        pattern == 0xFF ? kSpareAnchor
                        : static_cast<std::uint8_t>(group + m.rd8(ss, kAnchorBase));
    if (!place_group(m, group, anchor, kAnchors)) return false;
  }
  return send_effect_tables(m, kSprites);
}

}  // namespace

void prepare_defense_increase_sprites_core(Machine& m) {
  const std::uint8_t group = m.al();
  object_sprites_core(m, kGroupWords);
  m.regs->ax = static_cast<std::uint16_t>(group * kGroupSprites);
}

void position_defense_increase_sprite_grid_core(Machine& m) {
  object_grid_core(m, kGroupGrid);
  m.set_al(m.rd8(m.regs->ss, kGridLeft));
}

void play_defense_increase_animation_core(Machine& m) {
  AnimationScope scope(m, kDefenseIncreaseAddress);
  computed::save_registers(m);
  computed::push(m, m.regs->ds);
  computed::push(m, m.regs->es);
  computed::push(m, m.regs->ss);
  if (!load_defense_graphics(m)) return scope.close();
  const std::uint16_t ss = m.regs->ss;
  for (const std::uint16_t at : {kWaitCounter, kStepNumber, kPatternPosition, kAnchorBase}) {
    m.wr8(ss, at, 0);
  }
  for (;;) {
    if (!build_step(m)) return scope.close();
    sequence_wait(m, kFrameLimit, false);
    const std::optional<std::uint8_t> next = end_step(m, kLastStep, ss);
    if (!next) break;
    if ((*next == 1 || *next == 14 || *next == 28 || *next == 42) && !effect_sound(m, kSound)) {
      return scope.close();
    }
  }
  // The closing frame places group 0 once more, then shows no sprite.
  if (!place_group(m, 0, kClosingAnchor, kClosingAnchors) || !send_effect_tables(m, 0)) {
    return scope.close();
  }
  present_effect_frame(m);
  menu_restore(m);
  scope.close();
}

TAMROK_EFFECT_NEAR_NATIVE(prepare_defense_increase_sprites)
TAMROK_EFFECT_NEAR_NATIVE(position_defense_increase_sprite_grid)
TAMROK_EFFECT_FAR_NATIVE(play_defense_increase_animation)

}  // namespace tamrok::game
