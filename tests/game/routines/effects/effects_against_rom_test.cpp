// The effect framework's routines against their stand-ins (or the game's code with
// TAMROK_TEST_ROM), in the animation world: the system library's natives, the sound driver, the
// frame wait and the translated repeated shake serve both sides, the other bank-0x36 routines run
// as the cartridge has them, so the comparison is of the routine alone. The grids leave their
// flags undefined; every other flag is compared.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/differential.h"
#include "game/rig/random_states.h"
#include "game/rig/registered_rows.h"
#include "game/routines/effects/effect_cases.h"
#include "game/routines/effects/effect_world.h"
#include "game/runtime/hooks.h"

namespace tamrok::test {
namespace {

using namespace effect_world;
namespace w = battle_world;

void expect_animation(DiffCase c, const Battle& b, int frames, bool scope = true) {
  c.hooks = animation_hooks(c.address, b, frames, scope);
  c.frame_waits = true;
  c.interrupts_at_frames = true;
  c.frame_budget = static_cast<std::uint64_t>(frames) + 20;
  TAMROK_EXPECT_SAME_AS_ROM(c);
}

// --- Grids ---

void anchor(emu::Wsc& wsc, std::uint8_t top, std::uint8_t left, std::uint8_t running,
            std::uint8_t columns, std::uint8_t first_slot, std::uint16_t cx) {
  wsc.ram[0xDCBB] = top;
  wsc.ram[0xDCBC] = left;
  wsc.ram[0xDCBD] = running;
  wsc.ram[0xDCBE] = columns;
  wsc.ram[0xDCBF] = first_slot;
  wsc.cpu.cx = cx;
}

TEST(EffectGridsAgainstRom, Layout) {
  struct Case {
    const char* what;
    std::uint32_t address;
    std::uint8_t top, left, columns, first_slot;
    std::uint16_t cx;
  };
  const std::vector<Case> cases = {
      {"from slot 0, wrapping Y and X", 0x370000, 0xF0, 200, 3, 9, 0x0401},
      {"from slot 8, 7 x 4", 0x370088, 112, 56, 7, 8, 0x0407},
      {"from slot 255: past the table", 0x370088, 0, 0, 2, 255, 0x0202},
      {"one sprite", 0x370000, 50, 60, 1, 0, 0x0101},
      {"CH 0: 256 rows of one", 0x370000, 1, 2, 1, 0, 0x0000},
      {"columns 0: 256 in a row", 0x370088, 3, 4, 0, 4, 0x0100},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TAMROK_EXPECT_SAME_AS_ROM(effect_case(k.address, {}, [k](emu::Wsc& wsc) {
      anchor(wsc, k.top, k.left, k.left, k.columns, k.first_slot, k.cx);
    }));
  }
}

TEST(EffectGridsAgainstRom, LayoutRandomly) {
  for (const std::uint32_t address : {0x370000u, 0x370088u}) {
    SCOPED_TRACE(address == 0x370000 ? "from slot 0" : "from an offset");
    DiffCase c = effect_case(address, {});
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [](Draw& d, emu::Wsc& wsc) {
      d.registers(wsc);
      anchor(wsc, d.byte(), d.byte(), d.byte(), d.byte(1, 12), d.byte(),
             static_cast<std::uint16_t>(d.byte(1, 12) << 8 | d.byte()));
    });
  }
}

TEST(EffectGridsAgainstRom, Hide) {
  struct Case {
    const char* what;
    std::uint16_t ds, dx, cx;
    std::uint8_t columns;
  };
  const std::vector<Case> cases = {
      {"through RAM", 0x0000, 0x0800, 0x0A0A, 10},
      {"through the ROM window: nothing written", 0x2000, 0x0800, 0x0A0A, 10},
      {"one column: every sprite a row's first", 0x0000, 0x1234, 0x0301, 1},
      {"another DX", 0x0000, 0x08C0, 0x0407, 7},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TAMROK_EXPECT_SAME_AS_ROM(effect_case(0x370124, {.ds = k.ds}, [k](emu::Wsc& wsc) {
      anchor(wsc, 144, 0, 0, k.columns, 3, k.cx);
      wsc.cpu.dx = k.dx;
    }));
  }
}

// Every address of the target grid placement, placing and hiding; one of them over every group
// count and target.
constexpr std::uint32_t kTargetGrids[] = {
    0x37025A, 0x370463, 0x370667, 0x3708A1, 0x370AB4, 0x370CC1, 0x3715FC, 0x3717FA,
    0x371A01, 0x371BF8, 0x371DFA, 0x372010, 0x3721F6, 0x37276F, 0x37296A, 0x372D81,
    0x373266, 0x37346A, 0x37367B, 0x373865, 0x373A4D, 0x376041};

TEST(EffectGridsAgainstRom, TargetGridAtEveryAddress) {
  for (const std::uint32_t address : kTargetGrids) {
    SCOPED_TRACE("ROM 0x" + std::to_string(address));
    TAMROK_EXPECT_SAME_AS_ROM(effect_case(address, {.groups = 2, .target = 1, .bx = 0x1200}));
    TAMROK_EXPECT_SAME_AS_ROM(effect_case(address, {.groups = 3, .bx = 0x00FF}));
  }
}

TEST(EffectGridsAgainstRom, TargetGridByGroupsAndTarget) {
  for (std::uint8_t groups = 0; groups <= 4; ++groups) {
    for (std::uint8_t target = 0; target <= 3; ++target) {
      SCOPED_TRACE(std::to_string(groups) + " groups, target " + std::to_string(target));
      TAMROK_EXPECT_SAME_AS_ROM(
          effect_case(0x3708A1, {.groups = groups, .target = target, .bx = 0xFE00}));
    }
  }
  SCOPED_TRACE("hidden through RAM");
  TAMROK_EXPECT_SAME_AS_ROM(effect_case(0x3708A1, {.groups = 2, .bx = 0x12FF}));
}

TEST(EffectGridsAgainstRom, TargetGridRandomly) {
  DiffCase c = effect_case(0x37025A, {});
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [](Draw& d, emu::Wsc& wsc) {
    d.registers(wsc);
    if (d.chance(1, 4)) wsc.cpu.bx = static_cast<std::uint16_t>(wsc.cpu.bx | 0x00FF);
    wsc.cpu.ds = d.one_of<std::uint16_t>({0x0000, 0x2000});
    wsc.ram[0xD6D4] = d.byte(0, 4);
    wsc.ram[0xDC00] = d.one_of<std::uint8_t>({0, 1, 2, 3, 0xFF});
  });
}

