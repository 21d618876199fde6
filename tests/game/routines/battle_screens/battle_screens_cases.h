#pragma once

// The battle screens' tests: the battle world's cartridge over the stand-ins of
// tests/cartridges/routines/battle_screens (or the game's own code with TAMROK_TEST_ROM), with
// name records and a glyph table whose entries all differ; comparison cases of the registered
// routines with the library natives they call installed on both sides; and a rig that runs one
// routine at a time with the VBlank interrupt on, for what the window shows frame by frame.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/differential.h"
#include "game/rig/game_rig.h"
#include "game/rig/random_states.h"
#include "game/rig/registered_rows.h"
#include "game/routines/battle/battle_world.h"
#include "game/runtime/hooks.h"
#include "game/runtime/session.h"
#include "game/text/text_keys.h"

namespace tamrok::test::screens {

namespace w = battle_world;
using Words = std::vector<std::uint16_t>;

// --- The cartridge's names and glyphs ---

inline constexpr std::uint32_t kMonsterNames = 0x396FE0;  // 9 bytes per monster
inline constexpr std::uint32_t kItemNames = 0x394BE0;     // 8 bytes per item
inline constexpr std::uint32_t kGlyphs = 0x392080;        // tile entry of word w at + w

// Monsters: 40 "abc" ended by the wide space, 41 a full record, 42 one character, 43 two.
inline constexpr std::uint8_t kBlankEnded = 40;
inline constexpr std::uint8_t kFullMonster = 41;
inline constexpr std::uint8_t kShortMonster = 42;
inline constexpr std::uint8_t kOtherMonster = 43;
// Items: 7 a full record, 9 three characters.
inline constexpr std::uint8_t kFullItem = 7;
inline constexpr std::uint8_t kShortItem = 9;

// The tile entry the glyph table gives word w (the world's key words included).
inline std::uint16_t glyph(std::uint16_t word) {
  return static_cast<std::uint16_t>(0x0100 + word / 2);
}

inline const std::vector<std::uint8_t>& standin_rom() {
  static const std::vector<std::uint8_t> image = [] {
    w::Cartridge c(load_cartridge("battle_screens_standins"));
    c.put(kMonsterNames + 9 * kBlankEnded, {0x11, 0x12, 0x13, 0xD9, 0x14, 0x15, 0x16, 0x17, 0x18});
    c.put(kMonsterNames + 9 * kFullMonster, {0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29});
    c.put(kMonsterNames + 9 * kShortMonster, {0x31, 0xFF, 0x32});
    c.put(kMonsterNames + 9 * kOtherMonster, {0x35, 0x36, 0xFF});
    c.put(kItemNames + 8 * kFullItem, {0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48});
    c.put(kItemNames + 8 * kShortItem, {0x51, 0x52, 0x53, 0xFF});
    for (std::uint16_t word = 0; word < 0x400; word = static_cast<std::uint16_t>(word + 2)) {
      const std::uint16_t e = glyph(word);
      c.put(kGlyphs + word, {static_cast<std::uint8_t>(e), static_cast<std::uint8_t>(e >> 8)});
    }
    return c.bytes();
  }();
  return image;
}

// Party member i's four name bytes (0xFF ends a shorter name).
inline void put_member_name(emu::Wsc& wsc, int member, std::initializer_list<std::uint8_t> name) {
  const int at = 0xD001 + 31 * member;
  for (int i = 0; i < 4; ++i) wsc.ram[at + i] = 0xFF;
  int i = 0;
  for (const std::uint8_t c : name) wsc.ram[at + i++] = c;
}

using w::words_at;

// The VBlank interrupt on, through the counting handler at 0x340F00 (the stand-ins' and the
// world's).
using w::vblank_interrupt;

// The system library's natives the message window calls, by ROM address.
inline const std::vector<std::uint32_t>& window_library() {
  static const std::vector<std::uint32_t> addresses = {0x340000, 0x340009, 0x34005C, 0x340369,
                                                       0x34047F, 0x34075B, 0x340B73};
  return addresses;
}

// The battle world's common state with every register distinct.
inline void common_state(emu::Wsc& wsc) {
  w::empty_battle(wsc, 0, 4);
  w::load_battle_texts(wsc);
  wsc.cpu.ax = 0x1234;
  wsc.cpu.bx = 0x5678;
  wsc.cpu.cx = 0x9ABC;
  wsc.cpu.dx = 0xDEF0;
  wsc.cpu.si = 0x1111;
  wsc.cpu.di = 0x2222;
  wsc.cpu.bp = 0x3333;
  wsc.cpu.flags = 0x0002 | emu::V30MZ::kZF;
  wsc.cpu.sp = w::kStack;
}

// A comparison case of the registered routine at `address`, the registered routines at
// `callees` and the library's natives installed on both sides.
inline DiffCase screens_case(std::uint32_t address, std::vector<std::uint32_t> callees,
                             std::function<void(emu::Wsc&)> setup) {
  DiffCase c = registered_case(address);
  c.rom = case_cartridge(standin_rom());
  for (const std::uint32_t callee : window_library()) c.callees.push_back(registered_row(callee));
  for (const std::uint32_t callee : callees) c.callees.push_back(registered_row(callee));
  c.setup = [setup = std::move(setup)](emu::Wsc& wsc) {
    common_state(wsc);
    if (setup) setup(wsc);
  };
  return c;
}

// The same for a routine that opens popups: frame by frame with the VBlank interrupt on.
inline DiffCase popup_case(std::uint32_t address, std::vector<std::uint32_t> callees,
                           std::function<void(emu::Wsc&)> setup) {
  DiffCase c = screens_case(address, std::move(callees), [setup = std::move(setup)](emu::Wsc& wsc) {
    vblank_interrupt(wsc);
    wsc.ram[0xD0E6] = 1;  // message speed: two passes a character
    if (setup) setup(wsc);
    wsc.cpu.flags = static_cast<std::uint16_t>(wsc.cpu.flags | emu::V30MZ::kIF);
  });
  c.frame_waits = true;
  c.interrupts_at_frames = true;
  c.frame_budget = 400;
  return c;
}

// The message window's routines, installed as callees of the message routines.
inline std::vector<std::uint32_t> window_routines() {
  return {0x34CA20, 0x34CA6E, 0x34CB44, 0x34CB98};
}

// A rig on the stand-in cartridge (or `image`) with the message window's routines, the library's
// natives and `rows` installed, that runs one routine at a time with the VBlank interrupt on.
struct WindowRig {
  GameRig rig;

