#pragma once

// The battle world of the magic weapon, the multi-hit attack, the physical status attack and the
// stat reduction: the handler world's cartridge with their items and a stat offset table of six
// bytes at ROM 0x368F5B (the cartridge's three, then three that stand where the handler's code
// begins), and the handlers' messages and animations installed.

#include <cstdint>
#include <vector>

#include "game/routines/battle/handler_world.h"
#include "support/cartridge_image.h"

namespace tamrok::test::attack_world {

namespace w = battle_world;
namespace h = hit_world;
namespace hw = handler_world;

inline constexpr std::uint32_t kMagicWeapon = 0x3689DC;
inline constexpr std::uint32_t kMultiHit = 0x368B6D;
inline constexpr std::uint32_t kPhysicalStatus = 0x368D23;
inline constexpr std::uint32_t kStatReduction = 0x368F5E;
inline constexpr std::uint32_t kStatTable = 0x368F5B;

// Items: {power, passive bits}.
inline constexpr std::uint8_t kWand = 0x73;        // magic weapon: impact 1; power 10, spread 0
inline constexpr std::uint8_t kFlail = 0x98;       // multi-hit: impact 0; power 10, 5 strikes
inline constexpr std::uint8_t kLightFlail = 0x7E;  // multi-hit: power 0, 5 strikes
inline constexpr std::uint8_t kEndlessFlail = 0x7F;  // multi-hit: power 10, 0 strikes (256)
inline constexpr std::uint8_t kStinger = 0x9E;     // status: effects 3 then 6; bit 0x10, elements 0x40
inline constexpr std::uint8_t kDeathBlow = 0x81;   // status: knock-out bit 0x01, no elements
inline constexpr std::uint8_t kSandTrap = 0xB1;    // stat reduction: table 0, passive 40
inline constexpr std::uint8_t kTremble = 0xB2;     // stat reduction: formation tremble 0; table 0
// Stat reduction items of table index 0-5 (offsets 7, 9, 10, 0x60, 8, 11), passive 255: they
// never miss.
inline constexpr std::uint8_t kSapper = 0x84;

// The stat offsets at ROM 0x368F5B + `power`.
inline constexpr std::uint8_t kStatOffsets[] = {7, 9, 10, 0x60, 8, 11};

// On `base` (a stand-in cartridge that brings its own stat table), or with the table above.
inline w::Cartridge cartridge(const std::vector<std::uint8_t>& base = {}) {
  w::Cartridge c = hw::cartridge(base);
  c.item(kWand, {.power = 10})
      .item(kFlail, {.power = 10, .passive_bits = 5})
      .item(kLightFlail, {.power = 0, .passive_bits = 5})
      .item(kEndlessFlail, {.power = 10, .passive_bits = 0})
      .item(kStinger, {.power = 0x10, .passive_bits = 0x40})
      .item(kDeathBlow, {.power = 0x01})
      .item(kSandTrap, {.power = 0, .passive_bits = 40})
      .item(kTremble, {.power = 0, .passive_bits = 255});
  for (std::uint8_t k = 0; k < 6; ++k) {
    c.item(static_cast<std::uint8_t>(kSapper + k), {.power = k, .passive_bits = 255});
  }
  if (base.empty()) {
    c.put(kStatTable, {kStatOffsets[0], kStatOffsets[1], kStatOffsets[2], kStatOffsets[3],
                       kStatOffsets[4], kStatOffsets[5]});
  }
  return c;
}

// The stand-in cartridge of the attacks with the world's tables, built once for every test.
inline const std::vector<std::uint8_t>& standin_image() {
  static const std::vector<std::uint8_t> image = cartridge(load_cartridge("attack_standins")).bytes();
  return image;
}

// The handlers, their messages and animations (the formation tremble 0x376350 among them, so
// that a cartridge's call of it plays the same body as the handlers' own).
inline std::vector<game::Routine> rows() {
  std::vector<game::Routine> all;
  for (const std::uint32_t a :
       {kMagicWeapon, kMultiHit, kPhysicalStatus, kStatReduction, 0x36C35Cu, 0x36B869u, 0x36B902u,
        0x36B99Bu, 0x36BC84u, 0x366923u, 0x375B40u, 0x375D40u, 0x376350u, 0x376A80u}) {
    all.push_back(w::row_at(a));
  }
  return all;
}

struct AttackWorld : hw::HandlerWorld {
  AttackWorld() : hw::HandlerWorld(attack_world::cartridge(), attack_world::rows()) {}
  AttackWorld(const w::Cartridge& c, const std::vector<game::Routine>& extra)
      : hw::HandlerWorld(c, extra) {}
  // While the subscription lives, the host refuses every harmful write when `veto` holds.
  game::hooks::Subscription veto_writes(bool veto) {
    return rig.session().registry.subscribe(
        game::hooks::VB::battle_actor_write,
        [veto](game::Machine&, bool value, const game::hooks::Args&) { return !veto && value; });
  }
};

}  // namespace tamrok::test::attack_world
