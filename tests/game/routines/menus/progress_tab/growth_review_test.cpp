// The growth review: the eight-row cursor over the equipment slots with its wrap, the Y keys
// stepping the type's column (with the wrap, then on past locked types) and redrawing the whole
// screen, and the scene opened and closed once; run frame by frame from a near call in bank
// 0x34 over the party stand-ins, the detail screen counted by small code at its ROM address (its
// texts are not loaded, so the cartridge's code draws it), the description drawn natively from
// the template's equipment.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../party/party_cases.h"
#include "creation_cases.h"
#include "game/rig/hook_recorder.h"
#include "game/routines/menus/progress_tab/routines.h"
#include "game/runtime/hooks.h"

namespace tamrok::test {
namespace {

constexpr std::uint32_t kCaller = 0x34FE00;
constexpr std::uint16_t kDone = 0x3000;
constexpr std::uint16_t kDetailDraws = 0x3005;
constexpr std::uint16_t kDescriptionCopy = 0xD80F;
constexpr std::uint16_t kTemplateEquipment = 0xD90D;
constexpr std::uint16_t kColumn = 0xD843;
constexpr std::uint16_t kRow = 0xD844;
constexpr std::uint16_t kSlot = 0xD845;
constexpr std::uint16_t kPage = 0xD852;

constexpr std::uint16_t kB = emu::Wsc::kKeyB;
constexpr std::uint16_t kA = emu::Wsc::kKeyA;
constexpr std::uint16_t kX1 = emu::Wsc::kKeyX1;
constexpr std::uint16_t kX3 = emu::Wsc::kKeyX3;
constexpr std::uint16_t kY2 = emu::Wsc::kKeyY2;
constexpr std::uint16_t kY4 = emu::Wsc::kKeyY4;

void put_code(std::vector<std::uint8_t>& rom, std::uint32_t address,
              std::initializer_list<std::uint8_t> code) {
  for (const std::uint8_t byte : code) {
    EXPECT_EQ(rom[address], 0xFF) << "the party stand-ins already use ROM " << std::hex << address;
    rom[address++] = byte;
  }
}

std::vector<std::uint8_t> review_rom() {
  std::vector<std::uint8_t> rom = party::party_rom();
  const auto rel = static_cast<std::uint16_t>(0x53D3 - ((kCaller & 0xFFFF) + 3));
  put_code(rom, kCaller,
           {0xE8, static_cast<std::uint8_t>(rel), static_cast<std::uint8_t>(rel >> 8),  // call
            0xC6, 0x06, 0x00, 0x30, 0x01,                                               // done
            0xEB, 0xFE});                                                               // jmp $
  put_code(rom, 0x345661, {0xFE, 0x06, 0x05, 0x30, 0xC3});  // inc byte [0x3005]; ret
  // Items 0x10-0x17 (slots 0-7 below): descriptions opening with 0x80 + slot.
  for (int slot = 0; slot < 8; ++slot) {
    put_code(rom, 0x3953E0 + 27 * (0x10 + slot), {static_cast<std::uint8_t>(0x80 + slot), 0xFF});
  }
  for (int i = 0; i < 8; ++i) put_code(rom, 0x345F51 + i, {static_cast<std::uint8_t>(0x80 >> i)});
  rom[0x340009] = 0xCB;  // retf: a frame is one keypad read
  return rom;
}

struct ReviewRun {
  GameRig rig{review_rom()};
  HookRecorder hooks{rig.session(), false};

  // Page 0, row 0 (types 0-5), `unlocked` of them unlocked.
  ReviewRun(std::initializer_list<int> unlocked, int column, int slot) {
    emu::Wsc& wsc = rig.wsc();
    party::dirty_state(wsc);
    for (int flag = 0; flag < 19; ++flag) wsc.ram[0xD0EC + flag] = 0;
    for (const int type : unlocked) wsc.ram[0xD0EC] |= static_cast<std::uint8_t>(0x80 >> type);
    wsc.ram[kPage] = 0;
    wsc.ram[kRow] = 0;
    wsc.ram[kColumn] = static_cast<std::uint8_t>(column);
    wsc.ram[kSlot] = static_cast<std::uint8_t>(slot);
    for (int s = 0; s < 8; ++s) {
      wsc.ram[kTemplateEquipment + 2 * s] = static_cast<std::uint8_t>(0x10 + s);
      wsc.ram[kTemplateEquipment + 2 * s + 1] = 1;
    }
    rig.install_named({"read_keypad", "run_growth_review_menu"});
    rig.start_at(0x4000, kCaller & 0xFFFF);
    wsc.out8(0x60, 0x80);
  }

