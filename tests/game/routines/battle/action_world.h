#pragma once

// The battle world of the action handlers: the hit world's cartridge with the handlers' items,
// the animations each handler starts logged with the palette selector and the placement byte
// RAM 0xDD73 they found. The animations are the translated ones; the nuclear bomb's line
// handlers are installed and the game's interrupt base routed, as its wave effects need.

#include <cstdint>
#include <ostream>
#include <vector>

#include "game/routines/battle/hit_world.h"
#include "game/runtime/hooks.h"

namespace tamrok::test::action_world {

namespace w = battle_world;
namespace h = hit_world;

// Action items: {power, passive bits}.
inline constexpr std::uint8_t kDrain = 0x60;       // power 4; species 0x10 are immune
inline constexpr std::uint8_t kHealing = 0x61;     // power 8
inline constexpr std::uint8_t kGun = 0x62;         // power 30, accuracy 20
inline constexpr std::uint8_t kLongGun = 0x63;     // power 30, accuracy 150
inline constexpr std::uint8_t kAimed = 0x64;       // power 30, accuracy 50 (bow, beam)
inline constexpr std::uint8_t kWhip = 0x65;        // power 30, accuracy 0
inline constexpr std::uint8_t kOrdnance = 0x66;    // power 30, spread 10
inline constexpr std::uint8_t kBombs = 0x67;       // power 100, spread 20
inline constexpr std::uint8_t kBigBombs = 0x68;    // power 255, spread 255
inline constexpr std::uint8_t kDudBombs = 0x69;    // power 0, spread 0
inline constexpr std::uint8_t kEliminator = 0x6A;  // power 51: monster 50 goes, 51 stays
inline constexpr std::uint8_t kBlank = 0x6B;       // power 0: nothing goes

inline w::Cartridge cartridge(const std::vector<std::uint8_t>& base = {}) {
  w::Cartridge c = h::cartridge(base);
  c.item(kDrain, {.power = 4, .passive_bits = 0x10})
      .item(kHealing, {.power = 8})
      .item(kGun, {.power = 30, .passive_bits = 20})
      .item(kLongGun, {.power = 30, .passive_bits = 150})
      .item(kAimed, {.power = 30, .passive_bits = 50})
      .item(kWhip, {.power = 30, .passive_bits = 0})
      .item(kOrdnance, {.power = 30, .passive_bits = 10})
      .item(kBombs, {.power = 100, .passive_bits = 20})
      .item(kBigBombs, {.power = 255, .passive_bits = 255})
      .item(kDudBombs, {.power = 0, .passive_bits = 0})
      .item(kEliminator, {.power = 51})
      .item(kBlank, {.power = 0});
  return c;
}

// The animations the handlers play besides those the worlds install: the healing glow, the spell
// casting, the beam rifle and the nuclear bomb with its two line handlers (the wave's and the
// flash's).
inline constexpr std::uint32_t kHealingGlow = 0x376C80;
inline constexpr std::uint32_t kSpellCasting = 0x378130;
inline constexpr std::uint32_t kBeamRifle = 0x379280;
inline constexpr std::uint32_t kNuclearBomb = 0x377A6E;
// The bomb's frames, its own waits and its callees' (the animation's own tests count them).
inline constexpr int kNuclearBombFrames = 808;

inline std::vector<game::Routine> animation_rows() {
  return {w::row_at(kNuclearBomb), w::row_at(0x377EFA),      w::row_at(0x377F50),
          w::row_at(kHealingGlow), w::row_at(kSpellCasting), w::row_at(kBeamRifle)};
}

// One animation as it started: its ROM address, RAM 0xDC12 and RAM 0xDD73 then.
struct Played {
  std::uint32_t address;
  std::uint8_t palette, placement;
  bool operator==(const Played&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Played& p) {
  return os << std::hex << "{0x" << p.address << ", " << int{p.palette} << ", " << int{p.placement}
            << "}" << std::dec;
}

// A world with the handlers, their callees, the animations, a log of every animation and the
// frames each one lasted, from its start to its end as the host is told them.
struct ActionWorld : h::HitWorld {
  std::vector<Played> played;
  std::vector<int> lasted;  // frames counted by the world's frame wait
  int started_at = 0;
  game::hooks::Subscription seen, ended;
  explicit ActionWorld(const w::Cartridge& c = cartridge())
      : h::HitWorld({0x36A399, 0x366F2A, 0x366FFD, 0x367129, 0x367463, 0x3675DD, 0x367C0D, 0x367CDC,
                     0x367D84, 0x367E3B, 0x367EEB, 0x367F83, 0x36806B},
                    c),
        seen(rig.session().registry.subscribe(game::hooks::Event::battle_animation_start,
                                              [this](game::Machine& m, const game::hooks::Args& a) {
                                                played.push_back({static_cast<std::uint32_t>(a.a),
                                                                  m.rd8(0, 0xDC12),
                                                                  m.rd8(0, 0xDD73)});
                                                started_at = w::ram16(wsc(), w::kFrames);
                                              })),
        ended(rig.session().registry.subscribe(game::hooks::Event::battle_animation_end,
                                               [this](game::Machine&, const game::hooks::Args&) {
                                                 lasted.push_back(w::ram16(wsc(), w::kFrames) -
                                                                  started_at);
                                               })) {
    rig.install(animation_rows());
  }
};

// `actor` uses `item` on `target` (the hit world's battle, nothing chosen), with `cursor` under
// a party actor's list cursor, RAM 0xDD73 = `placement` and the next draw from table byte `byte`.
inline void setup(ActionWorld& world, int actor, int target, std::uint8_t item,
                  std::uint8_t cursor = 0xFF, std::uint8_t byte = 0x80,
                  std::uint8_t placement = 0x77) {
  emu::Wsc& wsc = world.wsc();
  world.played.clear();
  world.lasted.clear();
  wsc.out8(0xB0, 0x20);  // the game's interrupt base, whose line vector the bomb's wave takes
  h::battle(wsc, actor, target, item, 0xFF);
  if (actor < game::kPartyActors) {
    w::put_actor(wsc, actor, {.hp = static_cast<std::uint16_t>(40 + actor), .slots = {cursor}});
    wsc.ram[game::kCommandRows + actor] = 0;
    wsc.ram[game::kCommandScrolls + actor] = 0;
  }
  wsc.ram[0xDD73] = placement;
  wsc.ram[0xDC12] = 0x55;
  wsc.ram[0xDBF9] = 0;
  h::next_random_byte(wsc, byte);
}

// The table byte whose draw random(0..high) is `value`.
inline std::uint8_t byte_for(int high, int value) {
  for (int b = 0; b < 256; ++b) {
    if (h::draw_of(high, b) == value) return static_cast<std::uint8_t>(b);
  }
  ADD_FAILURE() << "no byte draws " << value << " of 0.." << high;
  return 0;
}

inline std::uint16_t hp(const emu::Wsc& wsc, int index) {
  return w::ram16(wsc, static_cast<std::uint16_t>(game::battle_actor_record(index) + 3));
}
inline void set_hp(emu::Wsc& wsc, int index, std::uint16_t value, std::uint16_t max) {
  const std::uint16_t r = game::battle_actor_record(index);
  wsc.ram[r + 3] = static_cast<std::uint8_t>(value);
  wsc.ram[r + 4] = static_cast<std::uint8_t>(value >> 8);
  wsc.ram[r + 5] = static_cast<std::uint8_t>(max);
  wsc.ram[r + 6] = static_cast<std::uint8_t>(max >> 8);
}

}  // namespace tamrok::test::action_world