TEST(EffectGridsAgainstRom, DirectionalPlacement) {
  struct Case {
    const char* what;
    Battle battle;
  };
  const std::vector<Case> cases = {
      {"member 2", {.member = 2, .bx = 0x0000}},
      {"member 3", {.member = 3, .bx = 0x0000}},
      {"member 4: X 0", {.member = 4, .bx = 0x0001}},
      {"hidden through RAM", {.member = 1, .ds = 0x0000, .bx = 0x00FF}},
      {"hidden through the ROM window", {.member = 1, .ds = 0x2000, .bx = 0x00FF}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TAMROK_EXPECT_SAME_AS_ROM(
        effect_case(0x379A06, k.battle, [](emu::Wsc& wsc) { wsc.cpu.dx = 0x0800; }));
  }
}

// --- Animations ---

TEST(EffectAnimationsAgainstRom, BowFirearmWhip) {
  struct Case {
    std::uint32_t address;
    int frames;
  };
  for (const Case& k : {Case{0x370770, 73}, Case{0x3709A0, 61}, Case{0x370BC0, 37}}) {
    SCOPED_TRACE("ROM 0x" + std::to_string(k.address));
    const Battle a{.groups = 2, .target = 0, .palette = 1, .item = 58, .ds = 0x0000};
    const Battle b{.groups = 3, .target = 2, .palette = 3, .item = 60, .ds = 0x0321, .bx = 1};
    expect_animation(effect_case(k.address, a), a, k.frames);
    expect_animation(effect_case(k.address, b), b, k.frames);
  }
}

TEST(EffectAnimationsAgainstRom, ConfiguredRows) {
  struct Case {
    std::uint32_t address;
    int frames;
  };
  for (const Case& k :
       {Case{0x370160, 33}, Case{0x370360, 57}, Case{0x370570, 25}, Case{0x371900, 37},
        Case{0x371B00, 31}, Case{0x372C80, 53}, Case{0x375F40, 58}}) {
    SCOPED_TRACE("ROM 0x" + std::to_string(k.address));
    const Battle place{.groups = 2, .target = 1, .palette = 2, .ds = 0x0100, .bx = 0x0000};
    const Battle hide{.groups = 3, .target = 0, .palette = 1, .ds = 0x0000, .bx = 0x00FF};
    expect_animation(effect_case(k.address, place), place, k.frames);
    expect_animation(effect_case(k.address, hide), hide, k.frames);
  }
}

// The formation palette effect's tints and palette restores: the battle screens' translated
// routines, on both sides.
DiffCase with_formation_tints(DiffCase c) {
  for (const std::uint32_t at : {0x36CC7Du, 0x36CF27u, 0x36D10Eu, 0x36D15Du, 0x36D1ACu})
    c.callees.push_back(w::row_at(at));
  return c;
}

// Over group records of one or two palettes each.
TEST(EffectAnimationsAgainstRom, FormationPalette) {
  for (const std::uint8_t palette : {3, 7, 6, 0}) {
    SCOPED_TRACE("palette byte " + std::to_string(palette));
    const Battle b{.groups = 3, .target = 2, .palette = palette, .ds = 0x0200};
    expect_animation(
        with_formation_tints(effect_case(0x377FC0, b, [](emu::Wsc& wsc) { portrait_records(wsc); })),
        b, 76);
  }
}

TEST(EffectAnimationsAgainstRom, DirectionalTransformation) {
  struct Case {
    const char* what;
    Battle battle;
    std::uint8_t bank;  // at port 0xC2 before the call
    int frames;
  };
  const std::vector<Case> cases = {
      {"opening", {.placement = 0, .member = 2}, 0xFF, 25},
      {"closing after the opening",
       {.placement = 0xFF, .member = 2, .counter = 0, .step = 3},
       0xDE,
       25},
      {"closing from step 0", {.placement = 0xFF, .member = 1, .counter = 0, .step = 0}, 0xDE, 43},
      {"both in one call, DS the ROM window",
       {.placement = 2, .member = 0, .ds = 0x2000},
       0xFF,
       43},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const std::uint8_t bank = k.bank;
    expect_animation(
        effect_case(0x379900, k.battle, [bank](emu::Wsc& wsc) { wsc.out8(0xC2, bank); }), k.battle,
        k.frames, false);
  }
}

// The beam, blade, gun, rock, drain, elemental and scripture animations (the spinning strike and
// the rock impact with the stand-in of the battle screens' shake, the flame in its two runs),
// the drains also in the middle of the enemy area.
TEST(EffectAnimationsAgainstRom, WeaponElementAndScriptureAnimations) {
  struct Case {
    std::uint32_t address;
    int frames;  // events 32
  };
  for (const Case& k :
       {Case{0x371500, 85}, Case{0x371700, 69}, Case{0x371D00, 111}, Case{0x371F00, 53},
        Case{0x372110, 32}, Case{0x372690, 56}, Case{0x372870, 29}, Case{0x372A70, 79},
        Case{0x372E80, 61}, Case{0x373090, 172}, Case{0x373370, 85}, Case{0x373570, 106},
        Case{0x373780, 41}, Case{0x373970, 73}}) {
    SCOPED_TRACE("ROM 0x" + std::to_string(k.address));
    const Battle a{.groups = 2, .target = 1, .palette = 1, .item = 58, .ds = 0x0000};
    const Battle b{.groups = 3,
                   .target = 2,
                   .palette = 3,
                   .item = 60,
                   .placement = 0xFF,
                   .ds = 0x0321,
                   .bx = 0x00FF};
    // The flame's sound comes before its first frame wait. The host's line-0 work fires its
    // hook as the first line's cycles run: after the whole native set-up, sound and all, but
    // after a few instructions of the stand-in's. Begun on line 1, both sides reach the sound
    // before that work.
    const auto from_line_1 = [](emu::Wsc& wsc) { wsc.line = 1; };
    expect_animation(effect_case(k.address, a, from_line_1), a, k.frames);
    expect_animation(effect_case(k.address, b, from_line_1), b, k.frames);
  }
}

// The new animations that do more than the frame, or place by the placement byte, from random
// states of the registers, DS, ES, the groups, the target and the placement byte.
TEST(EffectAnimationsAgainstRom, WeaponElementAndScriptureRandomStates) {
  struct Case {
    std::uint32_t address;
    int frames;  // events 32
    Battle battle;
  };
  const std::vector<Case> cases = {
      {0x371F00, 53, {.palette = 0x7F, .item = 12}},
      {0x372870, 29, {.palette = 0xFF, .item = 13}},
      {0x372A70, 79, {.palette = 5, .item = 14}},
      {0x372E80, 61, {.palette = 0x81, .item = 15}},
      {0x373090, 172, {.palette = 2, .item = 16}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE("ROM 0x" + std::to_string(k.address));
    DiffCase c = effect_case(k.address, k.battle);
    c.hooks = animation_hooks(k.address, k.battle, k.frames);
    c.frame_waits = true;
    c.interrupts_at_frames = true;
    c.frame_budget = static_cast<std::uint64_t>(k.frames) + 20;
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [](Draw& d, emu::Wsc& wsc) {
      d.registers(wsc);
      wsc.cpu.ds = d.one_of<std::uint16_t>({0x0000, 0x2000, 0x0123});
      wsc.cpu.es = d.word();
      wsc.ram[0xD6D4] = d.byte(0, 4);
      wsc.ram[0xDC00] = d.byte(0, 3);
      wsc.ram[0xDD73] = d.one_of<std::uint8_t>({0x00, 0xFE, 0xFF});
      wsc.line = 1;  // as in the cases above
    });
  }
}

// The drain placement: the placement byte at and around 0xFF over every layout, placing and
// hiding; at the psychoblast's address the middle, a target group and the hide.
TEST(EffectGridsAgainstRom, DrainPlacement) {
  for (const std::uint8_t placement : {0x00, 0xFE, 0xFF}) {
    for (std::uint8_t groups = 1; groups <= 4; ++groups) {
      SCOPED_TRACE("placement " + std::to_string(placement) + ", " + std::to_string(groups) +
                   " groups");
      const std::uint8_t target = static_cast<std::uint8_t>(groups - 1);
      TAMROK_EXPECT_SAME_AS_ROM(effect_case(
          0x372B71, {.groups = groups, .target = target, .placement = placement, .bx = 0x3400}));
    }
  }
  const std::vector<Battle> psychoblast = {
      {.groups = 3, .target = 0, .placement = 0xFF, .bx = 0x0000},
      {.groups = 2, .target = 1, .placement = 0x00, .bx = 0x0100},
      {.groups = 2, .placement = 0xFF, .ds = 0x0000, .bx = 0x12FF},
  };
  for (const Battle& b : psychoblast) {
    SCOPED_TRACE("at 0x372F81, placement " + std::to_string(b.placement) + ", BX " +
                 std::to_string(b.bx));
    TAMROK_EXPECT_SAME_AS_ROM(effect_case(0x372F81, b));
  }
}

TEST(EffectGridsAgainstRom, DrainPlacementRandomly) {
  DiffCase c = effect_case(0x372B71, {});
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [](Draw& d, emu::Wsc& wsc) {
    d.registers(wsc);
    if (d.chance(1, 4)) wsc.cpu.bx = static_cast<std::uint16_t>(wsc.cpu.bx | 0x00FF);
    wsc.cpu.ds = d.one_of<std::uint16_t>({0x0000, 0x2000});
    wsc.ram[0xDD73] = d.one_of<std::uint8_t>({0x00, 0x01, 0xFE, 0xFF});
    wsc.ram[0xD6D4] = d.byte(0, 4);
    wsc.ram[0xDC00] = d.one_of<std::uint8_t>({0, 1, 2, 3, 0xFF});
  });
}

