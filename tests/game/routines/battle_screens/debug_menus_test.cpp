// The game's debug menus before a battle: the configuration menu and the party status menu run
// by key script on the battle world (lines, ranges, wrapping, what Start and A leave), the value
// texts drawn (keys against the cartridge's own two texts), and the cursor placement and the
// number and switch draws against their stand-ins (or the game's code with TAMROK_TEST_ROM).

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/random_states.h"
#include "game/routines/battle_screens/battle_screens_cases.h"
#include "game/routines/battle_screens/routines.h"
#include "game/text/text_keys.h"

namespace tamrok::test::screens {
namespace {

namespace keys = game::text_keys;

constexpr game::TextKey kFirstDebugKey = keys::draw_debug_extended_menu_1;
constexpr game::TextKey kLastDebugKey = keys::draw_debug_configuration_values_16;
constexpr std::uint16_t kOnText = 0x1A98;   // at 0x8000, named by no key
constexpr std::uint16_t kOffText = 0x1A9D;

constexpr std::uint16_t kStart = 0x02, kA = 0x04, kX1 = 0x10, kX2 = 0x20, kX3 = 0x40, kX4 = 0x80;

// Key k's text at 0x8000:0xEE00 + 8 x (k - 0x117): two characters of its own.
std::uint16_t debug_key_offset(game::TextKey key) {
  return static_cast<std::uint16_t>(0xEE00 + 8 * (key - 0x117));
}
std::uint8_t debug_key_char(game::TextKey key) {
  return static_cast<std::uint8_t>(2 * (key - kFirstDebugKey) + 0x10);
}

const std::vector<std::uint8_t>& debug_rom() {
  static const std::vector<std::uint8_t> image = [] {
    w::Cartridge c(load_cartridge("battle_end_standins"));
    for (int code = 0; code < 256; ++code) {
      c.put(0x392080 + 2 * code, {static_cast<std::uint8_t>(code), 0});
    }
    for (game::TextKey key = kFirstDebugKey; key <= kLastDebugKey; ++key) {
      const std::uint8_t ch = debug_key_char(key);
      c.put(0x380000 + debug_key_offset(key), {ch, static_cast<std::uint8_t>(ch + 1), 0xFF});
    }
    c.put(0x380000 + kOnText, {0x70, 0x71, 0xFF});
    c.put(0x380000 + kOffText, {0x72, 0x73, 0xFF});
    // The two palettes the configuration menu copies from 0x9000:0x0000 and 0x0020, colours
    // that differ along them.
    for (std::uint32_t i = 0; i < 0x40; ++i) {
      c.put(0x390000 + i, {static_cast<std::uint8_t>(5 * i + 3)});
    }
    return c.bytes();
  }();
  return image;
}

// The keys' texts in the session's table; `translated` gives them characters of their own (0x80
// up), as a translation would, else the cartridge's.
void load_debug_texts(emu::Wsc& wsc, bool translated = false) {
  game::TextTable& table = game::Session::of(wsc).text_table;
  for (game::TextKey key = kFirstDebugKey; key <= kLastDebugKey; ++key) {
    const std::uint16_t at = debug_key_offset(key);
    const auto ch = static_cast<std::uint8_t>(debug_key_char(key) | (translated ? 0x80 : 0));
    table.blob[at] = ch;
    table.blob[at + 1] = static_cast<std::uint8_t>(ch + 1);
    table.blob[at + 2] = 0xFF;
    table.key_offsets[key] = at;
    table.original_key_offsets[key] = at;
  }
}

std::uint16_t screen1_cell(const emu::Wsc& wsc, int row, int column) {
  const int at = 0x1800 + 64 * row + 2 * column;
  return static_cast<std::uint16_t>(wsc.ram[at] | wsc.ram[at + 1] << 8);
}
// The two characters of text drawn at (row, column) of screen 1.
std::array<std::uint8_t, 2> text_at(const emu::Wsc& wsc, int row, int column) {
  return {static_cast<std::uint8_t>(screen1_cell(wsc, row, column)),
          static_cast<std::uint8_t>(screen1_cell(wsc, row, column + 1))};
}
std::array<std::uint8_t, 2> key_text(game::TextKey key, bool translated = false) {
  const auto ch = static_cast<std::uint8_t>(debug_key_char(key) | (translated ? 0x80 : 0));
  return {ch, static_cast<std::uint8_t>(ch + 1)};
}

// A rig on the debug cartridge with the debug menus' natives and the library's frame and key
// routines installed, that far-calls a bank-0x36 routine from RAM and runs it frame by frame.
struct DebugRig {
  GameRig rig{debug_rom()};

