// The damage meter and the party-hit shake against their stand-ins (or the game's code with
// TAMROK_TEST_ROM): damage and heals at the clamps, the unshaken items, enemy targets, the
// amounts read signed; and as the host sees them: a filter that cancels the change, a veto of
// the lowered HP, the shake frame by frame and its closing event when cancelled.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/game_rig.h"
#include "game/rig/hook_recorder.h"
#include "game/routines/battle_screens/battle_frame_cases.h"
#include "game/routines/battle_screens/routines.h"

namespace tamrok::test::frame {
namespace {

using game::hooks::Event;
using game::hooks::Value;
using game::hooks::VB;

// The first entry takes the amount through the damage filter and the dealt event before it reaches
// the step. The second enters at the step itself, where just the shake and the HP write remain.
constexpr std::uint32_t kMeterTarget = 0x364FB1;
constexpr std::uint32_t kMeterStep = 0x364F43;
constexpr std::uint32_t kShake = 0x362B62;
constexpr std::uint8_t kActing = 2;

struct Hit {
  std::uint8_t target;
  std::uint16_t hp, max_hp, amount;
  std::uint8_t item = 1;
  std::uint8_t shaken_for = 0xFF;  // AL at the meter step's entry (0xFF: the target)
};

void put_hit(emu::Wsc& wsc, const Hit& h) {
  // An enemy needs its actor set up first; the HP and maximum are then written again below,
  // straight into the record that both kinds of target have.
  if (h.target >= 4) w::put_actor(wsc, h.target, {.hp = h.hp, .max_hp = h.max_hp, .monster = 9});
  const std::uint16_t record = game::battle_actor_record(h.target);
  // HP and maximum are 16-bit values stored low byte first, at offsets 3 and 5 of the record.
  wsc.ram[record + 3] = static_cast<std::uint8_t>(h.hp);
  wsc.ram[record + 4] = static_cast<std::uint8_t>(h.hp >> 8);
  wsc.ram[record + 5] = static_cast<std::uint8_t>(h.max_hp);
  wsc.ram[record + 6] = static_cast<std::uint8_t>(h.max_hp >> 8);
  wsc.ram[0xDBFF] = h.target;
  wsc.ram[0xDBFE] = kActing;
  wsc.ram[0xDBFC] = h.item;
  wsc.ram[0xDBF7] = 3;
  wsc.cpu.dx = h.amount;
  // The 0x5A in AH is there to show that the step looks at AL alone.
  if (h.shaken_for != 0xFF) wsc.cpu.ax = static_cast<std::uint16_t>(0x5A00 | h.shaken_for);
}

// The result the meter writes: 0 past the HP or past 32,767, the maximum at most.
std::uint16_t clamped(const Hit& h) {
  // The subtraction wraps at 16 bits, and a negative amount heals. 101 - 500 gives 0xFE71, whose
  // top bit is set, so the result is 0. 102 - 0xFC00 gives 1126, which is cut to the maximum of
  // 999. 100 - 0x8044 gives 0x8020 and so also ends at 0.
  const auto r = static_cast<std::uint16_t>(h.hp - h.amount);
  if (r & 0x8000) return 0;
  return r >= h.max_hp ? h.max_hp : r;
}

// The event comes in a pair, first argument 1 when the shake starts and 0 when it ends.
std::vector<ExpectedHook> shake_hooks() {
  const int shake = static_cast<int>(Event::party_hit_shake);
  return {{Kind::event, shake, {1, 0, 0}}, {Kind::event, shake, {0, 0, 0}}};
}

// What the step fires: the shake for a party member hit by a shaking item, the veto of a lower HP.
std::vector<ExpectedHook> step_hooks(const Hit& h) {
  std::vector<ExpectedHook> hooks;
  const std::uint8_t shaken_for = h.shaken_for == 0xFF ? h.target : h.shaken_for;
  // The comparison is unsigned, so an AL of 0xFC counts as no party member. Items 217 and 238
  // leave out the shake but not the HP change.
  if (shaken_for < 4 && h.item != 217 && h.item != 238) hooks = shake_hooks();
  const std::uint16_t result = clamped(h);
  // The veto is asked after the shake, and just when the HP would fall; a heal or an unchanged HP
  // is written without asking. The middle argument, 3, matches the HP's offset in the record.
  if (result < h.hp) {
    hooks.push_back({Kind::veto, static_cast<int>(VB::battle_actor_write), {h.target, 3, result}});
  }
  return hooks;
}

TEST(DamageMeterAgainstRom, SetTarget) {
  struct Case {
    const char* what;
    Hit hit;
  };
  // The pairs sit on both sides of a limit: 90 + 909 reaches 999 exactly, 90 + 908 stops at 998,
  // and items 216 and 239 border the two that do not shake.
  const std::vector<Case> cases = {
      {"damage past the HP", {1, 101, 999, 500}},
      {"damage to exactly 0", {0, 50, 999, 50}},
      {"heal past the maximum", {2, 102, 999, 0xFC00}},
      {"heal to exactly the maximum", {3, 90, 999, static_cast<std::uint16_t>(-909)}},
      {"heal to one below the maximum", {3, 90, 999, static_cast<std::uint16_t>(-908)}},
      {"item 217: no shake", {0, 100, 999, 10, 217}},
      {"item 238: no shake", {1, 100, 999, 10, 238}},
      {"item 216 shakes", {1, 100, 999, 10, 216}},
      {"item 239 shakes", {1, 100, 999, 10, 239}},
      {"an enemy healed by 0xFFF6", {5, 300, 300, 0xFFF6}},
      {"an enemy damaged", {30, 300, 400, 299}},
      {"HP 100 and 0x8044: read as a heal past 32,767", {2, 100, 999, 0x8044}},
      {"no change", {0, 77, 999, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const Hit h = k.hit;
    DiffCase c = frame_case(
        kMeterTarget, [h](emu::Wsc& wsc) { put_hit(wsc, h); }, true);
    // The order matters: the filter sees the amount first, then the dealt event reports it, then
    // come the step's own hooks. The event's amount is signed, so 0xFFF6 arrives as -10 and 0x8044
    // as -32,700, even though the latter leaves the HP at 0.
    c.hooks = {{Kind::value, static_cast<int>(Value::battle_damage), {h.target, h.hp, kActing}},
               {Kind::event,
                static_cast<int>(Event::battle_damage_dealt),
                {h.target, static_cast<std::int16_t>(h.amount), h.hp}}};
    for (const ExpectedHook& e : step_hooks(h)) c.hooks.push_back(e);
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(DamageMeterAgainstRom, StepShakesForAlNotTheTarget) {
  struct Case {
    const char* what;
    Hit hit;
  };
  // AL decides who is shaken, while 0xDBFF decides whose HP changes, so the two are set apart
  // here. In the last case 0xFFFF heals by 1, from 100 to 101: the shake runs but no veto is
  // asked.
  const std::vector<Case> cases = {
      {"AL 4, a party target: no shake, no count", {0, 100, 999, 30, 1, 4}},
      {"AL 3, an enemy target: shaken with palette 11", {6, 100, 200, 30, 1, 3}},
      {"AL 0xFC", {1, 100, 999, 30, 1, 0xFC}},
      {"AL 0", {1, 100, 999, 0xFFFF, 1, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const Hit h = k.hit;
    DiffCase c = frame_case(
        kMeterStep, [h](emu::Wsc& wsc) { put_hit(wsc, h); }, true);
    // Entering at the step passes by the filter and the dealt event, so neither is expected.
    c.hooks = step_hooks(h);
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(ScreenShakesAgainstRom, EachShake) {
  for (const std::uint32_t address : {0x364AD4u, 0x364B38u, 0x364BC8u}) {
    SCOPED_TRACE(address);
    TAMROK_EXPECT_SAME_AS_ROM(frame_case(address, {}, true));
  }
}

TEST(DamageMeterAgainstRom, Shake) {
  // Targets 4 and 9 shake as well: the routine does not check for a party member, which is left to
  // the step that calls it. `target & 3` keeps the status write inside the four party records.
  for (const std::uint8_t target : {0, 1, 2, 3, 4, 9}) {
    SCOPED_TRACE("target " + std::to_string(target));
    DiffCase c = frame_case(
        kShake,
        [target](emu::Wsc& wsc) {
          wsc.ram[0xDBFF] = target;
          wsc.ram[0xD71A + 32 * (target & 3) + 2] = 0x02;  // out of action: no other palette
        },
        true);
    c.hooks = shake_hooks();
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// --- As the host sees them ---

struct MeterRig {
  // The meter runs the shake as part of its work, so both rows are installed. The rig has to be
  // declared before the recorder, because members are built in this order and the recorder needs
  // the rig's session.
  screens::WindowRig r{{w::row_at(kMeterTarget), w::row_at(kShake)}};
  HookRecorder recorder{r.session()};
  MeterRig(const Hit& h) {
    frame_state(r.wsc());
    put_hit(r.wsc(), h);
  }
  std::uint16_t ram16(std::uint16_t at) { return r.rig.ram16(at); }
};

TEST(DamageMeter, FilterReturningZeroKeepsTheHp) {
  MeterRig m({1, 101, 999, 40});
  auto filter = m.r.session().registry.subscribe(
      Value::battle_damage, [](game::Machine&, int, const game::hooks::Args&) { return 0; });
  ASSERT_TRUE(m.r.call_near(kMeterTarget));
  // Member 1's record starts 32 bytes after 0xD71A. With the amount filtered to 0, both noted
  // amounts are 0 and 0xDC0F holds the unchanged HP.
  EXPECT_EQ(m.ram16(0xD71A + 32 + 3), 101);
  EXPECT_EQ(m.ram16(0xDC0B), 0);
  EXPECT_EQ(m.ram16(0xDC0D), 0);
  EXPECT_EQ(m.ram16(0xDC0F), 101);
  EXPECT_EQ(m.r.wsc().cpu.dx, 0);  // DX comes back as the filter left it
  const auto dealt = m.recorder.events(Event::battle_damage_dealt);
  // A cancelled change is still reported, with an amount of 0.
  ASSERT_EQ(dealt.size(), 1u);
  EXPECT_EQ(dealt[0].args.b, 0);
}

TEST(DamageMeter, VetoedDamageKeepsTheHpButNotesTheAmounts) {
  MeterRig m({2, 120, 999, 50});
  std::vector<game::hooks::Args> asked;
  auto veto = m.r.session().registry.subscribe(
      VB::battle_actor_write, [&asked](game::Machine&, int, const game::hooks::Args& a) {
        asked.push_back(a);
        return false;
      });
  ASSERT_TRUE(m.r.call_near(kMeterTarget));
  EXPECT_EQ(m.ram16(0xD71A + 64 + 3), 120);
  // The veto stops the HP write alone: the amounts are noted as if the 50 had been dealt.
  EXPECT_EQ(m.ram16(0xDC0B), 50);
  EXPECT_EQ(m.ram16(0xDC0D), 50);
  EXPECT_EQ(m.ram16(0xDC0F), 120);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].a, 2);
  // The veto is shown the HP that would be written, 120 - 50 = 70, not the amount.
  EXPECT_EQ(asked[0].c, 70);
  // The count starts at 3 in `put_hit` and goes up although the damage was refused.
  EXPECT_EQ(m.r.wsc().ram[0xDBF7], 4);
}

// The scroll ports and the hardware colour of the watched palette at each frame wait.
struct ShakeFrame {
  std::uint8_t x0, y0, x1, y1;
  std::uint16_t shown;
};
// A routine's handler is a plain function without room for a context, so the list to fill and the
// palette to watch are passed through globals. The list pointer is set just while `record_shake`
// runs.
std::vector<ShakeFrame>* g_frames = nullptr;
int g_palette = 0;

// Stands in for the frame wait: it notes what the display would show at that moment and returns to
// the far caller at once, so no real frame has to pass.
void recording_wait(game::Machine& m) {
  const auto shown =
      static_cast<std::uint16_t>(m.rd16(0, static_cast<std::uint16_t>(0xFE00 + 32 * g_palette)));
  g_frames->push_back({m.in8(0x10), m.in8(0x11), m.in8(0x12), m.in8(0x13), shown});
  game::computed::far_return(m);
}

// Runs the shake at `address` (far unless `near`) on the frame cartridge with the recording
// frame wait; the frames it waited.
std::vector<ShakeFrame> record_shake(GameRig& rig, std::uint32_t address, bool near) {
  std::vector<ShakeFrame> frames;
  g_frames = &frames;
  rig.install({game::Routine{"recording_wait", 0x340009, 0, recording_wait, 0, 0, 0, 0, 0},
               w::row_at(address)});
  emu::Wsc& wsc = rig.wsc();
  const auto offset = static_cast<std::uint16_t>(address);
  // The party shake returns near, so it is called through the driver in its own segment, with the
  // offset placed in the driver's target word. The screen shakes return far and need the other
  // entry.
  if (near) {
    rig.set_ram16(w::kDriverTarget, offset);
    wsc.cpu.cs = 0x6000;
    wsc.cpu.ip = static_cast<std::uint16_t>(w::kDriver);
  } else {
    start_battle_far_call(wsc, offset);
  }
  wsc.ram[w::kDriverDone] = 0;
  wsc.cpu.ss = 0;
  wsc.cpu.sp = w::kStack;
  const bool returned =
      rig.run_until([&rig] { return rig.ram8(w::kDriverDone) == 1; }, 5, "the shake");
  // The pointer is cleared before the local list goes out of scope. The check below is an EXPECT
  // because an ASSERT cannot be used in a function that returns a value.
  g_frames = nullptr;
  EXPECT_TRUE(returned);
  return frames;
}

// `shown` is left out on purpose: in the recorded frames it is a colour, while some expected
// frames use it as a yes-or-no mark.
void expect_scroll(const ShakeFrame& got, const ShakeFrame& want) {
  EXPECT_EQ(got.x0, want.x0);
  EXPECT_EQ(got.y0, want.y0);
  EXPECT_EQ(got.x1, want.x1);
  EXPECT_EQ(got.y1, want.y1);
}

// The resting scroll is 8, 0 for the first pair and 0, 4 for the second. The shakes move around
// these values and have to restore them.
void expect_rest(emu::Wsc& wsc) {
  EXPECT_EQ(wsc.in8(0x10), 8);
  EXPECT_EQ(wsc.in8(0x11), 0);
  EXPECT_EQ(wsc.in8(0x12), 0);
  EXPECT_EQ(wsc.in8(0x13), 4);
}

TEST(DamageMeter, ShakeFrameByFrame) {
  GameRig rig(frame_rom());
  frame_state(rig.wsc());
  // A party member's figure uses palette 8 plus its number, so member 1 is watched at 9.
  g_palette = 9;
  rig.wsc().ram[0xDBFF] = 1;
  rig.wsc().ram[0xD71A + 32 + 2] = 0x02;
  rig.wsc().cpu.ax = 0x1234;
  rig.wsc().cpu.bp = 0x4321;
  const std::vector<ShakeFrame> frames = record_shake(rig, kShake, true);
  // The offsets from rest are +3, -3, +4 and -4, wrapping below zero, so 0xFD is -3. The last port
  // goes one further on the negative steps: from 4 it reads 7, 0, 8 and 0xFF. Sixteen frames are
  // four rounds of these steps.
  const ShakeFrame steps[] = {
      {11, 3, 3, 7}, {5, 0xFD, 0xFD, 0}, {12, 4, 4, 8}, {4, 0xFC, 0xFC, 0xFF}};
  ASSERT_EQ(frames.size(), 16u);
  const std::uint16_t before = frames[0].shown;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    expect_scroll(frames[i], steps[i % 4]);
    // The flash shows from the first upload, after the first frame.
    EXPECT_EQ(frames[i].shown, i == 0 ? before : flash_colour(0));
  }
  // Without this the colour checks in the loop would also pass if the flash had been on screen
  // from the start.
  EXPECT_NE(before, flash_colour(0));
  // Member 1's own palette again (variant 1, whatever its status), uploaded.
  const auto own = static_cast<std::uint16_t>(0x0C00 + 0x100 + 32 * 1);
  // 0xC400 is the working copy and 0xFE00 the displayed palette; checking both shows that the
  // restored colours were uploaded too.
  EXPECT_EQ(rig.ram16(0xC400 + 32 * 9), figure_colour(own));
  EXPECT_EQ(rig.ram16(0xFE00 + 32 * 9), figure_colour(own));
  expect_rest(rig.wsc());
  EXPECT_EQ(rig.wsc().cpu.ax, 0x1234);
  EXPECT_EQ(rig.wsc().cpu.bp, 0x4321);
}

TEST(ScreenShakes, FrameByFrame) {
  struct Case {
    const char* what;
    std::uint32_t address;
    std::vector<ShakeFrame> frames;  // scroll only; `shown` is whether the upload preceded it
  };
  const std::vector<ShakeFrame> diagonal = {
      {11, 3, 3, 7, 0}, {5, 0xFD, 0xFD, 0, 1}, {12, 4, 4, 8, 1}, {4, 0xFC, 0xFC, 0xFF, 1}};
  // Sideways, the second port stays at 0 and the fourth alternates between 4 and 3, dropping by
  // one on the negative steps just as it does in the diagonal shake.
  const std::vector<ShakeFrame> horizontal = {
      {11, 0, 3, 4, 0}, {5, 0, 0xFD, 3, 1}, {12, 0, 4, 4, 1}, {4, 0, 0xFC, 3, 1}};
  // A repeated shake runs its four steps twice. The marks become 0, 1, 1, 1 and then 1, 1, 1, 1,
  // since the display keeps the first pass's upload.
  auto twice = [](std::vector<ShakeFrame> pass) {
    std::vector<ShakeFrame> all = pass;
    all.insert(all.end(), pass.begin(), pass.end());
    all[pass.size()].shown = 1;  // the first pass has uploaded them already
    return all;
  };
  // The single shake begins at the -3 step, so it has three frames instead of four, and no upload
  // shows in them.
  const std::vector<Case> cases = {
      {"once diagonally",
       0x364AD4,
       {{5, 0xFD, 0xFD, 0, 0}, {12, 4, 4, 8, 0}, {4, 0xFC, 0xFC, 0xFF, 0}}},
      {"repeated diagonally", 0x364B38, twice(diagonal)},
      {"repeated horizontally", 0x364BC8, twice(horizontal)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    GameRig rig(frame_rom());
    frame_state(rig.wsc());
    g_palette = 0;
    rig.wsc().cpu.cx = 0x7777;
    const std::uint16_t shown_before = rig.ram16(0xFE00);
    const std::vector<ShakeFrame> frames = record_shake(rig, k.address, false);
    ASSERT_EQ(frames.size(), k.frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
      SCOPED_TRACE("frame " + std::to_string(i));
      expect_scroll(frames[i], k.frames[i]);
      // The working palettes reach the display after a pass's first frame, where it has one.
      EXPECT_EQ(frames[i].shown != shown_before, k.frames[i].shown == 1);
    }
    expect_rest(rig.wsc());
    EXPECT_EQ(rig.wsc().cpu.cx, 0x7777);
  }
}

TEST(DamageMeter, CancelledShakeStillClosesItsEvent) {
  screens::WindowRig r({w::row_at(kShake)});
  frame_state(r.wsc());
  HookRecorder recorder(r.session());
  r.wsc().ram[0xDBFF] = 0;
  // The call is set up by hand, without `record_shake`, because the shake must be left waiting in
  // the middle and not run to its return.
  r.rig.set_ram16(w::kDriverTarget, static_cast<std::uint16_t>(kShake));
  r.wsc().cpu.cs = 0x6000;
  r.wsc().cpu.ip = static_cast<std::uint16_t>(w::kDriver);
  r.wsc().cpu.ss = 0;
  r.wsc().cpu.sp = w::kStack;
  r.wsc().cpu.set_flag(emu::V30MZ::kIF, true);
  // Four frames are too few for the sixteen the shake waits, so just the opening event has been
  // recorded when it is cancelled.
  r.rig.run_frames(4);
  ASSERT_EQ(recorder.count(Event::party_hit_shake), 1) << recorder.describe();
  // Starting a new generation drops the waiting shake. Its closing event has to fire even so, or a
  // host that reacted to the opening one would never learn that the shake is over.
  r.session().new_generation();
  const auto events = recorder.events(Event::party_hit_shake);
  ASSERT_EQ(events.size(), 2u) << recorder.describe();
  EXPECT_EQ(events[0].args.a, 1);
  EXPECT_EQ(events[1].args.a, 0);
}

}  // namespace
}  // namespace tamrok::test::frame
