#pragma once

// What the tests of the order entries, the rounds and the battle driver share: the battle world
// with the engine's rows and the battle screens' own end check and group flash palettes
// installed, and three handlers: one that strikes the target through the meter and the knock-out
// check, one whose target then strikes the actor back, one that does nothing. Each case starts
// from the world's first RAM with its own random table.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "game/routines/battle/battle_internal.h"
#include "game/routines/battle/round_end_world.h"
#include "game/routines/battle/routines.h"

namespace tamrok::test::round_world {

namespace w = battle_world;
using game::Machine;
using round_end::Draw;

inline constexpr std::uint8_t kStrike = 0x10;      // an item whose handler strikes
inline constexpr std::uint8_t kIdle = 0x11;        // an item whose handler does nothing
inline constexpr std::uint8_t kStrikeBack = 0x12;  // one whose target strikes the actor back
inline constexpr std::uint16_t kStrikeHandler = 0xE200;
inline constexpr std::uint16_t kIdleHandler = 0xE210;
inline constexpr std::uint16_t kStrikeBackHandler = 0xE220;

// What the stand-ins note (RAM the battle does not use).
inline constexpr std::uint16_t kHits = 0xEC00;         // count, then the targets struck
inline constexpr std::uint16_t kDamage = 0xEC40;       // the striking handler's amount
inline constexpr std::uint16_t kEliminates = 0xEC41;   // non-zero: it sets RAM 0xDBF9

namespace stand_in {

// The amount on the target through the meter and the knock-out check, the target noted.
inline void hit(Machine& m) {
  const std::uint8_t n = m.rd8(0, kHits);
  m.wr8(0, kHits, static_cast<std::uint8_t>(n + 1));
  if (n < 0x3F) m.wr8(0, static_cast<std::uint16_t>(kHits + 1 + n), m.rd8(0, game::kActionTarget));
  if (m.rd8(0, kEliminates) != 0) m.wr8(0, 0xDBF9, 1);
  m.regs->dx = m.rd8(0, kDamage);
  m.call_near_at(0x364FB1);
  game::check_target_knocked_out_core(m);
}
inline void strike(Machine& m) {
  hit(m);
  game::computed::near_return(m);
}
// The strike, then, if the target still stands, the same amount on the actor, as the target's
// retaliation would strike it.
inline void strike_back(Machine& m) {
  hit(m);
  const std::uint8_t target = m.rd8(0, game::kActionTarget);
  const auto status_at =
      static_cast<std::uint16_t>(game::battle_actor_record(target) + game::kActorStatus);
  if ((m.rd8(0, status_at) & 0x03) == 0) {
    m.wr8(0, game::kActionTarget, m.rd8(0, game::kActionActor));
    hit(m);
    m.wr8(0, game::kActionTarget, target);
  }
  game::computed::near_return(m);
}
inline void idle(Machine& m) {
  game::computed::near_return(m);
}

}  // namespace stand_in

inline std::vector<game::Routine> rows() {
  // The striking handler calls out to the meter, so it runs on the game's fiber.
  auto row = [](const char* name, std::uint32_t address, void (*fn)(Machine&), bool near,
                bool fiber = false) {
    return game::Routine{name, address, 0, fn, 1, static_cast<std::uint8_t>(near ? 1 : 0),
                         static_cast<std::uint8_t>(fiber ? 1 : 0), 0, 0};
  };
  namespace s = stand_in;
  std::vector<game::Routine> all = round_end::engine_rows();
  for (const std::uint32_t address : {0x3604DA, 0x3605CF, 0x360615, 0x360B2E, 0x360C1C, 0x360DE5,
                                      0x36110F, 0x36115C, 0x3669B1, 0x36A9F1, 0x361049}) {
    all.push_back(w::row_at(address));
  }
  all.push_back(w::row_at(0x360ABC));  // mark_battle_end_flags: RAM 0xDCC2 as it leaves it
  all.push_back(w::row_at(0x36CF27));  // copy_formation_palette: the working palettes
  all.push_back(w::row_at(0x36D079));  // copy_formation_palette_next
  all.push_back(row("rw_strike", 0x360000 + kStrikeHandler, s::strike, true, true));
  all.push_back(row("rw_idle", 0x360000 + kIdleHandler, s::idle, true));
  all.push_back(row("rw_strike_back", 0x360000 + kStrikeBackHandler, s::strike_back, true, true));
  return all;
}

inline w::Cartridge cartridge() {
  w::Cartridge c;
  for (int i = 0; i < 128; ++i) c.handler(i, kIdleHandler);
  c.handler(5, kStrikeHandler);
  c.handler(6, kStrikeBackHandler);
  c.item(kStrike, {.action = 5}).item(0x90, {.action = 5}).item(238, {.action = 5});
  c.item(kStrikeBack, {.action = 6});
  return c;
}

// One world for the cases of a test.
class Shared {
 public:
  Shared() : world(cartridge(), rows()), fresh_(world.wsc().ram.begin(), world.wsc().ram.end()) {}

  w::World& next(const std::vector<Draw>& draws = {}) {
    emu::Wsc& wsc = world.wsc();
    std::copy(fresh_.begin(), fresh_.end(), wsc.ram.begin());
    const std::vector<std::uint8_t> table = round_end::random_bytes(draws);
    std::copy(table.begin(), table.end(), wsc.rom.begin() + w::kRandomTable);
    return world;
  }

  w::World world;

 private:
  std::vector<std::uint8_t> fresh_;
};

// The targets the striking handler hit, in order.
inline std::vector<int> hits(const emu::Wsc& wsc) {
  std::vector<int> out;
  for (int i = 0; i < wsc.ram[kHits] && i < 0x3F; ++i) out.push_back(wsc.ram[kHits + 1 + i]);
  return out;
}

inline std::uint8_t status_of(const emu::Wsc& wsc, int actor) {
  return wsc.ram[game::battle_actor_record(actor) + game::kActorStatus];
}

}  // namespace tamrok::test::round_world