  DebugRig() {
    std::vector<game::Routine> rows;
    for (const std::uint32_t a : window_library()) rows.push_back(w::row_at(a));
    for (const std::uint32_t a : {0x365A3D, 0x365F74}) rows.push_back(w::row_at(a));
    rig.install(rows);
    common_state(rig.wsc());
    load_debug_texts(rig.wsc());
    w::vblank_interrupt(rig.wsc());
  }
  emu::Wsc& wsc() { return rig.wsc(); }

  // Presses each key of `presses` for one frame with a frame of release after it, from frame 40
  // on (past the fade-in, while the menu waits).
  ::testing::AssertionResult run(std::uint16_t offset, const std::vector<std::uint16_t>& presses) {
    std::vector<KeyStep> steps = {{0, 0}};
    for (std::size_t i = 0; i < presses.size(); ++i) {
      steps.push_back({40 + 2 * i, presses[i]});
      steps.push_back({41 + 2 * i, 0});
    }
    rig.script_keys(steps);
    const std::uint8_t caller[] = {0x9A, static_cast<std::uint8_t>(offset),
                                   static_cast<std::uint8_t>(offset >> 8), 0x00, 0x60,  // CALL FAR
                                   0x2E, 0xC6, 0x06, 0x00, 0x3E, 0x01,  // MOV byte [cs:0x3E00], 1
                                   0xF4, 0xEB, 0xFD};                   // HLT; JMP $-1
    emu::Wsc& m = wsc();
    for (std::size_t i = 0; i < sizeof caller; ++i) m.ram[0x3F00 + i] = caller[i];
    m.ram[0x3E00] = 0;
    m.cpu.cs = 0;
    m.cpu.ip = 0x3F00;
    m.cpu.ss = 0;
    m.cpu.sp = w::kStack;
    m.cpu.halted = false;
    m.cpu.set_flag(emu::V30MZ::kIF, true);
    return rig.run_until([this] { return rig.ram8(0x3E00) == 1; },
                         static_cast<int>(120 + 2 * presses.size()), "the menu's return");
  }
};

struct SettingsCase {
  std::string what;
  std::uint8_t formation_set, formation;  // 0xDD2D, 0xDD2E before
  std::vector<std::uint16_t> presses;
  // After: 0xDD2A, then the words 0xC81A and 0xC818 and the bytes 0xC884 and 0xC883 (0x5A5A and
  // 0x5A stand for "not written").
  std::uint8_t line;
  std::uint16_t formation_set_word, formation_word;
  std::uint8_t switch_a, switch_b;
};

TEST(DebugMenus, ConfigurationMenuByKeyScript) {
  const std::vector<SettingsCase> cases = {
      {"formation set 45 + 1 + 1 is held at 46", 45, 7, {kX2, kX2, kStart}, 0, 46, 7, 1, 0},
      {"formation set 0 - 1 stays 0", 0, 7, {kX4, kStart}, 0, 0, 7, 1, 0},
      {"formation 255 + 1 wraps to 0", 3, 255, {kX3, kX2, kStart}, 1, 3, 0, 1, 0},
      {"formation 0 - 1 wraps to 255", 3, 0, {kX3, kX4, kStart}, 1, 3, 255, 1, 0},
      {"both switches toggled", 3, 4, {kX3, kX3, kX2, kX3, kX4, kStart}, 3, 3, 4, 0, 1},
      {"X1 on line 0 goes to line 5; A there: no battle, nothing copied",
       3, 4, {kX1, kX2, kA}, 0xFF, 0x5A5A, 0x5A5A, 0x5A, 0x5A},
      {"X3 on line 5 goes to line 0; A on lines 0-3 does nothing",
       9, 4, {kX3, kX3, kX3, kX3, kX3, kX3, kA, kX2, kStart}, 0, 10, 4, 1, 0},
      {"Start with the cursor on line 5 starts the battle", 3, 4, {kX1, kStart}, 5, 3, 4, 1, 0},
      {"Start and A in one frame act as Start", 3, 4, {kX1, kStart | kA}, 5, 3, 4, 1, 0},
      {"B and Y do nothing", 3, 4, {0x08, 0x0100, kStart}, 0, 3, 4, 1, 0},
  };
  for (const SettingsCase& k : cases) {
    SCOPED_TRACE(k.what);
    DebugRig r;
    emu::Wsc& wsc = r.wsc();
    wsc.ram[0xDD2D] = k.formation_set;
    wsc.ram[0xDD2E] = k.formation;
    wsc.ram[0xC884] = 1;  // the switches kept from the last battle
    wsc.ram[0xC883] = 0;
    for (int i = 0; i < 40; ++i) wsc.ram[0xDD32 + i] = 0x33;
    for (const std::uint16_t at : {0xC818, 0xC819, 0xC81A, 0xC81B}) wsc.ram[at] = 0x5A;
    for (std::uint16_t at = 0xC400; at < 0xC600; ++at) wsc.ram[at] = 0x77;
    ASSERT_TRUE(r.run(0x5A3D, k.presses));
    EXPECT_EQ(wsc.ram[0xDD2A], k.line);
    EXPECT_EQ(r.rig.ram16(0xC81A), k.formation_set_word);
    EXPECT_EQ(r.rig.ram16(0xC818), k.formation_word);
    if (k.switch_a != 0x5A) {
      EXPECT_EQ(wsc.ram[0xC884], k.switch_a);
      EXPECT_EQ(wsc.ram[0xC883], k.switch_b);
    } else {
      EXPECT_EQ(wsc.ram[0xC884], 1);
      EXPECT_EQ(wsc.ram[0xC883], 0);
    }
    for (int i = 0; i < 40; ++i) ASSERT_EQ(wsc.ram[0xDD32 + i], 0) << "edit byte " << i;
    for (std::uint16_t at = 0xC400; at < 0xC600; ++at) {
      ASSERT_EQ(wsc.ram[at], 0) << "working palette byte 0x" << std::hex << at << " not faded";
    }
  }
}

TEST(DebugMenus, ConfigurationMenuOpensThePartyStatusMenuAndGoesOn) {
  DebugRig r;
  emu::Wsc& wsc = r.wsc();
  wsc.ram[0xD000 + 31 * 3] = 0x01;
  // Line 4, A; member 3 (X2 past it), strength up to 2 and past, poison (line 4) on; Start;
  // then Start in the configuration menu.
  ASSERT_TRUE(r.run(0x5A3D, {kX3, kX3, kX3, kX3, kA, kX2, kX2, kX2, kX2, kX3, kX2, kX2, kX2, kX3,
                             kX3, kX3, kX2, kX2, kStart, kStart}));
  EXPECT_EQ(wsc.ram[0xDD31], 3);
  EXPECT_EQ(wsc.ram[0xDD32 + 30], 2);      // strength value, held at 2
  EXPECT_EQ(wsc.ram[0xDD32 + 33], 1);      // poison value, held at 1
  EXPECT_EQ(wsc.ram[0xDD5A + 3], 0xFF);    // value 2: minus one
  EXPECT_EQ(wsc.ram[0xD000 + 31 * 3], 0x11);  // poison ORed in
  EXPECT_EQ(wsc.ram[0xDD2A], 4);
  // The configuration menu's labels drawn again over the party status menu's.
  EXPECT_EQ(text_at(wsc, 14, 3), key_text(keys::draw_debug_settings_menu_7));
}

struct ApplyCase {
  std::string what;
  std::array<std::uint8_t, 10> values;  // member 1's edit values
  std::uint8_t status_before;
  std::array<std::uint8_t, 3> bonuses;  // 0xDD5A + 1, 0xDD5E + 1, 0xDD62 + 1 after
  std::uint8_t status_after;
};

TEST(DebugMenus, PartyStatusStartAppliesEveryMember) {
  const std::vector<ApplyCase> cases = {
      {"1 adds one, 2 subtracts one, 0 clears", {1, 2, 0, 0, 0, 0, 0, 0, 0, 0}, 0x00,
       {0x01, 0xFF, 0x00}, 0x00},
      {"other values clear the bonus", {3, 0xFF, 7, 0, 0, 0, 0, 0, 0, 0}, 0x00, {0, 0, 0}, 0x00},
      {"every status bit in table order", {0, 0, 0, 1, 1, 1, 1, 1, 1, 1}, 0x00, {0, 0, 0}, 0xFE},
      {"status bits ORed, never cleared", {0, 0, 0, 0, 1, 0, 0, 0, 0, 2}, 0x05, {0, 0, 0}, 0x85},
      {"an empty slot keeps 0xFF, its bonuses still written", {2, 1, 2, 1, 1, 1, 1, 1, 1, 1},
       0xFF, {0xFF, 0x01, 0xFF}, 0xFF},
  };
  for (const ApplyCase& k : cases) {
    SCOPED_TRACE(k.what);
    DebugRig r;
    emu::Wsc& wsc = r.wsc();
    for (int i = 0; i < 40; ++i) wsc.ram[0xDD32 + i] = 0;
    for (int i = 0; i < 10; ++i) wsc.ram[0xDD32 + 10 + i] = k.values[static_cast<std::size_t>(i)];
    wsc.ram[0xD000 + 31] = k.status_before;
    for (std::uint16_t at = 0xDD5A; at < 0xDD66; ++at) wsc.ram[at] = 0x44;
    ASSERT_TRUE(r.run(0x5F74, {kStart}));
    EXPECT_EQ(wsc.ram[0xDD5A + 1], k.bonuses[0]);
    EXPECT_EQ(wsc.ram[0xDD5E + 1], k.bonuses[1]);
    EXPECT_EQ(wsc.ram[0xDD62 + 1], k.bonuses[2]);
    EXPECT_EQ(wsc.ram[0xD000 + 31], k.status_after);
    EXPECT_EQ(wsc.ram[0xDD5A], 0) << "member 0's values (all 0) applied too";
  }
}

TEST(DebugMenus, PartyStatusRangesAndTheEndLine) {
  struct Case {
    std::string what;
    std::vector<std::uint16_t> presses;
    std::uint8_t member;
    std::array<std::uint8_t, 3> values;  // the member's first stat, first status, last status
  };
  const std::vector<Case> cases = {
      {"member stays at 0 going left", {kX4, kStart}, 0, {0, 0, 0}},
      {"a stat line goes 0, 1, 2 and stops, then back down to 0", {kX3, kX2, kX2, kX2, kX4, kStart},
       0, {1, 0, 0}},
      {"a stat at 0 stays going down", {kX3, kX4, kStart}, 0, {0, 0, 0}},
      {"a status line goes 0, 1 and stops", {kX3, kX3, kX3, kX3, kX2, kX2, kStart}, 0, {0, 1, 0}},
      {"X1 on line 0 wraps to line 11 (nothing to change), X3 back to 0",
       {kX1, kX2, kX3, kX2, kX2, kX2, kX2, kStart}, 3, {0, 0, 0}},
      {"the last status line of member 1", {kX2, kX1, kX1, kX2, kStart}, 1, {0, 0, 1}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    DebugRig r;
    emu::Wsc& wsc = r.wsc();
    for (int i = 0; i < 40; ++i) wsc.ram[0xDD32 + i] = 0;
    wsc.ram[0xDD31] = 0;
    ASSERT_TRUE(r.run(0x5F74, k.presses));
    EXPECT_EQ(wsc.ram[0xDD31], k.member);
    const int base = 0xDD32 + 10 * k.member;
    EXPECT_EQ(wsc.ram[base], k.values[0]);
    EXPECT_EQ(wsc.ram[base + 3], k.values[1]);
    EXPECT_EQ(wsc.ram[base + 9], k.values[2]);
  }
  // A on line 11 leaves without applying and clears the first 36 edit bytes only.
  DebugRig r;
  emu::Wsc& wsc = r.wsc();
  for (int i = 0; i < 40; ++i) wsc.ram[0xDD32 + i] = 1;
  wsc.ram[0xDD31] = 2;
  wsc.ram[0xD000] = 0;
  ASSERT_TRUE(r.run(0x5F74, {kX1, kA}));
  for (int i = 0; i < 36; ++i) EXPECT_EQ(wsc.ram[0xDD32 + i], 0) << "edit byte " << i;
  for (int i = 36; i < 40; ++i) EXPECT_EQ(wsc.ram[0xDD32 + i], 1) << "edit byte " << i;
  EXPECT_EQ(wsc.ram[0xD000], 0) << "nothing applied";
  EXPECT_EQ(wsc.ram[0xDD31], 2) << "the member shown kept";
}

TEST(DebugMenus, ValueTextsNameKeysButTwoCartridgeTexts) {
  for (const bool translated : {false, true}) {
    SCOPED_TRACE(translated ? "translated" : "the cartridge's texts");
    DebugRig r;
    emu::Wsc& wsc = r.wsc();
    load_debug_texts(wsc, translated);
    wsc.ram[0xDD31] = 1;
    const std::uint8_t values[10] = {0, 1, 2, 1, 0, 2, 1, 0, 1, 0};
    for (int k = 0; k < 10; ++k) wsc.ram[0xDD32 + 10 + k] = values[k];
    wsc.ram[0xDD2D] = 46;
    wsc.ram[0xDD2E] = 5;
    wsc.ram[0xDD2F] = 0;
    wsc.ram[0xDD30] = 1;
    game::Machine m = r.rig.machine();
    m.regs->cs = 0x6000;
    game::draw_debug_configuration_values_core(m);
    // The member shown, 1, as three places: two blanks (the blank digit is 30, glyphs from 0xBB).
    EXPECT_EQ(static_cast<std::uint8_t>(screen1_cell(wsc, 4, 14)), 0xBB + 30);
    EXPECT_EQ(static_cast<std::uint8_t>(screen1_cell(wsc, 4, 15)), 0xBB + 30);
    EXPECT_EQ(static_cast<std::uint8_t>(screen1_cell(wsc, 4, 16)), 0xBB + 1);
    const std::array<std::uint8_t, 2> on = {0x70, 0x71};
    const std::array<std::uint8_t, 2> off = {0x72, 0x73};
    using K = game::TextKey;
    const auto value_key = [](int k, int v) -> K {
      const K base = keys::draw_debug_configuration_values_1;
      if (k < 3) return static_cast<K>(base + 3 * k + (v == 0 ? 1 : v == 1 ? 2 : 0));
      return static_cast<K>(base + 9 + (k - 3));
    };
    for (int k = 0; k < 10; ++k) {
      SCOPED_TRACE("line " + std::to_string(k + 1));
      if (k >= 3 && values[k] == 1) {
        EXPECT_EQ(text_at(wsc, 5 + k, 14), on);
      } else {
        EXPECT_EQ(text_at(wsc, 5 + k, 14), key_text(value_key(k, values[k]), translated));
      }
    }
    // The configuration menu's values over the same rows.
    game::draw_debug_encounter_values_core(m);
    EXPECT_EQ(text_at(wsc, 8, 14), off) << "a switch at 0";
    EXPECT_EQ(text_at(wsc, 10, 14), key_text(keys::draw_debug_encounter_values_2, translated));
    // The formation set, 46, at the same place in the other menu: blank, 4, 6.
    EXPECT_EQ(static_cast<std::uint8_t>(screen1_cell(wsc, 4, 14)), 0xBB + 30);
    EXPECT_EQ(static_cast<std::uint8_t>(screen1_cell(wsc, 4, 15)), 0xBB + 4);
    EXPECT_EQ(static_cast<std::uint8_t>(screen1_cell(wsc, 4, 16)), 0xBB + 6);
  }
}

// Without a text of the menus in the session's table (no translation and no original texts
// recovered), the natives leave the menus to the cartridge: they report the decline and change
// nothing.
TEST(DebugMenus, WithoutTheirTextsTheNativesDecline) {
  for (const auto native : {&game::run_debug_configuration_menu, &game::run_debug_party_status_menu,
                            &game::draw_debug_configuration_values}) {
    DebugRig r;
    game::TextTable& table = r.rig.session().text_table;
    table.key_offsets[keys::draw_debug_configuration_values_16] = -1;
    table.original_key_offsets[keys::draw_debug_configuration_values_16] = -1;
    const std::vector<std::uint8_t> before(r.wsc().ram.begin(), r.wsc().ram.end());
    game::Machine m = r.rig.machine();
    native(m);
    EXPECT_TRUE(r.rig.session().native_declined);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), r.wsc().ram.begin()));
  }
}

