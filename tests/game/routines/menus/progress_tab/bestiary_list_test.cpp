// The bestiary list: the cursor over fourteen visible rows, the list scrolled a row at a time
// against the top and bottom rows while rows remain, the keys the host filters, and the leave
// with AX = 148; run frame by frame from a near call in bank 0x34 over the party stand-ins.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../party/party_cases.h"
#include "game/rig/hook_recorder.h"
#include "game/routines/menus/progress_tab/routines.h"
#include "game/runtime/hooks.h"
#include "game/text/text_keys.h"

namespace tamrok::test {
namespace {

constexpr std::uint32_t kCaller = 0x34FE00;
constexpr std::uint16_t kDone = 0x3000;
constexpr std::uint16_t kSavedAx = 0x3002;
constexpr std::uint32_t kWaitVblank = 0x340009;
constexpr std::uint16_t kListCursor = 0xD847;
constexpr std::uint16_t kFirstShownRow = 0xD853;
constexpr std::uint16_t kRowCount = 0xD855;

constexpr std::uint16_t kB = emu::Wsc::kKeyB;
constexpr std::uint16_t kX1 = emu::Wsc::kKeyX1;
constexpr std::uint16_t kX3 = emu::Wsc::kKeyX3;

// CALL 0x889B; MOV [0x3002], AX; the done mark; a tight loop.
std::vector<std::uint8_t> list_rom() {
  std::vector<std::uint8_t> rom = party::party_rom();
  const auto rel = static_cast<std::uint16_t>(0x889B - ((kCaller & 0xFFFF) + 3));
  const std::uint8_t code[] = {0xE8,
                               static_cast<std::uint8_t>(rel),
                               static_cast<std::uint8_t>(rel >> 8),
                               0xA3,
                               0x02,
                               0x30,
                               0xC6,
                               0x06,
                               0x00,
                               0x30,
                               0x01,
                               0xEB,
                               0xFE};
  for (std::size_t i = 0; i < sizeof code; ++i) {
    EXPECT_EQ(rom[kCaller + i], 0xFF) << "the party stand-ins already use this ROM";
    rom[kCaller + i] = code[i];
  }
  rom[kWaitVblank] = 0xCB;  // retf: a frame is one keypad read
  return rom;
}

struct ListRun {
  GameRig rig{list_rom()};
  HookRecorder hooks{rig.session(), false};

  explicit ListRun(std::uint16_t rows) {
    emu::Wsc& wsc = rig.wsc();
    party::dirty_state(wsc);
    wsc.ram[0xD846] = 0;
    party::put_member(wsc, 0, party::Member{.race = 1, .hp = 9, .hp_max = 9});
    rig.set_ram16(kRowCount, rows);
    rig.set_ram8(kListCursor, 9);  // left by an earlier list: both start again at 0
    rig.set_ram16(kFirstShownRow, 7);
    menu::load_key_text(wsc, game::text_keys::browse_bestiary_list_1, 0xE060, {0x47, 0xFF});
    rig.install_named({"read_keypad", "browse_bestiary_list"});
    rig.start_at(0x4000, kCaller & 0xFFFF);
    wsc.out8(0x60, 0x80);
  }

  // `presses` of `key`, one every other frame from frame 2, then B.
  void press(std::uint16_t key, int presses, const std::string& what) {
    std::vector<KeyStep> keys{{0, 0}};
    std::uint64_t frame = 2;
    for (int i = 0; i < presses; ++i, frame += 2) {
      keys.push_back({frame, key});
      keys.push_back({frame + 1, 0});
    }
    keys.push_back({frame, kB});
    rig.script_keys(std::move(keys));
    ASSERT_TRUE(rig.run_until([&] { return rig.ram8(kDone) == 1; }, 40 + 2 * presses, what));
  }
};

TEST(BestiaryList, CursorAndScrollStopAtTheListsEnds) {
  struct Case {
    std::string what;
    std::uint16_t rows;
    std::uint16_t key;
    int presses;
    std::uint8_t cursor;
    std::uint16_t first;
  };
  const Case cases[] = {
      {"30 rows, down 40 times: rows 16-29 shown", 30, kX3, 40, 13, 16},
      {"30 rows, down 20 times", 30, kX3, 20, 13, 7},
      {"14 rows: down from row 13 stays", 14, kX3, 20, 13, 0},
      {"5 rows: the cursor still reaches row 13", 5, kX3, 14, 13, 0},
      {"up from row 0 with row 0 shown stays", 30, kX1, 3, 0, 0},
      {"up and down together count as up", 30, kX1 | kX3, 1, 0, 0},
  };
  for (const Case& c : cases) {
    ListRun r(c.rows);
    r.press(c.key, c.presses, c.what);
    EXPECT_EQ(r.rig.ram8(kListCursor), c.cursor) << c.what << ": cursor row";
    EXPECT_EQ(r.rig.ram16(kFirstShownRow), c.first) << c.what << ": first shown row";
    EXPECT_EQ(r.rig.ram16(kSavedAx), 148) << c.what << ": AX, the leaving sound";
    EXPECT_EQ(r.hooks.count(game::hooks::Event::progress_menu), 1)
        << c.what << ": the list is announced once and closes without an event";
  }
}

TEST(BestiaryList, ScrollsBackUpOnlyAfterTheCursorReachesTheTop) {
  ListRun r(30);
  std::vector<KeyStep> keys{{0, 0}};
  std::uint64_t frame = 2;
  for (int i = 0; i < 40; ++i, frame += 2) {
    keys.push_back({frame, i < 16 ? kX3 : kX1});
    keys.push_back({frame + 1, 0});
  }
  keys.push_back({frame, kB});
  r.rig.script_keys(keys);
  ASSERT_TRUE(r.rig.run_until([&] { return r.rig.ram8(kDone) == 1; }, 120, "16 down, 24 up"));
  // 16 down: the cursor at 13 after 13, the list at 3. 24 up: 13 to reach row 0, 3 to scroll
  // back to the first row, 8 more change nothing.
  EXPECT_EQ(r.rig.ram8(kListCursor), 0);
  EXPECT_EQ(r.rig.ram16(kFirstShownRow), 0);
}

TEST(BestiaryList, TheHostFiltersItsKeys) {
  ListRun r(30);
  // The host turns B into down for the first 10 reads, then lets B through.
  int reads = 0;
  game::hooks::Subscription filter = r.rig.session().registry.subscribe(
      game::hooks::Value::bestiary_keys,
      [&reads](game::Machine&, int keys, const game::hooks::Args&) {
        return ++reads <= 10 && (keys & kB) != 0 ? static_cast<int>(kX3) : keys;
      });
  r.rig.script_keys({{0, 0}, {2, kB}, {3, 0}, {4, kB}, {5, 0}, {12, kB}});
  ASSERT_TRUE(r.rig.run_until([&] { return r.rig.ram8(kDone) == 1; }, 60, "B filtered"));
  EXPECT_EQ(r.rig.ram8(kListCursor), 2) << "two filtered B presses moved the cursor down";
  EXPECT_GT(reads, 10) << "the list stayed open while B was filtered out";
}

}  // namespace
}  // namespace tamrok::test
