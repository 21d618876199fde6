// The turn order, the target resolution, the slot count and the exchange of actor and target
// against their stand-ins (or the game's code with TAMROK_TEST_ROM), in the battle world: the
// random range, the entry exchange and the battle screens' helpers serve both sides as the
// registered natives, so the comparison is of the routine alone. Every flag the routines'
// descriptions define is compared.

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/differential.h"
#include "game/rig/random_states.h"
#include "game/rig/registered_rows.h"
#include "game/routines/battle/battle_world.h"
#include "game/runtime/computed.h"
#include "game/runtime/session.h"
#include "game/text/text_keys.h"

namespace tamrok::test {
namespace {

namespace w = battle_world;

constexpr std::uint32_t kResolveTarget = 0x360B2E;
constexpr std::uint32_t kCountSlots = 0x361049;
constexpr std::uint32_t kShuffle = 0x36110F;
constexpr std::uint32_t kPass = 0x36115C;
constexpr std::uint32_t kLessThan = 0x36403B;
constexpr std::uint32_t kSwapRoles = 0x3640A7;
constexpr std::uint32_t kExecute = 0x360C1C;
constexpr std::uint32_t kChoose = 0x360DE5;
constexpr std::uint32_t kFallback = 0x360F17;
constexpr std::uint32_t kSpecial = 0x361089;
constexpr std::uint32_t kParalysisCheck = 0x3669E6;
constexpr std::uint32_t kSleepCheck = 0x366A40;
constexpr std::uint16_t kHandlerStub = 0xFC00;  // an offset with no handler body registered

// Items 0-255: flags bit 0 on every third id, a target byte that differs by id.
const std::vector<std::uint8_t>& world_rom() {
  static const std::vector<std::uint8_t> image = [] {
    w::Cartridge c(load_cartridge("order_and_targets_standins"));
    for (int id = 0; id < 256; ++id) {
      c.item(static_cast<std::uint8_t>(id),
             {.flags = static_cast<std::uint8_t>(id % 3 == 0 ? 0x41 : 0x40),
              .target = static_cast<std::uint8_t>(id * 37),
              .action = static_cast<std::uint8_t>(id)});
    }
    c.item(253, {.flags = 1, .target = 0x20, .action = 6, .power = 50});
    c.item(254, {.flags = 1, .target = 0x20, .action = 6, .power = 50});
    std::vector<std::uint8_t> table(256);
    for (int i = 0; i < 256; ++i) table[i] = static_cast<std::uint8_t>(i * 167 + 13);
    c.random_table(table);
    // Handlers: action 6 the sleep check, 7 the announcement, every other a stub in cartridge
    // code that notes AX, BX, SI, CX, DS and DI, then leaves DX and SI changed.
    for (int i = 0; i < 128; ++i) c.handler(i, kHandlerStub);
    c.handler(6, 0x6A40).handler(7, 0x69B1);
    c.put(0x360000 + kHandlerStub,
          {0x36, 0xA3, 0x12, 0xE8, 0x36, 0x89, 0x1E, 0x14, 0xE8, 0x36, 0x89, 0x36,
           0x16, 0xE8, 0x36, 0x89, 0x0E, 0x18, 0xE8, 0x36, 0x8C, 0x1E, 0x1A, 0xE8,
           0x36, 0x89, 0x3E, 0x1C, 0xE8, 0xBA, 0xDD, 0xDD, 0xBE, 0x55, 0x55, 0xC3});
    // The boss's script: thresholds 900 ... 10, items 0x10-0x17.
    const std::uint16_t thresholds[] = {900, 600, 450, 300, 200, 100, 50, 10};
    for (int i = 0; i < 8; ++i) {
      c.put(0x3819D4 + i, {static_cast<std::uint8_t>(0x10 + i)});
      c.put(0x3819DC + 2 * i, {static_cast<std::uint8_t>(thresholds[i]),
                               static_cast<std::uint8_t>(thresholds[i] >> 8)});
    }
    return c.bytes();
  }();
  return image;
}

// The status checks' four messages, as the game's own routines at their addresses: without
// their texts the engine calls them there on both sides, so that the stand-ins' register saves
// (which the engine's natives keep off the stack) leave no message frames at different depths.
// Each notes its address's low byte; their lines are the battle screens' tests.
constexpr std::uint16_t kMessageNote = 0xE81E;
template <std::uint32_t Address>
void status_check_message(game::Machine& m) {
  m.wr8(0, kMessageNote, static_cast<std::uint8_t>(Address));
  game::computed::near_return(m);
}
std::vector<game::Routine> status_check_messages() {
  const auto row = [](std::uint32_t address, void (*fn)(game::Machine&)) {
    return game::Routine{"sw_status_check_message", address, 0, fn, 1, 1, 0, 0, 0};
  };
  return {row(0x36AC7D, status_check_message<0x36AC7D>),
          row(0x36B073, status_check_message<0x36B073>),
          row(0x36B0B5, status_check_message<0x36B0B5>),
          row(0x36B0F7, status_check_message<0x36B0F7>)};
}
void drop_status_check_texts(emu::Wsc& wsc) {
  game::TextTable& table = game::Session::of(wsc).text_table;
  for (const game::TextKey key :
       {game::text_keys::show_actor_paralysis_ended_message_1,
        game::text_keys::show_actor_awakened_message_1, game::text_keys::show_actor_asleep_message_1,
        game::text_keys::show_actor_paralyzed_message_1}) {
    table.key_offsets[key] = -1;
    table.original_key_offsets[key] = -1;
  }
}

DiffCase order_case(std::uint32_t address) {
  DiffCase c = registered_case(address);
  c.rom = case_cartridge(world_rom());
  for (const std::uint32_t callee :
       {0x3401D7, 0x34075B, 0x34078A, 0x3611B2, 0x36402B, 0x3640E6, 0x365042, 0x36526E, 0x3669B1}) {
    c.callees.push_back(registered_row(callee));
  }
  // The battle screens' stand-ins: the redraws, the checks' messages, the frame wait.
  c.stand_ins = w::stand_in_rows();
  for (const game::Routine& r : status_check_messages()) c.stand_ins.push_back(r);
  c.setup = [](emu::Wsc& wsc) {
    w::load_battle_texts(wsc);
    drop_status_check_texts(wsc);
    w::empty_battle(wsc, 0, 0);
    wsc.cpu.ax = 0x1234;
    wsc.cpu.bx = 0x5678;
    wsc.cpu.cx = 0x9ABC;
    wsc.cpu.dx = 0xDEF0;
    wsc.cpu.si = 0x1111;
    wsc.cpu.di = 0x2222;
    wsc.cpu.bp = 0x3333;
  };
  return c;
}

// A battle of `enemies` enemies in up to three groups (monsters 50, 51, 52), every actor with a
// drawn status and agility, and the order list as a round starts.
void drawn_battle(Draw& d, emu::Wsc& wsc, int enemies) {
  wsc.ram[0xD6D1] = static_cast<std::uint8_t>(enemies);
  const int groups = enemies == 0 ? 0 : static_cast<int>(d.in(1, enemies < 3 ? enemies : 3));
  wsc.ram[0xD6D2] = wsc.ram[0xD6D4] = static_cast<std::uint8_t>(groups);
  for (int g = 0; g < groups; ++g) w::put_group(wsc, g, static_cast<std::uint8_t>(50 + g), 1);
  for (int n = 0; n < 4 + enemies; ++n) {
    const std::uint8_t status = d.one_of<std::uint8_t>({0, 0, 0, 0x01, 0x02, 0x80, 0x20, 0xFF});
    const auto monster = static_cast<std::uint8_t>(n < 4 ? 0 : 50 + (n - 4) * groups / enemies);
    w::put_actor(wsc, n, {.status = status, .monster = monster});
    wsc.ram[game::battle_actor_record(n) + 9] = d.one_of<std::uint8_t>({0, 7, 7, 50, 99, 200, 255});
    w::put_order_entry(wsc, n, d.byte(), d.byte(), d.byte(), static_cast<std::uint8_t>(n));
  }
  wsc.ram[0xC80A] = d.byte();
  wsc.ram[0xC80B] = d.byte();
  wsc.ram[0xC80C] = d.byte();
  d.registers(wsc);
}

TEST(TurnOrderAgainstRom, ShuffleAndPass) {
  for (const std::uint32_t address : {kShuffle, kPass}) {
    SCOPED_TRACE(address == kShuffle ? "shuffle" : "pass");
    DiffCase c = order_case(address);
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [](Draw& d, emu::Wsc& wsc) {
      const int enemies = d.one_of<int>({0, 1, 3, 4, 8, 11, 12, 26, 27});
      drawn_battle(d, wsc, enemies);
    });
  }
}

TEST(TurnOrderAgainstRom, PriorityLessThan) {
  DiffCase c = order_case(kLessThan);
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [](Draw& d, emu::Wsc& wsc) {
    d.registers(wsc);
    const std::uint8_t a = d.one_of<std::uint8_t>({0x00, 0x01, 0x02, 0x0F, 0x80, 0xFE, 0xFF, 0x5A});
    wsc.cpu.ax =
        static_cast<std::uint16_t>((wsc.cpu.ax & 0xFF00) | (d.chance(1, 2) ? a : d.byte()));
    const std::uint8_t b = d.chance(1, 4)
                               ? static_cast<std::uint8_t>(wsc.cpu.ax)
                               : d.one_of<std::uint8_t>({0x00, 0x02, 0x04, 0xFF, 0x10, 0x3C});
    wsc.cpu.dx =
        static_cast<std::uint16_t>((wsc.cpu.dx & 0xFF00) | (d.chance(1, 2) ? b : d.byte()));
  });
}

