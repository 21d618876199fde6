// The command, target and strategy input against their stand-ins
// (tests/cartridges/routines/battle_screens/battle_input_standins.asm): each input routine from
// one state of the menus and one frame's keys. The menu dispatcher, the steps to the next member
// and back, the list's drawing, the cursors, the sound driver and random_range run as natives on
// both sides (the stand-ins reach them at their ROM addresses, the natives call their bodies), so
// the comparison is of the input routines' own steps: RAM, registers, the draws and the frames.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/differential.h"
#include "game/rig/registered_rows.h"
#include "game/routines/battle_screens/command_menus_cases.h"
#include "support/cartridge_image.h"

namespace tamrok::test::commands {
namespace {

// The stand-ins' part of bank 0x36, laid over the battle menus' cartridge.
constexpr std::uint32_t kInputsFrom = 0x361000;
constexpr std::uint32_t kInputsTo = 0x361C98;

// The confused member's draws: target 5, then slot 2 (row 2, scroll 0).
constexpr std::uint8_t kConfusedTarget = 5;
constexpr std::uint8_t kConfusedSlot = 2;

const std::vector<std::uint8_t>& input_rom() {
  static const std::vector<std::uint8_t> image = [] {
    std::vector<std::uint8_t> out =
        command_cartridge({random_byte_for(0, 8, kConfusedTarget),
                           random_byte_for(0, 7, kConfusedSlot)})
            .bytes();
    const std::vector<std::uint8_t> inputs = load_cartridge("battle_input_standins");
    std::copy(inputs.begin() + kInputsFrom, inputs.begin() + kInputsTo,
              out.begin() + kInputsFrom);
    return out;
  }();
  return image;
}

// What the input routines call, by ROM address: the dispatcher and the round's start, the steps
// to the next member and back, the state log, the list's count, slot, drawing, name and marks,
// the two target cursors and the command cursor's tiles.
constexpr std::uint32_t kInputCallees[] = {0x361D60, 0x36198E, 0x364D3E, 0x3618F4, 0x361976,
                                           0x364D87, 0x36507D, 0x362EAC, 0x36306E, 0x3634F1,
                                           0x363579, 0x3632EC, 0x363434, 0x3653BF, 0x3401D7};

using State = std::function<void(emu::Wsc&)>;

struct InputCase {
  const char* what;
  std::uint32_t routine;
  std::uint16_t keys;
  State state;
};

DiffCase input_case(const InputCase& k) {
  DiffCase c = registered_case(k.routine);
  c.rom = case_cartridge(std::span<const std::uint8_t>(input_rom()));
  for (const game::Routine& r : w::library_rows()) c.callees.push_back(r);
  c.callees.push_back(registered_row(0x340009));
  for (const game::Routine& r : w::screen_rows()) c.callees.push_back(r);
  for (const std::uint32_t at : menus::menu_callees()) c.callees.push_back(registered_row(at));
  for (const std::uint32_t at : kInputCallees) {
    const bool listed = std::any_of(c.callees.begin(), c.callees.end(),
                                    [at](const game::Routine& r) { return r.address == at; });
    if (!listed) c.callees.push_back(registered_row(at));
  }
  c.frame_waits = true;
  c.interrupts_at_frames = true;
  c.setup = [k](emu::Wsc& wsc) {
    command_state(wsc);
    k.state(wsc);
    wsc.ram[0xC806] = static_cast<std::uint8_t>(k.keys);
    wsc.ram[0xC807] = static_cast<std::uint8_t>(k.keys >> 8);
    wsc.cpu.sp = kMenuStack;
    w::vblank_interrupt(wsc);
  };
  return c;
}

void member(emu::Wsc& wsc, int k, std::uint8_t status, std::vector<std::uint16_t> slots = {}) {
  w::put_actor(wsc, k, {.status = status, .hp = 50, .max_hp = 99, .slots = std::move(slots)});
}

// Members 0-2 able to choose, member 3's place empty; two groups, the first down; member
// `current` choosing in `state`, the back stack {0, 1}.
State menus_at(std::uint8_t state, std::uint8_t current,
               std::function<void(emu::Wsc&)> more = nullptr) {
  return [=](emu::Wsc& wsc) {
    member(wsc, 0, 0, {slot(kAllyItem, 3), slot(kEnemyItem, 3)});
    member(wsc, 1, 0x04, {slot(kEnemyItem, 3)});
    member(wsc, 2, 0, {slot(kNoTargetItem, 3)});
    wsc.ram[0xD6D4] = 2;
    w::put_group(wsc, 0, 5, 0);
    w::put_group(wsc, 1, 6, 2);
    wsc.ram[0xD6E1] = current;
    wsc.ram[0xD6E2] = state;
    wsc.ram[0xDC61] = 1;
    wsc.ram[0xD70B] = 2;
    wsc.ram[0xD6E3] = 0;
    wsc.ram[0xD6E4] = 1;
    if (more) more(wsc);
  };
}

// The list cursor of member 0 at `row`, `scroll`.
State list_at(std::uint8_t row, std::uint8_t scroll) {
  return menus_at(1, 0, [=](emu::Wsc& wsc) {
    wsc.ram[0xDC62] = row;
    wsc.ram[0xDC6E] = scroll;
  });
}

// Member 0's selected slot (row 0, scroll 0) holding `item`.
State choosing(std::uint16_t item) {
  return menus_at(1, 0, [=](emu::Wsc& wsc) {
    member(wsc, 0, 0, {item, slot(kAllyItem, 3)});
    wsc.ram[0xDC62] = 0;
    wsc.ram[0xDC6E] = 0;
  });
}

// Groups with `standing` counts (0xFF: no such group), member 1 aiming at `group`.
State groups(std::vector<std::uint8_t> standing, std::uint8_t group) {
  return menus_at(2, 1, [=](emu::Wsc& wsc) {
    wsc.ram[0xD6D4] = static_cast<std::uint8_t>(standing.size());
    for (std::size_t g = 0; g < 3; ++g) {
      const bool present = g < standing.size();
      w::put_group(wsc, static_cast<int>(g), present ? std::uint8_t{5} : std::uint8_t{0xFF},
                   present ? standing[g] : std::uint8_t{0});
    }
    wsc.ram[0xDC67] = group;
    wsc.ram[0xD70B] = 3;
    wsc.ram[0xD6E5] = 1;
  });
}

// Member 0 aiming its ally item at party member `target`, member 3 knocked out.
State ally_at(std::uint8_t target) {
  return menus_at(4, 0, [=](emu::Wsc& wsc) {
    member(wsc, 3, 0x01);
    wsc.ram[0xDC66] = target;
    wsc.ram[0xD70B] = 3;
    wsc.ram[0xD6E5] = 1;
  });
}

// The top menu with the statuses of members 0-3 and entry `entry`; a confused member's slot 2
// holds `confused_item`.
State top_menu(std::vector<std::uint8_t> statuses, std::uint8_t entry = 1,
               std::uint16_t confused_item = slot(kEnemyItem, 3)) {
  return [=](emu::Wsc& wsc) {
    for (int k = 0; k < 4; ++k) {
      member(wsc, k, statuses[k],
             {slot(kAllyItem, 3), slot(kNoTargetItem, 3), confused_item, slot(kEnemyItem, 3)});
    }
    wsc.ram[0xD6D4] = 1;
    wsc.ram[0xD6E1] = 0;
    wsc.ram[0xD6E2] = 0;
    wsc.ram[0xDC61] = entry;
    wsc.ram[0xD70B] = 0;
  };
}

void expect_same(const std::vector<InputCase>& cases) {
  for (const InputCase& k : cases) {
    SCOPED_TRACE(k.what);
    TAMROK_EXPECT_SAME_AS_ROM(input_case(k));
  }
}

TEST(CommandInputAgainstRom, TopMenu) {
  expect_same({
      {"X1 moves to run", kCommandInput, kX1, top_menu({0, 0, 0, 0})},
      {"X3 moves back to fight", kCommandInput, kX3, top_menu({0, 0, 0, 0}, 2)},
      {"no key places the cursor", kCommandInput, 0, top_menu({0, 0, 0, 0}, 2)},
      {"B does nothing", kCommandInput, kB, top_menu({0, 0, 0, 0})},
      {"A on run", kCommandInput, kA, top_menu({0, 0, 0, 0}, 2)},
      {"A on fight: members choose", kCommandInput, kA, top_menu({0, 0x02, 0x04, 0xFF})},
      {"A on fight: nobody can choose", kCommandInput, kA, top_menu({0x01, 0x02, 0x40, 0xFF})},
  });
}

TEST(CommandInputAgainstRom, ConfusedMembersDrawTheirCommand) {
  expect_same({
      {"an enemy item", kCommandInput, kA, top_menu({0x20, 0, 0, 0})},
      {"an item without a target", kCommandInput, kA,
       top_menu({0x01, 0x20, 0x20, 0x01}, 1, slot(kNoTargetItem, 3))},
      {"item 0xF2", kCommandInput, kA, top_menu({0x20, 0x01, 0x01, 0x01}, 1, slot(kOwnModeItem, 3))},
      {"an ally item", kCommandInput, kA, top_menu({0x24, 0, 0x01, 0}, 1, slot(kAllyItem, 3))},
      {"unlimited uses: no action", kCommandInput, kA,
       top_menu({0x20, 0x01, 0x01, 0x01}, 1, slot(kEnemyItem, 254))},
      {"used up: no action", kCommandInput, kA,
       top_menu({0x20, 0, 0x01, 0x01}, 1, slot(kEnemyItem, 0))},
      {"a field item: no action", kCommandInput, kA,
       top_menu({0x20, 0x01, 0x01, 0x01}, 1, slot(kFieldOnlyItem, 3))},
  });
}

TEST(CommandInputAgainstRom, ItemList) {
  expect_same({
      {"X1 at slot 0 wraps to slot 7", kTargetInput, kX1, list_at(0, 0)},
      {"X1 scrolls", kTargetInput, kX1, list_at(0, 3)},
      {"X1 moves up a row", kTargetInput, kX1, list_at(2, 3)},
      {"X3 at slot 7 wraps to slot 0", kTargetInput, kX3, list_at(2, 5)},
      {"X3 scrolls", kTargetInput, kX3, list_at(2, 1)},
      {"X3 with nothing usable", kTargetInput, kX3,
       menus_at(1, 0, [](emu::Wsc& wsc) { member(wsc, 0, 0, {slot(kFieldOnlyItem, 3)}); })},
      {"B steps back", kTargetInput, kB, list_at(1, 1)},
      {"B from member 2 past member 1", kTargetInput, kB,
       menus_at(1, 2, [](emu::Wsc& wsc) { member(wsc, 1, 0x40, {slot(kEnemyItem, 3)}); })},
      {"A with nothing usable passes", kTargetInput, kA,
       menus_at(1, 0, [](emu::Wsc& wsc) { member(wsc, 0, 0, {}); })},
  });
}

TEST(CommandInputAgainstRom, ItemChoices) {
  expect_same({
      {"an ally item", kTargetInput, kA, choosing(slot(kAllyItem, 3))},
      {"an enemy item", kTargetInput, kA, choosing(slot(kEnemyItem, 3))},
      {"the AI's enemy item", kTargetInput, kA, choosing(slot(kAiEnemyItem, 3))},
      {"an item without a target", kTargetInput, kA, choosing(slot(kNoTargetItem, 3))},
      {"the AI's item without a target", kTargetInput, kA, choosing(slot(kAiNoTargetItem, 3))},
      {"item 0xAB never asks", kTargetInput, kA, choosing(slot(kTargetlessItem, 3))},
      {"item 0xF2", kTargetInput, kA, choosing(slot(kOwnModeItem, 3))},
      {"unlimited uses", kTargetInput, kA, choosing(slot(kEnemyItem, 254))},
      {"an empty slot", kTargetInput, kA, choosing(0xFFFF)},
      {"a used-up item", kTargetInput, kA, choosing(slot(kEnemyItem, 0))},
      {"item 254 with 254 uses", kTargetInput, kA, choosing(slot(254, 254))},
      {"item 254 with 3 uses is not refused for its id alone", kTargetInput, kA,
       choosing(slot(254, 3))},
      {"an item not for battle: text 0x113", kTargetInput, kA, choosing(slot(kFieldOnlyItem, 3))},
  });
}

TEST(CommandInputAgainstRom, EnemyGroup) {
  expect_same({
      {"X2 passes an empty group", kStrategyInput, kX2, groups({2, 0, 1}, 0)},
      {"X4 wraps to the last group", kStrategyInput, kX4, groups({2, 0, 1}, 0)},
      {"X4 passes two empty groups", kStrategyInput, kX4, groups({0, 0, 1}, 0)},
      {"X2 with two groups, one empty", kStrategyInput, kX2, groups({0, 3}, 1)},
      {"X4 with no group standing ends on the last reached", kStrategyInput, kX4,
       groups({0, 0, 0}, 1)},
      {"one group only places the cursor", kStrategyInput, kX2, groups({3}, 0)},
      {"A aims at the group", kStrategyInput, kA, groups({2, 0, 1}, 2)},
      {"B steps back", kStrategyInput, kB, groups({2, 0, 1}, 2)},
  });
}

TEST(CommandInputAgainstRom, PartyMember) {
  expect_same({
      {"X2 wraps from member 3 to 0", kAllyInput, kX2, ally_at(3)},
      {"X4 wraps from member 0 to 3", kAllyInput, kX4, ally_at(0)},
      {"A on a member standing", kAllyInput, kA, ally_at(2)},
      {"A on a knocked-out member is refused", kAllyInput, kA, ally_at(3)},
      {"B steps back", kAllyInput, kB, ally_at(1)},
  });
}

}  // namespace
}  // namespace tamrok::test::commands
