#pragma once

// The battle world of the damage formulas, the reflection checks and the hit resolvers: one
// cartridge with the items they read, the random draw chosen per case through the game's random
// counter, the battle-screen messages the resolvers show run as translated (their popups are
// logged through the host's popup event).

#include <array>
#include <cstdint>
#include <vector>

#include "game/routines/battle/battle_world.h"

namespace tamrok::test::hit_world {

namespace w = battle_world;
namespace keys = game::text_keys;

// Items of the world: {flags, target, action, uses, power, passive bits}.
inline constexpr std::uint8_t kBlade = 0x40;       // power 40, spread 10, elements 0x0A
inline constexpr std::uint8_t kPin = 0x41;         // power 1, spread 0
inline constexpr std::uint8_t kHeavy = 0x42;       // power 200, spread 255
inline constexpr std::uint8_t kShield = 0x50;      // guard: target byte 0xE1
inline constexpr std::uint8_t kMirrorMark = 0x52;  // target bit 3 alone
inline constexpr std::uint8_t kMirror = 0x53;      // target bits 3 and 7
inline constexpr std::uint8_t kEverything = 0x54;  // target byte 0xFF
inline constexpr std::uint8_t kThorns = 0x33;      // counter / drain: target 0x02
inline constexpr std::uint8_t kLeech = 0x56;       // drain and status: target 0x06
inline constexpr std::uint8_t kCurseCharm = 0x57;  // status hit: power (bits) 0x80, elements 0x20
inline constexpr std::uint8_t kDeathCharm = 0x58;  // status hit: power 0x03, elements 0x20
inline constexpr std::uint8_t kSpikes = 0x59;      // fixed damage: power 30, elements 0x10
inline constexpr std::uint8_t kDullMark = 0x5A;    // target 0x20: no reaction
inline constexpr std::uint8_t kBarbs = 0x5B;       // counter / drain without an animation
inline constexpr std::uint8_t kStunCharm = 0x5C;   // status hit: power 0x02 (out of action alone)

inline w::Cartridge cartridge(const std::vector<std::uint8_t>& base = {}) {
  w::Cartridge c(base);
  c.item(kBlade, {.power = 40, .passive_bits = 10})
      .item(kPin, {.power = 1, .passive_bits = 0})
      .item(kHeavy, {.power = 200, .passive_bits = 255})
      .item(kShield, {.target = 0xE1, .power = 9, .passive_bits = 0x01})
      .item(kMirrorMark, {.target = 0x08})
      .item(kMirror, {.target = 0x88})
      .item(kEverything, {.target = 0xFF})
      .item(kThorns, {.target = 0x02})
      .item(kLeech, {.target = 0x06, .power = 0x80})
      .item(kCurseCharm, {.target = 0x04, .power = 0x80, .passive_bits = 0x20})
      .item(kDeathCharm, {.target = 0x04, .power = 0x03, .passive_bits = 0x20})
      .item(kSpikes, {.target = 0x10, .power = 30, .passive_bits = 0x10})
      .item(kDullMark, {.target = 0x20})
      .item(kBarbs, {.target = 0x02})
      .item(kStunCharm, {.target = 0x04, .power = 0x02, .passive_bits = 0x20});
  std::vector<std::uint8_t> identity(256);
  for (int i = 0; i < 256; ++i) identity[i] = static_cast<std::uint8_t>(i);
  c.random_table(identity);
  return c;
}

// The next draw reads table byte `byte` (the table holds each index's own value).
inline void next_random_byte(emu::Wsc& wsc, std::uint8_t byte) {
  const auto counter = static_cast<std::uint16_t>(byte - 1);
  wsc.ram[0xC80A] = static_cast<std::uint8_t>(counter);
  wsc.ram[0xC80B] = static_cast<std::uint8_t>(counter >> 8);
  wsc.ram[0xC80C] = 0;
  wsc.ram[0xC80D] = 0;
}

// The frames the target's attack message (two popups) takes when the VBlank interrupt counts
// them; the VBlank counter also indexes the random table.
inline constexpr int kAttackMessageFrames = 14;

// The VBlank counter `frames` short of 0, so that a draw made after that many counted frames
// reads the table byte that `next_random_byte` chose.
inline void frames_before_draw(emu::Wsc& wsc, int frames) {
  const auto counter = static_cast<std::uint16_t>(-frames);
  wsc.ram[0xC80C] = static_cast<std::uint8_t>(counter);
  wsc.ram[0xC80D] = static_cast<std::uint8_t>(counter >> 8);
}

// What random(0..high) gives for table byte `byte`.
constexpr int draw_of(int high, int byte) {
  const int product = high * byte;
  return (product >> 8) + ((product >> 7) & 1);
}

inline std::uint16_t draws(const emu::Wsc& wsc, std::uint8_t first_byte) {
  return static_cast<std::uint16_t>(w::ram16(wsc, 0xC80A) -
                                    static_cast<std::uint16_t>(first_byte - 1));
}

// Stats of an actor record beyond the world's: strength +7 ... elements +12.
struct Stats {
  std::uint8_t strength = 0, defense = 0, agility = 0, magic = 0, protection = 0, elements = 0;
};

inline void put_stats(emu::Wsc& wsc, int index, const Stats& s) {
  const std::uint16_t r = game::battle_actor_record(index);
  wsc.ram[r + 7] = s.strength;
  wsc.ram[r + 8] = s.defense;
  wsc.ram[r + 9] = s.agility;
  wsc.ram[r + 10] = s.magic;
  wsc.ram[r + 11] = s.protection;
  wsc.ram[r + 12] = s.elements;
}

// The party (HP 40-43), and group 0 of monster 50 (enemies 4, 5), group 1 of monster 51
// (enemy 6); `actor` uses `item` on `target`, which chose `chosen`.
inline void battle(emu::Wsc& wsc, int actor, int target, std::uint8_t item, std::uint8_t chosen) {
  w::empty_battle(wsc, actor, target);
  for (int n = 0; n < 4; ++n) w::put_actor(wsc, n, {.hp = static_cast<std::uint16_t>(40 + n)});
  w::put_actor(wsc, 4, {.hp = 300, .max_hp = 300, .monster = 50});
  w::put_actor(wsc, 5, {.hp = 300, .max_hp = 300, .monster = 50});
  w::put_actor(wsc, 6, {.hp = 300, .max_hp = 300, .monster = 51});
  wsc.ram[0xD6D1] = 3;
  w::put_group(wsc, 0, 50, 2);
  w::put_group(wsc, 1, 51, 1);
  wsc.ram[game::kActionItem] = item;
  wsc.ram[game::kTargetChosenItem] = chosen;
  wsc.ram[game::kTargetGroup] = 0;
  wsc.ram[game::kEntryActionCount] = 0;
  wsc.ram[game::kEntryFlags] = 0;
  wsc.ram[game::kEntryKnockOuts] = 0;
  next_random_byte(wsc, 0x80);
}

// The engine's and the battle screens' translated routines the formulas and resolvers call
// besides the world's: the record and item helpers, the exchange of sides, the knock-out check,
// the group removal, the popups and the footer, and the messages (the item failed, the target's
// attack and item, the eight status bits).
inline std::vector<game::Routine> engine_rows() {
  std::vector<game::Routine> rows;
  for (const std::uint32_t address :
       {0x3640A7, 0x3640E6, 0x364DCE, 0x364E40, 0x364FCC, 0x364FDA, 0x364FF5, 0x365010, 0x36502E,
        0x365042, 0x36526E, 0x36A053, 0x36A36D, 0x36A3DE, 0x36A557, 0x36A907, 0x36A969, 0x36AFF9,
        0x36B48B, 0x36B4D0, 0x36B522, 0x36B567, 0x36B5B9, 0x36B681, 0x36B6C6, 0x36B70B}) {
    rows.push_back(w::row_at(address));
  }
  return rows;
}

// A world with the routines at `addresses` installed besides the engine's and the stand-ins.
struct HitWorld : w::World {
  explicit HitWorld(std::initializer_list<std::uint32_t> addresses,
                    const w::Cartridge& c = cartridge())
      : w::World(c, rows(addresses)) {}
  static std::vector<game::Routine> rows(std::initializer_list<std::uint32_t> addresses) {
    std::vector<game::Routine> all = engine_rows();
    for (const std::uint32_t a : addresses) all.push_back(w::row_at(a));
    return all;
  }
};

// The statuses and HP of actors 0-6 as a drawn state left them, and what a routine that adds
// status bits asks the host after it ran: for each actor that gained bits, the inflicted bits
// first where the routine asks about them (`inflict`), then the status's write, then the HP's
// when the knock-out bit is new and there was HP to take.
struct DrawnStatuses {
  std::array<std::uint8_t, 7> status{};
  std::array<std::uint16_t, 7> hp{};