// --- Against the stand-ins ---

DiffCase debug_case(std::uint32_t address, std::function<void(emu::Wsc&)> setup) {
  DiffCase c = registered_case(address);
  c.rom = case_cartridge(debug_rom());
  for (const std::uint32_t callee : {0x34091D, 0x340B73, 0x3655CD, 0x3656E8}) {
    c.callees.push_back(registered_row(callee));
  }
  c.setup = [setup = std::move(setup)](emu::Wsc& wsc) {
    common_state(wsc);
    load_debug_texts(wsc);
    for (std::uint16_t at = 0xC000; at < 0xC020; ++at) wsc.ram[at] = static_cast<std::uint8_t>(at);
    if (setup) setup(wsc);
  };
  return c;
}

TEST(DebugMenusAgainstRom, CursorPlacementAndValueDraws) {
  for (const std::uint8_t line : {0, 5, 11, 0x3F, 0xFF}) {
    SCOPED_TRACE("line " + std::to_string(line));
    TAMROK_EXPECT_SAME_AS_ROM(
        debug_case(0x365C25, [line](emu::Wsc& wsc) { wsc.ram[0xDD2A] = line; }));
    TAMROK_EXPECT_SAME_AS_ROM(
        debug_case(0x365C64, [line](emu::Wsc& wsc) { wsc.ram[0xDD2B] = line; }));
  }
  const std::uint8_t values[][4] = {{0, 0, 0, 0}, {46, 255, 1, 1}, {9, 100, 0, 2}, {10, 99, 0xFF, 0}};
  for (const auto& v : values) {
    SCOPED_TRACE("values " + std::to_string(v[0]) + " " + std::to_string(v[1]));
    TAMROK_EXPECT_SAME_AS_ROM(debug_case(0x365CA1, [&v](emu::Wsc& wsc) {
      for (int i = 0; i < 4; ++i) wsc.ram[0xDD2D + i] = v[i];
    }));
  }
}