// Whole animations from random states of what they read besides the bytes the start event
// reports: the registers (BL places or hides where the caller decides), DS, the groups and the
// target, the member.
TEST(EffectAnimationsAgainstRom, RandomStates) {
  struct Case {
    std::uint32_t address;
    int frames;
    bool scope;
    Battle battle;  // the palette byte and item, fixed: event 12 reports them
  };
  const std::vector<Case> cases = {
      {0x370770, 73, true, {.palette = 0xFF, .item = 7}},
      {0x3709A0, 61, true, {.palette = 0x80, .item = 8}},
      {0x370160, 33, true, {.palette = 0x41, .item = 9}},
      {0x370360, 57, true, {.palette = 2, .item = 10}},
      {0x377FC0, 76, true, {.palette = 6, .item = 11}},
      {0x379900, 43, false, {.placement = 0x80}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE("ROM 0x" + std::to_string(k.address));
    DiffCase c = with_formation_tints(effect_case(k.address, k.battle));
    c.hooks = animation_hooks(k.address, k.battle, k.frames, k.scope);
    c.frame_waits = true;
    c.interrupts_at_frames = true;
    c.frame_budget = static_cast<std::uint64_t>(k.frames) + 20;
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [](Draw& d, emu::Wsc& wsc) {
      d.registers(wsc);
      wsc.cpu.ds = d.one_of<std::uint16_t>({0x0000, 0x2000, 0x0123});
      wsc.cpu.es = d.word();
      wsc.ram[0xD6D4] = d.byte(0, 4);
      wsc.ram[0xDC00] = d.byte(0, 3);
      wsc.ram[0xD713] = d.byte(0, 5);
    });
  }
}

