// Battle screens, bank 0x36: the damage meter, through which every change of an actor's hit
// points passes (the host's filter and event, the clamp to 0 and the maximum, the party boxes
// redrawn), and the flash and shake of a party member's hit.

#include <cstdint>

#include "game/routines/battle/battle_state.h"
#include "game/routines/battle_screens/battle_frame_internal.h"
#include "game/routines/battle_screens/battle_screens_internal.h"
#include "game/routines/battle_screens/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/story/sound_driver.h"
#include "game/runtime/computed.h"
#include "game/runtime/hooks.h"

namespace tamrok::game {

namespace frame_screens = battle_screens;

namespace battle_screens {

// Ports 0x10 and 0x11 scroll screen 0, and 0x12 and 0x13 scroll screen 1.
void write_scroll(Machine& m, const ScrollStep& step) {
  m.out8(0x10, step.x0);
  m.out8(0x11, step.y0);
  m.out8(0x12, step.x1);
  m.out8(0x13, step.y1);
}

}  // namespace battle_screens

namespace {

// Starts as the amount passed in and is replaced when the result reaches the maximum, so it then
// holds what the actor could really gain.
constexpr std::uint16_t kAppliedAmount = 0xDC0D;  // word
constexpr std::uint16_t kHpBefore = 0xDC0F;       // word
// Hits by these items skip the flash and shake but still count as actions.
constexpr std::uint8_t kUnshakenItems[] = {217, 238};
constexpr std::uint8_t kAllPartyBoxes = 15;
constexpr std::uint16_t kFlashSegment = 0x8000;
constexpr std::uint16_t kFlashPalette = 0x1828;
constexpr std::uint8_t kHitSound = 24;
constexpr int kShakePasses = 4;
// Party member m's sprite palette source, as the figures' set-up leaves it: offset, segment,
// palette number words and the variant byte.
constexpr std::uint16_t kFigureSourceOffsets = 0xD535;
// Each of the three word tables holds four entries, so they follow one another 8 bytes apart:
// 0xD535, 0xD53D, 0xD545 and then the variant bytes at 0xD54D.
constexpr std::uint16_t kFigureSourceSegments = 0xD53D;
constexpr std::uint16_t kFigurePaletteNumbers = 0xD545;
constexpr std::uint16_t kFigureVariants = 0xD54D;

// Actors 0-3 are the party; from 4 upwards a bit of the mask is set.
bool is_party(std::uint8_t actor) {
  return (actor & 0xFC) == 0;
}

}  // namespace

// Takes the amount in DX, positive for damage and negative for healing. The filter runs first, so
// the event, the stored amount and the meter step all see the same filtered value. The HP given to
// both hooks is the value before the change.
void set_battle_meter_target_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint8_t target = m.rd8(ss, kActionTarget);
  const std::uint16_t hp =
      m.rd16(ss, static_cast<std::uint16_t>(battle_actor_record(target) + kActorHp));
  const std::uint8_t actor = m.rd8(ss, kActionActor);
  m.regs->dx = static_cast<std::uint16_t>(
      hooks::filter(hooks::Value::battle_damage, m, m.regs->dx, {target, hp, actor}));
  hooks::emit(hooks::Event::battle_damage_dealt, m,
              {target, static_cast<std::int16_t>(m.regs->dx), hp});
  m.wr16(ss, frame_screens::kActionAmount, m.regs->dx);
  m.set_al(m.rd8(ss, kActionTarget));
  battle_meter_step_core(m);
}
void set_battle_meter_target(Machine& m) {
  set_battle_meter_target_core(m);
  // The near return is made only while CS is still this bank's segment; otherwise control has gone
  // elsewhere and the stack must not be popped here.
  if (m.regs->cs == frame_screens::kBattleScreensSegment) computed::near_return(m);
}

