// The fade step's colour arithmetic and its convergence, palette RAM written directly (and a
// request past it refused), the colour mode on colour and monochrome hardware, the field menu's
// display set-up and its DMA restores, and each routine against its stand-in.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/menus/menu_cases/menu_cases.h"
#include "game/routines/menus/menu_display/routines.h"

namespace tamrok::test {
namespace {

using emu::V30MZ;

// Runs the display routines on RAM, palette and port values chosen so that a wrong address, count
// or bit changes a checked result. Working palettes sit at 0xC400 and their targets at 0xC600,
// while palette RAM itself starts at 0xFE00. Direct tests build a Rig, seed memory and registers,
// call one routine and read the machine back. The final table sends the routines through menu_case
// instead, with this group's own cartridge put in place of the shared one.
constexpr std::uint32_t kFillScreenRect = menu::kFillScreenRect;

// The cartridge is loaded once, on the first call, and later calls only copy it, so building many
// rigs does not load it again.
std::vector<std::uint8_t> display_rom() {
  static const std::vector<std::uint8_t> assembled = load_cartridge("menu_display_standins");
  return cartridge_copy(assembled);
}

// A rig on the stand-in cartridge in colour mode, for running bodies directly.
struct Rig {
  GameRig rig{display_rom()};
  // Must stay below rig: members are initialised in declaration order and this one is taken from
  // the rig.
  game::Machine m = rig.machine();
  Rig() {
    rig.wsc().out8(0x60, 0x80);
    m.regs->cs = 0x4000;
    m.regs->ds = 0;
    m.regs->es = 0;
    m.regs->ss = 0;
    m.regs->sp = 0x3800;
  }
  // Writes 256 colour words, 16 palettes of 16, each 2 higher than the one before.
  void fill_palettes(std::uint16_t base, std::uint16_t seed) {
    for (unsigned i = 0; i < 0x200; i += 2) {
      rig.set_ram16(static_cast<std::uint16_t>(base + i), static_cast<std::uint16_t>(seed + i));
    }
  }
};

// A component that differs from its target is lowered by one whichever side it is on; one that
// matches is left alone. From 0x3A7 towards 0x1A2, red goes 3 to 2, green stays at A and blue goes
// 7 to 6, giving 0x2A6. Blue is handled before green: 0x000 towards 0x001 first turns the low byte
// into 0xFF, then green F differs from 0 and drops to E, giving 0x0EF with red untouched.
TEST(StepPalettesDown, MovesEachDifferingComponentOneLevel) {
  struct Case {
    std::uint16_t working, target, after;
  };
  const Case cases[] = {
      {0x0F0, 0x000, 0x0E0},    // green lowered
      {0x100, 0x000, 0x000},    // red lowered
      {0x000, 0x001, 0x0EF},    // below its target: blue borrows from green, then green lowered
      {0xFFF, 0x000, 0xEEE},    // all three
      {0x555, 0x555, 0x555},    // at its target
      {0xF123, 0x0123, 0x123},  // bits 12-15 dropped
      {0x000, 0x100, 0xF00},    // red below its target wraps within its nibble
      {0x3A7, 0x1A2, 0x2A6},
  };
  for (const Case& c : cases) {
    Rig r;
    // Colour 3 of palette 5: 32 bytes per palette and 2 per colour give 0xC4A6, with its target
    // 0x200 bytes higher.
    r.rig.set_ram16(0xC400 + 5 * 32 + 6, c.working);
    r.rig.set_ram16(0xC600 + 5 * 32 + 6, c.target);
    r.m.regs->ax = 0x1235;  // palette 5 (low four bits)
    r.m.regs->cx = 0x0001;
    game::step_selected_palettes_down_to_target_core(r.m);
    EXPECT_EQ(r.rig.ram16(0xC400 + 5 * 32 + 6), c.after)
        << std::hex << "working 0x" << c.working << ", target 0x" << c.target;
    EXPECT_EQ(r.m.regs->ax, 0x1235) << "registers kept";
    EXPECT_EQ(r.m.regs->cx, 0x0001) << "registers kept";
    EXPECT_EQ(r.m.regs->sp, 0x3800);
  }
}

// Only the low five bits of the count matter, so 0x21 steps one palette and 0x20 steps none.
TEST(StepPalettesDown, CountIsTakenModulo32AndZeroChangesNothing) {
  struct Case {
    std::uint8_t count;
    int palettes;  // palettes from palette 2 that change
  };
  for (const Case& c : {Case{0, 0}, Case{0x21, 1}, Case{3, 3}, Case{0x20, 0}}) {
    Rig r;
    r.fill_palettes(0xC400, 0x0FFF);  // every component above the targets of 0
    const RamSnapshot before = r.rig.snapshot();
    r.m.regs->ax = 2;
    r.m.regs->cx = c.count;
    game::step_selected_palettes_down_to_target_core(r.m);
    for (int palette = 0; palette < 16; ++palette) {
      const auto at = static_cast<std::uint16_t>(0xC400 + palette * 32);
      // One byte is enough to detect a step. The first word of palette p is 0x0FFF + 32 * p, whose
      // blue is always F against a target of 0; for palette 2 the low byte goes from 0x3F to 0x2E.
      const bool changed = r.rig.ram8(at) != before.bytes[at];
      EXPECT_EQ(changed, palette >= 2 && palette < 2 + c.palettes)
          << "count 0x" << std::hex << +c.count << ", palette " << std::dec << palette;
    }
  }
}

// A component holds at most 15 and loses one per step, so fifteen steps cover any distance to a
// darker target. A component that arrives early must stay put: 0xFFF has the target 0x753, where
// red arrives after 8 steps and blue after 12.
TEST(StepPalettesDown, FadesToDarkerTargetsInFifteenSteps) {
  Rig r;
  r.fill_palettes(0xC400, 0x0FFF);
  for (unsigned i = 0; i < 0x200; i += 2) {
    const std::uint16_t w = r.rig.ram16(static_cast<std::uint16_t>(0xC400 + i));
    // A target at or below each component of the working colour.
    const auto t = static_cast<std::uint16_t>((((w >> 8) & 15) / 2) << 8 |
                                              (((w >> 4) & 15) / 3) << 4 | (w & 15) / 4);
    r.rig.set_ram16(static_cast<std::uint16_t>(0xC600 + i), t);
  }
  for (int step = 0; step < 15; ++step) {
    r.m.regs->ax = 0;
    r.m.regs->cx = 16;
    game::step_selected_palettes_down_to_target_core(r.m);
  }
  for (unsigned i = 0; i < 0x200; i += 2) {
    const auto at = static_cast<std::uint16_t>(i);
    ASSERT_EQ(r.rig.ram16(0xC400 + at), r.rig.ram16(0xC600 + at))
        << "colour " << i / 2 << " short of its target after fifteen steps";
  }
}

// The copy goes ahead only when first + count is at most 16, with the count cut to its low 12
// bits. Thus 0x1001 copies one palette, and first 16 with count 0 is accepted because it ends
// exactly at the limit, while 17 with count 0 is refused.
TEST(CopyDirectPalettes, CopiesIntoPaletteRamAndRefusesPastIt) {
  struct Case {
    std::uint16_t first, count;
    bool copies;
  };
  const Case cases[] = {{0, 16, true},     {3, 2, true},       {15, 1, true},
                        {16, 0, true},     {0x1003, 2, false}, {15, 2, false},
                        {0, 0x1001, true}, {17, 0, false},     {0, 0x0FFF, false}};
  for (const Case& c : cases) {
    Rig r;
    for (unsigned i = 0; i < 0x400; i += 2) r.rig.set_ram16(0x4000 + i, 0x0100 + i);
    r.m.regs->ax = c.first;
    r.m.regs->cx = c.count;
    r.m.regs->si = 0x4000;
    r.m.regs->ds = 0;
    r.m.regs->es = 0x1234;
    // The direction flag starts set, so the ascending copy checked below depends on the routine
    // clearing it.
    r.m.regs->flags = 0x0002 | V30MZ::kDF;
    // Taken after the source words are in place, so that a refused copy must show no difference at
    // all.
    const RamSnapshot before = r.rig.snapshot();
    game::copy_direct_palettes(r.m);
    const std::string what =
        "first " + std::to_string(c.first) + ", count " + std::to_string(c.count);
    // Sixteen colour words per palette; a full copy is 256 words and fills 0xFE00 to 0xFFFF.
    const unsigned words = (c.count & 0x0FFF) * 16u;
    if (c.copies) {
      for (unsigned i = 0; i < words; ++i) {
        ASSERT_EQ(r.rig.ram16(static_cast<std::uint16_t>(0xFE00 + c.first * 32 + 2 * i)),
                  0x0100 + 2 * i)
            << what << ": colour word " << i;
      }
      EXPECT_EQ(r.m.regs->si, 0x4000 + 2 * words) << what;
    } else {
      EXPECT_TRUE(diff_ram(before, r.rig.snapshot()).empty()) << what << ": wrote RAM";
      EXPECT_EQ(r.m.regs->si, 0x4000) << what;
    }
    // The segment of palette RAM, 0xFE00 / 16, which is left in AX for refused copies too.
    EXPECT_EQ(r.m.regs->ax, 0x0FE0) << what;
    EXPECT_EQ(r.m.regs->cx, c.count) << what << ": CX kept";
    EXPECT_EQ(r.m.regs->es, 0x1234) << what << ": ES kept";
    EXPECT_EQ(r.m.regs->flags & V30MZ::kDF, 0) << what << ": direction flag cleared";
  }
}

TEST(ClearHardwarePalettes, ZeroesPaletteRamOnly) {
  Rig r;
  // The fill starts 256 bytes below palette RAM so that a clear starting too early is caught at
  // 0xFDFF. The counter is wider than 16 bits because it has to reach 0x10000 to end the loop.
  for (unsigned at = 0xFD00; at < 0x10000; ++at)
    r.rig.set_ram8(static_cast<std::uint16_t>(at), 0x5A);
  r.m.regs->ax = 0x7777;
  game::clear_hardware_palettes(r.m);
  EXPECT_EQ(r.rig.ram8(0xFDFF), 0x5A) << "below palette RAM";
  for (unsigned at = 0xFE00; at < 0x10000; ++at) {
    ASSERT_EQ(r.rig.ram8(static_cast<std::uint16_t>(at)), 0) << "palette RAM byte " << at;
  }
  EXPECT_EQ(r.m.regs->ax, 0x7777);
}

// On colour hardware the new mode is AL combined with bits 0 and 2 of the old one: 0x27 & 0x05 =
// 0x05, and 0xC0 | 0x05 = 0xC5. On monochrome hardware the old 0x27 has to survive.
TEST(SetColorHardwareMode, KeepsModeBitsZeroAndTwoOnColourHardwareOnly) {
  for (const bool colour : {true, false}) {
    Rig r;
    r.rig.wsc().out8(0x60, 0x27);
    // Stored straight into the port array rather than through out8, so that the machine reads as
    // monochrome from here on.
    if (!colour) r.rig.wsc().ports[0xA0] = 0x80;
    const std::uint8_t control = r.rig.wsc().ports[0xA0];
    r.m.regs->ax = 0x12C0;
    game::set_color_hardware_mode(r.m);
    EXPECT_EQ(r.rig.wsc().ports[0x60], colour ? 0xC5 : 0x27) << (colour ? "colour" : "mono");
    if (!colour) {
      EXPECT_EQ(r.rig.wsc().ports[0xA0], control) << "port 0xA0 written on mono";
    }
    EXPECT_EQ(r.m.regs->ax, 0x12C0) << "AX kept";
  }
}

TEST(PrepareFieldMenuDisplay, ScrollsBlanksScreenOneAndLimitsTheSprites) {
  Rig r;
  // The routine blanks the map through fill_screen_rect, so that routine's row has to be installed
  // before the call.
  r.rig.install({menu::row_at(kFillScreenRect)});
  r.rig.wsc().out8(0x06, 0x31);
  game::prepare_field_menu_display_core(r.m);
  auto& ports = r.rig.wsc().ports;
  EXPECT_EQ(ports[0x10], 8);
  EXPECT_EQ(ports[0x11], 0);
  EXPECT_EQ(ports[0x12], 8);
  // 0xFC is -4 as a signed byte; scrolling back by four pixels makes the picture appear lower.
  EXPECT_EQ(ports[0x13], 0xFC) << "screen 1 four pixels lower";
  for (int row = 0; row < 32; ++row) {
    for (int column = 0; column < 32; ++column) {
      ASSERT_EQ(r.rig.ram16(static_cast<std::uint16_t>(0x1800 + row * 64 + column * 2)), 0x01FF)
          << "screen 1 cell " << column << ", " << row;
    }
  }
  EXPECT_EQ(r.rig.ram16(0xC808), 40) << "key repeat";
  // The old count of 0x31 has to be saved before port 0x06 is overwritten with 4, or it would be
  // lost.
  EXPECT_EQ(r.rig.ram8(0xD851), 0x31) << "the saved sprite count";
  EXPECT_EQ(ports[0x06], 4) << "sprites shown";
}

TEST(MenuRestores, CopyTheSavedDisplayBack) {
  struct Case {
    const char* what;
    void (*native)(game::Machine&);
    std::uint16_t from, to, length;
  };
  // Source and destination never overlap in these rows. The saved palettes share the block at
  // 0xC600 with the fade's target colours, so whatever changes one changes the other.
  const Case cases[] = {
      {"sprites", game::restore_menu_sprites, 0xC200, 0xC000, 0x200},
      {"palettes", game::restore_menu_palettes, 0xC600, 0xC400, 0x200},
      {"screen one", game::restore_menu_screen_one, 0x2000, 0x1000, 0x800},
      {"screen two", game::restore_menu_screen_two, 0x2800, 0x1800, 0x800},
  };
  for (const Case& c : cases) {
    Rig r;
    for (unsigned i = 0; i < c.length; ++i) {
      r.rig.set_ram8(static_cast<std::uint16_t>(c.from + i), static_cast<std::uint8_t>(i * 3 + 1));
    }
    // These are the complete routines, not the _core bodies, so they return by themselves and need
    // a return address on the stack. Only a word is put there, because a near return takes just
    // IP.
    r.m.regs->sp = 0x37FE;
    r.rig.set_ram16(0x37FE, 0x1234);
    c.native(r.m);
    for (unsigned i = 0; i < c.length; ++i) {
      ASSERT_EQ(r.rig.ram8(static_cast<std::uint16_t>(c.to + i)),
                static_cast<std::uint8_t>(i * 3 + 1))
          << c.what << ": byte " << i;
    }
    // Each case has a fresh rig, so the byte below the destination is still 0 unless the copy
    // began too early.
    EXPECT_EQ(r.rig.ram8(static_cast<std::uint16_t>(c.to - 1)), 0) << c.what << ": before it";
    EXPECT_EQ(r.m.regs->ip, 0x1234) << c.what << ": near return";
  }
}

TEST(MenuDisplayAgainstRom, StandInCases) {
  struct Case {
    std::string what;
    std::uint32_t address;
    std::uint16_t ax, cx;
    std::vector<std::uint32_t> callees;
    bool mono = false;
  };
  // The counts reach their limits through the masks: 0x1010 & 0x0FFF copies all 16 palettes, 0x30
  // & 31 steps 16 and 0x40 & 31 steps none. Palette 14 with count 3 would end at 17, one past the
  // limit.
  const Case cases[] = {
      {"set_color_hardware_mode", 0x340200, 0x33C2, 0, {}},
      {"set_color_hardware_mode mono", 0x340200, 0x33C2, 0, {}, true},
      {"clear_hardware_palettes", 0x340227, 0x1111, 0x2222, {}},
      {"copy_direct_palettes", 0x340240, 2, 3, {}},
      {"copy_direct_palettes all", 0x340240, 0, 0x1010, {}},
      {"copy_direct_palettes past the end", 0x340240, 14, 3, {}},
      {"copy_direct_palettes far past the end", 0x340240, 0xF000, 1, {}},
      {"step_selected_palettes_down_to_target", 0x340696, 0x0003, 0x0005, {}},
      {"step_selected_palettes_down_to_target all", 0x340696, 0x00F0, 0x0030, {}},
      {"step_selected_palettes_down_to_target none", 0x340696, 0x0003, 0x0040, {}},
      {"restore_menu_sprites", 0x341E5F, 0x5555, 0, {}},
      {"restore_menu_palettes", 0x341E7A, 0x5555, 0, {}},
      {"restore_menu_screen_one", 0x341E95, 0x5555, 0, {}},
      {"restore_menu_screen_two", 0x341EB0, 0x5555, 0, {}},
      {"prepare_field_menu_display", 0x3491A8, 0x5555, 0x6666, {kFillScreenRect}},
  };
  for (const Case& k : cases) {
    DiffCase c = menu::menu_case(k.address, k.callees, [k](emu::Wsc& wsc) {
      for (unsigned at = 0x1000; at < 0x3000; ++at) wsc.ram[at] = static_cast<std::uint8_t>(at * 5);
      for (unsigned at = 0x4000; at < 0x4400; ++at) wsc.ram[at] = static_cast<std::uint8_t>(at * 3);
      for (unsigned at = 0xC000; at < 0xC800; ++at) {
        // at * 11 alone repeats every 256 bytes, which would make blocks 0x200 apart identical and
        // hide a restore that copied nothing. Adding the high byte makes the saved and live blocks
        // differ.
        wsc.ram[at] = static_cast<std::uint8_t>(at * 11 + (at >> 8));
      }
      wsc.out8(0x06, 0x20);
      if (k.mono) wsc.ports[0xA0] = 0x80;
      wsc.cpu.ax = k.ax;
      wsc.cpu.bx = 0x0506;
      wsc.cpu.cx = k.cx;
      wsc.cpu.dx = 0x0708;
      wsc.cpu.si = 0x4010;
      wsc.cpu.di = 0x4321;
      wsc.cpu.bp = 0x0BB0;
      wsc.cpu.ds = 0;
      // This set-up runs after the one in menu_case, so this value replaces the ES of 0 given
      // there.
      wsc.cpu.es = 0x2000;
      wsc.cpu.flags = 0x0002 | V30MZ::kCF | V30MZ::kAF | V30MZ::kDF;
    });
    c.rom = case_cartridge(display_rom());
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

}  // namespace
}  // namespace tamrok::test
