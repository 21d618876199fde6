// The formation tab's member swap: the animation's phases and frame counts (20 + 16 + 16 + |dy| +
// 12 + 60), a key cutting it short in each phase, the swap that follows either way, the refusals,
// and the destination chooser's keys; run on the natives alone and against the stand-in.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/hook_recorder.h"
#include "game/routines/menus/field_menu/field_menu_cases.h"
#include "game/routines/menus/party/party_cases.h"
#include "game/routines/menus/party_swap/routines.h"

namespace tamrok::test {
namespace {

using emu::Wsc;
using game::hooks::Event;

constexpr std::uint32_t kSelectDestination = 0x344BB9;
constexpr std::uint32_t kSwapMembers = 0x344C77;
constexpr std::uint32_t kAnimate = 0x344D16;
constexpr std::uint32_t kWaitFrames = 0x344DF5;
constexpr std::uint32_t kSwapFrame = 0x344E09;

// A 16-bit count, low byte first; swap_state clears both bytes so that its value at the end is the
// number of frames waited.
constexpr std::uint16_t kVblankCount = 0xC80C;
constexpr std::uint16_t kSwapX = 0xD859;
constexpr std::uint16_t kSwapY = 0xD85A;
constexpr std::uint16_t kSwapPose = 0xD85B;
constexpr std::uint8_t kSpritesShown = 30;  // port 0x06 before the swap

std::vector<std::uint8_t> swap_rom() {
  // The assembled image is loaded on the first call and kept for the later ones; callers get what
  // cartridge_copy makes of it, not the kept image.
  static const std::vector<std::uint8_t> assembled = load_cartridge("party_swap_standins");
  return cartridge_copy(assembled);
}

// The translated routines the swap calls, installed on both sides.
std::vector<std::uint32_t> swap_callees() {
  return {0x340009, 0x34005C, 0x34075B, 0x34078A, 0x340839, 0x341F5A, 0x343B45, 0x343B76, 0x344CB1,
          0x344CF9, 0x344E3D, 0x344EAA, 0x344F15, 0x3481E2, 0x34822A, 0x348262, 0x3DD434};
}

// Four members (status from `status`, 0xFF empty), named 0x10 + 4m, the formation's rows picked.
void swap_state(Wsc& wsc, std::array<std::uint8_t, 4> status, std::uint8_t first,
                std::uint8_t second) {
  for (int member = 0; member < 4; ++member) {
    party::Member record;
    record.status = status[member];
    // The first letter is the member's identity after a swap: member 2 gets 0x18, and
    // member_in_row turns that back into (0x18 - 0x10) / 4 = 2.
    record.name = {static_cast<std::uint8_t>(0x10 + 4 * member), 0x11, 0x12, 0x13};
    record.race = static_cast<std::uint8_t>(member);
    record.hp = static_cast<std::uint16_t>(50 + member);
    party::put_member(wsc, member, record);
  }
  wsc.ram[0xD0E3] = 0;  // the leader
  wsc.ram[0xD840] = first;
  wsc.ram[0xD842] = second;
  wsc.ram[0xD852] = 0;
  wsc.ram[0xD85C] = 0;
  wsc.ram[kVblankCount] = 0;
  wsc.ram[kVblankCount + 1] = 0;
  wsc.out8(0x06, kSpritesShown);
  menu::load_key_text(wsc, game::text_keys::append_party_swap_label_sprites_1, 0xE900,
                      {0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0xFF});
}

// Status 0 lets a member take part; the refusal cases use 1 for a dead member and 0xFF for an
// empty place.
constexpr std::array<std::uint8_t, 4> kAllWell = {0, 0, 0, 0};

// Keys held for one frame each, from frame 3 on, every other frame.
std::vector<KeyStep> presses(const std::vector<std::uint16_t>& keys) {
  std::vector<KeyStep> out;
  std::uint64_t frame = 3;
  for (const std::uint16_t k : keys) {
    out.push_back({frame, k});
    // The release between two presses makes the same key count as new again. Three keys are
    // pressed in frames 3, 5 and 7 and released in 4, 6 and 8.
    out.push_back({frame + 1, 0});
    frame += 2;
  }
  return out;
}

// The natives alone: the routine at `address` near called from the stand-in's caller, run frame
// by frame until it returns.
struct SwapRun {
  // Declared before the recorder, which is built from this rig's session; members are built in
  // this order and destroyed in reverse.
  GameRig rig{swap_rom()};
  HookRecorder hooks{rig.session(), false};
  int frames = 0;