// The menu screens, the party status menu's values and the frame's end, against the stand-ins of
// debug_menu_standins.asm laid over the debug cartridge. They draw with the library's and the
// battle screens' natives on both sides.
const std::vector<std::uint8_t>& debug_screens_rom() {
  static const std::vector<std::uint8_t> image = [] {
    std::vector<std::uint8_t> out = debug_rom();
    const std::vector<std::uint8_t> screens = load_cartridge("debug_menu_standins");
    // The stand-ins' rooms lie between 0x365865 and the end of the party status menu.
    for (std::uint32_t at = 0x365800; at < 0x366200; ++at) {
      if (screens[at] == 0xFF) continue;
      if (out[at] != 0xFF) ADD_FAILURE() << "the debug stand-ins overlay ROM 0x" << std::hex << at;
      out[at] = screens[at];
    }
    return out;
  }();
  return image;
}

DiffCase debug_screen_case(std::uint32_t address, std::function<void(emu::Wsc&)> setup) {
  // The screens fill screen 1's map up to 0x1FFF: the stack lies below the maps.
  DiffCase c = debug_case(address, [setup = std::move(setup)](emu::Wsc& wsc) {
    wsc.cpu.ss = 0;
    wsc.cpu.sp = 0x0E00;
    if (setup) setup(wsc);
  });
  c.rom = case_cartridge(std::span<const std::uint8_t>(debug_screens_rom()));
  for (const std::uint32_t callee : {0x3402BC, 0x340503, 0x34075B, 0x34078A, 0x340009}) {
    c.callees.push_back(registered_row(callee));
  }
  return c;
}