// Expects the actor in AL and the amount in DX. AL only decides whether the party effects run; the
// record to change comes from kActionTarget. DI, SI, BX and DX are given back at the end, but AX
// is not.
void battle_meter_step_core(Machine& m) {
  const emu::V30MZRegisters entry = *m.regs;
  const std::uint16_t ss = m.regs->ss;
  const std::uint16_t amount = m.regs->dx;
  m.wr16(ss, kAppliedAmount, amount);
  if (is_party(m.al())) {
    const std::uint8_t item = m.rd8(ss, kActionItem);
    if (item != kUnshakenItems[0] && item != kUnshakenItems[1]) {
      shake_screen_for_party_hit_core(m);
      // If control left the bank during the shake, the HP must stay untouched, so this stops
      // before the count and the write.
      if (m.regs->cs != frame_screens::kBattleScreensSegment) return;
    }
    m.wr8(ss, kEntryActionCount, static_cast<std::uint8_t>(m.rd8(ss, kEntryActionCount) + 1));
  }
  const std::uint8_t target = m.rd8(ss, kActionTarget);
  m.set_al(target);
  const std::uint16_t record = battle_actor_record(target);
  m.regs->si = record;
  const std::uint16_t before = m.rd16(ss, static_cast<std::uint16_t>(record + kActorHp));
  m.wr16(ss, kHpBefore, before);
  // A heal that takes the HP past 32,767 reads as a negative result and leaves 0, as damage past
  // the HP does; amounts from 0x8000 on heal.
  auto result = static_cast<std::uint16_t>(before - amount);
  // 100 HP with an amount of 130 gives 0xFFE2, whose top bit is set, so the result is 0. An amount
  // of 0xFFEC, which is -20, gives 120.
  if ((result & 0x8000) != 0) {
    result = 0;
  } else {
    const std::uint16_t maximum = m.rd16(ss, static_cast<std::uint16_t>(record + kActorMaxHp));
    m.regs->ax = maximum;
    if (result >= maximum) {
      // With 100 HP, a maximum of 110 and an amount of -20, the result is capped at 110 and the
      // applied amount becomes 10. A capped heal is thus stored as a positive number, unlike the
      // negative amount passed in.
      m.regs->ax = static_cast<std::uint16_t>(maximum - before);
      m.wr16(ss, kAppliedAmount, m.regs->ax);
      result = maximum;
    }
  }
  BattleActorState(m, record).write_hp(result);
  m.regs->bx = result;
  // The HP is written before this redraw so that the boxes show the new value. The registers are
  // then put back except the flags, which are carried over from the drawing.
  const emu::V30MZRegisters around = *m.regs;
  m.set_dl(kAllPartyBoxes);
  draw_battle_skill_list_core(m);
  const std::uint16_t flags = m.regs->flags;
  *m.regs = around;
  m.regs->flags = flags;
  m.regs->di = entry.di;
  m.regs->si = entry.si;
  m.regs->bx = entry.bx;
  m.regs->dx = entry.dx;
}
void battle_meter_step(Machine& m) {
  battle_meter_step_core(m);
  if (m.regs->cs == frame_screens::kBattleScreensSegment) computed::near_return(m);
}

// Loads a flash palette, shakes the screen for sixteen frames and then restores the figure's own
// palette. The event scope stays open for the whole effect.
void shake_screen_for_party_hit_core(Machine& m) {
  auto scope = hooks::EventScope::open(m, hooks::Event::party_hit_shake, {1, 0, 0}, {0, 0, 0});
  frame_screens::keeping_registers(m, [&m] {
    const std::uint16_t ss = m.regs->ss;
    const std::uint8_t target = m.rd8(ss, kActionTarget);
    // Party member 2 uses palette 10; a target outside the party uses 11.
    m.regs->ax = is_party(target) ? static_cast<std::uint16_t>(target + 8) : 11;
    m.regs->cx = 1;
    m.regs->ds = kFlashSegment;
    m.regs->si = kFlashPalette;
    m.regs->di = frame_screens::kWorkingPalettes;
    // A false result means the library call did not come back to this code, so the rest of the
    // effect is dropped.
    if (!frame_screens::library(m, copy_palettes_core)) return;
    play_sound_effect_core(m, kHitSound);
    for (int pass = 0; pass < kShakePasses; ++pass) {
      for (int step = 0; step < 4; ++step) {
        frame_screens::write_scroll(m, frame_screens::kDiagonalShake[step]);
        frame_screens::wait_one_frame(m);
        // The copy above only fills the working palettes; the colours reach the display here,
        // after the first frame wait of each pass.
        if (step == 0 && !frame_screens::library(m, dma_palettes_core)) return;
      }
      frame_screens::write_scroll(m, frame_screens::kRestScroll);
    }
    m.regs->bx = static_cast<std::uint16_t>(2 * target);
    // Variants lie 32 bytes apart, the size of one 16-colour palette, so variant 2 starts 64 bytes
    // after the figure's base offset. The add goes through the helper so that the flags are set as
    // well.
    m.regs->si = computed::add<std::uint16_t>(
        m, m.rd16(ss, static_cast<std::uint16_t>(kFigureSourceOffsets + 2 * target)),
        static_cast<std::uint16_t>(32 *
                                   m.rd8(ss, static_cast<std::uint16_t>(kFigureVariants + target))),
        0);
    m.regs->ds = m.rd16(ss, static_cast<std::uint16_t>(kFigureSourceSegments + 2 * target));
    m.regs->ax = m.rd16(ss, static_cast<std::uint16_t>(kFigurePaletteNumbers + 2 * target));
    m.regs->cx = 1;
    m.regs->di = frame_screens::kWorkingPalettes;
    // The copy has to succeed before the transfer, or the flash colours would be sent again.
    if (!frame_screens::library(m, copy_palettes_core) ||
        !frame_screens::library(m, dma_palettes_core))
      return;
    frame_screens::write_scroll(m, frame_screens::kRestScroll);
  });
}
void shake_screen_for_party_hit(Machine& m) {
  shake_screen_for_party_hit_core(m);
  if (m.regs->cs == frame_screens::kBattleScreensSegment) computed::near_return(m);
}

}  // namespace tamrok::game
