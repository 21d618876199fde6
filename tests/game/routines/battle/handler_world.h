#pragma once

// The battle world of the stance, weapon and technique handlers: the hit world's cartridge with
// the handlers' items, the resolvers, the announcement, the handlers' messages and their
// animations of bank 0x37 installed, and the stand-in other worlds give the animations still the
// cartridge's. Every animation is seen through Event 12 {ROM address, RAM 0xDC12, action item}.

#include <cstdint>
#include <vector>

#include "game/routines/battle/hit_world.h"
#include "game/runtime/hooks.h"

namespace tamrok::test::handler_world {

namespace w = battle_world;
namespace h = hit_world;

// Handlers' ROM entries.
inline constexpr std::uint32_t kDefend = 0x366A9A;
inline constexpr std::uint32_t kBarrier = 0x366B4A;
inline constexpr std::uint32_t kCounterStance = 0x366C12;
inline constexpr std::uint32_t kStrengthWeapon = 0x366C28;
inline constexpr std::uint32_t kElementSlayer = 0x3671BE;
inline constexpr std::uint32_t kSpeciesSlayer = 0x367319;
inline constexpr std::uint32_t kAgilityWeapon = 0x3676FC;
inline constexpr std::uint32_t kTechnique = 0x367851;
inline constexpr std::uint32_t kShattering = 0x367929;
inline constexpr std::uint32_t kRevenge = 0x3679AE;
inline constexpr std::uint32_t kDecisive = 0x367A55;
inline constexpr std::uint32_t kChainsaw = 0x367ADB;

// Animations: translated ones and the cartridge's addresses of the others.
inline constexpr std::uint32_t kHitEffect = 0x370160;
inline constexpr std::uint32_t kImpactEffect = 0x370360;
inline constexpr std::uint32_t kEnergyBlade = 0x371700;
inline constexpr std::uint32_t kChainsawEffect = 0x371D00;
inline constexpr std::uint32_t kProtectiveAura = 0x377140;
inline constexpr std::uint32_t kRevengeSword = 0x377440;
inline constexpr std::uint32_t kGlassSword = 0x377660;
inline constexpr std::uint32_t kDecisiveSlash = 0x377860;
inline constexpr std::uint32_t kShieldEffect = 0x3796C0;

// Items: {flags, target, action, uses, power, passive bits}.
inline constexpr std::uint8_t kSword = 0x21;           // strength weapon: hit, palette 0
inline constexpr std::uint8_t kElementBlade = 0x2A;    // element slayer: hit 3; power 8, 0x06
inline constexpr std::uint8_t kSpeciesBlade = 0x27;    // species slayer: hit 4; power 8, 0x30
inline constexpr std::uint8_t kRapier = 0x2F;          // agility weapon: energy blade 3; power 10
inline constexpr std::uint8_t kPlainRapier = 0x7A;     // agility weapon without an effect
inline constexpr std::uint8_t kTechniqueItem = 0x31;   // technique: hit 2; power 4
inline constexpr std::uint8_t kPlainTechnique = 0x7B;  // technique without an effect
inline constexpr std::uint8_t kGlassBlade = 0x70;      // shattering: power 20, spread 10
inline constexpr std::uint8_t kRevengeBlade = 0x71;    // revenge: power 6
inline constexpr std::uint8_t kDecisiveBlade = 0x72;   // decisive blow: power 250, spread 20
inline constexpr std::uint8_t kChainsawItem = 0x92;    // chainsaw: passive 50
inline constexpr std::uint8_t kPlainChainsaw = 0x7C;   // chainsaw without an effect: passive 50
inline constexpr std::uint8_t kBuckler = 0x4C;         // defend: shield, palette 1
inline constexpr std::uint8_t kAura = 0xF3;            // defend: protective aura, palette 5
inline constexpr std::uint8_t kStance = 0x61;          // defend or counter stance, no effect
inline constexpr std::uint8_t kWard = 0x13;            // barrier: palette 1, power 0x21
inline constexpr std::uint8_t kHolyWard = 0x51;        // barrier: palette 9, power 0x44

inline w::Cartridge cartridge(const std::vector<std::uint8_t>& base = {}) {
  w::Cartridge c = h::cartridge(base);
  c.item(kSword, {.power = 10})
      .item(kElementBlade, {.power = 8, .passive_bits = 0x06})
      .item(kSpeciesBlade, {.power = 8, .passive_bits = 0x30})
      .item(kRapier, {.power = 10})
      .item(kPlainRapier, {.power = 10})
      .item(kTechniqueItem, {.power = 4})
      .item(kPlainTechnique, {.power = 4})
      .item(kGlassBlade, {.power = 20, .passive_bits = 10})
      .item(kRevengeBlade, {.power = 6})
      .item(kDecisiveBlade, {.power = 250, .passive_bits = 20})
      .item(kChainsawItem, {.passive_bits = 50})
      .item(kPlainChainsaw, {.passive_bits = 50})
      .item(kBuckler, {})
      .item(kAura, {})
      .item(kStance, {})
      .item(kWard, {.power = 0x21})
      .item(kHolyWard, {.power = 0x44});
  return c;
}

// The animations the handlers play, all translated.
inline std::vector<game::Routine> animation_rows() {
  return {w::row_at(kProtectiveAura), w::row_at(kRevengeSword), w::row_at(kGlassSword),
          w::row_at(kDecisiveSlash), w::row_at(kShieldEffect)};
}

// The engine's routines the handlers reach besides the hit world's: the resolvers, the
// counterattack, the no-damage message, the announcement and the handlers' messages.
inline constexpr std::uint32_t kHandlerCallees[] = {
    0x366E36, 0x366F2A, 0x366F80, 0x366FFD, 0x367129, 0x36A399, 0x369E80,
    0x36A18B, 0x36A6CC, 0x36ACBF, 0x36ACEB, 0x36AD72, 0x36AF72};

// An animation seen: {ROM address, RAM 0xDC12, action item}.
struct Played {
  int address, palette, item;
  bool operator==(const Played&) const = default;
};

// A world with every handler installed, a log of every animation and the frames each one
// lasted, from its start to its end as the host is told them.
struct HandlerWorld : w::World {
  std::vector<Played> played;
  std::vector<int> lasted;  // frames counted by the world's frame wait
  int started_at = 0;
  game::hooks::Subscription seen, ended;
  // `extra`: routines installed besides the handlers'.
  explicit HandlerWorld(const w::Cartridge& c = cartridge(),
                        const std::vector<game::Routine>& extra = {})
      : w::World(c, rows(extra)),
        seen(rig.session().registry.subscribe(game::hooks::Event::battle_animation_start,
                                              [this](game::Machine&, const game::hooks::Args& a) {
                                                played.push_back({a.a, a.b, a.c});
                                                started_at = w::ram16(wsc(), w::kFrames);
                                              })),
        ended(rig.session().registry.subscribe(game::hooks::Event::battle_animation_end,
                                               [this](game::Machine&, const game::hooks::Args&) {
                                                 lasted.push_back(w::ram16(wsc(), w::kFrames) -
                                                                  started_at);
                                               })) {}
  static std::vector<game::Routine> rows(const std::vector<game::Routine>& extra = {}) {
    std::vector<game::Routine> all = h::HitWorld::rows({});
    for (const game::Routine& r : extra) all.push_back(r);
    for (const game::Routine& r : animation_rows()) all.push_back(r);
    for (const std::uint32_t a : kHandlerCallees) all.push_back(w::row_at(a));
    for (const std::uint32_t a :
         {kDefend, kBarrier, kCounterStance, kStrengthWeapon, kElementSlayer, kSpeciesSlayer,
          kAgilityWeapon, kTechnique, kShattering, kRevenge, kDecisive, kChainsaw}) {
      all.push_back(w::row_at(a));
    }
    return all;
  }
  // `actor` uses `item` (also the item under its list cursor) on `target`, which chose
  // `chosen`; RAM 0xDBF7 = `count`.
  void set_up(int actor, int target, std::uint8_t item, std::uint8_t chosen = 0xFF,
              std::uint8_t count = 0) {
    emu::Wsc& s = wsc();
    h::battle(s, actor, target, item, chosen);
    const std::uint16_t r = game::battle_actor_record(actor);
    s.ram[r + game::kActorSlots] = item;
    s.ram[r + game::kActorSlots + 1] = 5;
    if (actor < game::kPartyActors) {
      s.ram[game::kCommandRows + actor] = 0;
      s.ram[game::kCommandScrolls + actor] = 0;
    }
    s.ram[game::kEntryActionCount] = count;
    s.ram[0xDC12] = 0xEE;
    played.clear();
    lasted.clear();
  }
  ::testing::AssertionResult run(std::uint32_t handler, int frame_budget = 900) {
    return call(handler, frame_budget);
  }
};

// The first table byte whose random(0..high) is `value`.
inline std::uint8_t byte_for(int high, int value) {
  for (int b = 0; b < 256; ++b) {
    if (h::draw_of(high, b) == value) return static_cast<std::uint8_t>(b);
  }
  ADD_FAILURE() << "no byte draws " << value << " of 0.." << high;
  return 0;
}

// How many of the popups told so far hold `key`'s word, and the position of the first (-1 when
// none does).
inline int count_told(const emu::Wsc& wsc, game::TextKey key) {
  int n = 0;
  for (const std::vector<std::uint16_t>& words : w::messages(wsc)) {
    for (const std::uint16_t word : words) n += word == w::key_word(key);
  }
  return n;
}
inline int told_at(const emu::Wsc& wsc, game::TextKey key) {
  const auto all = w::messages(wsc);
  for (std::size_t i = 0; i < all.size(); ++i) {
    for (const std::uint16_t word : all[i]) {
      if (word == w::key_word(key)) return static_cast<int>(i);
    }
  }
  return -1;
}

inline std::uint16_t hp(const emu::Wsc& wsc, int index) {
  return w::ram16(wsc, static_cast<std::uint16_t>(game::battle_actor_record(index) + 3));
}
inline std::uint8_t status(const emu::Wsc& wsc, int index) {
  return wsc.ram[game::battle_actor_record(index) + 2];
}
inline void set_status(emu::Wsc& wsc, int index, std::uint8_t value) {
  wsc.ram[game::battle_actor_record(index) + 2] = value;
}

}  // namespace tamrok::test::handler_world