constexpr std::uint32_t kExtendedMenu = 0x365865, kSettingsMenu = 0x36598A,
                        kConfigurationValues = 0x365D32, kUploadFrame = 0x365F5C;

// Member `member`'s ten edit values, every other member's something else.
void edit_values(emu::Wsc& wsc, std::uint8_t member, const std::array<std::uint8_t, 10>& values) {
  for (int i = 0; i < 40; ++i) wsc.ram[0xDD32 + i] = static_cast<std::uint8_t>(0x40 + i);
  wsc.ram[0xDD31] = member;
  for (int k = 0; k < 10; ++k) wsc.ram[0xDD32 + 10 * member + k] = values[static_cast<std::size_t>(k)];
}

TEST(DebugMenusAgainstRom, ConfigurationValues) {
  struct Case {
    const char* what;
    std::uint8_t member;
    std::array<std::uint8_t, 10> values;
  };
  // Each line's value at 0, 1, 2 and one above the line's range.
  const std::vector<Case> cases = {
      {"member 0, all 0", 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"member 1, all 1", 1, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
      {"member 2, all 2", 2, {2, 2, 2, 2, 2, 2, 2, 2, 2, 2}},
      {"member 3, above the ranges", 3, {3, 3, 3, 0xFF, 3, 0xFF, 3, 0xFF, 3, 0xFF}},
      {"member 3, mixed", 3, {0, 1, 2, 1, 0, 1, 0, 1, 0, 1}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TAMROK_EXPECT_SAME_AS_ROM(debug_screen_case(
        kConfigurationValues, [&k](emu::Wsc& wsc) { edit_values(wsc, k.member, k.values); }));
  }
  DiffCase c = debug_screen_case(kConfigurationValues, nullptr);
  const auto draw = [](Draw& d, emu::Wsc& wsc) {
    d.registers(wsc);
    std::array<std::uint8_t, 10> values{};
    for (std::uint8_t& v : values) v = d.one_of<std::uint8_t>({0, 1, 2, 3, 0xFF, 0x80});
    edit_values(wsc, d.byte(0, 3), values);
  };
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, draw);
}

TEST(DebugMenusAgainstRom, MenuScreens) {
  for (const std::uint32_t address : {kExtendedMenu, kSettingsMenu}) {
    SCOPED_TRACE(testing::Message() << std::hex << address);
    DiffCase c = debug_screen_case(address, [](emu::Wsc& wsc) {
      for (std::uint16_t at = 0x1000; at < 0x2000; ++at) wsc.ram[at] = static_cast<std::uint8_t>(at);
    });
    TAMROK_EXPECT_SAME_AS_ROM(c);
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [](Draw& d, emu::Wsc& wsc) {
      d.registers(wsc);
      wsc.cpu.ds = d.word();
      wsc.cpu.es = d.word();
    });
  }
}

