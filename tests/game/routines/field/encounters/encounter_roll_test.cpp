// The encounter roll: off switches that draw nothing, the rate against the first draw (with the
// travel mode's adjustment), the group picked by the second draw and the thresholds, and the
// seventh group when no threshold is low enough.

#include <cstdint>

#include <gtest/gtest.h>

#include "game/rig/registered_rows.h"
#include "game/routines/field/encounters/routines.h"
#include "game/routines/field/field_loading/field_world.h"
#include "game/runtime/hooks.h"

namespace tamrok::test {
namespace {

using field_world::World;

TEST(RollFieldEncounter, RateDrawsAndGroupChoice) {
  struct Case {
    const char* what;
    std::uint8_t enabled, set, base, travel_mode, first_index;
    int draws;
    std::uint8_t group;  // 0: no battle
  };
  const Case cases[] = {
      {"encounters off", 0, 2, 0, 0, 0, 0, 0},
      {"no encounter set", 1, 0xFF, 0, 0, 0, 0, 0},
      {"rate 0 always fights; O = 160 picks group 3", 1, 2, 0, 0, 159, 2, 0x33},
      {"rate 127, r = 1: 127 < 128", 1, 2, 127, 0, 1, 2, 0x37},
      {"rate 128, r = 1: no battle", 1, 2, 128, 0, 1, 1, 0},
      {"travel mode 2 adds 8", 1, 2, 120, 2, 1, 1, 0},
      {"r = 0, O = 1: no threshold low enough, group 7", 1, 2, 200, 1, 0, 2, 0x37},
  };
  for (const Case& c : cases) {
    CartridgeImage image = field_world::image();
    image.put(0x350C3C + 8 * 2, {c.base, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37});
    image.put(0x350C31, {200, 160, 120, 80, 40, 20, 10});
    image.put(0x350C38, {1, 1, 2, 0});
    for (int i = 0; i < 256; ++i) image.put(0x340BD7 + i, {static_cast<std::uint8_t>(i)});
    World w(image);
    w.rig.set_ram8(0xC881, c.enabled);
    w.rig.set_ram8(0xD6F0, c.set);  // zone 1
    w.rig.set_ram8(0xD6F3, 0x5A);
    w.rig.set_ram8(0xD0D6, c.travel_mode);
    w.rig.set_ram16(0xC80C, 0);
    w.rig.set_ram16(0xC80A, static_cast<std::uint16_t>(0x1000 + c.first_index - 1));
    w.m.regs->ax = 0x0401;  // zone 1, other cell bits above
    w.m.regs->bx = 0x7777;
    game::roll_field_encounter_core(w.m);
    EXPECT_EQ(w.rig.ram16(0xC80A), 0x1000 + c.first_index - 1 + c.draws) << c.what << ": draws";
    EXPECT_EQ(w.rig.ram8(0xC825), c.group != 0 ? 1 : 0) << c.what;
    if (c.group != 0) {
      EXPECT_EQ(w.rig.ram8(0xC826), 8) << c.what;
      EXPECT_EQ(w.rig.ram8(0xC827), c.group) << c.what;
      EXPECT_EQ(w.m.regs->bx, 0x5A) << c.what;
      EXPECT_EQ(w.rig.ram8(0xD6EE), 0x5A) << c.what;
    } else {
      EXPECT_EQ(w.m.regs->bx, 0x7777) << c.what;
    }
    EXPECT_EQ(w.m.regs->ax, 0x0401) << c.what;
  }
}

// The host's veto (VB 3) comes after the first draw: a vetoed roll draws once and queues
// nothing; the host is told the zone.
TEST(RollFieldEncounter, TheHostMayVetoABattle) {
  for (const bool allow : {true, false}) {
    CartridgeImage image = field_world::image();
    image.put(0x350C3C + 8 * 2, {0, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37});
    image.put(0x350C38, {1, 1, 1, 1});
    World w(image);
    w.rig.set_ram8(0xC881, 1);
    w.rig.set_ram8(0xD6F1, 2);  // zone 2
    w.rig.set_ram16(0xC80A, 0x0200);
    int asked = -1;
    auto veto = w.rig.session().registry.subscribe(
        game::hooks::VB::random_encounter,
        [&](game::Machine&, bool answer, const game::hooks::Args& args) {
          EXPECT_TRUE(answer) << "the default";
          asked = args.a;
          return allow;
        });
    w.m.regs->ax = 0x0002;
    game::roll_field_encounter_core(w.m);
    EXPECT_EQ(asked, 2) << "Args a: the zone";
    EXPECT_EQ(w.rig.ram16(0xC80A), allow ? 0x0202 : 0x0201) << "draws";
    EXPECT_EQ(w.rig.ram8(0xC825), allow ? 1 : 0) << (allow ? "allowed" : "vetoed");
  }
}

// Interpreted code in the field's bank calls the registered native at its ROM address: the battle
// is queued after two draws, and the near return lands back in the caller, which returns to RAM.
TEST(RollFieldEncounter, RunsAtItsRomAddressAndReturnsToItsCaller) {
  constexpr std::uint16_t kTrampoline = 0xFF00;  // CALL 0x0BA3; RETF
  CartridgeImage image = field_world::image();
  image.put(0x350C3C + 8 * 2, {0, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37});
  image.put(0x350C31, {200, 160, 120, 80, 40, 20, 10});
  image.put(0x350C38, {1, 1, 2, 0});
  const auto rel = static_cast<std::uint16_t>(0x0BA3 - (kTrampoline + 3));
  image.put(0x350000 + kTrampoline, {0xE8, static_cast<std::uint8_t>(rel),
                                     static_cast<std::uint8_t>(rel >> 8), 0xCB});
  World w(image);
  w.rig.install({registered_row(0x350BA3)});
  w.rig.set_ram8(0xC881, 1);
  w.rig.set_ram8(0xD6F0, 2);  // zone 1: set 2, rate 0, always a battle
  w.rig.set_ram8(0xD6F3, 0x5A);
  w.rig.set_ram16(0xC80A, 0x0300);
  w.rig.cpu().ax = 0x0401;
  w.rig.cpu().bx = 0x7777;
  const std::uint16_t sp = w.rig.cpu().sp;
  ASSERT_TRUE(field_world::call_from_ram(w.rig, 0x5000, kTrampoline, 2));
  EXPECT_EQ(w.rig.ram16(0xC80A), 0x0302) << "draws";
  EXPECT_EQ(w.rig.ram8(0xC825), 1) << "a battle queued";
  EXPECT_EQ(w.rig.ram8(0xC826), 8);
  EXPECT_GE(w.rig.ram8(0xC827), 0x31) << "one of the set's groups";
  EXPECT_LE(w.rig.ram8(0xC827), 0x37) << "one of the set's groups";
  EXPECT_EQ(w.rig.cpu().bx, 0x5A);
  EXPECT_EQ(w.rig.cpu().ax, 0x0401);
  EXPECT_EQ(w.rig.cpu().sp, sp) << "both returns taken";
}

}  // namespace
}  // namespace tamrok::test
