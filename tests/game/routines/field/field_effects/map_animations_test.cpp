// The map's palette cycle (its six-frame countdown and phase wrap), the tile strip's DMA of
// one frame of 28 tiles, the area exit reached as the map's frame handler, and the dialogue
// window's split.

#include <cstdint>

#include <gtest/gtest.h>

#include "game/rig/hook_recorder.h"
#include "game/routines/field/field_effects/routines.h"
#include "game/routines/field/field_loading/field_world.h"
#include "game/runtime/hooks.h"

namespace tamrok::test {
namespace {

using field_world::rom_of_bank;
using field_world::World;

// Tileset palettes in bank 0xCF at 0x2000: palette q's words all hold 0x100 + q.
CartridgeImage palette_world() {
  // A copy, so the palettes written below stay out of the shared field image.
  CartridgeImage image = field_world::image();
  // Each palette names itself in all 16 colours: palette 5 lies at 0x20A0 and holds only 0x105, so
  // a copied colour tells which palette it came from.
  for (std::uint16_t q = 0; q < 16; ++q) {
    for (std::uint16_t c = 0; c < 16; ++c) {
      image.put16(rom_of_bank(0xCF, static_cast<std::uint16_t>(0x2000 + 32 * q + 2 * c)),
                  static_cast<std::uint16_t>(0x100 + q));
    }
  }
  return image;
}

TEST(MapPaletteCycle, StepsEverySixFramesAndWrapsPhasesAboveFour) {
  struct Case {
    const char* what;
    std::uint8_t countdown, a, b;
    bool steps;
    std::uint8_t countdown_after, a_after, b_after;
  };
  // The phase is incremented before it is tested: 4 becomes 5 and stays, 5 becomes 6 and restarts
  // at 0, and 7 restarts too. A countdown of 0 is decremented first and so waits another 255
  // calls.
  const Case cases[] = {
      {"countdown 1: steps now", 1, 0, 5, true, 6, 1, 0},
      {"countdown 2: waits", 2, 0, 0, false, 1, 0, 0},
      {"countdown 0 wraps to 255", 0, 3, 3, false, 0xFF, 3, 3},
      {"phases above 5 restart", 1, 7, 4, true, 6, 0, 5},
  };
  const CartridgeImage image = palette_world();
  for (const Case& c : cases) {
    World w(image);
    w.rig.set_ram16(0xD538, 0x2000);
    w.rig.set_ram8(0xD51B, c.countdown);
    w.rig.set_ram8(0xD51A, c.a);
    w.rig.set_ram8(0xD51C, c.b);
    game::animate_map_palette_cycle_core(w.m);
    EXPECT_EQ(w.rig.ram8(0xD51B), c.countdown_after) << c.what;
    EXPECT_EQ(w.rig.ram8(0xD51A), c.a_after) << c.what;
    EXPECT_EQ(w.rig.ram8(0xD51C), c.b_after) << c.what;
    for (std::uint16_t k = 0; k < 16; ++k) {
      // Phase A selects block palette A + 4 for working palette 2, and phase B selects B + 10 for
      // working palette 3. In the first case A becomes 1 and B 0, giving 0x105 and 0x10A; a
      // waiting case leaves the zeros of a new World.
      EXPECT_EQ(w.rig.ram16(static_cast<std::uint16_t>(0xC440 + 2 * k)),
                c.steps ? 0x100 + c.a_after + 4 : 0)
          << c.what << ": palette 2 colour " << k;
      EXPECT_EQ(w.rig.ram16(static_cast<std::uint16_t>(0xC460 + 2 * k)),
                c.steps ? 0x100 + c.b_after + 10 : 0)
          << c.what << ": palette 3 colour " << k;
    }
  }
}

TEST(MapTileStrip, EveryTwentyEighthFrameSendsTheNextFrameOf28Tiles) {
  CartridgeImage image = field_world::image();
  // i * 7 alone repeats every 256 bytes; adding i / 256 makes neighbouring pages differ, so a
  // source that is off by a whole page is caught.
  for (std::uint32_t i = 0; i < 0x1000; ++i) {
    image.put(rom_of_bank(0xED, static_cast<std::uint16_t>(0x700 + i)),
              {static_cast<std::uint8_t>(i * 7 + i / 256)});
  }
  World w(image);
  // With a countdown of 2 the first call only counts, and the second reaches 0 and steps.
  w.rig.set_ram8(0xD51F, 2);
  w.rig.set_ram8(0xD51E, 2);
  game::animate_map_tile_strip_core(w.m);
  EXPECT_EQ(w.rig.ram8(0xD51F), 1) << "not yet";
  EXPECT_EQ(w.rig.ram8(0x8000), 0);
  game::animate_map_tile_strip_core(w.m);
  // The reload is 28 calls.
  EXPECT_EQ(w.rig.ram8(0xD51F), 0x1C);
  EXPECT_EQ(w.rig.ram8(0xD51E), 3);
  // Frame 3: four tiles from 0x700 + 3 × 0x80 + k × 0x200 to tile RAM 0x8000 + k × 0x80.
  for (std::uint32_t k = 0; k < 7; ++k) {
    // Each group in the cartridge holds four frames of 0x80 bytes, so frame 3 is the last quarter
    // of each 0x200. Seven groups of 0x80 bytes fill 0x380 bytes of tile RAM, 28 tiles of 32
    // bytes. The last byte read is at i = 0xDFF, within the pattern.
    for (std::uint32_t b = 0; b < 0x80; ++b) {
      const std::uint32_t i = 3 * 0x80 + k * 0x200 + b;
      ASSERT_EQ(w.rig.ram8(static_cast<std::uint16_t>(0x8000 + k * 0x80 + b)),
                static_cast<std::uint8_t>(i * 7 + i / 256))
          << "strip " << k << " byte " << b;
    }
  }
  // Called directly, the strip leaves its own bank selected; restoring the port is the work of the
  // map-effect step around it.
  EXPECT_EQ(w.rig.wsc().in8(0xC2), 0xED);
}

// Map 5's frame handler is the area exit; its exits start at index 3, exit 1 leads to map 24.
TEST(AreaExit, MovesThePartyToTheExitsMapCellAndFacing) {
  CartridgeImage image = field_world::image();
  // Makes the exit routine at 0x358391 the current map's entry in the table, so the call below has
  // to find it by the map's number.
  image.put16(0x35A302 + 2 * field_world::kMap, 0x8391);
  image.put16(0x35910D + 2 * field_world::kMap, 3);
  // Exit 1 of a map whose exits start at index 3 is record 4. A record has 4 bytes: the map, the
  // two cell coordinates and the facing.
  image.put(0x358945 + 4 * 4, {24, 7, 9, 2});
  image.put16(0x35910D + 2 * 24, 0);
  World w(image);
  w.rig.install(game::all_routines());
  HookRecorder hooks(w.rig.session());
  w.rig.set_ram8(0xC827, 1);
  ASSERT_TRUE(w.call(0x5000, 0x05A6, 120));
  EXPECT_EQ(w.rig.ram8(0xD0DC), 24);
  EXPECT_EQ(w.rig.ram8(0xD0DD), 7);
  EXPECT_EQ(w.rig.ram8(0xD0DE), 9);
  EXPECT_EQ(w.rig.ram8(0xC810), 2) << "facing from the exit";
  // The place the party left is saved before the new one overwrites it: the old map, then its
  // cell, 3 and 2.
  EXPECT_EQ(w.rig.ram8(0xD0D7), field_world::kMap) << "previous map";
  EXPECT_EQ(w.rig.ram8(0xD0D8), 3);
  EXPECT_EQ(w.rig.ram8(0xD0D9), 2);
  int faded_out = 0;
  // Each comparison adds 1 when true, so this counts the frame waits whose first argument is 3;
  // the exit must make exactly one.
  for (const auto& e : hooks.events(game::hooks::Event::frame_wait)) faded_out += e.args.a == 3;
  EXPECT_EQ(faded_out, 1);
}

TEST(DialogueWindow, OpensWithTheLineSplitAtLine102) {
  World w;
  HookRecorder hooks(w.rig.session());
  // Marked values in BX and DS show that the set-up gives back the registers it uses; SP is
  // compared for the same reason.
  w.m.regs->bx = 0x2468;
  w.m.regs->ds = 0x0030;
  const std::uint16_t sp = w.m.regs->sp;
  ASSERT_TRUE(game::initialize_field_dialogue_overlay_core(w.m));
  const auto opened = hooks.events(game::hooks::Event::field_dialogue);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].args.a, 1);
  EXPECT_EQ(w.m.regs->bx, 0x2468);
  EXPECT_EQ(w.m.regs->ds, 0x0030);
  EXPECT_EQ(w.m.regs->sp, sp);
  EXPECT_EQ(w.rig.ram8(0xD52B), 1);
  EXPECT_EQ(w.rig.ram16(0xDD28), 0x0386);
  EXPECT_EQ(w.rig.ram8(0xD528), 1);
  // 0x66 is 102, the line at which the split happens.
  EXPECT_EQ(w.rig.wsc().in8(0x03), 0x66);
  EXPECT_NE(w.rig.wsc().in8(0xB2) & 0x10, 0) << "line interrupt on";
  // The line interrupt's vector is a far pointer, offset word first: 0x5000:0x0122.
  EXPECT_EQ(w.rig.ram16(0x0090), 0x0122);
  EXPECT_EQ(w.rig.ram16(0x0092), 0x5000);
  EXPECT_EQ(w.rig.ram16(0x2000), 0x01FF) << "the overlay map emptied";
  EXPECT_NE(w.rig.ram16(0x2000 + 13 * 64), 0x01FF) << "the window drawn from row 13";
}

}  // namespace
}  // namespace tamrok::test
