// The battle screens' short messages against their stand-ins
// (tests/cartridges/routines/battle_screens/screen_message_standins.asm, laid over the battle
// screens' stand-in cartridge, whose status-bit messages they share), each on its registered row,
// with the word list, the popup and the name builders native on both sides: the status-ended and
// cured lines, the status-bit lines, the surprise and defeat lines, the meat menu's prompt and
// result, and the sentences over two popups. Each family has its edges in a table and a seeded
// random comparison.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/battle/battle_state.h"
#include "game/routines/battle_screens/battle_screens_cases.h"
#include "support/cartridge_image.h"

namespace tamrok::test::screens::short_messages {
namespace {

// The entries the stand-ins add, and the part of bank 0x36 their bodies take.
constexpr std::uint32_t kEntries[] = {
    0x36A053, 0x36A15F, 0x36A36D, 0x36A969, 0x36AA33, 0x36ABBD, 0x36AC12,
    0x36AC7D, 0x36B073, 0x36B0F7, 0x36B1BA, 0x36B28D, 0x36B2E2, 0x36B38C,
    0x36B3E1, 0x36B436, 0x36C2EB, 0x36C333, 0x36C3A9};
constexpr std::uint32_t kBodiesFrom = 0x36E200;
constexpr std::uint32_t kBodiesTo = 0x36E800;

const std::vector<std::uint8_t>& message_rom() {
  static const std::vector<std::uint8_t> image = [] {
    std::vector<std::uint8_t> out = standin_rom();
    const std::vector<std::uint8_t> ours = load_cartridge("screen_message_standins");
    for (const std::uint32_t at : kEntries) {
      std::copy(ours.begin() + at, ours.begin() + at + 3, out.begin() + at);
    }
    // The bodies go where the battle screens' cartridge and world put nothing.
    const auto from = out.begin() + kBodiesFrom;
    if (std::any_of(from, out.begin() + kBodiesTo, [&](std::uint8_t b) { return b != *from; })) {
      throw std::logic_error("the message stand-ins' bodies would cover the battle world's data");
    }
    std::copy(ours.begin() + kBodiesFrom, ours.begin() + kBodiesTo, from);
    return out;
  }();
  return image;
}

// The word list and window, the number and name builders, the group suffix and the monster name.
std::vector<std::uint32_t> message_callees() {
  std::vector<std::uint32_t> callees = window_routines();
  for (const std::uint32_t a : {0x3640E6, 0x3650C3, 0x3650FB, 0x36517E, 0x3651C2, 0x365212,
                                0x3656A6, 0x369D8E, 0x369E1B, 0x36A475}) {
    callees.push_back(a);
  }
  return callees;
}

constexpr std::uint8_t kLastActor = 30;
constexpr std::uint16_t kLeader = 0xD0E3;
constexpr std::uint16_t kNewMonster = 0xD715;
constexpr std::uint16_t kMeatMonster = 0xD719;
constexpr std::uint16_t kEnemyCount = 0xD6D1;
constexpr std::uint16_t kTargetsDone = 0xDBF4;

// A named party whose names differ in length, two groups (enemies 4-6 and 7-8), the last enemy
// record in a third; member 1 acts on enemy 5, which chose item 9; the meat of monster 43 turns
// its eater into monster 41.
void battle_state(emu::Wsc& wsc) {
  put_member_name(wsc, 0, {0x61, 0x62, 0x63, 0x64});
  put_member_name(wsc, 1, {0x71});
  put_member_name(wsc, 2, {0x72, 0x73});
  put_member_name(wsc, 3, {0x74, 0x75, 0x76});
  for (int n = 0; n < 4; ++n) w::put_actor(wsc, n, {});
  const std::uint8_t monsters[] = {kShortMonster, kShortMonster, kShortMonster, kFullMonster,
                                   kFullMonster};
  for (int i = 0; i < 5; ++i) w::put_actor(wsc, 4 + i, {.monster = monsters[i]});
  w::put_actor(wsc, kLastActor, {.monster = kBlankEnded});
  w::put_group(wsc, 0, kShortMonster, 3);
  w::put_group(wsc, 1, kFullMonster, 2);
  w::put_group(wsc, 2, kBlankEnded, 1);
  wsc.ram[kEnemyCount] = 6;
  wsc.ram[game::kActionActor] = 1;
  wsc.ram[game::kActionTarget] = 5;
  wsc.ram[game::kTargetChosenItem] = kShortItem;
  wsc.ram[kLeader] = 2;
  wsc.ram[kMeatMonster] = kOtherMonster;
  wsc.ram[kNewMonster] = kFullMonster;
}

using State = std::function<void(emu::Wsc&)>;

DiffCase message_case(std::uint32_t address, const State& setup) {
  DiffCase c = popup_case(address, message_callees(), [setup](emu::Wsc& wsc) {
    battle_state(wsc);
    if (setup) setup(wsc);
  });
  c.rom = case_cartridge(message_rom());
  return c;
}

State actor(std::uint8_t n) {
  return [n](emu::Wsc& wsc) { wsc.ram[game::kActionActor] = n; };
}
State target(std::uint8_t n) {
  return [n](emu::Wsc& wsc) { wsc.ram[game::kActionTarget] = n; };
}
State ram(std::uint16_t at, std::uint8_t value) {
  return [at, value](emu::Wsc& wsc) { wsc.ram[at] = value; };
}
State both(State a, State b) {
  return [a = std::move(a), b = std::move(b)](emu::Wsc& wsc) {
    a(wsc);
    b(wsc);
  };
}

struct Case {
  std::string what;
  std::uint32_t address;
  State setup;
};

// Every register and flag, the actor and the target anywhere from the first member to the last
// enemy, the group action's spread, count and ordinal, the leader and the meat's monsters.
void draw_action(Draw& d, emu::Wsc& wsc) {
  d.registers(wsc);
  wsc.ram[game::kActionActor] = d.one_of<std::uint8_t>({0, 1, 2, 3, 4, 5, 6, 7, 8, kLastActor});
  wsc.ram[game::kActionTarget] = d.one_of<std::uint8_t>({0, 1, 2, 3, 4, 5, 6, 7, 8, kLastActor});
  wsc.ram[game::kTargetSpread] = d.byte(0, 2);
  wsc.ram[kEnemyCount] = d.byte(0, 6);
  wsc.ram[kTargetsDone] = d.byte(0, 9);
  wsc.ram[game::kTargetChosenItem] = d.one_of<std::uint8_t>({kFullItem, kShortItem});
  wsc.ram[kLeader] = d.byte(0, 3);
  const std::uint8_t monsters[] = {kBlankEnded, kFullMonster, kShortMonster, kOtherMonster};
  wsc.ram[kMeatMonster] = monsters[d.in(0, 3)];
  wsc.ram[kNewMonster] = monsters[d.in(0, 3)];
}

// One family's comparisons on one pair of machines, built once: its cases differ only in the
// routine's registered row and the set-up, and building the machines costs more than most of
// these messages take to run.
class Family {
 public:
  Family() : c_(message_case(kEntries[0], nullptr)), common_(c_.setup) {}

