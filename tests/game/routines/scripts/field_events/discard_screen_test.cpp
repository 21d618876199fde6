// The full-bag discard screen: the screen, its page and its cursor against their stand-ins (or
// the game's code with TAMROK_TEST_ROM), by key scripts; the moves and their sounds at the list's
// ends, the slot A empties, held keys repeating, the Event 19 pair closed when the fiber is
// cancelled, and a translated 8-glyph name drawn within its row.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/hook_recorder.h"
#include "game/routines/scripts/field_events/field_events_world.h"
#include "game/runtime/hooks.h"
#include "game/runtime/session.h"

namespace tamrok::test {
namespace {

using game::hooks::Event;
using Kind = HookRecorder::Kind;

constexpr std::uint16_t kA = emu::Wsc::kKeyA;
constexpr std::uint16_t kUp = emu::Wsc::kKeyX1;
constexpr std::uint16_t kDown = emu::Wsc::kKeyX3;

// Presses of `keys` one after another, 6 frames apart from frame 6, then A.
std::vector<KeyStep> presses(const std::vector<std::uint16_t>& keys) {
  std::vector<KeyStep> steps;
  std::uint64_t f = 6;
  for (const std::uint16_t k : keys) {
    steps.push_back({f, k});
    steps.push_back({f + 1, 0});
    f += 6;
  }
  steps.push_back({f, kA});
  steps.push_back({f + 1, 0});
  return steps;
}

std::vector<std::uint16_t> repeat(std::uint16_t key, int n) {
  return std::vector<std::uint16_t>(static_cast<std::size_t>(n), key);
}

// A full bag whose slot 6 holds an id without uses: the blank cell and no name.
void full_bag(emu::Wsc& wsc) {
  field_events::bag(wsc, 8, 0x48);
  wsc.ram[0xD07C + 2 * 6 + 1] = 0xFF;
  wsc.ram[0xD07C + 2 * 6] = 0x4E;
}

TEST(DiscardScreenAgainstRom, KeyScripts) {
  struct Case {
    std::string what;
    std::vector<std::uint16_t> keys;
    void (*bag)(emu::Wsc&) = full_bag;
  };
  // The last slot holding id 0xFF with uses left: its name is copied, but no icon is drawn.
  const auto odd_last_slot = [](emu::Wsc& wsc) {
    full_bag(wsc);
    wsc.ram[0xD07C + 2 * 7] = 0xFF;
    wsc.ram[0xD07C + 2 * 7 + 1] = 2;
  };
  const Case cases[] = {
      {"A at once: slot 0", {}},
      {"up at the top: nothing, then A", {kUp}},
      {"down twice: row 2", repeat(kDown, 2)},
      {"down seven times: slot 7", repeat(kDown, 7)},
      {"down eight times: the eighth silent", repeat(kDown, 8)},
      {"down five, up one: row 1 offset 3, slot 4", {kDown, kDown, kDown, kDown, kDown, kUp}},
      {"down seven, up three: row 0 offset 4",
       {kDown, kDown, kDown, kDown, kDown, kDown, kDown, kUp, kUp, kUp}},
      {"down seven to a last slot of id 0xFF with uses", repeat(kDown, 7), odd_last_slot},
  };
  for (const Case& k : cases) {
    DiffCase c = field_events::field_case(field_events::kDiscard, 1, 3, 0x41, k.bag);
    c.keys = presses(k.keys);
    c.hooks = {{Kind::event, static_cast<int>(Event::item_selector), {4, 2, 0}},
               {Kind::event, static_cast<int>(Event::item_selector), {0, 0, 0}}};
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(DiscardScreenAgainstRom, PageAndCursor) {
  for (const std::uint8_t first : {0, 1, 4, 5}) {
    for (const std::uint8_t row : {0, 2, 0x21}) {
      for (const std::uint32_t address : {field_events::kPage, field_events::kCursor}) {
        DiffCase c = field_events::field_case(address, 1, 0, 0, [=](emu::Wsc& wsc) {
          for (std::uint16_t b = 0; b < 64; ++b) {
            wsc.ram[0xDCFE + b] = b % 8 == 5 ? 0xFF : static_cast<std::uint8_t>(0x21 + b);
          }
          for (std::uint16_t k = 0; k < 8; ++k) {
            field_events::put16(wsc, static_cast<std::uint16_t>(0xDD3E + 2 * k),
                                static_cast<std::uint16_t>(0x1E80 + 3 * k));
          }
          field_events::put16(wsc, 0xC818, row);
          field_events::put16(wsc, 0xC81A, first);
          wsc.ram[0xC80F] = 3;
        });
        c.frame_waits = false;
        c.interrupts_at_frames = false;
        SCOPED_TRACE("first " + std::to_string(first) + ", row " + std::to_string(row) +
                     (address == field_events::kPage ? " page" : " cursor"));
        TAMROK_EXPECT_SAME_AS_ROM(c);
      }
    }
  }
}

struct DiscardRun {
  std::vector<int> sounds;  // effects played, in order
  std::vector<std::uint8_t> bag;
};

DiscardRun discard(const std::vector<KeyStep>& keys, int frames = 200) {
  field_events::Field f;
  full_bag(f.wsc());
  f.w.rig.script_keys(keys);
  HookRecorder hooks(f.w.rig.session());
  EXPECT_TRUE(f.call_near(0x7E46, frames));
  DiscardRun run;
  for (const auto& e : hooks.events(Event::sound_dispatch)) {
    if (e.args.b == 1) run.sounds.push_back(e.args.a);
  }
  for (int b = 0; b < 16; ++b)
    run.bag.push_back(f.w.rig.ram8(static_cast<std::uint16_t>(0xD07C + b)));
  return run;
}

TEST(DiscardScreen, MovesSoundsAndTheSlotEmptied) {
  struct Case {
    std::string what;
    std::vector<KeyStep> keys;
    std::vector<int> sounds;
    int emptied;
  };
  const Case cases[] = {
      {"A at once", presses({}), {42, 147}, 0},
      {"up at row 0, offset 0: silent", presses({kUp}), {42, 147}, 0},
      {"down seven times reaches slot 7",
       presses(repeat(kDown, 7)),
       {42, 146, 146, 146, 146, 146, 146, 146, 147},
       7},
      {"an eighth down is silent",
       presses(repeat(kDown, 8)),
       {42, 146, 146, 146, 146, 146, 146, 146, 147},
       7},
      {"row 1, offset 3 empties slot 4",
       presses({kDown, kDown, kDown, kDown, kDown, kUp}),
       {42, 146, 146, 146, 146, 146, 146, 147},
       4},
      {"down held: auto-repeat", {{6, kDown}, {70, 0}, {80, kA}, {81, 0}}, {}, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const DiscardRun run = discard(k.keys);
    if (k.emptied < 0) {
      const auto moves = std::count(run.sounds.begin(), run.sounds.end(), 146);
      EXPECT_GT(moves, 1) << "one press held moves more than once";
      continue;
    }
    EXPECT_EQ(run.sounds, k.sounds);
    for (int s = 0; s < 8; ++s) {
      const bool empty = run.bag[2 * s] == 0xFF && run.bag[2 * s + 1] == 0xFF;
      EXPECT_EQ(empty, s == k.emptied) << "slot " << s;
    }
  }
}

TEST(DiscardScreen, EntryShowsSlotsZeroToTwoWithTheDownArrow) {
  field_events::Field f;
  full_bag(f.wsc());
  f.w.rig.script_keys({});
  EXPECT_FALSE(f.call_near(0x7E46, 8)) << "no A: still on the screen";
  // Rows 14-16, column 19: the icons of slots 0-2 (icon id % 32 of items 0x48-0x4A).
  for (int r = 0; r < 3; ++r) {
    const auto cell = static_cast<std::uint16_t>(0x2000 + (14 + r) * 64 + 19 * 2);
    EXPECT_EQ(f.w.rig.ram16(cell), 0x1E80 + (0x48 + r) % 32) << "row " << r;
  }
  // The sprites the last frame sent: the cursor at row 0 and the down arrow, no up arrow.
  std::vector<std::uint16_t> tiles;
  for (int s = 0; s < 128; ++s) {
    tiles.push_back(f.w.rig.ram16(static_cast<std::uint16_t>(0xC000 + 4 * s)));
  }
  EXPECT_NE(std::find(tiles.begin(), tiles.end(), 0x3FF1), tiles.end()) << "down arrow";
  EXPECT_EQ(std::find(tiles.begin(), tiles.end(), 0x3FF0), tiles.end()) << "no up arrow";
}

TEST(DiscardScreen, ACancelledFiberStillClosesTheScreen) {
  field_events::Field f;
  full_bag(f.wsc());
  f.w.rig.script_keys({});
  HookRecorder hooks(f.w.rig.session());
  EXPECT_FALSE(f.call_near(0x7E46, 6));
  ASSERT_EQ(hooks.count(Event::item_selector), 1);
  f.w.rig.session().new_generation();
  const auto pair = hooks.events(Event::item_selector);
  ASSERT_EQ(pair.size(), 2u);
  EXPECT_EQ(pair[1].args.a, 0);
  EXPECT_EQ(pair[1].args.b, 0);
}

// Row 14 of screen map 2 after the screen's first frames, slot 0's name translated to `glyphs`.
std::vector<std::uint16_t> first_row(const std::vector<std::uint8_t>& glyphs) {
  field_events::Field f;
  full_bag(f.wsc());
  if (!glyphs.empty()) {
    game::TextTable& table = game::Session::of(f.wsc()).text_table;
    if (table.blob.size() < 0xFA00) table.blob.resize(0xFA00, 0xFF);
    for (std::size_t i = 0; i < glyphs.size(); ++i) table.blob[0xF9F0 + i] = glyphs[i];
    table.name_entries[0x48] = {0xF9F0, -1};  // item 0x48 in slot 0
  }
  f.w.rig.script_keys({});
  EXPECT_FALSE(f.call_near(0x7E46, 8));
  std::vector<std::uint16_t> row;
  for (int col = 0; col < 32; ++col) {
    row.push_back(f.w.rig.ram16(static_cast<std::uint16_t>(0x2000 + 14 * 64 + 2 * col)));
  }
  return row;
}

TEST(DiscardScreen, ATranslatedEightGlyphNameDrawsEightGlyphs) {
  const std::vector<std::uint16_t> plain = first_row({});
  const std::vector<std::uint16_t> eight =
      first_row({0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38});
  for (int col = 20; col < 28; ++col) {
    EXPECT_NE(eight[col], plain[col]) << "column " << col << " holds a glyph of the name";
  }
  for (int col = 28; col < 32; ++col) {
    EXPECT_EQ(eight[col], plain[col]) << "column " << col << ": nothing drawn past 8 glyphs";
  }
}

}  // namespace
}  // namespace tamrok::test