// --- Ordnance, wave cannon and self destruct ---

namespace ordnance {

// A case of the routine at `address` with AX and SI and DS:SI's table given.
DiffCase object_case(std::uint32_t address, const Battle& b, std::uint16_t ax, std::uint16_t si,
                     std::uint8_t member = 0) {
  return effect_case(address, b, [ax, si, member](emu::Wsc& wsc) {
    wsc.cpu.ax = ax;
    wsc.cpu.si = si;
    wsc.cpu.dx = 0x0800;
    wsc.ram[0xDBFF] = member;
    wsc.out8(0xC2, 0xD7);
  });
}

}  // namespace ordnance

// The object routines: an object's sprites for a frame, and its grid at a point of a table in
// the fixed ROM area (or RAM), placed, shifted or hidden through its adjusting routine.
TEST(OrdnanceAgainstRom, ObjectRoutines) {
  struct Case {
    const char* what;
    std::uint32_t address;
    Battle battle;
    std::uint16_t ax, si;
    std::uint8_t member = 0;
  };
  const Battle rom_table{.groups = 2, .target = 1, .placement = 0, .ds = 0x8000, .bx = 0x0000};
  const Battle rom_hide{.groups = 2, .target = 1, .placement = 0, .ds = 0x8000, .bx = 0x00FF};
  const Battle ram_hide{.groups = 3, .target = 2, .placement = 0, .ds = 0x0000, .bx = 0x12FF};
  const std::vector<Case> cases = {
      {"missile 3, frame 2", 0x370F19, {}, 0x0203, 0},
      {"missile 15, frame 1", 0x370F19, {}, 0x010F, 0},
      {"trail 2, frame 5", 0x371387, {}, 0x0502, 0},
      {"trail 3, frame 255", 0x371387, {}, 0xFF03, 0},
      {"self destruct object 1, picture 2", 0x374BA8, {}, 0x0201, 0},
      {"charge frame 4, AL not 0", 0x372580, {}, 0x0405, 0},
      {"flash frame 15", 0x372602, {}, 0x0F00, 0},
      {"missile 5 at point 28 of path A, 40 right", 0x370F70, rom_table, 0x1C05, 0x39CE},
      {"missile 15 at point 27 of path B, three groups",
       0x370F70,
       {.groups = 3, .target = 0, .placement = 0, .ds = 0x8000, .bx = 0x0014},
       0x1B0F,
       0x3A1E},
      {"missile at the waiting point, placement 0xFF",
       0x370F70,
       {.groups = 3, .target = 2, .placement = 0xFF, .ds = 0x8000, .bx = 0x0000},
       0x1D07,
       0x39CE},
      {"missile closing: hidden through the ROM", 0x370F70, rom_hide, 0x021C, 0x3A00},
      {"missile hidden through RAM", 0x370F70, ram_hide, 0x0001, 0xE000},
      {"trail 3 at the spare place", 0x3713E1, {.placement = 2, .ds = 0x8000}, 0x0403, 0x3A70},
      {"trail 0, placement 5", 0x3713E1, {.placement = 5, .ds = 0x8000}, 0x0000, 0x3A70},
      {"trail 1 by the layout", 0x3713E1, rom_table, 0x0101, 0x3A70},
      {"trails closing", 0x3713E1, rom_hide, 0x020A, 0x3A78},
      {"trail hidden through RAM", 0x3713E1, ram_hide, 0x0102, 0xE000},
      {"self destruct over member 3", 0x374C00, {.bx = 0x7804}, 0x0000, 0, 3},
      {"self destruct hidden, member 2", 0x374C00, {.bx = 0x9000}, 0x0000, 0, 2},
      {"self destruct object 1, member 5", 0x374C00, {.bx = 0x7804}, 0x1201, 0, 5},
      {"charge grid, step 5", 0x3725DB, {.ds = 0x8000}, 0x0500, 0x3AB0 + 15},
      {"flash grid, step 7", 0x37265D, {.ds = 0x8000}, 0x0700, 0x3B73 + 14},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TAMROK_EXPECT_SAME_AS_ROM(ordnance::object_case(k.address, k.battle, k.ax, k.si, k.member));
  }
}