  // `key` pressed once at frame 3, then B.
  void press(std::uint16_t key, const std::string& what) {
    rig.script_keys({{0, 0}, {3, key}, {4, 0}, {6, kB}});
    ASSERT_TRUE(rig.run_until([&] { return rig.ram8(kDone) == 1; }, 60, what));
  }
};

TEST(GrowthReview, SlotCursorWrapsAndRedrawsTheDescription) {
  struct Case {
    std::string what;
    int slot;
    std::uint16_t key;
    int expected;
  };
  const Case cases[] = {
      {"up from slot 0 goes to slot 7", 0, kX1, 7},
      {"down from slot 7 goes to slot 0", 7, kX3, 0},
      {"down from slot 2", 2, kX3, 3},
      {"up and down together count as up", 4, kX1 | kX3, 3},
  };
  for (const Case& c : cases) {
    ReviewRun r({0, 1, 2, 3, 4, 5}, 0, c.slot);
    r.press(c.key, c.what);
    EXPECT_EQ(r.rig.ram8(kSlot), c.expected) << c.what;
    EXPECT_EQ(r.rig.ram8(kColumn), 0) << c.what << ": the type stays";
    EXPECT_EQ(r.rig.ram8(kDetailDraws), 1) << c.what << ": the screen drawn once";
    EXPECT_EQ(r.rig.ram8(kDescriptionCopy), 0x80 + c.expected)
        << c.what << ": the description redrawn for the new slot";
  }
}

TEST(GrowthReview, YKeysStepTheTypeAndRedrawTheScreen) {
  struct Case {
    std::string what;
    std::initializer_list<int> unlocked;
    int column;
    std::uint16_t key;
    int expected;
  };
  const Case cases[] = {
      {"Y2 from type 5 wraps to type 0", {0, 1, 2, 3, 4, 5}, 5, kY2, 0},
      {"Y4 from type 0 wraps to type 5", {0, 1, 2, 3, 4, 5}, 0, kY4, 5},
      {"Y2 from 1 passes the locked 2 to 3", {1, 3}, 1, kY2, 3},
      {"Y4 from 1 passes 0, 5 and 4 to 3", {1, 3}, 1, kY4, 3},
      {"Y4 wins over Y2", {0, 1, 2, 3, 4, 5}, 2, kY2 | kY4, 1},
  };
  for (const Case& c : cases) {
    ReviewRun r(c.unlocked, c.column, 4);
    r.press(c.key, c.what);
    EXPECT_EQ(r.rig.ram8(kColumn), c.expected) << c.what;
    EXPECT_EQ(r.rig.ram8(kSlot), 4) << c.what << ": the slot stays";
    EXPECT_EQ(r.rig.ram8(kDetailDraws), 2) << c.what << ": the whole screen redrawn";
  }
}

TEST(GrowthReview, AOnlyRedrawsAndTheSceneClosesOnce) {
  ReviewRun r({0}, 0, 0);
  r.press(kA, "A, then B");
  EXPECT_EQ(r.rig.ram8(kDetailDraws), 2) << "A redraws the screen";
  std::vector<std::pair<int, int>> seen;
  for (const auto& e : r.hooks.events(game::hooks::Event::progress_menu)) {
    seen.emplace_back(e.args.a, e.args.b);
  }
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{6, 1}, {0, -1}}))
      << "event 28: the growth review opened, then closed once";
}

// Against its stand-in, frame by frame: the slot cursor's moves set the flags of menu_move's CMP,
// DEC and INC, and the Y keys step the type through the translated steps.
TEST(GrowthReviewAgainstRom, SlotsTypesAndLeaving) {
  struct Case {
    std::string what;
    creation::Grid grid;
    int slot;
    std::vector<std::uint16_t> keys;  // one a frame, three frames apart, then B
  };
  const Case cases[] = {
      {"up from slot 0 to 7, down from 7 to 0", {0, 2, 5, {17}}, 0, {kX1, kX3, kX3}},
      {"A redraws, up and down together count as up", {0, 2, 5, {17}}, 4, {kA, kX1 | kX3}},
      {"Y2 from column 5 wraps and steps past locked types", {1, 0, 5, {31, 33}}, 2, {kY2, kY2}},
      {"Y4 from column 0 wraps to 5, then steps back", {1, 0, 0, {32}}, 6, {kY4, kY4}},
  };
  using K = HookRecorder::Kind;
  constexpr int kEvent = static_cast<int>(game::hooks::Event::progress_menu);
  for (const Case& k : cases) {
    const int slot = k.slot;
    DiffCase c = creation::creation_case(0x3453D3, k.grid, [slot](emu::Wsc& wsc) {
      creation::interrupts(wsc);
      wsc.ram[kSlot] = static_cast<std::uint8_t>(slot);
    });
    for (const std::uint32_t callee : {0x345661u, 0x34591Cu, 0x3454A2u, 0x3454CAu, 0x3DD434u}) {
      c.callees.push_back(menu::row_at(callee));
    }
    c.frame_waits = true;
    c.interrupts_at_frames = true;
    c.frame_budget = 120;
    std::uint64_t frame = 3;
    c.keys = {{0, 0}};
    for (const std::uint16_t key : k.keys) {
      c.keys.push_back({frame, key});
      c.keys.push_back({frame + 1, 0});
      frame += 3;
    }
    c.keys.push_back({frame, kB});
    c.keys.push_back({frame + 1, 0});
    c.hooks = {{K::event, kEvent, {6, 1, 0}}, {K::event, kEvent, {0, -1, 0}}};
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

}  // namespace
}  // namespace tamrok::test
