#pragma once

// The command menus' tests: the battle menus' cartridge with items of every kind of target, the
// menus' sounds installed, a scripted random table, and a world that near-calls one routine at a
// time on a fiber with the menu texts loaded. Keys are written to RAM 0xC806 before each call, as
// the battle engine's input step leaves them for the frame.

#include <cstdint>
#include <vector>

#include "game/rig/hook_recorder.h"
#include "game/routines/battle/battle_world.h"
#include "game/routines/battle_screens/battle_menus_cases.h"

namespace tamrok::test::commands {

namespace w = battle_world;

inline constexpr std::uint32_t kDispatcher = 0x361D60;
inline constexpr std::uint32_t kReopen = 0x36198E;
inline constexpr std::uint32_t kCommandInput = 0x3611FF;
inline constexpr std::uint32_t kTargetInput = 0x36147B;
inline constexpr std::uint32_t kStrategyInput = 0x3616CD;
inline constexpr std::uint32_t kAllyInput = 0x361833;
inline constexpr std::uint32_t kNextMember = 0x364D3E;
inline constexpr std::uint32_t kBacktrack = 0x3618F4;

inline constexpr std::uint16_t kA = 0x04, kB = 0x08, kX1 = 0x10, kX2 = 0x20, kX3 = 0x40, kX4 = 0x80;

// Items by what they aim at when chosen.
inline constexpr std::uint8_t kAllyItem = 10;
inline constexpr std::uint8_t kEnemyItem = 11;
inline constexpr std::uint8_t kNoTargetItem = 12;
inline constexpr std::uint8_t kAiEnemyItem = 13;    // byte +7 bit 7 with target bit 7: mode 0x20
inline constexpr std::uint8_t kFieldOnlyItem = 14;  // flags bit 0 clear
inline constexpr std::uint8_t kAiNoTargetItem = 15;
inline constexpr std::uint8_t kTargetlessItem = 0xAB;  // enemy bits, never asks
inline constexpr std::uint8_t kOwnModeItem = 0xF2;     // no target: mode 2

inline constexpr std::uint8_t kSounds[] = {146, 147, 148, 42};

// The texts the menus draw on row 1 (keys 0x113-0x116), two characters each.
inline constexpr game::TextKey kFirstRowKey = 0x113;
inline std::uint8_t row_key_char(game::TextKey key) {
  return static_cast<std::uint8_t>(0x60 + 2 * (key - kFirstRowKey));
}
// Where the text of a row key lies in segment 0x8000, in the cartridge and the session's table.
inline std::uint16_t row_key_offset(game::TextKey key) {
  return static_cast<std::uint16_t>(0xED00 + 4 * (key - kFirstRowKey));
}

inline std::uint16_t slot(std::uint8_t id, std::uint8_t uses) {
  return static_cast<std::uint16_t>(uses << 8 | id);
}

// The random byte that random_range(low, high) turns into `value`.
inline std::uint8_t random_byte_for(std::uint8_t low, std::uint8_t high, std::uint8_t value) {
  for (int r = 0; r < 256; ++r) {
    const int product = (high - low) * r;
    if (low + (product >> 8) + ((product >> 7) & 1) == value) return static_cast<std::uint8_t>(r);
  }
  ADD_FAILURE() << "no random byte gives " << int{value};
  return 0;
}

// The menus' cartridge with the command items and sounds; `randoms` are the table's first bytes,
// drawn in order from a counter the world sets to start there.
inline w::Cartridge command_cartridge(const std::vector<std::uint8_t>& randoms = {}) {
  w::Cartridge c(menus::menu_rom());
  c.item(kAllyItem, {.flags = 1, .uses = 9});
  c.item(kEnemyItem, {.flags = 1, .target = 0x80, .uses = 9});
  c.item(kNoTargetItem, {.flags = 1, .target = 0x40, .uses = 9});
  c.item(kAiEnemyItem, {.flags = 1, .target = 0x80, .uses = 9});
  c.put(w::kItemRecords + 8 * kAiEnemyItem + 7, {0x80});
  c.item(kFieldOnlyItem, {.flags = 0, .uses = 9});
  c.item(kAiNoTargetItem, {.flags = 1, .target = 0x00, .uses = 9});
  c.put(w::kItemRecords + 8 * kAiNoTargetItem + 7, {0x80});
  c.item(kTargetlessItem, {.flags = 1, .target = 0x80, .uses = 9});
  c.item(kOwnModeItem, {.flags = 1, .target = 0x40, .uses = 9});
  for (const std::uint8_t id : kSounds) c.sound_effect(id);
  if (!randoms.empty()) c.random_table(randoms);
  // The row texts where the session's table finds them, for the stand-ins to draw.
  for (game::TextKey key = kFirstRowKey; key < kFirstRowKey + 4; ++key) {
    const std::uint8_t ch = row_key_char(key);
    c.put(0x380000 + row_key_offset(key), {ch, static_cast<std::uint8_t>(ch + 1), 0xFF});
  }
  return c;
}

// Near-calls the bank-0x36 routine at `address` from the world's driver and runs it until the
// driver stands at its closing JMP $ (the menus leave DS where their last drawing put it, so the
// driver's done flag may land elsewhere). The stack sits below the screen maps, which the menus
// and the setup redraw whole.
inline constexpr std::uint16_t kMenuStack = 0x0E00;

inline ::testing::AssertionResult call_near(w::World& world, std::uint32_t address,
                                            int frame_budget = 200) {
  GameRig& rig = world.rig;
  rig.start_at(0x6000, static_cast<std::uint16_t>(w::kDriver));
  rig.set_ram16(w::kDriverTarget, static_cast<std::uint16_t>(address));
  rig.wsc().cpu.ss = 0;
  rig.wsc().cpu.sp = kMenuStack;
  constexpr auto kClosingJump = static_cast<std::uint16_t>((w::kDriver & 0xFFFF) + 9);
  return rig.run_until(
      [&rig] { return rig.wsc().cpu.cs == 0x6000 && rig.wsc().cpu.ip == kClosingJump; },
      frame_budget, "the driver's call");
}

inline std::vector<game::Routine> command_rows() {
  std::vector<game::Routine> rows;
  for (const std::uint32_t at : {kDispatcher, kReopen, kCommandInput, kTargetInput, kStrategyInput,
                                 kAllyInput, kNextMember, kBacktrack}) {
    rows.push_back(w::row_at(at));
  }
  return rows;
}

// The command menus' common state: the party's names, no actors, the menu texts, the random
// counter at the table's start, one group of two.
inline void command_state(emu::Wsc& s) {
  menus::common_state(s);
  game::TextTable& table = game::Session::of(s).text_table;
  for (game::TextKey key = kFirstRowKey; key < kFirstRowKey + 4; ++key) {
    const std::uint16_t at = row_key_offset(key);
    table.blob[at] = row_key_char(key);
    table.blob[at + 1] = static_cast<std::uint8_t>(row_key_char(key) + 1);
    table.blob[at + 2] = 0xFF;
    table.key_offsets[key] = at;
    table.original_key_offsets[key] = at;
  }
  s.ram[0xC80A] = 0xFF;  // the next draw reads the table's byte 0
  s.ram[0xC80B] = 0xFF;
  s.ram[0xC80C] = 0;
  s.ram[0xC80D] = 0;
  s.ram[0xD6D4] = 1;
  w::put_group(s, 0, 5, 2);
}

// The battle world on the command cartridge in the common state, every hook recorded.
struct CommandWorld {
  w::World world;
  HookRecorder recorder;