TEST(DebugMenusAgainstRom, FrameUpload) {
  DiffCase c = debug_screen_case(kUploadFrame, [](emu::Wsc& wsc) {
    for (std::uint16_t at = 0xC000; at < 0xC200; ++at) wsc.ram[at] = static_cast<std::uint8_t>(at * 5);
    for (std::uint16_t at = 0xC400; at < 0xC600; ++at) wsc.ram[at] = static_cast<std::uint8_t>(at * 3);
    wsc.out8(0x05, 0x11);
    wsc.out8(0x06, 0x7F);
    w::vblank_interrupt(wsc);
    wsc.cpu.set_flag(emu::V30MZ::kIF, true);
  });
  c.frame_waits = true;
  c.interrupts_at_frames = true;
  TAMROK_EXPECT_SAME_AS_ROM(c);
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [](Draw& d, emu::Wsc& wsc) {
    d.registers(wsc);
    for (std::uint16_t at = 0xC000; at < 0xC010; ++at) wsc.ram[at] = d.byte();
    wsc.ram[0xC400 + d.in(0, 0x1FF)] = d.byte();
    wsc.out8(0x05, d.byte());
    wsc.out8(0x06, d.byte());
  });
}

// A debug menu by key script, each key pressed for one frame and released for one, from frame
// `first` on (past the configuration menu's fade-in, while the menu waits).
DiffCase menu_script_case(std::uint32_t address, const std::vector<std::uint16_t>& presses,
                          std::function<void(emu::Wsc&)> setup, std::uint64_t first = 2) {
  DiffCase c = debug_screen_case(address, std::move(setup));
  for (const std::uint32_t callee : {0x34005C, 0x34028E, 0x340582, 0x3619B6, 0x3619E1, 0x3653BF,
                                     0x365865, 0x36598A, 0x365C25, 0x365C64, 0x365CA1, 0x365D32,
                                     0x365F5C, 0x365F74}) {
    if (callee != address) c.callees.push_back(registered_row(callee));
  }
  c.frame_waits = true;
  c.interrupts_at_frames = true;
  c.keys = {{0, 0}};
  for (std::size_t i = 0; i < presses.size(); ++i) {
    c.keys.push_back({first + 2 * i, presses[i]});
    c.keys.push_back({first + 1 + 2 * i, 0});
  }
  c.frame_budget = first + 40 + 2 * presses.size();
  return c;
}