// The adjusting routines and the blast's placement, from random anchors, placement bytes,
// layouts and members, placing or hiding through RAM or the ROM window.
TEST(OrdnanceAgainstRom, AdjustingRoutinesRandomly) {
  for (const std::uint32_t address : {0x370FA9u, 0x37141Du, 0x374C2Au, 0x371150u}) {
    SCOPED_TRACE("ROM 0x" + std::to_string(address));
    DiffCase c = effect_case(address, {});
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [](Draw& d, emu::Wsc& wsc) {
      d.registers(wsc);
      if (d.chance(1, 4)) wsc.cpu.bx = static_cast<std::uint16_t>(wsc.cpu.bx | 0x00FF);
      wsc.cpu.ds = d.one_of<std::uint16_t>({0x0000, 0x2000});
      wsc.ram[0xDD73] = d.one_of<std::uint8_t>({0, 1, 2, 3, 4, 5, 6, 0xFE, 0xFF});
      wsc.ram[0xD6D4] = d.byte(0, 4);
      wsc.ram[0xDC00] = d.byte(0, 3);
      wsc.ram[0xDBFF] = d.byte(0, 5);
      for (std::uint16_t at = 0xDCBB; at <= 0xDCBF; ++at) wsc.ram[at] = d.byte();
    });
  }
}