  explicit WindowRig(std::vector<game::Routine> rows = {},
                     const std::vector<std::uint8_t>& image = standin_rom())
      : rig(image) {
    std::vector<game::Routine> all;
    for (const std::uint32_t a : window_library()) all.push_back(w::row_at(a));
    for (const std::uint32_t a : window_routines()) all.push_back(w::row_at(a));
    all.insert(all.end(), rows.begin(), rows.end());
    rig.install(all);
    common_state(rig.wsc());
    vblank_interrupt(rig.wsc());
  }
  emu::Wsc& wsc() { return rig.wsc(); }
  game::Session& session() { return rig.session(); }
  // VBlanks counted by the stand-in's handler so far.
  int vblanks() { return rig.ram16(0xC80C); }

  // Far-calls the bank-0x34 routine at 0x4000:`offset` from a HLT loop in RAM and runs it to its
  // return, with the registers as they are (CS:IP and the stack excepted).
  ::testing::AssertionResult call_far(std::uint16_t offset, int frame_budget = 600) {
    start_far(offset);
    return run(frame_budget);
  }
  // The same call set up, for a test that runs the frames itself until `returned()`.
  void start_far(std::uint16_t offset) {
    const std::uint8_t caller[] = {0x9A,
                                   static_cast<std::uint8_t>(offset),
                                   static_cast<std::uint8_t>(offset >> 8),
                                   0x00,
                                   0x40,  // CALL FAR
                                   0x2E,
                                   0xC6,
                                   0x06,
                                   0x00,
                                   0x3E,
                                   0x01,  // MOV byte [cs:0x3E00], 1
                                   0xF4,
                                   0xEB,
                                   0xFD};  // HLT; JMP $-1
    emu::Wsc& m = wsc();
    for (std::size_t i = 0; i < sizeof caller; ++i) m.ram[0x3F00 + i] = caller[i];
    done_ = 0x3E00;
    m.ram[done_] = 0;
    m.cpu.cs = 0;
    m.cpu.ip = 0x3F00;
    prepare();
  }
  bool returned() { return rig.ram8(done_) == 1; }
  // Near-calls the bank-0x36 routine at `address` from the battle world's driver (the routine
  // keeps DS, where the driver marks its return).
  ::testing::AssertionResult call_near(std::uint32_t address, int frame_budget = 600) {
    start_near(address);
    return run(frame_budget);
  }
  // The same call set up, for a test that runs the machine itself.
  void start_near(std::uint32_t address) {
    emu::Wsc& m = wsc();
    rig.set_ram16(w::kDriverTarget, static_cast<std::uint16_t>(address));
    done_ = w::kDriverDone;
    m.ram[done_] = 0;
    m.cpu.cs = 0x6000;
    m.cpu.ip = static_cast<std::uint16_t>(w::kDriver);
    prepare();
  }

 private:
  void prepare() {
    emu::Wsc& m = wsc();
    m.cpu.ss = 0;
    m.cpu.sp = w::kStack;
    m.cpu.halted = false;
    m.cpu.set_flag(emu::V30MZ::kIF, true);
  }
  ::testing::AssertionResult run(int frame_budget) {
    return rig.run_until([this] { return returned(); }, frame_budget, "the routine's return");
  }
  std::uint16_t done_ = 0x3E00;
};

// The meat menu's own lines (byte texts) in the session's table from text blob offset `at`, two
// characters each: the menu's natives decline without them.
inline void load_transformation_menu_lines(emu::Wsc& wsc, std::uint16_t at) {
  game::TextTable& table = game::Session::of(wsc).text_table;
  for (game::TextKey key = game::text_keys::draw_transformation_menu_state_1;
       key <= game::text_keys::draw_transformation_menu_state_14; ++key) {
    const auto line = static_cast<std::uint16_t>(at + 4 * (key - 0x120));
    table.blob[line] = static_cast<std::uint8_t>(0x10 + key - 0x120);
    table.blob[line + 1] = 0x30;
    table.blob[line + 2] = 0xFF;
    table.key_offsets[key] = line;
    table.original_key_offsets[key] = line;
  }
}

}  // namespace tamrok::test::screens
