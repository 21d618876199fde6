// The creation unlock browser: the cursor's paging and wrapping over five pages of five rows of
// six types, A opening the growth review only on an unlocked type, B leaving with sound 148 and
// Event 28 closed once; against its stand-in frame by frame, and run natively from a near call in
// bank 0x34 for where the cursor ends. The item description's copy is checked the same way.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "creation_cases.h"
#include "game/rig/hook_recorder.h"
#include "game/routines/menus/progress_tab/routines.h"
#include "game/runtime/hooks.h"

namespace tamrok::test {
namespace {

using creation::Grid;

constexpr std::uint16_t kA = emu::Wsc::kKeyA;
constexpr std::uint16_t kB = emu::Wsc::kKeyB;
constexpr std::uint16_t kX1 = emu::Wsc::kKeyX1;
constexpr std::uint16_t kX2 = emu::Wsc::kKeyX2;
constexpr std::uint16_t kX3 = emu::Wsc::kKeyX3;
constexpr std::uint16_t kX4 = emu::Wsc::kKeyX4;
constexpr std::uint16_t kY2 = emu::Wsc::kKeyY2;
constexpr std::uint16_t kY4 = emu::Wsc::kKeyY4;

constexpr int kEvent = static_cast<int>(game::hooks::Event::progress_menu);

// Each key tapped for one frame, three frames apart from frame 3, then B.
std::vector<KeyStep> taps(const std::vector<std::uint16_t>& keys) {
  std::vector<KeyStep> steps{{0, 0}};
  std::uint64_t frame = 3;
  for (const std::uint16_t key : keys) {
    steps.push_back({frame, key});
    steps.push_back({frame + 1, 0});
    frame += 3;
  }
  steps.push_back({frame, kB});
  steps.push_back({frame + 1, 0});
  return steps;
}

struct BrowseCase {
  std::string what;
  Grid grid;
  std::vector<std::uint16_t> keys;
  int page, row, column;  // where the cursor ends
  bool reviews = false;   // A opens the growth review once
};

const std::vector<BrowseCase>& browse_cases() {
  static const std::vector<BrowseCase> cases = {
      {"X1 on row 0 of page 0 goes to row 4 of page 4", {0, 0, 2, {}}, {kX1}, 4, 4, 2},
      {"X3 on row 4 of page 4 goes to row 0 of page 0", {4, 4, 1, {}}, {kX3}, 0, 0, 1},
      {"X1 within a page keeps the page", {2, 3, 0, {}}, {kX1}, 2, 2, 0},
      {"X3 past row 4 of page 1 pages on to page 2", {1, 4, 3, {}}, {kX3}, 2, 0, 3},
      {"X2 on column 5 wraps to column 0 of the same row", {1, 2, 5, {}}, {kX2}, 1, 2, 0},
      {"X4 on column 0 wraps to column 5", {3, 1, 0, {}}, {kX4}, 3, 1, 5},
      {"Y4 on page 0 goes to page 4, row and column kept", {0, 3, 4, {}}, {kY4}, 4, 3, 4},
      {"Y2 on page 4 goes to page 0", {4, 1, 1, {}}, {kY2}, 0, 1, 1},
      {"X1 wins over X3, X4 over X2, Y4 over Y2",
       {2, 2, 2, {}},
       {kX1 | kX3, kX4 | kX2, kY4 | kY2},
       1,
       1,
       1},
      {"A on locked type 17 stays", {0, 2, 5, {16}}, {kA}, 0, 2, 5},
      {"A on unlocked type 17 opens the review, B there comes back",
       {0, 2, 5, {17}},
       {kA, kB},
       0,
       2,
       5,
       true},
  };
  return cases;
}

// Event 28 as the browser fires it: opened, shown, shown again after the review, closed. With
// `review_events` the review's own opening and closing come between.
std::vector<ExpectedHook> browse_hooks(bool reviews, bool review_events) {
  using K = HookRecorder::Kind;
  std::vector<ExpectedHook> hooks = {{K::event, kEvent, {5, 1, 0}}, {K::event, kEvent, {5, 0, 0}}};
  if (reviews) {
    if (review_events) {
      hooks.push_back({K::event, kEvent, {6, 1, 0}});
      hooks.push_back({K::event, kEvent, {0, -1, 0}});
    }
    hooks.push_back({K::event, kEvent, {5, 0, 0}});
  }
  hooks.push_back({K::event, kEvent, {0, -1, 0}});
  return hooks;
}

TEST(CreationUnlockBrowserAgainstRom, PagingWrappingAndTheReview) {
  for (const BrowseCase& k : browse_cases()) {
    DiffCase c =
        creation::creation_case(0x34527B, k.grid, [](emu::Wsc& wsc) { creation::interrupts(wsc); });
    c.frame_waits = true;
    c.interrupts_at_frames = true;
    c.frame_budget = 120;
    c.keys = taps(k.keys);
    // The review is a callee here: the harness sets aside what callees fire on both sides.
    c.hooks = browse_hooks(k.reviews, false);
    // The result is in AX and the flags of the leaving sound.
    c.undefined_flags = 0;
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(CreationUnlockBrowser, TheCursorEndsWhereTheKeysTakeIt) {
  for (const BrowseCase& k : browse_cases()) {
    creation::Run b(k.grid, 0x527B);
    HookRecorder hooks{b.rig.session(), false};
    b.rig.script_keys(taps(k.keys));
    ASSERT_TRUE(b.finish(k.what, 120));
    EXPECT_EQ(b.rig.ram8(creation::kPage), k.page) << k.what << ": page";
    EXPECT_EQ(b.rig.ram8(creation::kRow), k.row) << k.what << ": row";
    EXPECT_EQ(b.rig.ram8(creation::kColumn), k.column) << k.what << ": column";
    EXPECT_EQ(b.rig.cpu().ax, 148) << k.what << ": AX the leaving sound";
    std::vector<std::pair<int, int>> seen;
    for (const auto& e : hooks.events(game::hooks::Event::progress_menu)) {
      seen.emplace_back(e.args.a, e.args.b);
    }
    std::vector<std::pair<int, int>> expected;
    for (const ExpectedHook& h : browse_hooks(k.reviews, true))
      expected.emplace_back(h.args.a, h.args.b);
    EXPECT_EQ(seen, expected) << k.what << ": event 28, closed once";
  }
}

TEST(CreationItemDescription, CopiesTheSlotsDescriptionOrTheBlankOne) {
  struct Case {
    std::string what;
    std::uint8_t item, uses;
    std::uint8_t shown;  // the item whose description is copied
  };
  const Case cases[] = {
      {"a listed item", 0x21, 3, 0x21},
      {"the last listed item", 0xFB, 1, 0xFB},
      {"an item without a count (uses 0xFE)", 0x40, 0xFE, 0x40},
      {"an empty slot (uses 0xFF)", 0x30, 0xFF, 0xFF},
      {"an unlisted item (0xFC)", 0xFC, 1, 0xFF},
  };
  for (const Case& c : cases) {
    GameRig rig{creation::standin_rom()};
    game::Machine m = rig.machine();
    rig.wsc().out8(0x60, 0x80);
    m.regs->cs = 0x4000;
    m.regs->ss = 0;
    m.regs->ds = 0x0200;
    m.regs->sp = 0x3800;
    rig.set_ram8(creation::kSlot, 6);
    rig.set_ram8(creation::kTemplate + 15 + 12, c.item);
    rig.set_ram8(creation::kTemplate + 15 + 13, c.uses);
    game::draw_creation_item_description_core(m);
    // The stand-in descriptions: the item's number, 0x10 + its low six bits, 24 fill bytes.
    EXPECT_EQ(rig.ram8(creation::kDescriptionCopy), c.shown) << c.what;
    EXPECT_EQ(rig.ram8(creation::kDescriptionCopy + 1), 0x10 + (c.shown & 0x3F)) << c.what;
    EXPECT_EQ(rig.ram8(creation::kDescriptionCopy + 26), 0xFF) << c.what << ": the end byte";
    EXPECT_EQ(m.regs->ds, 0) << c.what << ": DS = SS";
  }
}

}  // namespace
}  // namespace tamrok::test