DiffCase party_status_case(const std::vector<std::uint16_t>& presses,
                           std::function<void(emu::Wsc&)> setup) {
  return menu_script_case(0x365F74, presses, std::move(setup));
}

// Every member's edit values from `first` up, the statuses distinct, the bonuses set.
void party_values(emu::Wsc& wsc, std::uint8_t member, std::uint8_t line_value) {
  for (int i = 0; i < 40; ++i) wsc.ram[0xDD32 + i] = static_cast<std::uint8_t>(i % 3);
  for (int k = 0; k < 10; ++k) wsc.ram[0xDD32 + 10 * member + k] = line_value;
  wsc.ram[0xDD31] = member;
  wsc.ram[0xDD2B] = 0x5A;
  for (int m = 0; m < 4; ++m) wsc.ram[0xD000 + 31 * m] = static_cast<std::uint8_t>(0x01 << m);
  for (std::uint16_t at = 0xDD5A; at < 0xDD66; ++at) wsc.ram[at] = 0x44;
  w::vblank_interrupt(wsc);
  wsc.cpu.set_flag(emu::V30MZ::kIF, true);
}

TEST(DebugMenusAgainstRom, PartyStatusMenuByKeyScript) {
  struct Case {
    const char* what;
    std::uint8_t member, value;
    std::vector<std::uint16_t> presses;
  };
  const std::vector<Case> cases = {
      {"Start applies every member", 1, 1, {kStart}},
      {"member 3 stays going right, member 0 going left", 3, 0, {kX2, kX4, kX4, kX4, kX4, kStart}},
      {"a stat at 2 stays, at 0 stays", 2, 2, {kX3, kX2, kX4, kX4, kX4, kStart}},
      {"line 3 goes up to 2, line 4 to 1", 1, 0, {kX3, kX3, kX3, kX2, kX2, kX2, kX3, kX2, kX2, kStart}},
      {"a status at 1 stays, the last status line", 0, 1, {kX1, kX1, kX2, kX4, kX4, kStart}},
      {"values above the ranges", 0, 3, {kX3, kX2, kX3, kX3, kX3, kX2, kX4, kStart}},
      {"X1 wraps to line 11, X3 back; A on 11 leaves", 2, 0, {kX1, kX3, kA, kX1, kX2, kA}},
      {"A on lines 0-10 does nothing; Start with A is Start", 1, 2, {kA, kX3, kA, kStart | kA}},
      {"B and Y do nothing", 1, 0, {0x08, 0x0100, kStart}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TAMROK_EXPECT_SAME_AS_ROM(party_status_case(
        k.presses, [&k](emu::Wsc& wsc) { party_values(wsc, k.member, k.value); }));
  }
}

TEST(DebugMenusAgainstRom, PartyStatusMenuDrawn) {
  // One script that takes the cursor past both ends and each value past its limits.
  const DiffCase c = party_status_case(
      {kX2, kX3, kX2, kX2, kX2, kX4, kX3, kX3, kX2, kX2, kX3, kX2, kX2, kX4, kX1, kX1, kX1, kX1,
       kX1, kX2, kX4, kStart},
      nullptr);
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [](Draw& d, emu::Wsc& wsc) {
    d.registers(wsc);
    party_values(wsc, d.byte(0, 3), 0);
    for (int i = 0; i < 40; ++i) wsc.ram[0xDD32 + i] = d.one_of<std::uint8_t>({0, 1, 2, 3});
    for (int m = 0; m < 4; ++m) wsc.ram[0xD000 + 31 * m] = d.byte();
  });
}