  // Apart from CS and IP, the constructor writes no CPU register itself, so CX or SI given by
  // `setup` can serve as a routine's argument.
  SwapRun(std::uint32_t address, const std::function<void(Wsc&)>& setup,
          std::vector<KeyStep> keys) {
    std::vector<game::Routine> rows;
    // The five routines go in together whichever one is called, because the chooser goes on to the
    // swap and the swap to the animation.
    for (const std::uint32_t a :
         {kSelectDestination, kSwapMembers, kAnimate, kWaitFrames, kSwapFrame}) {
      rows.push_back(menu::row_at(a));
    }
    for (const std::uint32_t callee : swap_callees()) rows.push_back(menu::row_at(callee));
    rig.install(std::span<const game::Routine>(rows.data(), rows.size()));
    Wsc& wsc = rig.wsc();
    field_menu::base_state(wsc, setup);
    // The done mark: cleared here, and 1 once the called routine has come back to the caller.
    wsc.ram[0x3E00] = 0;
    // A near call takes only the offset, low byte first: 0x344D16 is stored as 0x16, 0x4D and its
    // bank 0x34 is dropped.
    wsc.ram[0x3E02] = static_cast<std::uint8_t>(address);
    wsc.ram[0x3E03] = static_cast<std::uint8_t>(address >> 8);
    wsc.cpu.cs = 0x4000;
    wsc.cpu.ip = 0xF800;
    rig.script_keys(std::move(keys));
    // The limit of 400 leaves room for the longest animation, 184 frames, after the chooser's
    // keys. A routine that hangs ends the loop with the mark still 0, which returned() reports as
    // false.
    while (rig.ram8(0x3E00) == 0 && frames < 400) {
      rig.run_frames(1);
      ++frames;
    }
  }
  bool returned() const { return rig.ram8(0x3E00) == 1; }
  // The frame waits the routine made: the VBlank handler counts one a frame.
  int waits() const { return rig.ram16(kVblankCount); }
  std::uint8_t ram(std::uint16_t address) const { return rig.ram8(address); }
  bool zero() { return (rig.cpu().flags & emu::V30MZ::kZF) != 0; }
  bool carry() { return (rig.cpu().flags & emu::V30MZ::kCF) != 0; }
  std::uint8_t sprites_shown() { return rig.wsc().in8(0x06); }
  // The member now in row `row`, by the first letter of its name.
  int member_in_row(int row) const {
    // The name starts one byte into the record, so this reads the letter that swap_state made from
    // the member's number.
    return (rig.ram8(static_cast<std::uint16_t>(game::member_record(row) + 1)) - 0x10) / 4;
  }
};

// --- The animation ---

struct AnimationCase {
  std::string what;
  std::uint8_t first, second;
  std::optional<std::uint64_t> key_frame;  // a key newly pressed in this frame
  int waits;                               // frames the animation takes
  std::uint8_t x, y, pose;                 // the moving sprite at the end
  bool waiting_phase;                      // cut short while waiting: sound 147, AL = 1
};

// Counting from frame 0, the walk between rows 0 and 3 has its phases at 0-19, 20-35, 36-51,
// 52-111, 112-123 and 124-183. A key in frame f ends the run after f + 1 waits. Frame 25 is the
// sixth step left, hence x 0x40 - 6; frame 60 is the ninth step of the walk, hence y 16 + 9 going
// down or 76 - 9 going up.
std::vector<AnimationCase> animation_cases() {
  // Row n starts at x 0x40, y 16 + 20n; the first member steps 16 pixels left.
  return {
      {"row 0 to row 3, no key", 0, 3, std::nullopt, 20 + 16 + 16 + 60 + 12 + 60, 0x30, 76, 6,
       false},
      {"row 3 to row 0, no key", 3, 0, std::nullopt, 20 + 16 + 16 + 60 + 12 + 60, 0x30, 16, 6,
       false},
      {"row 1 to row 2, no key", 1, 2, std::nullopt, 20 + 16 + 16 + 20 + 12 + 60, 0x30, 56, 6,
       false},
      {"row 2 to row 1, no key", 2, 1, std::nullopt, 20 + 16 + 16 + 20 + 12 + 60, 0x30, 36, 6,
       false},
      {"a key in the first wait", 0, 3, 5, 6, 0x40, 16, 4, true},
      {"a key while stepping left", 0, 3, 25, 26, 0x40 - 6, 16, 4, false},
      {"a key in the second wait", 0, 3, 40, 41, 0x30, 16, 4, true},
      {"a key while walking down", 0, 3, 60, 61, 0x30, 16 + 9, 0, false},
      {"a key while walking up", 3, 0, 60, 61, 0x30, 76 - 9, 2, false},
      {"a key in the wait on arrival", 0, 3, 115, 116, 0x30, 76, 6, true},
      {"a key while the label shows", 0, 3, 150, 151, 0x30, 76, 6, true},
  };
}

std::vector<KeyStep> key_at(std::optional<std::uint64_t> frame) {
  // An empty script lets the animation run its full length.
  if (!frame) return {};
  return {{*frame, Wsc::kKeyA}, {*frame + 1, 0}};
}

TEST(PartySwapAnimation, PhasesFrameCountsAndTheSkip) {
  for (const AnimationCase& k : animation_cases()) {
    SwapRun run(
        kAnimate, [&](Wsc& wsc) { swap_state(wsc, kAllWell, k.first, k.second); },
        key_at(k.key_frame));
    ASSERT_TRUE(run.returned()) << k.what << ": the animation never ended";
    EXPECT_EQ(run.waits(), k.waits) << k.what << ": frames";
    EXPECT_EQ(run.ram(kSwapX), k.x) << k.what << ": the sprite's x";
    EXPECT_EQ(run.ram(kSwapY), k.y) << k.what << ": the sprite's y";
    EXPECT_EQ(run.ram(kSwapPose), k.pose) << k.what << ": the pose";
    EXPECT_EQ(run.sprites_shown(), kSpritesShown)
        << k.what << ": port 0x06 after the label's sprites are dropped";
    if (!k.key_frame) {
      // Only AL is compared here, so AH may hold anything after a full run.
      EXPECT_EQ(run.rig.cpu().ax & 0xFF, kSpritesShown) << k.what << ": AL the sprites shown";
      continue;
    }
    EXPECT_FALSE(run.zero()) << k.what << ": ZF after a key";
    if (k.waiting_phase && k.pose != 6) {
      EXPECT_EQ(run.rig.cpu().ax, 1) << k.what << ": AL = 1 after the wait's sound";
    }
    if (!k.waiting_phase) {
      // The whole of AX must equal the key's mask, which tells this kind of cut from the 1 left by
      // a cut in a wait.
      EXPECT_EQ(run.rig.cpu().ax, Wsc::kKeyA) << k.what << ": AX the key, no sound";
    }
  }
}

TEST(PartySwapAnimation, EveryFrameWaitIsTheWaitRoutine) {
  // wait_party_swap_frames alone: CX frames without a key leave ZF set and CX 0.
  SwapRun run(kWaitFrames,
              [](Wsc& wsc) {
                swap_state(wsc, kAllWell, 0, 3);
                // CX is the number of frames to wait, and it counts down to 0 when no key comes.
                wsc.cpu.cx = 7;
              },
              {});
  ASSERT_TRUE(run.returned());
  EXPECT_EQ(run.waits(), 7);
  EXPECT_TRUE(run.zero());
  EXPECT_EQ(run.rig.cpu().cx, 0);
}

// --- The swap ---

struct SwapCase {
  std::string what;
  std::array<std::uint8_t, 4> status;
  std::uint8_t first, second;
  std::optional<std::uint64_t> key_frame;
  bool refused;
};

// Rows 1 and 3 are 40 pixels apart, so that walk lasts from frame 52 to 91 and the key in frame 60
// falls inside it.
std::vector<SwapCase> swap_cases() {
  return {
      {"rows 0 and 3", kAllWell, 0, 3, std::nullopt, false},
      {"rows 2 and 1", kAllWell, 2, 1, std::nullopt, false},
      {"skipped in the first wait, swapped all the same", kAllWell, 0, 3, 5, false},
      {"skipped while walking, swapped all the same", kAllWell, 1, 3, 60, false},
      {"the same member twice", kAllWell, 2, 2, std::nullopt, true},
      {"a dead member", {0, 0, 1, 0}, 0, 2, std::nullopt, true},
      {"an empty place", {0, 0, 0, 0xFF}, 3, 0, std::nullopt, true},
  };
}

TEST(PartySwap, RecordsChangePlacesAfterTheAnimation) {
  for (const SwapCase& k : swap_cases()) {
    SwapRun run(
        kSwapMembers, [&](Wsc& wsc) { swap_state(wsc, k.status, k.first, k.second); },
        key_at(k.key_frame));
    ASSERT_TRUE(run.returned()) << k.what;
    EXPECT_EQ(run.carry(), k.refused) << k.what << ": CF";
    // Index is the row, value the member expected there: after rows 0 and 3 swap it reads {3, 1,
    // 2, 0}. A refusal must leave the order as it was.
    std::array<int, 4> rows = {0, 1, 2, 3};
    if (!k.refused) std::swap(rows[k.first], rows[k.second]);
    for (int row = 0; row < 4; ++row) {
      EXPECT_EQ(run.member_in_row(row), rows[row]) << k.what << ": the member in row " << row;
    }
    if (k.refused) EXPECT_EQ(run.frames, 1) << k.what << ": no animation, back in the first frame";
    const auto events = run.hooks.events(Event::party_menu);
    // This has to be an ASSERT: front() below must not be reached with an empty list.
    ASSERT_EQ(events.size(), k.refused ? 0u : 1u) << k.what << ": " << run.hooks.describe();
    if (!k.refused) EXPECT_EQ(events.front().args.a, 10) << k.what << ": Event 17 {10, 0, 0}";
  }
}

// --- The destination chooser ---

struct ChooserCase {
  std::string what;
  std::array<std::uint8_t, 4> status;
  std::uint8_t first;  // the row byte at SI
  std::vector<std::uint16_t> keys;
  std::uint8_t cursor;  // 0xD842 at the end
  bool swapped;         // rows `first` and `cursor` changed places
};

// The cursor starts on row 0. With statuses {0, 2, 0xFF, 0}, one press down passes rows 1 and 2
// and stops on 3; with {0, 0, 0, 1}, one press up wraps past row 3 and stops on 2. A refused A
// keeps the chooser open, so that case needs a B to return.
std::vector<ChooserCase> chooser_cases() {
  return {
      {"B at once", kAllWell, 1, {Wsc::kKeyB}, 0, false},
      {"down twice, A", kAllWell, 0, {Wsc::kKeyX3, Wsc::kKeyX3, Wsc::kKeyA}, 2, true},
      {"up from 0 wraps to 3, A", kAllWell, 1, {Wsc::kKeyX1, Wsc::kKeyA}, 3, true},
      {"down skips a stone member and an empty place",
       {0, 2, 0xFF, 0},
       0,
       {Wsc::kKeyX3, Wsc::kKeyA},
       3,
       true},
      {"up skips a dead member", {0, 0, 0, 1}, 0, {Wsc::kKeyX1, Wsc::kKeyA}, 2, true},
      {"A on the first member itself is refused, then B",
       kAllWell,
       0,
       {Wsc::kKeyA, Wsc::kKeyB},
       0,
       false},
  };
}

void chooser_state(Wsc& wsc, const ChooserCase& k) {
  // 0xD840 starts at 0 here, so a case whose `first` is 1 shows that the routine itself copies the
  // row from the byte at SI.
  swap_state(wsc, k.status, 0, 0);
  wsc.ram[0x3F00] = k.first;
  wsc.cpu.si = 0x3F00;
}

TEST(PartySwapDestination, CursorKeysSkipAndSwap) {
  for (const ChooserCase& k : chooser_cases()) {
    // The animation's 184 frames at most, after the keys.
    SwapRun run(
        kSelectDestination, [&](Wsc& wsc) { chooser_state(wsc, k); }, presses(k.keys));
    ASSERT_TRUE(run.returned()) << k.what;
    EXPECT_EQ(run.ram(0xD840), k.first) << k.what << ": the first choice";
    EXPECT_EQ(run.ram(0xD842), k.cursor) << k.what << ": the cursor";
    std::array<int, 4> rows = {0, 1, 2, 3};
    if (k.swapped) std::swap(rows[k.first], rows[k.cursor]);
    for (int row = 0; row < 4; ++row) {
      EXPECT_EQ(run.member_in_row(row), rows[row]) << k.what << ": the member in row " << row;
    }
    int frame_states = 0;
    // Adds one for each event whose first argument is 8. The check is a lower bound, one event per
    // scripted key, because frames without a key may add more.
    for (const auto& e : run.hooks.events(Event::party_menu)) frame_states += e.args.a == 8;
    EXPECT_GE(frame_states, static_cast<int>(k.keys.size())) << k.what << ": Event 17 {8, 0, 0}";
  }
}

// --- Against the stand-in ---

DiffCase swap_case(std::uint32_t address, std::function<void(Wsc&)> setup,
                   std::vector<KeyStep> keys) {
  DiffCase c = menu::menu_case(address, swap_callees(),
                               [setup](Wsc& wsc) { field_menu::base_state(wsc, setup); });
  c.rom = case_cartridge(swap_rom());
  // The default leaves the arithmetic flags out of the comparison; callers narrow this where a
  // flag is part of the routine's result.
  c.undefined_flags = menu::kArithmeticFlags;
  c.frame_waits = true;
  c.interrupts_at_frames = true;
  c.frame_budget = 400;
  c.keys = std::move(keys);
  return c;
}

TEST(PartySwapAgainstRom, StandInCases) {
  for (const AnimationCase& k : animation_cases()) {
    DiffCase c = swap_case(
        kAnimate, [&](Wsc& wsc) { swap_state(wsc, kAllWell, k.first, k.second); },
        key_at(k.key_frame));
    // No flag is exempt here, since ZF tells the animation's caller whether a key cut it short.
    c.undefined_flags = 0;
    SCOPED_TRACE("animation: " + k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
  for (const SwapCase& k : swap_cases()) {
    DiffCase c = swap_case(
        kSwapMembers, [&](Wsc& wsc) { swap_state(wsc, k.status, k.first, k.second); },
        key_at(k.key_frame));
    // CF is taken out of the exempt flags because it carries the refusal.
    c.undefined_flags = menu::kArithmeticFlags & ~emu::V30MZ::kCF;
    SCOPED_TRACE("swap: " + k.what + " (stand-in)");
    field_menu::expect_same_but_hooks(c);
  }
  for (const ChooserCase& k : chooser_cases()) {
    DiffCase c = swap_case(
        kSelectDestination, [&](Wsc& wsc) { chooser_state(wsc, k); }, presses(k.keys));
    SCOPED_TRACE("chooser: " + k.what + " (stand-in)");
    field_menu::expect_same_but_hooks(c);
  }
  for (const std::uint16_t frames : {1, 5}) {
    DiffCase c = swap_case(
        kWaitFrames,
        [&](Wsc& wsc) {
          swap_state(wsc, kAllWell, 1, 2);
          wsc.cpu.cx = frames;
        },
        frames == 5 ? key_at(3) : std::vector<KeyStep>{});
    c.undefined_flags = 0;
    SCOPED_TRACE("wait of " + std::to_string(frames) + " frames (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
  DiffCase frame = swap_case(
      kSwapFrame, [](Wsc& wsc) { swap_state(wsc, kAllWell, 2, 0); }, key_at(0));
  frame.undefined_flags = 0;
  SCOPED_TRACE("one frame with a key (stand-in)");
  TAMROK_EXPECT_SAME_AS_ROM(frame);
}

}  // namespace
}  // namespace tamrok::test
