// Cell entry, bank 0x35 (0x35098B): after a completed step, the cell under the player queues its
// step-on event, rolls for an encounter, slides the player on along a sliding floor or hurts the
// party on a damage floor. The step counter makes each of them happen once per completed step.

#include <algorithm>

#include "game/routines/field/encounters/routines.h"
#include "game/routines/field/field_actions/routines.h"
#include "game/routines/field/field_frame/routines.h"
#include "game/routines/field/field_map/routines.h"
#include "game/routines/field/field_walk/routines.h"
#include "game/routines/story/sound_driver.h"
#include "game/runtime/computed.h"
#include "game/runtime/hooks.h"

namespace tamrok::game {

namespace {

constexpr std::uint16_t kFieldSegment = 0x5000;
constexpr std::uint16_t kSoundSegment = 0xD000;
constexpr std::uint16_t kFacing = 0xC810;
constexpr std::uint16_t kEventPending = 0xC825;
constexpr std::uint16_t kEventNumber = 0xC826;
constexpr std::uint16_t kEventArgument = 0xC827;
constexpr std::uint16_t kTravelMode = 0xD0D6;
constexpr std::uint16_t kPosition = 0xD0DD;  // x low, y high
constexpr std::uint16_t kPendingStep = 0xD515;
constexpr std::uint16_t kPose = 0xD521;
constexpr std::uint16_t kDamageLatch = 0xD529;
constexpr std::uint16_t kStepCounter = 0xD52A;
constexpr std::uint16_t kMembers = 0xD000;
constexpr std::uint16_t kMemberSize = 31;
constexpr int kPartySize = 4;
// ROM tables of bank 0x35.
constexpr std::uint16_t kPoses = 0x0977;
constexpr std::uint16_t kStepDeltas = 0x097B;
constexpr std::uint16_t kSlideBlocks = 0x0ABB;  // the steps that hold a slide back
constexpr std::uint8_t kSlidingTravelMode = 3;
constexpr std::uint8_t kDamageSound = 24;

std::uint16_t add_bytewise(std::uint16_t a, std::uint16_t b) {
  return static_cast<std::uint16_t>(((a + b) & 0x00FF) | ((a & 0xFF00) + (b & 0xFF00)));
}

void queue_event(Machine& m, std::uint8_t code, std::uint8_t argument) {
  const std::uint16_t ss = m.regs->ss;
  m.wr8(ss, kEventNumber, code);
  m.wr8(ss, kEventArgument, argument);
  m.wr8(ss, kEventPending, 1);
}

// The sliding floor carries the player one more step toward `k` unless the step under way
// pushes against it or someone stands in the way.
void slide(Machine& m, std::uint8_t k) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint16_t blocks =
      m.rd16(kFieldSegment, static_cast<std::uint16_t>(kSlideBlocks + 2 * k));
  if ((blocks & m.rd16(ss, kPendingStep)) != 0) return;
  m.wr8(ss, kFacing, k);
  m.wr8(ss, kPose, m.rd8(kFieldSegment, static_cast<std::uint16_t>(kPoses + k)));
  test_adjacent_npc_cell_core(m);
  if ((m.regs->flags & emu::V30MZ::kZF) == 0) return;
  const std::uint8_t mode = m.rd8(ss, kTravelMode);
  m.wr8(ss, kTravelMode, kSlidingTravelMode);
  const std::uint16_t delta =
      m.rd16(kFieldSegment, static_cast<std::uint16_t>(kStepDeltas + 2 * k));
  m.regs->bx = add_bytewise(m.rd16(ss, kPosition), delta);
  m.regs->cx = delta;
  prepare_player_scroll_core(m);
  m.wr8(ss, kTravelMode, mode);
}

// A damage floor of strength 1-3: every member standing (neither dead nor stone) loses the
// filtered damage but keeps at least 1 HP; the sound plays even when nothing is lost.
void hurt_party(Machine& m, std::uint8_t strength) {
  const std::uint16_t ss = m.regs->ss;
  auto audio =
      hooks::EventScope::open(m, hooks::Event::audio_context,
                              {static_cast<int>(hooks::AudioContext::cell_entry), 0, 0}, {0, 0, 0});
  m.wr8(ss, kDamageLatch, 1);
  // tamrok: the host's answer is clamped to 0-0xFFFF, the range of an HP word, before it is
  // applied; a negative answer would otherwise heal and a huge one wrap.
  const int filtered = hooks::filter(hooks::Value::field_damage, m, strength, {0, 0, 0});
  const auto damage = static_cast<std::uint16_t>(std::clamp(filtered, 0, 0xFFFF));
  if (damage != 0) {
    for (int i = 0; i < kPartySize; ++i) {
      const auto member = static_cast<std::uint16_t>(kMembers + kMemberSize * i);
      if ((m.rd8(ss, member) & 0x03) != 0) continue;
      const auto hp_at = static_cast<std::uint16_t>(member + 6);
      const std::uint16_t hp = m.rd16(ss, hp_at);
      m.wr16(ss, hp_at, hp > damage ? static_cast<std::uint16_t>(hp - damage) : 1);
    }
  }
  const std::uint16_t cs = m.regs->cs;
  m.regs->cs = kSoundSegment;
  m.regs->ax = kDamageSound;
  play_sound_effect_entry_core(m);
  m.regs->cs = cs;
  audio.dismiss();
  hooks::emit(hooks::Event::audio_context, m, {0, 0, 0});
}

void enter_cell(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  const auto cell = [&] {
    const std::uint16_t position = m.rd16(ss, kPosition);
    return map_tile_flags_word_core(m, static_cast<std::uint8_t>(position),
                                    static_cast<std::uint8_t>(position >> 8));
  };
  const bool stepped = m.rd8(ss, kStepCounter) != 0;
  std::uint16_t w = cell();
  if ((w & 0x8000) != 0) {
    if (stepped) {
      queue_event(m, static_cast<std::uint8_t>((w >> 8) & 0x3F), static_cast<std::uint8_t>(w));
    }
    return;
  }
  if ((w & 0x6000) != 0) return;
  w = cell();
  const auto zone = static_cast<std::uint8_t>((w >> 6) & 3);
  if (stepped && (w & 0xB000) == 0 && zone != 0) {
    m.set_al(static_cast<std::uint8_t>(zone - 1));
    m.set_ah(static_cast<std::uint8_t>((w & 0x4F00) >> 8));
    roll_field_encounter_core(m);
  }
  if (m.rd8(ss, kTravelMode) != 0) return;
  const auto k = static_cast<std::uint8_t>((w >> 8) & 3);
  if ((w & 0x0400) != 0) {
    slide(m, k);
    return;
  }
  if (k != 0 && stepped && m.rd8(ss, kDamageLatch) == 0) hurt_party(m, k);
}

}  // namespace

void process_player_cell_entry_core(Machine& m) {
  const KeptRegisters kept = KeptRegisters::of(m);
  m.regs->ax = 0;
  m.regs->ds = 0;
  enter_cell(m);
  m.regs->ax = 0;
  m.wr8(m.regs->ss, kStepCounter, 0);
  kept.restore(m);
}

void process_player_cell(Machine& m) {
  process_player_cell_entry_core(m);
  computed::near_return(m);
}

}  // namespace tamrok::game