TEST(DebugMenusAgainstRom, ConfigurationMenuByKeyScript) {
  struct Case {
    const char* what;
    std::uint8_t formation_set, formation;
    std::vector<std::uint16_t> presses;
  };
  const std::vector<Case> cases = {
      {"formation set 45 + 1 + 1 is held at 46", 45, 7, {kX2, kX2, kStart}},
      {"formation set 1 - 1 - 1 is held at 0", 1, 7, {kX4, kX4, kStart}},
      {"formation 255 + 1 wraps, 0 - 1 wraps back", 3, 255, {kX3, kX2, kX4, kX4, kStart}},
      {"both switches toggled both ways", 3, 4, {kX3, kX3, kX2, kX3, kX4, kX4, kStart}},
      {"X1 on line 0 to line 5, X2 there nothing, A leaves", 3, 4, {kX1, kX2, kX4, kA}},
      {"X3 past line 5 to 0; A on lines 0-3 nothing", 9, 4,
       {kX3, kA, kX3, kA, kX3, kA, kX3, kX3, kX3, kA, kX2, kStart}},
      {"A on line 4 opens the party status menu, Start comes back", 3, 4,
       {kX3, kX3, kX3, kX3, kA, kX2, kX3, kX2, kStart, kX2, kStart}},
      {"Start with A is Start; B and Y nothing", 3, 4, {0x08, 0x0100, kStart | kA}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TAMROK_EXPECT_SAME_AS_ROM(menu_script_case(
        0x365A3D, k.presses,
        [&k](emu::Wsc& wsc) {
          wsc.ram[0xDD2D] = k.formation_set;
          wsc.ram[0xDD2E] = k.formation;
          wsc.ram[0xC884] = 1;
          wsc.ram[0xC883] = 0;
          for (int i = 0; i < 40; ++i) wsc.ram[0xDD32 + i] = 0x33;
          for (const std::uint16_t at : {0xC818, 0xC819, 0xC81A, 0xC81B}) wsc.ram[at] = 0x5A;
          for (std::uint16_t at = 0xC600; at < 0xC800; ++at) {
            wsc.ram[at] = static_cast<std::uint8_t>(at * 7);
          }
          w::vblank_interrupt(wsc);
          wsc.cpu.set_flag(emu::V30MZ::kIF, true);
        },
        24));
  }
}

}  // namespace
}  // namespace tamrok::test::screens
