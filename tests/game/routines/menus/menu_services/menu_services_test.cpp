// The sub-menu cursor placed beside the menu cursor (and the copy of its position), cursors
// hidden off the picture, the dark counted text and the race stat, the wave table's two reads,
// and each routine against its stand-in.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/menus/menu_cases/menu_cases.h"
#include "game/routines/menus/menu_services/routines.h"

namespace tamrok::test {
namespace {

using emu::V30MZ;

constexpr std::uint32_t kSetSprite = menu::kSetSprite16;
constexpr std::uint32_t kDrawText = menu::kDrawText;
constexpr std::uint32_t kPlaySound = menu::kPlaySoundEffect;
// Addresses here are linear. The routine at 0x3409CE, for example, is entered as 0x4000:0x09CE by
// the far call in the last test, so the low 16 bits are the offset in segment 0x4000.
constexpr std::uint32_t kWaitVblank = 0x340009;
constexpr std::uint32_t kReadKeypad = 0x34005C;
constexpr std::uint16_t kKeyA = emu::Wsc::kKeyA;
constexpr std::uint32_t kIrqVblank = 0x340F00;

std::vector<std::uint8_t> services_rom() {
  static const std::vector<std::uint8_t> assembled = load_cartridge("menu_services_standins");
  return cartridge_copy(assembled);
}

// The stand-in's wave table entry.
std::uint16_t wave(int i) {
  // Entry 5 is 0x0505 ^ 0x5A3C = 0x5F39. The low byte is i ^ 0x3C, so the 256 entries all differ
  // and a read at a wrong index cannot match by chance.
  return static_cast<std::uint16_t>((0x0101 * i) ^ 0x5A3C);
}

struct Rig {
  GameRig rig{services_rom()};
  // Must stay declared after rig: members are initialised in declaration order, and this
  // initialiser calls rig.machine().
  game::Machine m = rig.machine();
  Rig() {
    rig.wsc().out8(0x60, 0x80);
    m.regs->cs = 0x4000;
    // With the data and stack segments at 0, the offsets used in the tests are plain RAM
    // addresses. The stack grows down from 0x3800.
    m.regs->ds = 0;
    m.regs->es = 0;
    m.regs->ss = 0;
    m.regs->sp = 0x3800;
  }
  // A screen is 0x800 bytes, that is 32 rows of 32 two-byte cells. Screen 1, column 5, row 2 is
  // 0x1000 + 0x800 + 128 + 10 = 0x188A.
  std::uint16_t cell(int screen, int column, int row) const {
    return rig.ram16(static_cast<std::uint16_t>(0x1000 + screen * 0x800 + row * 64 + column * 2));
  }
  // Sprite entry n of the shadow table: tile, y, x.
  std::uint16_t sprite_tile(int n) const {
    // Entries are four bytes: the tile word, then y, then x. Entry 4 has its tile at 0xC010, y at
    // 0xC012 and x at 0xC013.
    return rig.ram16(static_cast<std::uint16_t>(0xC000 + 4 * n));
  }
  std::uint8_t sprite_y(int n) const {
    return rig.ram8(static_cast<std::uint16_t>(0xC002 + 4 * n));
  }
  std::uint8_t sprite_x(int n) const {
    return rig.ram8(static_cast<std::uint16_t>(0xC003 + 4 * n));
  }
  void put(std::uint16_t address, const std::vector<std::uint8_t>& data) {
    for (std::size_t i = 0; i < data.size(); ++i) {
      rig.set_ram8(static_cast<std::uint16_t>(address + i), data[i]);
    }
  }
};

TEST(MenuCursors, SecondaryCursorBesideTheMenuCursorAndHiddenOffThePicture) {
  struct Case {
    const char* what;
    // The four routines share one signature, so a single loop body can check both the showing and
    // the hiding ones.
    void (*body)(game::Machine&);
    int sprite;
    std::uint8_t x, y;
    // True for the showing routines, which also store the menu cursor's position at 0xD848; the
    // hiding ones must leave that word alone.
    bool copies;
  };
  // The menu cursor at x 0xFD, y 0x40: an x offset wraps within the byte.
  const Case cases[] = {
      {"show_secondary_menu_cursor", game::show_secondary_menu_cursor_core, 4, 0x01, 0x40, true},
      {"show_refill_menu_cursor", game::show_refill_menu_cursor_core, 4, 0x03, 0x40, true},
      {"hide_secondary_menu_cursor", game::hide_secondary_menu_cursor_core, 4, 0xE0, 0, false},
      {"hide_primary_menu_cursor", game::hide_primary_menu_cursor_core, 0, 0xE0, 0, false},
  };
  for (const Case& c : cases) {
    // The first pass calls the routine once and the second calls it twice on a new Rig. Both
    // expect the same values, so a routine that added its offset to its own earlier result would
    // fail.
    for (int call = 0; call < 2; ++call) {
      Rig r;
      r.rig.install({menu::row_at(kSetSprite)});
      // Little-endian: x 0xFD lands at 0xD6FC and y 0x40 at 0xD6FD. Adding 4 gives x 0x01 and
      // adding 6 gives 0x03, while y stays 0x40, so the carry must not reach the high byte.
      r.rig.set_ram16(0xD6FC, 0x40FD);
      // A marker distinct from the cursor position, so both a missing copy and an unwanted one
      // show up.
      r.rig.set_ram16(0xD848, 0x9999);
      r.m.regs->ax = 0x1111;
      r.m.regs->bx = 0x2222;
      r.m.regs->dx = 0x3333;
      // DS arrives with a value other than 0, so a routine that loads its own data segment and
      // does not restore it fails the last check.
      r.m.regs->ds = 0x4444;
      const emu::V30MZRegisters before = *r.m.regs;
      c.body(r.m);
      if (call == 1) c.body(r.m);  // shown (or hidden) twice
      // The cursor takes four consecutive entries with rising tile numbers: 0x3FFB in the first
      // gives 0x3FFE in the fourth. Only these two tiles and the first entry's position are
      // checked.
      EXPECT_EQ(r.sprite_tile(c.sprite), 0x3FFB) << c.what;
      EXPECT_EQ(r.sprite_tile(c.sprite + 3), 0x3FFE) << c.what;
      // The hidden position 0xE0 is 224, the first column to the right of the console's
      // 224-pixel-wide picture.
      EXPECT_EQ(r.sprite_x(c.sprite), c.x) << c.what;
      EXPECT_EQ(r.sprite_y(c.sprite), c.y) << c.what;
      EXPECT_EQ(r.rig.ram16(0xD848), c.copies ? 0x40FD : 0x9999)
          << c.what << ": the copy at 0xD848";
      EXPECT_EQ(r.m.regs->ax, before.ax) << c.what;
      EXPECT_EQ(r.m.regs->bx, before.bx) << c.what;
      EXPECT_EQ(r.m.regs->dx, before.dx) << c.what;
      EXPECT_EQ(r.m.regs->ds, before.ds) << c.what;
    }
  }
}

// Two things end the drawing, the count in CX and the 0xFF byte, whichever comes first. The cases
// cover each of them, and a text that is empty from the start.
TEST(DrawTextNDark, DrawsAtMostTheCountAndStopsBeforeTheEnd) {
  struct Case {
    std::vector<std::uint8_t> text;
    std::uint16_t count;
    int drawn;
  };
  const Case cases[] = {
      {{0x10, 0x11, 0x12, 0x13, 0x14, 0xFF}, 3, 3},
      {{0x10, 0x11, 0xFF}, 3, 2},
      {{0xFF}, 3, 0},
      {{0x20, 0x21, 0x22, 0xFF}, 1, 1},
  };
  for (const Case& c : cases) {
    Rig r;
    r.put(0x4000, c.text);
    r.m.regs->ax = 0x0001;
    r.m.regs->bx = 0x0205;  // row 2, column 5
    r.m.regs->cx = c.count;
    r.m.regs->si = 0x4000;
    game::draw_text_n_dark_core(r.m);
    // Five cells are looked at whatever the count, so one letter too many shows as a nonzero cell.
    // The test i < c.drawn also keeps c.text[i] inside the shorter texts.
    for (int i = 0; i < 5; ++i) {
      const std::uint16_t expected =
          i < c.drawn ? static_cast<std::uint16_t>(0x1E00 | c.text[i]) : 0;
      EXPECT_EQ(r.cell(1, 5 + i, 2), expected) << "count " << c.count << ", letter " << i;
    }
    // SI must stop on the first byte not drawn, not after it. With two letters and a count of 3 it
    // ends at 0x4002, the address of the 0xFF itself.
    EXPECT_EQ(r.m.regs->si, 0x4000 + c.drawn) << "count " << c.count;
    // The column in BL moves on with each letter, so a caller can continue from BX: two letters
    // take 0x0205 to 0x0207.
    EXPECT_EQ(r.m.regs->bx, 0x0205 + c.drawn) << "count " << c.count;
  }
}

TEST(DrawRaceStat, ThreeLettersOrTheWholeText) {
  // CL is a switch, not a length: 0 draws the whole text with attribute 0x1F00, while 5 draws
  // three letters with 0x1E00. A value other than 3 is used to tell the two readings apart.
  for (const std::uint8_t cl : {std::uint8_t{0}, std::uint8_t{5}}) {
    Rig r;
    r.rig.install({menu::row_at(kDrawText)});
    r.put(0x4000, {0x30, 0x31, 0x32, 0x33, 0x34, 0xFF});
    r.m.regs->ax = 0x0000;
    r.m.regs->bx = 0x0100;
    r.m.regs->cx = cl;
    r.m.regs->si = 0x4000;
    game::draw_race_stat_core(r.m);
    const int drawn = cl == 0 ? 5 : 3;
    const std::uint16_t attribute = cl == 0 ? 0x1F00 : 0x1E00;
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(r.cell(0, i, 1), i < drawn ? (attribute | (0x30 + i)) : 0)
          << "CL " << +cl << ", letter " << i;
    }
    // Only the three-letter form has a checked CX: it ends at 0, although it came in as 5.
    if (cl != 0) {
      EXPECT_EQ(r.m.regs->cx, 0) << "the count used up";
    }
  }
}

// Both routines read the same table with the index in AL; play_alternate_music_core adds 64 first,
// a quarter of the 256 entries. The sum wraps within the byte: 200 + 64 = 264 gives entry 8, and
// 255 + 64 = 319 gives entry 63.
TEST(WaveTable, EntryAndAQuarterPeriodLater) {
  struct Case {
    std::uint8_t al;
    int lookup, alternate;
  };
  for (const Case& c : {Case{0, 0, 64}, Case{5, 5, 69}, Case{200, 200, 8}, Case{255, 255, 63}}) {
    Rig r;
    // AH holds 0x77 so that a routine indexing with all of AX instead of AL reads the wrong entry.
    r.m.regs->ax = static_cast<std::uint16_t>(0x7700 | c.al);
    game::lookup_wave_sample_core(r.m);
    EXPECT_EQ(r.m.regs->ax, wave(c.lookup)) << "lookup_wave_sample " << +c.al;
    // AX has to be loaded again because the first lookup replaced it with the sample.
    r.m.regs->ax = static_cast<std::uint16_t>(0x7700 | c.al);
    game::play_alternate_music_core(r.m);
    EXPECT_EQ(r.m.regs->ax, wave(c.alternate)) << "play_alternate_music " << +c.al;
    // The wrapping addition leaves its carry in CF: set for 200 and 255, clear for 0 and 5.
    EXPECT_EQ((r.m.regs->flags & V30MZ::kCF) != 0, c.al + 64 > 255) << "the addition's carry";
  }
}

TEST(MenuServicesAgainstRom, StandInCases) {
  struct Case {
    std::string what;
    std::uint32_t address;
    std::uint16_t ax, bx, cx;
    // Addresses of the routines the tested one may call, handed to menu_case together with its
    // own.
    std::vector<std::uint32_t> callees;
  };
  // The rows choose both sides of each branch: AL 0xC8 carries when 64 is added and 0x05 does not,
  // a count of 9 outlasts the six letters, and CX 0x4400 still means the whole text because only
  // CL is zero.
  const Case cases[] = {
      {"play_alternate_music", 0x340BC2, 0x11C8, 0, 0, {}},
      {"play_alternate_music no carry", 0x340BC2, 0x1105, 0, 0, {}},
      {"lookup_wave_sample", 0x340BC9, 0x11C8, 0, 0, {}},
      {"draw_text_n_dark counted", 0x347D3F, 0x0001, 0x0203, 3, {}},
      {"draw_text_n_dark to the end", 0x347D3F, 0x0000, 0x04FE, 9, {}},
      {"show_secondary_menu_cursor", 0x3481E2, 0x1111, 0x2222, 0x3333, {kSetSprite}},
      {"show_refill_menu_cursor", 0x348206, 0x1111, 0x2222, 0x3333, {kSetSprite}},
      {"hide_secondary_menu_cursor", 0x34822A, 0x1111, 0x2222, 0x3333, {kSetSprite}},
      {"hide_primary_menu_cursor", 0x348246, 0x1111, 0x2222, 0x3333, {kSetSprite}},
      {"play_menu_sound_preserving_registers", 0x348526, 0x0005, 0x2222, 0x3333, {kPlaySound}},
      {"draw_race_stat three", 0x34873C, 0x0001, 0x0102, 0x0005, {kDrawText}},
      {"draw_race_stat three, CH set", 0x34873C, 0x0001, 0x0102, 0x4405, {kDrawText}},
      {"draw_race_stat whole", 0x34873C, 0x0001, 0x0102, 0x4400, {kDrawText}},
  };
  for (const Case& k : cases) {
    DiffCase c = menu::menu_case(k.address, k.callees, [k](emu::Wsc& wsc) {
      const std::uint8_t text[] = {0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0xFF};
      for (std::size_t i = 0; i < sizeof text; ++i) wsc.ram[0x4010 + i] = text[i];
      // The cursor is at x 0xFC, so the offsets 4 and 6 wrap here as well, to 0x00 and 0x02.
      wsc.ram[0xD6FC] = 0xFC;
      wsc.ram[0xD6FD] = 0x48;
      wsc.cpu.ax = k.ax;
      wsc.cpu.bx = k.bx;
      wsc.cpu.cx = k.cx;
      wsc.cpu.dx = 0x0708;
      wsc.cpu.si = 0x4010;
      wsc.cpu.di = 0x4321;
      wsc.cpu.bp = 0x0BB0;
      wsc.cpu.es = 0x2000;
      // With DF set on entry, string instructions step downward until the flag is cleared, so a
      // routine that relies on upward copying has to clear it itself.
      wsc.cpu.flags = 0x0002 | V30MZ::kCF | V30MZ::kAF | V30MZ::kDF;
    });
    c.rom = case_cartridge(services_rom());
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// The letter-by-letter text of four letters, run frame by frame with the VBlank interrupt on and
// `keys` scripted, against its stand-in.
DiffCase key_skip_case(std::uint8_t speed, std::vector<KeyStep> keys, std::uint8_t skip_before) {
  DiffCase c = menu::menu_case(0x3409CE, {kWaitVblank, kReadKeypad}, [=](emu::Wsc& wsc) {
    const std::uint8_t text[] = {0x41, 0x42, 0x43, 0x44, 0xFF};
    for (std::size_t i = 0; i < sizeof text; ++i) wsc.ram[0x4010 + i] = text[i];
    wsc.ram[0xD0E6] = speed;
    wsc.ram[0xC82B] = skip_before;  // left over from an earlier text: cleared at the start
    // The text waits for frames, so the VBlank interrupt must have a handler before the routine
    // starts; kIF in the flags below lets the processor accept it.
    route_vblank_interrupt(wsc, kIrqVblank);
    wsc.cpu.ax = 0x0001;
    // Row 3, column 2 on screen 1, so the first letter goes to 0x1800 + 3 * 64 + 4 = 0x18C4.
    wsc.cpu.bx = 0x0302;
    wsc.cpu.cx = 0x1234;
    wsc.cpu.si = 0x4010;
    wsc.cpu.di = 0x5678;
    wsc.cpu.es = 0x2000;
    wsc.cpu.flags = 0x0002 | V30MZ::kIF | V30MZ::kDF;
  });
  c.rom = case_cartridge(services_rom());
  c.frame_waits = true;
  c.interrupts_at_frames = true;
  // Well above what the cases need: the longest one without a key, speed 2, takes four letters of
  // three two-frame steps, 24 frames.
  c.frame_budget = 120;
  // Moving is fine here because the setup lambda does not use keys and so holds no copy of it.
  c.keys = std::move(keys);
  return c;
}

// At speed 3 a letter waits eight frames, so A from frame 5 arrives during the first letter's
// wait. The last case starts with the skip flag set and no key held, which would hurry the text if
// the flag were not cleared.
TEST(DrawTextWithKeySkip, WaitsAfterEachLetterUntilAIsHeld) {
  struct Case {
    std::string what;
    std::uint8_t speed;
    std::vector<KeyStep> keys;
    std::uint8_t skip_before;
  };
  const Case cases[] = {
      {"speed 0, no key: one step per letter", 0, {}, 0},
      {"speed 2, no key", 2, {}, 0},
      {"speed 3, A from frame 5: the rest at once", 3, {{5, kKeyA}}, 0},
      {"A held from the start", 1, {{0, kKeyA}}, 0},
      {"the skip flag of an earlier text is cleared", 0, {}, 1},
  };
  for (const Case& k : cases) {
    DiffCase c = key_skip_case(k.speed, k.keys, k.skip_before);
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(DrawTextWithKeySkip, LettersAppearOneStepApartAndAHurriesTheRest) {
  // Frames until the routine returns: each letter waits (speed + 1) steps of two frames until A.
  struct Case {
    std::uint8_t speed;
    std::vector<KeyStep> keys;
    // The count is in whole frames and includes starting and returning, hence the margin. At speed
    // 7 the text would take 4 * 8 * 2 = 64 frames without the key, so 6 can only be met by
    // hurrying.
    int min_frames, max_frames;
  };
  const Case cases[] = {
      {0, {}, 8, 10},           // four letters of one step: eight frames
      {2, {}, 24, 26},          // three steps each
      {7, {{3, kKeyA}}, 3, 6},  // hurried on the first letter's second step
  };
  for (const Case& k : cases) {
    GameRig rig{services_rom()};
    rig.install({menu::row_at(0x3409CE), menu::row_at(kWaitVblank), menu::row_at(kReadKeypad)});
    DiffCase c = key_skip_case(k.speed, k.keys, 0);
    rig.wsc().out8(0x60, 0x80);
    emu::Wsc& wsc = rig.wsc();
    // The setup below leaves DS, SS, SP and CS:IP alone, so they are given by hand.
    wsc.cpu.ds = 0;
    wsc.cpu.ss = 0;
    wsc.cpu.sp = 0x3800;
    c.setup(wsc);
    // A far call of the routine from a HLT loop at 0x0000:0x3F00 that marks its return.
    const std::uint8_t caller[] = {0x9A, 0xCE, 0x09, 0x00, 0x40,  // CALL 0x4000:0x09CE
                                   0xC6, 0x06, 0x00, 0x3E, 0x01,  // MOV byte [0x3E00], 1
                                   0xF4, 0xEB, 0xFD};             // HLT; JMP $-1
    for (std::size_t i = 0; i < sizeof caller; ++i) wsc.ram[0x3F00 + i] = caller[i];
    wsc.cpu.cs = 0;
    wsc.cpu.ip = 0x3F00;
    rig.script_keys(k.keys);
    int frames = 0;
    // The limit of 300 turns a routine that never returns into a failed upper bound instead of an
    // endless loop.
    while (rig.ram8(0x3E00) == 0 && frames < 300) {
      rig.run_frames(1);
      ++frames;
    }
    EXPECT_GE(frames, k.min_frames) << "speed " << +k.speed;
    EXPECT_LE(frames, k.max_frames) << "speed " << +k.speed;
    for (int i = 0; i < 4; ++i) {
      // The letters are 0x41 to 0x44 with attribute 0x1F00. They must all be there in the hurried
      // case too: A shortens the waits and drops no letter.
      EXPECT_EQ(rig.ram16(static_cast<std::uint16_t>(0x1800 + 3 * 64 + (2 + i) * 2)), 0x1F41 + i)
          << "letter " << i;
    }
    // The flag stays set after a hurried text, which is why the routine has to clear it at its
    // start.
    EXPECT_EQ(rig.ram8(0xC82B), k.keys.empty() ? 0 : 1) << "the skip flag";
  }
}

}  // namespace
}  // namespace tamrok::test