TEST(TargetResolutionAgainstRom, ResolveActionTarget) {
  DiffCase c = order_case(kResolveTarget);
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [](Draw& d, emu::Wsc& wsc) {
    drawn_battle(d, wsc, static_cast<int>(d.in(1, 9)));
    // At least one enemy stands, so the search with retargeting on ends (the stand-in has no
    // bound of its own).
    wsc.ram[game::battle_actor_record(4) + 2] = 0;
    if (d.chance(1, 6)) wsc.ram[0xD6D5 + 2 * d.in(0, 2)] = 0xFF;
    wsc.ram[0xD0E7] = d.one_of<std::uint8_t>({0x00, 0x02, 0xFD, 0xFF});
    const std::uint8_t target = d.one_of<std::uint8_t>({0, 3, 4, 5, 6, 7, 127, 128, 130, 200});
    const std::uint8_t kind = d.one_of<std::uint8_t>({0x01, 0x10, 0x20, 0x80, 0xA0, 0x5F});
    // The search visits each group once; the stand-in walks on through 255 for a code of 128
    // or more, so those go without retargeting.
    if (target >= 128) wsc.ram[0xD0E7] &= 0xFD;
    w::put_order_entry(wsc, 2, d.byte(0, 7), target, kind, 2);
    wsc.cpu.di = 0xDB76 + 8;
  });
}

