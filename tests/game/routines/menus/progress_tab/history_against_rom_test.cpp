// The monster history menu and its bestiary list against their stand-ins (party_standins.asm):
// the list under key scripts that scroll it at its first and last entry with row counts 0, 1,
// 13, 14, 15 and full; the menu refused and opened, the member cursor wrapping each way, the list
// opened and left; then both from drawn states. The drawers, the member steps, the sound and the
// keypad run as their registered natives on both sides; the list is one of the menu's callees.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../party/party_cases.h"
#include "game/rig/random_states.h"
#include "game/text/text_keys.h"

namespace tamrok::test {
namespace {

using emu::Wsc;
using HookKind = HookRecorder::Kind;

constexpr std::uint32_t kHistoryMenu = 0x348765;
constexpr std::uint32_t kBestiaryList = 0x34889B;
constexpr std::uint16_t kMenuBody = 0xE100;  // the stand-in's body in bank 0x34
constexpr std::uint16_t kListCursor = 0xD847;
constexpr std::uint16_t kFirstShownRow = 0xD853;
constexpr std::uint16_t kRowCount = 0xD855;
constexpr std::uint16_t kMemberIndex = 0xD846;

constexpr std::uint16_t A = Wsc::kKeyA, B = Wsc::kKeyB, Up = Wsc::kKeyX1, Down = Wsc::kKeyX3;

// The party stand-ins with a frame as one keypad read (wait_vblank a bare RETF on both sides)
// and, at the menu's ROM address inside the made-up condition texts, a jump to its stand-in.
const std::vector<std::uint8_t>& history_rom() {
  static const std::vector<std::uint8_t> rom = [] {
    std::vector<std::uint8_t> image = party::party_rom();
    EXPECT_EQ(image[0x340000 + kMenuBody], 0xB8) << "the menu's stand-in is not where it was";
    const auto rel = static_cast<std::uint16_t>(kMenuBody - ((kHistoryMenu & 0xFFFF) + 3));
    image[kHistoryMenu] = 0xE9;
    image[kHistoryMenu + 1] = static_cast<std::uint8_t>(rel);
    image[kHistoryMenu + 2] = static_cast<std::uint8_t>(rel >> 8);
    image[0x340009] = 0xCB;
    return image;
  }();
  return rom;
}

std::vector<std::uint32_t> callees_but(std::uint32_t entered) {
  std::vector<std::uint32_t> out = {0x34005C, 0x340503, 0x34075B, 0x34078A, 0x34091D,
                                    0x348518, 0x34895D, 0x348986, 0x3489C5, 0x348AE6,
                                    0x348B83, 0x348CF3, 0x348D25, 0x3DD434};
  if (entered != kBestiaryList) out.push_back(kBestiaryList);
  return out;
}

void load_texts(Wsc& wsc) {
  using namespace game::text_keys;
  menu::load_key_text(wsc, run_monster_history_menu_1, 0xE000, {0x41, 0xFF});
  menu::load_key_text(wsc, run_monster_history_menu_2, 0xE010, {0x42, 0xFF});
  menu::load_key_text(wsc, browse_bestiary_list_1, 0xE060, {0x47, 0xFF});
  for (int k = 0; k < 4; ++k) {
    menu::load_key_text(wsc, static_cast<game::TextKey>(draw_monster_history_screen_1 + k),
                        static_cast<std::uint16_t>(0xE020 + 16 * k),
                        {static_cast<std::uint8_t>(0x43 + k), 0xFF});
  }
}

// The four members, each with `flags` as its equipment flags, and the texts.
DiffCase history_case(std::uint32_t address, std::array<std::uint8_t, 4> flags,
                      std::function<void(Wsc&)> more, std::vector<KeyStep> keys) {
  DiffCase c = party::party_case(address, callees_but(address), [flags, more](Wsc& wsc) {
    party::dirty_state(wsc);
    for (int i = 0; i < 4; ++i) {
      party::put_member(wsc, i,
                        party::Member{.race = static_cast<std::uint8_t>(1 + i),
                                      .hp = static_cast<std::uint16_t>(9 + i),
                                      .hp_max = 20,
                                      .equipment_flags = flags[i]});
    }
    wsc.ram[kMemberIndex] = 0;
    wsc.out8(0x06, 0x25);
    load_texts(wsc);
    if (more) more(wsc);
  });
  c.rom = case_cartridge(history_rom());
  c.frame_waits = true;
  c.frame_budget = 300;
  c.keys = std::move(keys);
  return c;
}

// `count` presses of `key` every other frame from frame 2, then B.
std::vector<KeyStep> presses(std::uint16_t key, int count) {
  std::vector<KeyStep> out{{0, 0}};
  std::uint64_t frame = 2;
  for (int i = 0; i < count; ++i, frame += 2) {
    out.push_back({frame, key});
    out.push_back({frame + 1, 0});
  }
  out.push_back({frame, B});
  out.push_back({frame + 1, 0});
  return out;
}

// The list's hooks: Event 28 {2,0,0}, then its key filter at each read, one in every frame the
// ROM side ran and one in the frame it returned in (the harness compares the two sides' frames
// as well).
std::vector<ExpectedHook> list_hooks(const Wsc& rom_after) {
  std::vector<ExpectedHook> hooks = {{HookKind::event, 28, {2, 0, 0}}};
  for (std::uint64_t f = 0; f <= rom_after.frame_counter; ++f) {
    hooks.push_back({HookKind::value, 10, {0, 0, 0}});
  }
  return hooks;
}

TEST(BestiaryListAgainstRom, ScrollsAtTheFirstAndLastEntry) {
  struct Case {
    std::string what;
    std::uint16_t rows;
    std::uint16_t key;
    int count;
  };
  const Case cases[] = {
      {"no rows, down 15", 0, Down, 15},          {"one row, down 15", 1, Down, 15},
      {"13 rows, down 15", 13, Down, 15},         {"14 rows, down 15", 14, Down, 15},
      {"15 rows, down 15: one scroll", 15, Down, 15},
      {"full, down 40", 0xFFFF, Down, 40},        {"30 rows, up 3 at the top", 30, Up, 3},
      {"30 rows, up and down together", 30, Up | Down, 2},
      {"A does nothing", 30, A, 2},
  };
  for (const Case& k : cases) {
    DiffCase c = history_case(
        kBestiaryList, {0x40, 0x40, 0x40, 0x40},
        [&k](Wsc& wsc) {
          wsc.ram[kListCursor] = 9;
          wsc.ram[kFirstShownRow] = 7;
          wsc.ram[kFirstShownRow + 1] = 0;
          wsc.ram[kRowCount] = static_cast<std::uint8_t>(k.rows);
          wsc.ram[kRowCount + 1] = static_cast<std::uint8_t>(k.rows >> 8);
        },
        presses(k.key, k.count));
    c.hooks_after = list_hooks;
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(BestiaryListAgainstRom, ScrollsDownAndBackUp) {
  std::vector<KeyStep> keys{{0, 0}};
  std::uint64_t frame = 2;
  for (int i = 0; i < 36; ++i, frame += 2) {
    keys.push_back({frame, i < 18 ? Down : Up});
    keys.push_back({frame + 1, 0});
  }
  keys.push_back({frame, B});
  for (const std::uint16_t rows : {16, 20}) {
    DiffCase c = history_case(
        kBestiaryList, {0x40, 0x40, 0x40, 0x40},
        [rows](Wsc& wsc) {
          wsc.ram[kRowCount] = static_cast<std::uint8_t>(rows);
          wsc.ram[kRowCount + 1] = 0;
        },
        keys);
    c.hooks_after = list_hooks;
    SCOPED_TRACE(std::to_string(rows) + " rows (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(BestiaryListAgainstRom, DrawnCounts) {
  DiffCase c = history_case(kBestiaryList, {0x40, 0x40, 0x40, 0x40}, {},
                            presses(Down, 16));
  c.hooks_after = list_hooks;
  const auto draw = [](Draw& d, Wsc& wsc) {
    const std::uint16_t rows =
        d.chance(1, 2) ? d.one_of<std::uint16_t>({0, 1, 13, 14, 15, 16, 0xFFFF}) : d.word(0, 40);
    wsc.ram[kRowCount] = static_cast<std::uint8_t>(rows);
    wsc.ram[kRowCount + 1] = static_cast<std::uint8_t>(rows >> 8);
    wsc.ram[kMemberIndex] = d.byte(0, 3);
    wsc.cpu.bx = d.word();
    wsc.cpu.cx = d.word();
    wsc.cpu.di = d.word();
    wsc.cpu.bp = d.word();
  };
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, draw);
}

std::vector<ExpectedHook> menu_hooks(bool shown, int lists) {
  std::vector<ExpectedHook> hooks = {{HookKind::veto, 7, {0, 0, 0}}};
  if (!shown) {
    hooks.push_back({HookKind::event, 28, {3, 0, 0}});
  } else {
    for (int i = 0; i <= lists; ++i) hooks.push_back({HookKind::event, 28, {1, 0, 0}});
  }
  hooks.push_back({HookKind::event, 28, {0, 0, 0}});
  return hooks;
}

struct MenuCase {
  std::string what;
  std::array<std::uint8_t, 4> flags;
  std::vector<KeyStep> keys;
  int lists = 0;  // bestiary lists opened
};

TEST(MonsterHistoryMenuAgainstRom, RefusedOrOpenedAndTheMemberCursorWraps) {
  const MenuCase cases[] = {
      {"nobody keeps a history: the box, a key", {0x00, 0x3F, 0x80, 0x00}, {{0, 0}, {4, Up}}},
      {"the box waits for a newly pressed key", {0x00, 0x00, 0x00, 0x00},
       {{0, Down}, {5, 0}, {7, Wsc::kKeyStart}}},
      {"member 3 alone keeps one: B", {0x00, 0x00, 0x00, 0x40}, presses(B, 0)},
      {"member 0 keeps one: up from 0 wraps to 3, then on to 0", {0x40, 0x00, 0x00, 0x00},
       presses(Up, 1)},
      {"all keep one: up from 0 lands on 3", {0x40, 0x40, 0x40, 0x40}, presses(Up, 1)},
      {"all keep one: down 4 times wraps to 0", {0x40, 0x40, 0x40, 0x40}, presses(Down, 4)},
      {"members 1 and 2: down, down, up", {0x00, 0x40, 0x40, 0x00},
       {{0, 0}, {2, Down}, {3, 0}, {4, Down}, {5, 0}, {6, Up}, {7, 0}, {8, B}}},
      {"up and down together count as up", {0x40, 0x40, 0x40, 0x40}, presses(Up | Down, 1)},
      {"A opens the list, B leaves it, B", {0x00, 0x40, 0x00, 0x00},
       {{0, 0}, {3, A}, {4, 0}, {6, Down}, {7, 0}, {9, B}, {10, 0}, {12, B}}, 1},
      {"the list twice", {0x40, 0x00, 0x00, 0x00},
       {{0, 0}, {3, A}, {4, 0}, {6, B}, {7, 0}, {9, A}, {10, 0}, {12, B}, {13, 0}, {15, B}}, 2},
  };
  for (const MenuCase& k : cases) {
    DiffCase c = history_case(kHistoryMenu, k.flags, {}, k.keys);
    const bool shown = (k.flags[0] | k.flags[1] | k.flags[2] | k.flags[3]) & 0x40;
    c.hooks = menu_hooks(shown, k.lists);
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(MonsterHistoryMenuAgainstRom, DrawnParties) {
  DiffCase c = history_case(kHistoryMenu, {0, 0, 0, 0}, {},
                            {{0, 0}, {2, Down}, {3, 0}, {4, Up}, {5, 0}, {6, Up}, {7, 0},
                             {8, B}, {9, 0}, {10, Wsc::kKeyStart}});
  // Opened or refused by the members' flags, which the menu leaves as they were.
  c.hooks_after = [](const Wsc& rom_after) {
    bool shown = false;
    for (int i = 0; i < 4; ++i) shown = shown || (rom_after.ram[0xD000 + 31 * i + 10] & 0x40);
    return menu_hooks(shown, 0);
  };
  const auto draw = [](Draw& d, Wsc& wsc) {
    for (int i = 0; i < 4; ++i) {
      wsc.ram[0xD000 + 31 * i] = d.one_of<std::uint8_t>({0, 0, 1, 0xFF});
      wsc.ram[0xD000 + 31 * i + 10] =
          d.chance(1, 3) ? static_cast<std::uint8_t>(d.byte() | 0x40) : d.byte() & 0xBF;
    }
    wsc.ram[kMemberIndex] = d.byte(0, 3);
    wsc.out8(0x06, d.byte());
  };
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, draw);
}

}  // namespace
}  // namespace tamrok::test
