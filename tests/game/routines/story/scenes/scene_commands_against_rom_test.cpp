// The story scenes' player, view, sprite, projectile and orbit commands against their stand-ins
// (or the game's code with TAMROK_TEST_ROM), frame by frame on the event commands' synthetic
// field: each routine at the edges of its bounds and on states whose values differ.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/hook_recorder.h"
#include "game/rig/random_states.h"
#include "game/routines/story/scenes/scene_world.h"
#include "game/runtime/hooks.h"

namespace tamrok::test {
namespace {

using scene_world::all;
using scene_world::Prepare;
using scene_world::put16;
using scene_world::ram16;
using scene_world::ram8;
using scene_world::view;

struct Scene {
  std::string what;
  std::uint32_t address;
  Prepare setup;
  std::uint64_t frames = 120;
};

void expect_scenes(std::initializer_list<Scene> scenes, int frame_waits = 0) {
  for (const Scene& k : scenes) {
    SCOPED_TRACE(k.what);
    DiffCase c = scene_world::scene_case(k.address, k.setup, k.frames);
    for (int i = 0; i < frame_waits; ++i) {
      c.hooks.push_back(
          {HookRecorder::Kind::event, static_cast<int>(game::hooks::Event::frame_wait), {2, 0, 0}});
    }
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

Prepare regs(std::uint16_t ax, std::uint16_t bx, std::uint16_t cx = 0x3333,
             std::uint16_t dx = 0x4444) {
  return [=](emu::Wsc& wsc) {
    wsc.cpu.ax = ax;
    wsc.cpu.bx = bx;
    wsc.cpu.cx = cx;
    wsc.cpu.dx = dx;
  };
}

// --- The player and the field view ---

TEST(ScenePlayerAgainstRom, TurnWalksShakeAndPan) {
  const std::uint32_t vertical = 0x3C012D;
  const std::uint32_t horizontal = 0x3C01B0;
  expect_scenes({
      {"turn from facing 0", 0x3C0109, ram8(0xC810, 0)},
      {"turn from facing 1", 0x3C0109, ram8(0xC810, 1)},
      {"turn from facing 2", 0x3C0109, ram8(0xC810, 2)},
      {"turn from facing 3", 0x3C0109, ram8(0xC810, 3)},
      {"two rows up", vertical, regs(0x1111, 0x0003)},
      {"two rows down", vertical, regs(0x1111, 0x0403)},
      {"three columns left", vertical, regs(0x1111, 0x0200)},
      {"three columns right", vertical, regs(0x1111, 0x0206)},
      {"up and left, rows first", vertical, regs(0x1111, 0x0001)},
      {"up and left, columns first", horizontal, regs(0x1111, 0x0001)},
      {"down and right, columns first", horizontal, all({regs(0x1111, 0x0304), ram8(0xC811, 7)})},
      {"the player's own cell", horizontal, all({regs(0x1111, 0x0203), ram8(0xC811, 0x5A)})},
      {"a person in the way up", vertical,
       all({regs(0x1111, 0x0003),
            [](emu::Wsc& wsc) { event_world::place_npc(wsc, 0, 3, 1, 0x01); }})},
  });
  expect_scenes({{"shake from scroll (4, 0xFA)", 0x3C0233,
                  [](emu::Wsc& wsc) {
                    wsc.out8(0x10, 0x04);
                    wsc.out8(0x11, 0xFA);
                    wsc.out8(0x12, 0x55);
                    wsc.out8(0x13, 0x66);
                    wsc.ram[0xC80A] = 0x31;
                  }}},
                1);
  expect_scenes({{"pan up and back", 0x3C0767, ram16(0xD524, 0x0040), 340}});
}

// --- Sprite grids, sparkles and the shower ---

// Tile words for the grids at RAM 0x0800, each different.
Prepare grid(std::uint16_t size, std::uint8_t count, std::uint16_t dx) {
  return [=](emu::Wsc& wsc) {
    for (int i = 0; i < 256; ++i)
      put16(wsc, static_cast<std::uint16_t>(0x0800 + 2 * i), 0x1100 + 3 * i);
    wsc.cpu.ds = 0;
    wsc.cpu.si = 0x0800;
    wsc.cpu.cx = size;
    wsc.cpu.bx = 0x2018;
    wsc.cpu.dx = dx;
    wsc.ram[0xC80F] = count;
  };
}

// Person `n` at map pixel (x, y) in its record.
Prepare npc_at(int n, std::uint16_t x, std::uint16_t y) {
  return [=](emu::Wsc& wsc) {
    event_world::place_npc(wsc, n, 2, 2, 0x01);
    put16(wsc, static_cast<std::uint16_t>(0xD5AE + 20 * n + 6), x);
    put16(wsc, static_cast<std::uint16_t>(0xD5AE + 20 * n + 8), y);
  };
}

TEST(SceneSpritesAgainstRom, GridsAndSparkles) {
  expect_scenes({
      {"3 x 2 from count 10", 0x3C028C, grid(0x0203, 10, 0)},
      {"16 x 16 wraps the count", 0x3C028C, grid(0x1010, 0x20, 0)},
      {"1 x 1 from count 0xFF", 0x3C028C, grid(0x0101, 0xFF, 0)},
      {"offset 0x0200, 3 x 2", 0x3C02A3, grid(0x0203, 10, 0x0200)},
      {"offset 0x1C80, 4 x 9", 0x3C02A3, grid(0x0904, 0, 0x1C80)},
      {"sparkle on the player", 0x3C02CC,
       all({regs(0x12FF, 0x2222), ram16(0xD522, 0x8877), ram16(0xD524, 0x6655)})},
      {"sparkle on person 3", 0x3C02CC,
       all({regs(0x0003, 0x2222), npc_at(3, 0x01A1, 0x0163), view(0x0020, 0x0010)})},
      {"sparkle on person 0 from its entry", 0x3C02C0,
       all({npc_at(0, 0x0051, 0x0031), view(0x0003, 0x0001)})},
      {"sparkle on the player from its entry", 0x3C02BA, ram16(0xD522, 0x0040)},
      {"sparkle on person 0 from the return entry", 0x3C02C6, npc_at(0, 0x0120, 0x00E0)},
  });
}

// The shower's frame with particles at the edges of the window: X (on screen + 16) 239 and
// 240, Y 159 and 160, one waiting, one whose tile changes this frame.
Prepare particles(std::uint16_t frames) {
  return [=](emu::Wsc& wsc) {
    put16(wsc, 0xD6FE, frames);
    put16(wsc, 0xD59D, 0x0100);
    put16(wsc, 0xD59F, 0x0080);
    for (int n = 0; n < 32; ++n) {
      const auto at = static_cast<std::uint16_t>(0xD700 + 11 * n);
      const std::uint16_t step = static_cast<std::uint16_t>(16 + n % 9);
      const int x = (n == 0 ? 239 : n == 1 ? 240 : 100 + 5 * n) + 0x100;
      const int y = (n == 2 ? 159 : n == 3 ? 160 : 40 + 3 * n) + 0x80;
      put16(wsc, at, static_cast<std::uint16_t>(x * 16 + step));
      put16(wsc, static_cast<std::uint16_t>(at + 2), static_cast<std::uint16_t>(y * 16 + step));
      put16(wsc, static_cast<std::uint16_t>(at + 4), step);
      put16(wsc, static_cast<std::uint16_t>(at + 6), step);
      wsc.ram[at + 8] = n == 4 ? 5 : n == 5 ? 1 : 0;
      wsc.ram[at + 9] = static_cast<std::uint8_t>(n % 3 + 1);
      wsc.ram[at + 10] = static_cast<std::uint8_t>(n * 37);
    }
    wsc.ram[0xC80F] = 3;
  };
}

TEST(SceneSpritesAgainstRom, ShowerSetUpAndFrames) {
  expect_scenes({
      {"set-up", 0x3C0580, all({ram16(0xD501, 0), ram8(0xC80A, 0x40)})},
      {"set-up with a handler installed", 0x3C0580, ram16(0xD501, 0x1234)},
      {"first frame", 0x3C061F, particles(0)},
      {"frame 25 plays its sound", 0x3C061F, particles(24)},
      {"frame 26", 0x3C061F, particles(25)},
      {"frame 299, the last", 0x3C061F, particles(298)},
      {"the 300th call removes the handler", 0x3C061F,
       all({particles(299), ram16(0xD501, 0x061F)})},
  });
}

// --- Projectiles and the darkening ---

TEST(SceneProjectilesAgainstRom, BurstFallingProjectileAndDarkening) {
  const Prepare palettes = [](emu::Wsc& wsc) {
    for (int i = 0; i < 0x200; ++i) wsc.ram[0xC400 + i] = static_cast<std::uint8_t>(i * 11);
  };
  expect_scenes({
      {"burst, view (0, 0)", 0x3C0382, all({view(0, 0), ram16(0xC80C, 0x0003)})},
      // The last projectile sprite stays listed: drawn with the counter's bit 2 set.
      {"burst, view (0x134, 0x0F8)", 0x3C0382, all({view(0x134, 0x0F8), ram16(0xC80C, 0xFFFE)})},
      {"falling projectile, view (0, 0)", 0x3C06CE, view(0, 0)},
      {"falling projectile, view (0x2A1, 0x253)", 0x3C06CE,
       all({view(0x2A1, 0x253), ram16(0xD503, 0x1234)})},
      {"resting sprite", 0x3C06BE, ram16(0xD6FE, 0x3E40)},
      {"removal", 0x3C0760,
       all({ram16(0xD501, 0x06BE), ram16(0xD503, 0x1087), ram16(0xD505, 0x1E2A)})},
      {"darkening", 0x3C0555, palettes},
  });
}

// The main animation outlasting its projectile: its third step held four frames instead of one,
// so that the projectile reaches its 0xFF step three passes before the main table ends, and the
// passes after it leave the projectile where it is, undrawn.
TEST(SceneProjectilesAgainstRom, BurstOutlastingItsProjectile) {
  CartridgeImage image = scene_world::shared_image();
  image.put(0x3C0509 + 2 * 4, {4});
  TAMROK_EXPECT_SAME_AS_ROM(
      scene_world::scene_case_on(image, scene_world::other_routines(), 0x3C0382,
                                 all({view(0x20, 0x10), ram16(0xC80C, 0x0005)}), 120));
}

// The projectile's tile adds the VBlank counter's bit 2 as 0 or 1: confirmed against the game's
// own code, from a counter whose bit 2 is set for the first four frames, and from one where it
// is clear.
TEST(SceneProjectilesAgainstRom, FlickerAddsTheCountersBitTwoAsOneOrZero) {
  for (const std::uint16_t counter : {0x0004, 0x0000}) {
    SCOPED_TRACE("counter " + std::to_string(counter));
    DiffCase c = scene_world::scene_case(0x3C0382, all({view(0x20, 0x10), ram16(0xC80C, counter)}));
    c.needs_game_cartridge = true;
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// --- The orbiting-sprite scene ---

// An orbit record at BP = 0xD70A: shrink, turn, radius, angle.
Prepare orbit(std::uint16_t shrink, std::uint16_t turn, std::uint16_t radius, std::uint16_t angle) {
  return [=](emu::Wsc& wsc) {
    wsc.cpu.bp = 0xD70A;
    put16(wsc, 0xD70E, shrink);
    put16(wsc, 0xD710, turn);
    put16(wsc, 0xD712, radius);
    put16(wsc, 0xD714, angle);
  };
}

TEST(SceneOrbitAgainstRom, FiguresAndOrbitSteps) {
  // With a radius of 0 the light stands on the centre (308, 388): the view puts it where wanted.
  const auto light_at = [](int x, int y) {
    return all({orbit(0, 0, 0, 0x0400),
                view(static_cast<std::uint16_t>(308 - x), static_cast<std::uint16_t>(388 - y))});
  };
  expect_scenes({
      {"primary figure", 0x3C0B04, view(0x0100, 0x0120)},
      {"secondary figure, counter bit 2 clear", 0x3C0A66, ram16(0xC80C, 0x00FB)},
      {"secondary figure, counter bit 2 set", 0x3C0A66, ram16(0xC80C, 0x0004)},
      {"light at X 215", 0x3C0A8D, light_at(215, 40)},
      {"light at X 216: not drawn", 0x3C0A8D, light_at(216, 40)},
      {"light at X 247: not drawn", 0x3C0A8D, light_at(247, 40)},
      {"light at X 248", 0x3C0A8D, light_at(248, 40)},
      {"light at Y 135", 0x3C0A8D, light_at(20, 135)},
      {"light at Y 136: not drawn", 0x3C0A8D, light_at(20, 136)},
      {"light at Y 248", 0x3C0A8D, light_at(20, 248)},
      {"first record's start", 0x3C0A8D, all({orbit(53, 10, 0x06E0, 0x0C00), view(0xB0, 0x120)})},
      {"second record's start", 0x3C0A8D, all({orbit(52, 10, 0x06E0, 0x1150), view(0xB0, 0x120)})},
      {"a negative angle", 0x3C0A8D, all({orbit(3, 70, 0x0145, 0xFF80), view(0xC0, 0x130)})},
  });
}

// Two people on the field, target palettes whose colours differ, the view on the figure.
const Prepare kOrbitField = [](emu::Wsc& wsc) {
  event_world::place_npc(wsc, 0, 4, 2, 0x01);
  event_world::place_npc(wsc, 2, 1, 3, 0x02, 0x10);
  for (int i = 0; i < 0x200; ++i) wsc.ram[0xC600 + i] = static_cast<std::uint8_t>(i * 5 + 1);
  put16(wsc, 0xD59D, 0x00B0);
  put16(wsc, 0xD59F, 0x0120);
};

TEST(SceneOrbitAgainstRom, TheWholeScene) {
  expect_scenes({
      {"window display off", 0x3C07D6, all({kOrbitField, ram8(0xC812, 0)}), 900},
      {"window display on", 0x3C07D6, all({kOrbitField, ram8(0xC812, 1)}), 900},
  });
}

// The scene's palettes frame by frame against the stand-in, from working palettes whose colours
// all differ: the scene ends by copying the targets over them, so its end cannot show which
// palettes went dark around the figure and which kept their colours while the lights circled.
TEST(SceneOrbitAgainstRom, PalettesFrameByFrame) {
  const Prepare setup = all({kOrbitField, ram8(0xC812, 1), [](emu::Wsc& wsc) {
                               for (int i = 0; i < 0x200; ++i)
                                 wsc.ram[0xC400 + i] = static_cast<std::uint8_t>(i * 13 + 7);
                             }});
  event_world::Field rom(scene_world::shared_image(), scene_world::other_routines());
  scene_world::Field native;
  std::size_t compared = 0;
  EXPECT_EQ(scene_world::first_palette_difference(
                scene_world::palettes_by_frame(rom, 0x07D6, setup, 900),
                scene_world::palettes_by_frame(native, 0x07D6, setup, 900), compared),
            "");
  EXPECT_GT(compared, 400u) << "frames compared";
}

// States drawn at random for the routines that return within their frame.
TEST(SceneCommandsAgainstRom, DrawnStates) {
  const auto drawn = [](Draw& d, emu::Wsc& wsc) {
    d.registers(wsc);
    wsc.cpu.flags = static_cast<std::uint16_t>(wsc.cpu.flags | emu::V30MZ::kIF);
    wsc.cpu.ds = 0;
    put16(wsc, 0xD59D, d.word(0, 0x3FF));
    put16(wsc, 0xD59F, d.word(0, 0x3FF));
    put16(wsc, 0xC80C, d.word());
    for (const std::uint16_t word : {0xD501, 0xD503, 0xD505, 0xD6FE}) put16(wsc, word, d.word());
  };
  struct Routine {
    std::uint32_t address;
    std::function<void(Draw&, emu::Wsc&)> more;
  };
  const Routine routines[] = {
      {0x3C0109, [](Draw& d, emu::Wsc& wsc) { wsc.ram[0xC810] = d.byte(0, 3); }},
      {0x3C028C,
       [](Draw& d, emu::Wsc& wsc) {
         grid(static_cast<std::uint16_t>(d.byte(1, 4) << 8 | d.byte(1, 5)), d.byte(), 0)(wsc);
         wsc.cpu.bx = d.word();
       }},
      {0x3C02A3,
       [](Draw& d, emu::Wsc& wsc) {
         grid(static_cast<std::uint16_t>(d.byte(1, 4) << 8 | d.byte(1, 5)), d.byte(),
              d.word())(wsc);
       }},
      {0x3C061F,
       [](Draw& d, emu::Wsc& wsc) {
         particles(d.one_of<std::uint16_t>({0, 24, 298, 299, d.word(0, 400)}))(wsc);
         put16(wsc, 0xD59D, d.word(0x0F0, 0x110));
         put16(wsc, 0xD59F, d.word(0x070, 0x090));
         for (int n = 0; n < 32; ++n) {
           const auto at = static_cast<std::uint16_t>(0xD700 + 11 * n);
           put16(wsc, static_cast<std::uint16_t>(at + 4), d.word(0, 0x30));
           wsc.ram[at + 8] = d.one_of<std::uint8_t>({0, 0, 1, d.byte()});
           wsc.ram[at + 9] = d.byte(0, 3);
         }
       }},
      {0x3C06BE, [](Draw&, emu::Wsc&) {}},
      {0x3C0760, [](Draw&, emu::Wsc&) {}},
      {0x3C0A66, [](Draw&, emu::Wsc&) {}},
      {0x3C0B04, [](Draw&, emu::Wsc&) {}},
      {0x3C0A8D,
       [](Draw& d, emu::Wsc& wsc) {
         orbit(d.word(0, 60), d.word(0, 80), d.word(0, 0x0800), d.word())(wsc);
         put16(wsc, 0xD59D, d.word(0x0A0, 0x1C0));
         put16(wsc, 0xD59F, d.word(0x100, 0x200));
       }},
  };
  for (const Routine& r : routines) {
    SCOPED_TRACE("ROM 0x" + std::to_string(r.address));
    DiffCase c = scene_world::scene_case(r.address, nullptr, 4);
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [&](Draw& d, emu::Wsc& wsc) {
      drawn(d, wsc);
      r.more(d, wsc);
    });
  }
}

}  // namespace
}  // namespace tamrok::test