TEST(TargetResolutionAgainstRom, CountActionOrderAlive) {
  DiffCase c = order_case(kCountSlots);
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [](Draw& d, emu::Wsc& wsc) {
    d.registers(wsc);
    const auto actor = static_cast<std::uint8_t>(d.in(0, 30));
    std::vector<std::uint16_t> slots;
    for (int s = 0; s < 8; ++s) {
      const std::uint8_t uses = d.one_of<std::uint8_t>({0, 1, 2, 0xFE, 0xFF, 0x80});
      slots.push_back(static_cast<std::uint16_t>(uses << 8 | d.byte()));
    }
    w::put_actor(wsc, actor, {.slots = slots});
    wsc.cpu.ax = static_cast<std::uint16_t>((wsc.cpu.ax & 0xFF00) | actor);
  });
}

TEST(ActionDispatchAgainstRom, SwapActorAndTarget) {
  DiffCase c = order_case(kSwapRoles);
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [](Draw& d, emu::Wsc& wsc) {
    drawn_battle(d, wsc, static_cast<int>(d.in(1, 9)));
    wsc.ram[game::kActionActor] = static_cast<std::uint8_t>(d.in(0, 12));
    wsc.ram[game::kActionTarget] = static_cast<std::uint8_t>(d.in(0, 12));
    wsc.ram[game::kActionItem] = d.byte();
    wsc.ram[game::kTargetChosenItem] = d.byte();
    wsc.ram[0xD71A + 32 * wsc.ram[game::kActionActor] + 31] =
        d.one_of<std::uint8_t>({50, 51, 52, 9});
  });
}

