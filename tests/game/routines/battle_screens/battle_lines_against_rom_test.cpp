// The battle messages against their stand-ins: the three shared bodies (the target's name, the
// actor's name, the status lines) and one routine of each shape (keys alone, the gold digits,
// the damage, the target's item, a status ended, a sentence over two popups, the inflicted
// status picked by its lowest bit), with the word list, the popup and the name builders native
// on both sides.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/battle/battle_state.h"
#include "game/routines/battle_screens/battle_screens_cases.h"

namespace tamrok::test::screens {
namespace {

// The word list and window, the number and name builders and the group suffix.
std::vector<std::uint32_t> message_callees() {
  std::vector<std::uint32_t> callees = window_routines();
  for (const std::uint32_t a :
       {0x3640E6, 0x3650C3, 0x3650FB, 0x3651C2, 0x365212, 0x3656A6, 0x369D8E, 0x369E1B, 0x36A475}) {
    callees.push_back(a);
  }
  return callees;
}

// A named party, two groups and enemies 4-9 in them; member 1 acts on enemy 5, which
// chose item 9.
void battle_state(emu::Wsc& wsc) {
  put_member_name(wsc, 0, {0x61, 0x62, 0x63, 0x64});
  put_member_name(wsc, 1, {0x71});
  put_member_name(wsc, 2, {0x72, 0x73});
  put_member_name(wsc, 3, {});
  for (int n = 0; n < 4; ++n) w::put_actor(wsc, n, {});
  const std::uint8_t monsters[] = {kShortMonster, kShortMonster, kShortMonster,
                                   kFullMonster,  kFullMonster,  kBlankEnded};
  for (int i = 0; i < 6; ++i) w::put_actor(wsc, 4 + i, {.monster = monsters[i]});
  w::put_group(wsc, 0, kShortMonster, 3);
  w::put_group(wsc, 1, kFullMonster, 2);
  wsc.ram[0xD6D1] = 5;
  wsc.ram[game::kActionActor] = 1;
  wsc.ram[game::kActionTarget] = 5;
  wsc.ram[game::kTargetChosenItem] = kShortItem;
  wsc.ram[game::kActionItem] = kFullItem;
  // The reward's digits, as the engine leaves them.
  const std::uint8_t gold[] = {0x78, 0x00, 0x7A, 0x00, 0xFF, 0xFF};
  for (int i = 0; i < 6; ++i) wsc.ram[0xDC9B + i] = gold[i];
}

constexpr std::uint16_t kAmount = 0xDC0B;  // the action's amount, a word

void amount(emu::Wsc& wsc, std::uint16_t value) {
  wsc.ram[kAmount] = static_cast<std::uint8_t>(value);
  wsc.ram[kAmount + 1] = static_cast<std::uint8_t>(value >> 8);
}

DiffCase message_case(std::uint32_t address, std::function<void(emu::Wsc&)> setup) {
  return popup_case(address, message_callees(), [setup = std::move(setup)](emu::Wsc& wsc) {
    battle_state(wsc);
    if (setup) setup(wsc);
  });
}

TEST(BattleMessagesAgainstRom, SharedBodiesAndEachShape) {
  const auto actor = [](int n) {
    return [n](emu::Wsc& wsc) { wsc.ram[game::kActionActor] = static_cast<std::uint8_t>(n); };
  };
  const auto target = [](int n) {
    return [n](emu::Wsc& wsc) { wsc.ram[game::kActionTarget] = static_cast<std::uint8_t>(n); };
  };
  const auto of_group = [](emu::Wsc& wsc) {
    wsc.ram[game::kTargetSpread] = 1;
    wsc.ram[0xDBF4] = 1;
  };
  const auto status = [](std::uint8_t bits) {
    return [bits](emu::Wsc& wsc) { wsc.cpu.ax = static_cast<std::uint16_t>(0x5600 | bits); };
  };
  struct Case {
    std::string what;
    std::uint32_t address;
    std::function<void(emu::Wsc&)> setup;
  };
  const std::vector<Case> cases = {
      {"target's name: knocked out, an enemy", 0x36A870, nullptr},
      {"target's name: knocked out, a member", 0x36A870, target(2)},
      {"target's name, two keys: died", 0x36A8B2, nullptr},
      {"actor's name: asleep, a member", 0x36B0B5, nullptr},
      {"actor's name: asleep, an enemy", 0x36B0B5, actor(8)},
      {"actor's name, two keys: poison ended", 0x36B337, nullptr},
      {"status line: bit 0, second of three", 0x36B48B, of_group},
      {"status line: bit 0, alone", 0x36B48B, nullptr},
      {"status lines over two popups: bit 1", 0x36B4D0, of_group},
      {"keys alone: defeat count", 0x36C3EB, nullptr},
      {"gold digits", 0x36BBBD, nullptr},
      {"damage 0", 0x36A0E9, [](emu::Wsc& wsc) { amount(wsc, 0); }},
      {"damage 65535", 0x36A0E9, [](emu::Wsc& wsc) { amount(wsc, 0xFFFF); }},
      {"target's item", 0x36AFF9, nullptr},
      {"target's item, a full name", 0x36AFF9,
       [](emu::Wsc& wsc) { wsc.ram[game::kTargetChosenItem] = kFullItem; }},
      {"status ended: awakened", 0x36B238, nullptr},
      {"two popups: the actor's amount", 0x36B5FE, [](emu::Wsc& wsc) { amount(wsc, 1234); }},
      {"inflicted 0x0A: bit 1, not bit 3", 0x36BC84, status(0x0A)},
      {"inflicted 0x0C: bit 2", 0x36BC84, status(0x0C)},
      {"inflicted 0x80: bit 7", 0x36BC84, status(0x80)},
      {"inflicted 0: nothing", 0x36BC84, status(0x00)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    DiffCase c = message_case(k.address, k.setup);
    // Event 15 comes from the popup, which runs on both sides.
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// Actors, targets, spreads, amounts and status bits drawn at random, for the shared bodies and
// the routines that read the most.
TEST(BattleMessagesAgainstRom, RandomActions) {
  const auto draw = [](Draw& d, emu::Wsc& wsc) {
    d.registers(wsc);
    wsc.ram[game::kActionActor] = d.byte(0, 9);
    wsc.ram[game::kActionTarget] = d.byte(0, 9);
    wsc.ram[game::kTargetSpread] = d.byte(0, 2);
    wsc.ram[0xDBF4] = d.byte(0, 4);
    wsc.ram[0xD6D1] = d.byte(0, 5);
    wsc.ram[game::kTargetChosenItem] = d.one_of<std::uint8_t>({kFullItem, kShortItem});
    amount(wsc, d.chance(1, 2) ? d.byte(0, 9) : d.word());
  };
  for (const std::uint32_t address : {0x36A0E9U, 0x36B48BU, 0x36BC84U, 0x36B5FEU}) {
    SCOPED_TRACE(address);
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(message_case(address, nullptr), 200, draw);
  }
}

}  // namespace
}  // namespace tamrok::test::screens
