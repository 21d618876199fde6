// Palettes and fades: the channel rules of the four steps (the green wrap of the upward step
// included), the areas and counts, and each routine against its stand-in.

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "game/rig/game_rig.h"
#include "game/rig/random_states.h"
#include "game/routines/menus/library/library_cases.h"
#include "game/routines/menus/library/routines.h"

namespace tamrok::test {
namespace {

using library::library_case;

constexpr std::uint16_t kWorking = 0xC400;
constexpr std::uint16_t kTarget = 0xC600;

// A fresh rig with the work RAM above 0x4000 switched on, which both palette areas need.
struct Palettes {
  GameRig rig{library::standin_rom()};
  Palettes() { rig.wsc().out8(0x60, 0x80); }
  // Runs `step` on palette 0 colour 0 = `colour` with target `target`; the new colour.
  std::uint16_t step(void (*body)(game::Machine&), std::uint16_t colour, std::uint16_t target) {
    rig.set_ram16(kWorking, colour);
    rig.set_ram16(kTarget, target);
    game::Machine m = rig.machine();
    // AX is the first palette and CX the number of palettes. The body steps a whole palette, but
    // only its colour 0 is read back.
    m.regs->ax = 0;
    m.regs->cx = 1;
    body(m);
    return rig.ram16(kWorking);
  }
};

TEST(PaletteSteps, ChannelRules) {
  struct Case {
    const char* what;
    void (*body)(game::Machine&);
    std::uint16_t colour, target, expected;
  };
  // Colours are 0x0RGB and each channel moves by one at most. Toward 0x0A5A, 0x0F05 becomes
  // 0x0E16: red 15 to 14, green 0 to 1, blue 5 to 6. In the upward step green stops only when it
  // equals the target, so from 9 with target 3 it climbs to 15, wraps to 0 and needs ten steps in
  // all. The wrap does not carry into red: 0x00F0 gives 0x0000, not 0x0100.
  const Case cases[] = {
      {"darken red", game::darken_palette_step_core, 0x0F00, 0, 0x0E00},
      {"darken black", game::darken_palette_step_core, 0x0000, 0, 0x0000},
      {"darken mixed", game::darken_palette_step_core, 0x0A05, 0, 0x0904},
      {"darken clears the top bits", game::darken_palette_step_core, 0xF111, 0, 0x0000},
      {"brighten", game::brighten_palette_step_core, 0x0F0E, 0, 0x0F1F},
      {"toward", game::palette_step_toward_core, 0x0F05, 0x0A5A, 0x0E16},
      {"toward equal", game::palette_step_toward_core, 0x0ABC, 0x0ABC, 0x0ABC},
      {"up never lowers red or blue", game::palette_step_up_toward_core, 0x0F0F, 0x0000, 0x0F0F},
      {"up climbs blue and red", game::palette_step_up_toward_core, 0x0101, 0x0F0F, 0x0202},
      {"up green above the target", game::palette_step_up_toward_core, 0x0090, 0x0030, 0x00A0},
      {"up green wraps 15 to 0", game::palette_step_up_toward_core, 0x00F0, 0x0030, 0x0000},
      {"up green at the target", game::palette_step_up_toward_core, 0x0030, 0x0030, 0x0030},
  };
  for (const Case& c : cases) {
    Palettes p;
    EXPECT_EQ(p.step(c.body, c.colour, c.target), c.expected) << c.what;
  }
}

TEST(PaletteSteps, FifteenDarkeningStepsReachBlackAndCountsWrapAt32) {
  Palettes p;
  for (int i = 0; i < 256; ++i)
    p.rig.set_ram16(static_cast<std::uint16_t>(kWorking + 2 * i), 0x0FFF);
  game::Machine m = p.rig.machine();
  for (int step = 0; step < 15; ++step) {
    // AX and CX are loaded on every pass, so the loop does not depend on what a step leaves in
    // them.
    m.regs->ax = 0x0030;  // palette 0: only the low four bits count
    m.regs->cx = 0x0010;
    game::darken_palette_step_core(m);
  }
  EXPECT_EQ(p.rig.ram16(kWorking), 0x0000);
  // The last colour of the sixteenth palette: 16 palettes of 16 words take 0x200 bytes.
  EXPECT_EQ(p.rig.ram16(kWorking + 0x1FE), 0x0000);
  // A colour other than black, because black would stay the same even if the step did run. One
  // step would turn this into 0x0444.
  p.rig.set_ram16(kWorking, 0x0555);
  m.regs->cx = 0x0020;  // a multiple of 32 is no palette at all
  game::darken_palette_step_core(m);
  EXPECT_EQ(p.rig.ram16(kWorking), 0x0555);
}

// DI picks the area as an offset from 0xC000, and AX the first palette in it. Palette 2 of the
// target area starts at 0xC000 + 0x0600 + 2 * 32 = 0xC640, and two palettes of 32 bytes end at
// 0xC680. SI moves on by the same 64 bytes.
TEST(CopyPalettes, LoadsTheTargetAreaAndReturnsItsEnd) {
  Palettes p;
  for (int i = 0; i < 32; ++i) p.rig.set_ram16(static_cast<std::uint16_t>(0x0400 + 2 * i), i);
  game::Machine m = p.rig.machine();
  m.regs->ax = 2;
  m.regs->cx = 2;
  m.regs->ds = 0;
  m.regs->si = 0x0400;
  m.regs->di = 0x0600;
  game::copy_palettes_core(m);
  EXPECT_EQ(p.rig.ram16(0xC640), 0);
  // The first source word is 0, as blank RAM would be, so this last word, 31, is what shows the
  // copy took place.
  EXPECT_EQ(p.rig.ram16(0xC67E), 31);
  EXPECT_EQ(m.regs->di, 0xC680);
  EXPECT_EQ(m.regs->si, 0x0440);
  EXPECT_EQ(m.regs->ax, 0);
}

TEST(PalettesAgainstRom, StandInCases) {
  struct Case {
    const char* what;
    std::uint32_t address;
    std::uint16_t ax, cx, dx, si, di, flags, undefined;
  };
  constexpr std::uint16_t kOpen = library::kArithmeticFlags;
  // The copies and the fill leave the arithmetic flags open, but the steps have to match in those
  // as well. In the last case only the low four bits of 0xFFF7 count, which is palette 7, and
  // 0x0061 is 3 * 32 + 1, so one palette is stepped.
  const Case cases[] = {
      {"copy_palettes two working", 0x340582, 3, 2, 0, 0x0400, 0x0400, 0, kOpen},
      {"copy_palettes none", 0x340582, 1, 0, 0, 0x0400, 0x0600, 0x0400, kOpen},
      {"fill_palette four target", 0x34059F, 0x00F4, 4, 0x0123, 0, 0x0600, 0, kOpen},
      {"brighten three", 0x3405C5, 5, 3, 0, 0, 0, 0x08C5, 0},
      {"brighten none (32)", 0x3405C5, 0, 0x0020, 0, 0, 0, 0, 0},
      {"darken all", 0x340607, 0, 16, 0, 0, 0, 0x0001, 0},
      {"step up toward all", 0x34063D, 0, 16, 0, 0, 0, 0, 0},
      {"step toward all", 0x3406EF, 0, 16, 0, 0, 0, 0x0080, 0},
      {"step toward one, AX high bits", 0x3406EF, 0xFFF7, 0x0061, 0, 0, 0, 0, 0},
  };
  for (const Case& k : cases) {
    DiffCase c = library_case(k.address, [k](emu::Wsc& wsc) {
      // Working and target colours that exercise every channel rule.
      for (int i = 0; i < 256; ++i) {
        // Colour 0 is 0x1234 against the target 0x0F0F: red and blue lie below their targets and
        // green above. The working colours keep their top four bits, which the targets do not
        // have.
        const auto work = static_cast<std::uint16_t>((i * 0x0371 + 0x1234) & 0xFFFF);
        const auto goal = static_cast<std::uint16_t>((i * 0x0153 + 0x0F0F) & 0x0FFF);
        wsc.ram[0xC400 + 2 * i] = static_cast<std::uint8_t>(work);
        wsc.ram[0xC401 + 2 * i] = static_cast<std::uint8_t>(work >> 8);
        wsc.ram[0xC600 + 2 * i] = static_cast<std::uint8_t>(goal);
        wsc.ram[0xC601 + 2 * i] = static_cast<std::uint8_t>(goal >> 8);
      }
      // Source bytes for copy_palettes; 256 of them make eight palettes, more than the two copied.
      for (int i = 0; i < 256; ++i) wsc.ram[0x0400 + i] = static_cast<std::uint8_t>(i);
      wsc.cpu.ax = k.ax;
      wsc.cpu.cx = k.cx;
      wsc.cpu.dx = k.dx;
      wsc.cpu.si = k.si;
      wsc.cpu.di = k.di;
      wsc.cpu.flags = static_cast<std::uint16_t>(0x0002 | k.flags);
    });
    c.undefined_flags = k.undefined;
    SCOPED_TRACE(std::string(k.what) + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// A few hundred palettes for each step routine: working and target colours drawn at random
// (channels at 0, 15 and between), counts up to the sixteen palettes and the 32 that draws none.
TEST(PalettesAgainstRom, RandomPalettes) {
  for (const std::uint32_t address : {0x3405C5u, 0x340607u, 0x34063Du, 0x3406EFu}) {
    DiffCase c = library_case(address, {});
    SCOPED_TRACE(c.name + " stand-in");
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [](Draw& d, emu::Wsc& wsc) {
      // Draws all registers first; AX and CX are then replaced below, so this must stay ahead of
      // them.
      d.registers(wsc);
      const auto colour = [&d](std::uint16_t mask) {
        std::uint16_t v = 0;
        for (int channel = 0; channel < 4; ++channel) {
          // Builds the colour from its highest four bits down. The limits 0 and 15, where a step
          // must stop or wrap, take two of the three choices.
          v = static_cast<std::uint16_t>(v << 4 | d.one_of<std::uint8_t>({0, 15, d.byte(0, 15)}));
        }
        return static_cast<std::uint16_t>(v & mask);
      };
      for (int i = 0; i < 256; ++i) {
        const std::uint16_t work = colour(0xFFFF);
        const std::uint16_t goal = colour(0x0FFF);
        wsc.ram[0xC400 + 2 * i] = static_cast<std::uint8_t>(work);
        wsc.ram[0xC401 + 2 * i] = static_cast<std::uint8_t>(work >> 8);
        wsc.ram[0xC600 + 2 * i] = static_cast<std::uint8_t>(goal);
        wsc.ram[0xC601 + 2 * i] = static_cast<std::uint8_t>(goal >> 8);
      }
      // A start of 15 with a count of 16 asks for palettes past the sixteenth, and both sides have
      // to agree there too.
      wsc.cpu.ax = d.one_of<std::uint16_t>({0, 5, 15, 0xFFF7, d.byte(0, 15)});
      wsc.cpu.cx = d.one_of<std::uint16_t>({1, 3, 16, 0x0020, 0x0061, d.word(1, 16)});
    });
  }
}

}  // namespace
}  // namespace tamrok::test