  void expect_same(const std::vector<Case>& cases) {
    for (const Case& k : cases) {
      SCOPED_TRACE(k.what);
      aim(k.address);
      c_.setup = [this, &k](emu::Wsc& wsc) {
        common_(wsc);
        if (k.setup) k.setup(wsc);
      };
      // Event 15 comes from the popup, which runs on both sides.
      expect(run_differential(c_, machines_));
    }
  }

  // `states` drawn states for each routine.
  void expect_same_randomly(std::initializer_list<std::uint32_t> routines, int states) {
    for (const std::uint32_t address : routines) {
      SCOPED_TRACE(address);
      aim(address);
      c_.setup = common_;
      expect(run_random_differential(c_, states, draw_action, machines_));
    }
  }

 private:
  void aim(std::uint32_t address) {
    const DiffCase row = registered_case(address);
    c_.name = row.name;
    c_.address = row.address;
    c_.entry = row.entry;
    c_.natives = row.natives;
  }
  static void expect(const DiffResult& result) {
    if (result.verdict == DiffResult::Verdict::skipped) GTEST_SKIP() << result.message;
    EXPECT_EQ(result.verdict, DiffResult::Verdict::same) << result.message;
  }

  DiffCase c_;
  std::function<void(emu::Wsc&)> common_;
  DiffMachines machines_;
};

constexpr int kDrawnStates = 200;

// The five status-ended lines on the target and the actor's cured and recovered lines: the
// name's two builders at each end of the party and of the enemies.
constexpr auto kEndedFamily = {0x36B28DU, 0x36B2E2U, 0x36B38CU, 0x36B3E1U, 0x36B436U,
                               0x36AC7DU, 0x36B073U, 0x36B0F7U, 0x36AA33U};

TEST(ScreenMessagesAgainstRom, StatusEndedAndCuredLines) {
  Family f;
  f.expect_same({
      {"target paralysis ended: the first member", 0x36B28D, target(0)},
      {"target paralysis ended: the last enemy", 0x36B28D, target(kLastActor)},
      {"target poison ended: the last member", 0x36B2E2, target(3)},
      {"target poison ended: the first enemy", 0x36B2E2, target(4)},
      {"target curse ended: an enemy of the second group", 0x36B38C, target(7)},
      {"target sight restored: the last member", 0x36B3E1, target(3)},
      {"target sanity restored: the first enemy", 0x36B436, target(4)},
      {"actor paralysis ended: the first member", 0x36AC7D, actor(0)},
      {"actor paralysis ended: the first enemy", 0x36AC7D, actor(4)},
      {"actor awakened: the last member", 0x36B073, actor(3)},
      {"actor awakened: the last enemy", 0x36B073, actor(kLastActor)},
      {"actor paralyzed: a member", 0x36B0F7, actor(1)},
      {"actor paralyzed: an enemy", 0x36B0F7, actor(8)},
      {"actor recovered, two popups: the last member", 0x36AA33, actor(3)},
      {"actor recovered, two popups: the first enemy", 0x36AA33, actor(4)},
  });
  f.expect_same_randomly(kEndedFamily, kDrawnStates);
}

// The status-bit lines: the group suffix alone (a member, one enemy left, no spread) or with the
// ordinal (a group action on an enemy of several), the bits each alone and together through the
// lowest-bit picker.
constexpr auto kStatusFamily = {0x36B522U, 0x36B567U, 0x36B5B9U, 0x36B681U, 0x36B6C6U, 0x36B70BU};

TEST(ScreenMessagesAgainstRom, StatusBitLines) {
  const State of_group = [](emu::Wsc& wsc) {
    wsc.ram[game::kTargetSpread] = 1;
    wsc.ram[kTargetsDone] = 2;
  };
  const State one_left = both(of_group, ram(kEnemyCount, 1));
  const State last_member = both(of_group, target(3));
  const auto status = [](std::uint8_t bits) {
    return [bits](emu::Wsc& wsc) { wsc.cpu.ax = static_cast<std::uint16_t>(0xA500 | bits); };
  };
  Family f;
  f.expect_same({
      {"bit 2: the third of a group", 0x36B522, of_group},
      {"bit 2: a group action on the last member", 0x36B522, last_member},
      {"bit 3, two popups: the third of a group", 0x36B567, of_group},
      {"bit 3, two popups: one enemy left", 0x36B567, one_left},
      {"bit 4: no spread", 0x36B5B9, nullptr},
      {"bit 4: the first of a group", 0x36B5B9, both(of_group, ram(kTargetsDone, 0))},
      {"bit 5: the last enemy of a group", 0x36B681, both(of_group, target(kLastActor))},
      {"bit 6: one enemy left", 0x36B6C6, one_left},
      {"bit 6: two enemies left", 0x36B6C6, both(of_group, ram(kEnemyCount, 2))},
      {"bit 6: no enemy counted", 0x36B6C6, both(of_group, ram(kEnemyCount, 0))},
      {"bit 7: every enemy", 0x36B70B, both(of_group, ram(game::kTargetSpread, 2))},
      {"bit 7: the first enemy, the tenth of a group", 0x36B70B,
       both(both(of_group, target(4)), ram(kTargetsDone, 9))},
      {"picker 0x04: bit 2 alone", 0x36BC84, status(0x04)},
      {"picker 0xFC: bit 2 under every higher bit", 0x36BC84, status(0xFC)},
      {"picker 0x18: bit 3, not bit 4", 0x36BC84, status(0x18)},
      {"picker 0x30: bit 4, not bit 5", 0x36BC84, status(0x30)},
      {"picker 0xE0: bit 5", 0x36BC84, status(0xE0)},
      {"picker 0x40: bit 6 alone", 0x36BC84, status(0x40)},
  });
  f.expect_same_randomly(kStatusFamily, kDrawnStates);
}

// The surprise lines (the leader's name, the enemy's line of a key alone), the group defeated and
// the lines of a key alone.
constexpr auto kSurpriseFamily = {0x36C2EBU, 0x36C333U, 0x36C3A9U, 0x36A15FU, 0x36A36DU,
                                  0x36B1BAU};

TEST(ScreenMessagesAgainstRom, SurpriseDefeatAndKeyLines) {
  Family f;
  f.expect_same({
      {"party surprise: the first member leads", 0x36C2EB, ram(kLeader, 0)},
      {"party surprise: the last member leads", 0x36C2EB, ram(kLeader, 3)},
      {"party surprise: a one-letter name", 0x36C2EB, ram(kLeader, 1)},
      {"enemy surprise", 0x36C333, nullptr},
      {"group defeated: the first enemy", 0x36C3A9, target(4)},
      {"group defeated: the last enemy", 0x36C3A9, target(kLastActor)},
      {"group defeated: the last member", 0x36C3A9, target(3)},
      {"enemies eliminated", 0x36A15F, nullptr},
      {"attack missed", 0x36A36D, nullptr},
      {"no effect", 0x36B1BA, nullptr},
  });
  f.expect_same_randomly(kSurpriseFamily, kDrawnStates);
}

// The meat menu's prompt (the meat monster's name) and result (the eater's and the new monster's
// names): names ended by the blank, by the end byte, and a full record that runs on into the next.
constexpr auto kMeatFamily = {0x36ABBDU, 0x36AC12U};

TEST(ScreenMessagesAgainstRom, TransformationPromptAndResult) {
  Family f;
  f.expect_same({
      {"prompt: a name ended by the blank", 0x36ABBD, ram(kMeatMonster, kBlankEnded)},
      {"prompt: a full record", 0x36ABBD, ram(kMeatMonster, kFullMonster)},
      {"prompt: one character", 0x36ABBD, ram(kMeatMonster, kShortMonster)},
      {"result: the first member becomes a full record", 0x36AC12, actor(0)},
      {"result: the last member becomes a blank-ended name", 0x36AC12,
       both(actor(3), ram(kNewMonster, kBlankEnded))},
      {"result: an enemy actor, two characters", 0x36AC12,
       both(actor(4), ram(kNewMonster, kOtherMonster))},
  });
  f.expect_same_randomly(kMeatFamily, kDrawnStates);
}

// The sentences over two popups: the item that failed (the target's chosen item), the attack on
// the target.
constexpr auto kSentenceFamily = {0x36A053U, 0x36A969U};

TEST(ScreenMessagesAgainstRom, SentencesOverTwoPopups) {
  Family f;
  f.expect_same({
      {"item failed: a member, a short item", 0x36A053, actor(0)},
      {"item failed: the last enemy, a full item", 0x36A053,
       both(actor(kLastActor), ram(game::kTargetChosenItem, kFullItem))},
      {"target attack: the last member", 0x36A969, target(3)},
      {"target attack: the first enemy", 0x36A969, target(4)},
  });
  f.expect_same_randomly(kSentenceFamily, kDrawnStates);
}

}  // namespace
}  // namespace tamrok::test::screens::short_messages