  void note(const emu::Wsc& wsc) {
    for (int n = 0; n < 7; ++n) {
      const std::uint16_t r = game::battle_actor_record(n);
      status[n] = wsc.ram[r + game::kActorStatus];
      hp[n] = static_cast<std::uint16_t>(wsc.ram[r + game::kActorHp] |
                                         wsc.ram[r + game::kActorHp + 1] << 8);
    }
  }

  std::vector<ExpectedHook> asked(const emu::Wsc& rom, bool inflict) const {
    using Kind = HookRecorder::Kind;
    const int write = static_cast<int>(game::hooks::VB::battle_actor_write);
    std::vector<ExpectedHook> out;
    for (int n = 0; n < 7; ++n) {
      const std::uint8_t after = rom.ram[game::battle_actor_record(n) + game::kActorStatus];
      const auto gained = static_cast<std::uint8_t>(after & ~status[n]);
      if (gained == 0) continue;
      if (inflict) {
        out.push_back({Kind::veto, static_cast<int>(game::hooks::VB::inflict_status), {n, gained, 0}});
      }
      out.push_back({Kind::veto, write, {n, game::kActorStatus, after}});
      if ((gained & 0x01) != 0 && hp[n] != 0) out.push_back({Kind::veto, write, {n, game::kActorHp, 0}});
    }
    return out;
  }
};

}  // namespace tamrok::test::hit_world