TEST(OrdnanceAgainstRom, BlastPlacementEdges) {
  for (const std::uint8_t placement : {0x01, 0x02, 0x03, 0x04, 0xFF}) {
    for (std::uint8_t groups = 2; groups <= 3; ++groups) {
      SCOPED_TRACE("placement " + std::to_string(placement) + ", " + std::to_string(groups) +
                   " groups");
      const auto target = static_cast<std::uint8_t>(groups - 1);
      TAMROK_EXPECT_SAME_AS_ROM(effect_case(
          0x371150, {.groups = groups, .target = target, .placement = placement, .bx = 0x0100}));
    }
  }
  SCOPED_TRACE("hidden through RAM");
  TAMROK_EXPECT_SAME_AS_ROM(effect_case(0x371150, {.groups = 2, .ds = 0x0000, .bx = 0x00FF}));
}

// The trails and the self destruct whole; the wave cannon's charge and flash phases.
TEST(OrdnanceAgainstRom, TrailsSelfDestructAndWaveCannonPhases) {
  struct Case {
    const char* what;
    std::uint32_t address;
    Battle battle;
    int frames;
    bool scope;
    std::uint8_t member = 0;
  };
  const std::vector<Case> cases = {
      {"trails, by the layout",
       0x371270,
       {.groups = 2, .target = 0, .palette = 3, .ds = 0x0123},
       12,
       true},
      {"trails, placement 3",
       0x371270,
       {.groups = 3, .target = 1, .item = 70, .placement = 3, .bx = 0x00FF},
       12,
       true},
      {"self destruct, member 2", 0x374B10, {.palette = 0, .ds = 0x2000}, 36, true, 2},
      {"self destruct, member 4", 0x374B10, {.palette = 1, .bx = 0x00FF}, 36, true, 4},
      {"charge", 0x3724C2, {.groups = 3, .target = 2, .ds = 0x0040}, 196, false},
      {"flash from step 0", 0x3723AD, {.ds = 0x0040, .counter = 0, .step = 0}, 97, false},
      {"flash from step 13", 0x3723AD, {.counter = 0, .step = 13}, 19, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const std::uint8_t member = k.member;
    expect_animation(
        effect_case(k.address, k.battle, [member](emu::Wsc& wsc) { wsc.ram[0xDBFF] = member; }),
        k.battle, k.frames, k.scope);
  }
}

// The missile projectile, the blast and the wave cannon whole, and the cannon's background
// loader, with the library's map and palette step routines on both sides.
TEST(OrdnanceAgainstRom, MissileBlastAndWaveCannon) {
  struct Case {
    const char* what;
    std::uint32_t address;
    Battle battle;
    int frames;
  };
  const std::vector<Case> cases = {
      {"missile, 40 right", 0x370DC0, {.groups = 2, .target = 1, .palette = 2, .ds = 0x0123}, 59},
      {"missile, placement 0xFF",
       0x370DC0,
       {.groups = 3, .target = 0, .placement = 0xFF, .bx = 0x00FF},
       59},
      {"blast over the target", 0x371060, {.groups = 3, .target = 1, .ds = 0x2000}, 25},
      {"blast at the right", 0x371060, {.groups = 2, .palette = 5, .placement = 3}, 25},
      {"wave cannon", 0x372300, {.groups = 3, .target = 2, .item = 80, .ds = 0x0040}, 357},
  };
  const auto with_library = [](DiffCase c) {
    for (const std::uint32_t at : {0x34032Du, 0x340607u, 0x34063Du, 0x362E00u})
      c.callees.push_back(w::row_at(at));
    return c;
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    expect_animation(with_library(effect_case(k.address, k.battle)), k.battle, k.frames);
  }
  SCOPED_TRACE("background loader");
  TAMROK_EXPECT_SAME_AS_ROM(with_library(effect_case(0x372466, {.ds = 0x0040, .bx = 0x1234})));
}

}  // namespace
}  // namespace tamrok::test
