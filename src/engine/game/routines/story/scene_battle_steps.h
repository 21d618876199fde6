#pragma once

// What the scene commands that start a battle, and those that play longer sequences of their own,
// share: the cartridge's counted loop with its counter on the stack, the battle request words,
// and the far call of the battle engine with the two ways it can come back.

#include <cstdint>

#include "game/routines/battle/routines.h"
#include "game/routines/field/encounters/routines.h"
#include "game/routines/field/field_loading/routines.h"
#include "game/routines/field/field_state/routines.h"
#include "game/routines/story/scene_internal.h"

namespace tamrok::game::scene {
namespace {

inline constexpr std::uint16_t kBattleSegmentOfScenes = 0x6000;
inline constexpr std::uint16_t kBattleGroupWord = 0xC818;
inline constexpr std::uint16_t kMusicWanted = 0xC820;
inline constexpr std::uint16_t kMusicPlaying = 0xC822;
inline constexpr std::uint16_t kMapEffectPause = 0xD519;

// MOV CX, count; again: PUSH CX; pass; POP CX; LOOP again. CX = 0 afterwards; false as soon as a
// pass reports that a callee left through another CS.
template <class Pass>
[[nodiscard, maybe_unused]] bool pushed_loop(Machine& m, std::uint16_t count, Pass&& pass) {
  m.regs->cx = count;
  do {
    computed::push(m, m.regs->cx);
    if (!pass()) return false;
    m.regs->cx = computed::pop(m);
  } while (--m.regs->cx != 0);  // LOOP: no flags
  return true;
}

// The battle request: the group word through the segment `group_segment` names (DS where the
// routine finds it so), the formation set, and no debug menu nor fourth word.
[[maybe_unused]] inline void request_battle(Machine& m, std::uint16_t group_segment,
                                            std::uint16_t group, std::uint16_t formation) {
  const std::uint16_t ss = m.regs->ss;
  m.wr16(group_segment, kBattleGroupWord, group);
  m.wr16(ss, kBattleGroupWord + 2, formation);
  m.wr16(ss, kBattleGroupWord + 4, 0);
  m.wr16(ss, kBattleGroupWord + 6, 0);
}

// The far call of the battle engine (bank 0x36): true only when the battle ended normally and
// came back to CS = 0x6000. Otherwise the engine went on elsewhere (the wiped-out party's
// restart) and the command ends at once, leaving CS where the battle left it.
[[nodiscard, maybe_unused]] inline bool scene_battle(Machine& m) {
  const std::uint16_t caller = m.regs->cs;
  m.regs->cs = kBattleSegmentOfScenes;
  if (!run_battle_core(m) || m.regs->cs != kBattleSegmentOfScenes) return false;
  m.regs->cs = caller;
  return true;
}

}  // namespace
}  // namespace tamrok::game::scene
