// A step's tests on the loaded map 5: the map's edge, a person in the way (a bump counted), the
// terrain's flag bits and the travel mode's mask; the pose turns whether or not the step goes;
// an allowed step is pending with its walking or dashing speed.

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "game/rig/registered_rows.h"
#include "game/routines/field/field_loading/field_world.h"
#include "game/routines/field/field_loading/routines.h"
#include "game/routines/field/field_walk/routines.h"

namespace tamrok::test {
namespace {

using field_world::World;

// The test map loaded with every attribute 0 under flag word `flags`, the player at (x, y).
void open_ground(World& w, std::uint8_t x, std::uint8_t y, std::uint16_t flags = 0) {
  game::load_field_map_core(w.m);
  for (std::uint16_t i = 0; i < 0x800; ++i) w.rig.wsc().sram[0x2100 + i] = 0;
  w.rig.set_ram16(0xD53B, flags);
  w.rig.set_ram8(0xD0DD, x);
  w.rig.set_ram8(0xD0DE, y);
}

TEST(AttemptPlayerStep, RefusedStepsOnlyTurnThePlayer) {
  struct Case {
    const char* what;
    std::uint8_t x, y, direction;
    std::uint16_t flags;  // flag word 0 (every attribute of the test map is made 0)
    std::uint8_t mask;    // terrain mask of travel mode 0
    bool person;          // a person standing in the target cell
    std::uint16_t step;   // the pending step afterwards (0: refused)
  };
  const Case cases[] = {
      {"left at x = 0", 0, 5, 3, 0x0000, 0, false, 0},
      {"right at x = 63", 63, 5, 1, 0x0000, 0, false, 0},
      {"up at y = 0", 5, 0, 0, 0x0000, 0, false, 0},
      {"bit 14 blocks", 5, 5, 1, 0x4000, 0, false, 0},
      {"masked terrain", 5, 5, 1, 0x0004, 0x04, false, 0},
      {"bit 13 overrides the mask", 5, 5, 1, 0x2004, 0x04, false, 0x0001},
      {"unmasked terrain", 5, 5, 2, 0x0008, 0x04, false, 0x0100},
      {"a person in the way", 5, 5, 1, 0x0000, 0, true, 0},
  };
  for (const Case& c : cases) {
    CartridgeImage image = field_world::image();
    image.put(0x3506E5, {c.mask});
    World w(image);
    game::load_field_map_core(w.m);
    for (std::uint16_t i = 0; i < 0x800; ++i) w.rig.wsc().sram[0x2100 + i] = 0;
    w.rig.set_ram16(0xD53B, c.flags);
    w.rig.set_ram8(0xD0DD, c.x);
    w.rig.set_ram8(0xD0DE, c.y);
    w.rig.set_ram16(0xD515, 0);
    const std::uint16_t person = 0xD5AE;
    if (c.person) {
      const std::uint8_t record[20] = {0x41, 0, 6, 5, 6, 5};
      for (int k = 0; k < 20; ++k)
        w.rig.set_ram8(static_cast<std::uint16_t>(person + k), record[k]);
      w.rig.set_ram8(person + 18, 0xFF);
    }
    w.m.regs->bx = c.direction;
    game::attempt_player_step_core(w.m);
    EXPECT_EQ(w.rig.ram8(0xC810), c.direction) << c.what << ": facing";
    EXPECT_EQ(w.rig.ram8(0xD521), 0x10 + c.direction) << c.what << ": pose";
    EXPECT_EQ(w.rig.ram16(0xD515), c.step) << c.what << ": pending step";
    EXPECT_EQ(w.rig.ram8(0xD528), c.step != 0 ? 2 : 0) << c.what << ": walking";
    if (c.person) EXPECT_EQ(w.rig.ram8(person + 18), 0) << "bump counter wraps";
  }
}

// A person whose flags have bit 6 set acts when bumped: the bump queues its event and draws a
// field frame; without the bit the bump only counts. An event of 0x10 or more is queued for the
// event loop (0x23: 0x13 pending, its argument, event kind 3); a smaller one is a talk: its number
// and argument with 1 pending, and the person, animated, turns to the player's facing. (The
// stand-in cartridge has no field frame to draw, so this is checked natively.)
TEST(AttemptPlayerStep, APersonFlaggedToActQueuesItsEventWhenBumped) {
  struct Case {
    std::uint8_t flags, event;
    std::uint8_t pending, number;  // 0xC825 and 0xC826 afterwards
  };
  const Case cases[] = {{0x00, 0x23, 0x77, 0x66}, {0x40, 0x23, 0x13, 0x03},
                        {0xBF, 0x23, 0x77, 0x66}, {0xFF, 0x23, 0x13, 0x03},
                        {0x40, 0x05, 0x01, 0x05}, {0x40, 0x0F, 0x01, 0x0F}};
  for (const Case& k : cases) {
    World w(field_world::image());
    open_ground(w, 5, 5);
    w.rig.set_ram16(0xD515, 0);
    w.rig.set_ram8(0xD0D6, 0);
    for (int i = 0; i < 16; ++i) w.rig.set_ram8(static_cast<std::uint16_t>(0xD5AE + 20 * i), 0xFF);
    const std::uint8_t record[20] = {0x41, 0, 6, 5, 6, 5,       0,    0,       0, 0,
                                     0,    0, 0, 0, 0, k.event, 0x42, k.flags, 4, 0};
    for (int b = 0; b < 20; ++b) w.rig.set_ram8(static_cast<std::uint16_t>(0xD5AE + b), record[b]);
    w.rig.set_ram8(0xC825, 0x77);
    w.rig.set_ram8(0xC826, 0x66);
    w.rig.set_ram16(0xD511, 0x0008);
    w.rig.install(game::all_routines());
    w.rig.cpu().bx = 1;
    const std::string what =
        "flags " + std::to_string(k.flags) + ", event " + std::to_string(k.event);
    ASSERT_TRUE(w.call(0x5000, 0x0676, 4)) << what;
    const bool acts = (k.flags & 0x40) != 0;
    EXPECT_EQ(w.rig.ram8(0xD5AE + 18), acts ? 0 : 5) << what << ": the bump count";
    EXPECT_EQ(w.rig.ram8(0xC825), k.pending) << what << ": the event pending";
    EXPECT_EQ(w.rig.ram8(0xC826), k.number) << what << ": the event number";
    if (acts) EXPECT_EQ(w.rig.ram8(0xC827), 0x42) << what << ": the event argument";
    const bool talks = acts && k.event < 0x10;
    const std::uint8_t faces =
        w.m.rd8(0x5000, static_cast<std::uint16_t>(0x282B + w.rig.ram8(0xC810)));
    EXPECT_EQ(w.rig.ram8(0xD5AE), talks ? faces : 0x41) << what << ": the person's pose";
    EXPECT_EQ(w.rig.ram16(0xD515), 0) << what << ": no step taken";
  }
}

TEST(PreparePlayerScroll, DashesOnlyWhenEnabledOnFootAndTheBButtonAgrees) {
  struct Case {
    const char* what;
    std::uint8_t options, event_running, travel_mode;
    std::uint16_t keys;
    bool dashes;
  };
  const Case cases[] = {
      {"dash off", 0x00, 0, 0, 0, false},
      {"dash on, B not held", 0x01, 0, 0, 0, true},
      {"dash on, B held", 0x01, 0, 0, 0x08, false},
      {"dash while B held, B held", 0x05, 0, 0, 0x08, true},
      {"during an event", 0x01, 1, 0, 0, false},
      {"in a vehicle", 0x01, 0, 2, 0, false},
  };
  for (const Case& c : cases) {
    World w;
    w.rig.set_ram8(0xD59C, 1);  // the map allows dashing
    w.rig.set_ram8(0xD0E7, c.options);
    w.rig.set_ram8(0xD52C, c.event_running);
    w.rig.set_ram8(0xD0D6, c.travel_mode);
    w.rig.set_ram16(0xC800, c.keys);
    w.m.regs->cx = 0x0100;
    game::prepare_player_scroll_core(w.m);
    EXPECT_EQ(w.rig.ram16(0xD515), 0x0100) << c.what;
    EXPECT_EQ(w.m.regs->dx, 0x0100) << c.what;
    EXPECT_EQ(w.m.regs->bx, c.travel_mode) << c.what;
    EXPECT_EQ(w.rig.ram8(0xD517), c.dashes ? 1 : 0) << c.what << ": speed shift";
    EXPECT_EQ(w.rig.ram8(0xD528), c.dashes ? 4 : 2) << c.what << ": animation speed";
  }
}

// The forward-cell test: ZF set (with PF) when enterable, SF with PF when not; CF, OF and AF
// clear; every register kept. Facing right from (5, 5) unless a case moves the player.
TEST(TestPlayerForwardCell, ClosedCellsRowZeroPeopleAndTerrain) {
  struct Case {
    const char* what;
    std::uint8_t map, x, y, facing;
    std::uint16_t flags;
    bool person, enterable;
  };
  const Case cases[] = {
      {"open ground", 5, 5, 5, 1, 0x0000, false, true},
      {"bit 0 blocks", 5, 5, 5, 1, 0x0001, false, false},
      {"bit 12 lifts bit 0", 5, 5, 5, 1, 0x1001, false, true},
      {"bit 14 blocks", 5, 5, 5, 1, 0x5000, false, false},
      {"a person", 5, 5, 5, 1, 0x0000, true, false},
      {"row 0", 5, 5, 1, 0, 0x0000, false, false},
      {"x 64", 5, 63, 5, 1, 0x0000, false, false},
      {"map 0x66, cell (0x0C, 0x0F)", 0x66, 0x0B, 0x0F, 1, 0x0000, false, false},
      {"map 0x6C, cell (0x12, 0x11)", 0x6C, 0x11, 0x11, 1, 0x0000, false, false},
      {"map 0x6C elsewhere", 0x6C, 0x10, 0x11, 1, 0x0000, false, true},
  };
  CartridgeImage image = field_world::image();
  image.put16(0x35079C, 0xFF00).put16(0x35079E, 0x0001);
  for (const Case& c : cases) {
    World w(image);
    game::load_field_map_core(w.m);
    for (std::uint16_t i = 0; i < 0x800; ++i) w.rig.wsc().sram[0x2100 + i] = 0;
    w.rig.set_ram16(0xD53B, c.flags);
    w.rig.set_ram8(0xD0DC, c.map);
    w.rig.set_ram8(0xD0DD, c.x);
    w.rig.set_ram8(0xD0DE, c.y);
    w.rig.set_ram8(0xC810, c.facing);
    if (c.person) {
      const std::uint8_t record[20] = {0x41, 0, 6, 5, 6, 5};
      for (int k = 0; k < 20; ++k)
        w.rig.set_ram8(static_cast<std::uint16_t>(0xD5AE + k), record[k]);
    }
    w.m.regs->ax = 0x1234;
    w.m.regs->bx = 0x5678;
    w.m.regs->flags |= emu::V30MZ::kCF | emu::V30MZ::kOF;
    game::test_player_forward_cell_core(w.m);
    using V = emu::V30MZ;
    const std::uint16_t status = V::kCF | V::kOF | V::kAF | V::kZF | V::kSF | V::kPF;
    EXPECT_EQ(w.m.regs->flags & status, V::kPF | (c.enterable ? V::kZF : V::kSF)) << c.what;
    EXPECT_EQ(w.m.regs->ax, 0x1234) << c.what;
    EXPECT_EQ(w.m.regs->bx, 0x5678) << c.what;
  }
}

// Interpreted code calls both cell tests at their ROM addresses (the forward test by a near call
// in the field's bank, the adjacent one by a far call), and reads their answer in ZF and SF.
TEST(CellTests, RunAtTheirRomAddressesAndReturnToTheirCallers) {
  constexpr std::uint16_t kTrampoline = 0xFF00;  // CALL 0x0729; RETF
  CartridgeImage image = field_world::image();
  image.put16(0x35079C, 0xFF00).put16(0x35079E, 0x0001);
  image.put16(0x350721, 0xFF00).put16(0x350723, 0x0001);
  const auto rel = static_cast<std::uint16_t>(0x0729 - (kTrampoline + 3));
  image.put(0x350000 + kTrampoline, {0xE8, static_cast<std::uint8_t>(rel),
                                     static_cast<std::uint8_t>(rel >> 8), 0xCB});
  for (const bool person : {false, true}) {
    for (const std::uint16_t entry : {kTrampoline, std::uint16_t{0x06E9}}) {
      SCOPED_TRACE(std::string(entry == kTrampoline ? "forward" : "adjacent") +
                   (person ? ", a person there" : ", nobody there"));
      World w(image);
      open_ground(w, 5, 5);
      w.rig.install({registered_row(0x350729), registered_row(0x3506E9)});
      w.rig.set_ram8(0xD0DC, 5);
      w.rig.set_ram8(0xC810, 1);
      if (person) {
        const std::uint8_t record[20] = {0x41, 0, 6, 5, 6, 5};
        for (int k = 0; k < 20; ++k)
          w.rig.set_ram8(static_cast<std::uint16_t>(0xD5AE + k), record[k]);
      }
      w.rig.cpu().ax = 0x1234;
      w.rig.cpu().bx = 0x5678;
      const std::uint16_t sp = w.rig.cpu().sp;
      ASSERT_TRUE(field_world::call_from_ram(w.rig, 0x5000, entry, 2));
      using V = emu::V30MZ;
      const std::uint16_t flags = w.rig.cpu().flags;
      EXPECT_EQ(flags & (V::kZF | V::kSF), person ? V::kSF : V::kZF);
      EXPECT_EQ(w.rig.cpu().ax, 0x1234);
      EXPECT_EQ(w.rig.cpu().bx, 0x5678);
      EXPECT_EQ(w.rig.cpu().sp, sp) << "both returns taken";
    }
  }
}

}  // namespace
}  // namespace tamrok::test