// Enemies with drawn slots (items of every target class, some not to be chosen, uses of every
// kind), statuses, surprise and, at times, the boss in group 0; member 0 always stands, so every
// target draw ends.
void drawn_choice(Draw& d, emu::Wsc& wsc) {
  const int enemies = static_cast<int>(d.in(1, 9));
  drawn_battle(d, wsc, enemies);
  wsc.ram[game::battle_actor_record(0) + 2] = 0;
  for (int n = 4; n < 4 + enemies; ++n) {
    const std::uint16_t record = game::battle_actor_record(n);
    for (int s = 0; s < 8; ++s) {
      wsc.ram[record + 14 + 2 * s] = d.byte();
      wsc.ram[record + 15 + 2 * s] = d.one_of<std::uint8_t>({0, 1, 2, 9, 254, 255});
    }
  }
  wsc.ram[0xEC7D] = d.one_of<std::uint8_t>({0, 0, 1, 2});
  if (d.chance(1, 3)) wsc.ram[0xD6D5] = 199;
  const std::uint16_t hp = d.one_of<std::uint16_t>({5, 10, 300, 451, 1000});
  wsc.ram[game::battle_actor_record(4) + 3] = static_cast<std::uint8_t>(hp);
  wsc.ram[game::battle_actor_record(4) + 4] = static_cast<std::uint8_t>(hp >> 8);
  const std::uint16_t seen = d.chance(1, 2) ? hp : d.word();
  wsc.ram[0xEC7A] = static_cast<std::uint8_t>(seen);
  wsc.ram[0xEC7B] = static_cast<std::uint8_t>(seen >> 8);
  wsc.ram[0xEC7C] = d.byte(0, 2);
}

TEST(EnemyActionChoiceAgainstRom, ChooseEnemyActions) {
  DiffCase c = order_case(kChoose);
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, drawn_choice);
}

TEST(EnemyActionChoiceAgainstRom, FallbackAndSpecialActor) {
  for (const std::uint32_t address : {kFallback, kSpecial}) {
    SCOPED_TRACE(address == kFallback ? "fallback" : "special actor");
    DiffCase c = order_case(address);
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [](Draw& d, emu::Wsc& wsc) {
      drawn_choice(d, wsc);
      wsc.ram[game::battle_actor_record(4) + 2] = 0;  // a standing enemy to draw
      wsc.ram[0xDC03] = d.one_of<std::uint8_t>({0, 3, 242, 252, 253, 255, 0x51, 0x9C});
      const int actor = static_cast<int>(d.in(4, 6));
      wsc.cpu.dx = game::battle_actor_record(actor);
      wsc.cpu.di = static_cast<std::uint16_t>(0xDB76 + 4 * actor);
    });
  }
}

TEST(ActionDispatchAgainstRom, ExecuteBattleAction) {
  DiffCase c = order_case(kExecute);
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [](Draw& d, emu::Wsc& wsc) {
    const int enemies = static_cast<int>(d.in(1, 9));
    drawn_battle(d, wsc, enemies);
    const int current = static_cast<int>(d.in(0, 3 + enemies));
    wsc.cpu.di = static_cast<std::uint16_t>(0xDB76 + 4 * current);
    if (d.chance(1, 4)) wsc.ram[0xDB76 + 4 * current] = 0xFF;
    wsc.ram[game::kActionActor] = static_cast<std::uint8_t>(current);
    wsc.ram[game::kActionTarget] = d.one_of<std::uint8_t>({0, 2, 3, 4, 5, 9, 30});
    wsc.ram[0xDB76 + 4 * current + 1] =
        d.chance(1, 2) ? wsc.ram[game::kActionTarget] : d.byte(0, 3);
    wsc.ram[game::kActionItem] = d.one_of<std::uint8_t>({0x05, 0x85, 6, 0x86, 7, 0x87, 0x33});
    wsc.ram[game::kEntryActionCount] = d.byte(1, 255);  // the announcement stays silent
    wsc.ram[0xDBF2] = d.byte();
  });
}

TEST(ActionDispatchAgainstRom, StatusChecks) {
  for (const std::uint32_t address : {kParalysisCheck, kSleepCheck}) {
    SCOPED_TRACE(address == kSleepCheck ? "sleep" : "paralysis");
    DiffCase c = order_case(address);
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [](Draw& d, emu::Wsc& wsc) {
      drawn_battle(d, wsc, static_cast<int>(d.in(1, 6)));
      wsc.ram[game::kActionActor] = static_cast<std::uint8_t>(d.in(0, 6));
      wsc.out8(0x05, 0x12);
      wsc.out8(0x06, 0x34);
    });
  }
}

}  // namespace
}  // namespace tamrok::test