  explicit CommandWorld(const std::vector<std::uint8_t>& randoms = {},
                        std::vector<game::Routine> more = {})
      : world(command_cartridge(randoms), with(command_rows(), std::move(more))),
        recorder(world.rig.session()) {
    command_state(wsc());
  }

  static std::vector<game::Routine> with(std::vector<game::Routine> a,
                                         std::vector<game::Routine> b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }

  emu::Wsc& wsc() { return world.wsc(); }
  std::uint8_t ram(std::uint16_t at) { return world.wsc().ram[at]; }
  void set(std::uint16_t at, std::uint8_t v) { world.wsc().ram[at] = v; }

  // Party member k with status `status` and item slots `slots` (the rest empty).
  void member(int k, std::uint8_t status, std::vector<std::uint16_t> slots = {}) {
    w::put_actor(wsc(), k, {.status = status, .hp = 50, .max_hp = 99, .slots = std::move(slots)});
  }

  ::testing::AssertionResult call(std::uint32_t address) { return call_near(world, address); }

  // One frame of the engine's input step: the keys, then the input routine of the menu state.
  ::testing::AssertionResult press(std::uint16_t keys) {
    set(0xC806, static_cast<std::uint8_t>(keys));
    set(0xC807, static_cast<std::uint8_t>(keys >> 8));
    switch (ram(0xD6E2)) {
      case 0:
        return call(kCommandInput);
      case 1:
        return call(kTargetInput);
      case 2:
        return call(kStrategyInput);
      case 4:
        return call(kAllyInput);
      default:
        return ::testing::AssertionFailure() << "no input in state " << int{ram(0xD6E2)};
    }
  }

  std::vector<int> sounds() const {
    std::vector<int> ids;
    for (const auto& r : recorder.events(game::hooks::Event::sound_dispatch))
      ids.push_back(r.args.a);
    return ids;
  }
  std::vector<int> redraws() const {
    std::vector<int> states;
    for (const auto& r : recorder.events(game::hooks::Event::battle_menu))
      states.push_back(r.args.a);
    return states;
  }
  std::vector<std::uint8_t> back_stack() {
    std::vector<std::uint8_t> stack;
    for (int d = 0; d < ram(0xD70B); ++d)
      stack.push_back(ram(static_cast<std::uint16_t>(0xD6E3 + d)));
    return stack;
  }
  // Screen 1's cell at (column, row).
  std::uint16_t cell(int column, int row) {
    return w::ram16(wsc(), static_cast<std::uint16_t>(0x1800 + 64 * row + 2 * column));
  }
  std::uint8_t sprite_y(int sprite) {
    return ram(static_cast<std::uint16_t>(0xC000 + 4 * sprite + 2));
  }
  std::uint8_t sprite_x(int sprite) {
    return ram(static_cast<std::uint16_t>(0xC000 + 4 * sprite + 3));
  }
};

}  // namespace tamrok::test::commands
