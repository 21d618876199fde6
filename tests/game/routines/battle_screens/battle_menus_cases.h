#pragma once

// The battle menus' tests: the battle world's cartridge over the stand-ins of
// tests/cartridges/routines/battle_screens/battle_menu_standins.asm (or the game's own code with
// TAMROK_TEST_ROM), with tables that make every drawn cell and sprite say where it came from:
// the glyph table gives code c the word c, a battle digit d the word 0x0A00 + d, a class icon e
// the word 0x0C00 + e, a status mark the word 0x0500 + its index, a pose map cell the word
// 0x0700 + its index; the menu texts are two characters each. Comparison cases install the
// library's and the battle records' natives on both sides; golden checks call the bodies.

#include <cstdint>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/differential.h"
#include "game/rig/game_rig.h"
#include "game/rig/random_states.h"
#include "game/rig/registered_rows.h"
#include "game/routines/battle/battle_world.h"
#include "game/routines/battle_screens/battle_screens_cases.h"
#include "game/runtime/session.h"
#include "game/text/text_keys.h"

namespace tamrok::test::menus {

namespace w = battle_world;

inline constexpr game::TextKey kFirstMenuKey = 0x117;  // draw_battle_skill_list_1
inline constexpr game::TextKey kLastMenuKey = 0x11F;   // draw_class_icon_or_label_1
inline constexpr std::uint16_t kMenuTexts = 0xEE00;    // 0x8000: 8 bytes a key

inline std::uint16_t key_text_offset(game::TextKey key) {
  return static_cast<std::uint16_t>(kMenuTexts + 8 * (key - kFirstMenuKey));
}
// The first character of key's text (the second is one more).
inline std::uint8_t key_char(game::TextKey key) {
  return static_cast<std::uint8_t>(0x20 + 2 * (key - kFirstMenuKey));
}

// What the tables hold.
inline std::uint16_t battle_digit_word(int d) {
  return static_cast<std::uint16_t>(0x0A00 + d);
}
inline std::uint16_t icon_word(int e) {
  return static_cast<std::uint16_t>(0x0C00 + e);
}
// Icon of code c: none (a label) for every fourth code from 3, else a code of its own.
inline std::uint8_t icon_of(int c) {
  return (c & 3) == 3 ? 0xFF : static_cast<std::uint8_t>((c * 7 + 5) & 0x7F);
}
inline constexpr std::uint8_t kKnockedOut[] = {0x70, 0x71, 0x72, 0xFF};  // at 0x8000:0x1948

// Figures: character type t has graphics number t + 1 and palette variant t % 3; graphics
// number g keeps its tiles and palettes in segment 0xB000 at 0x1000 x g and 0x0C00 + 0x100 x g.
inline constexpr std::uint16_t kGraphicsSegment = 0xB000;
inline std::uint16_t figure_tiles(int g) {
  return static_cast<std::uint16_t>(0x1000 * g);
}
inline std::uint16_t palette_source(int g) {
  return static_cast<std::uint16_t>(0x0C00 + 0x100 * g);
}

inline const std::vector<std::uint8_t>& menu_rom() {
  static const std::vector<std::uint8_t> image = [] {
    w::Cartridge c(load_cartridge("battle_menu_standins"));
    auto put16 = [&c](std::uint32_t at, std::uint16_t word) {
      c.put(at, {static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8)});
    };
    for (int code = 0; code < 256; ++code) {
      put16(0x392080 + 2 * code, static_cast<std::uint16_t>(code));
      put16(0x3819EC + 2 * code, icon_word(code));
      c.put(0x396EE0 + code, {icon_of(code)});
      // Every item usable in battle, its description 26 bytes of its own.
      c.item(static_cast<std::uint8_t>(code), {.flags = 1});
      for (int i = 0; i < 26; ++i) {
        c.put(0x3953E0 + 27 * code + i, {static_cast<std::uint8_t>((code + i) & 0x7F)});
      }
      c.put(0x3953E0 + 27 * code + 26, {0xFF});
    }
    for (int d = 0; d < 64; ++d) put16(0x381150 + 2 * d, battle_digit_word(d));
    for (int i = 0; i < 128; ++i) put16(0x380F00 + 2 * i, static_cast<std::uint16_t>(0x0500 + i));
    for (int i = 0; i < 16; ++i) put16(0x3A09E0 + 2 * i, static_cast<std::uint16_t>(0x0700 + i));
    c.put(0x381948, {kKnockedOut[0], kKnockedOut[1], kKnockedOut[2], kKnockedOut[3]});
    for (game::TextKey key = kFirstMenuKey; key <= kLastMenuKey; ++key) {
      const std::uint8_t ch = key_char(key);
      c.put(0x380000 + key_text_offset(key), {ch, static_cast<std::uint8_t>(ch + 1), 0xFF});
    }
    for (int t = 0; t < 16; ++t) {
      const int g = t + 1;
      c.put(0x3976E8 + 2 * t, {static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(t % 3)});
      put16(0x393F70 + 4 * g, kGraphicsSegment);
      put16(0x3940B0 + 4 * g, figure_tiles(g));
      put16(0x3940B2 + 4 * g, palette_source(g));
    }
    for (std::uint32_t at = 0; at < 0x10000; at += 2) {
      put16(0x3B0000 + at, static_cast<std::uint16_t>(at * 3 + 1));
    }
    return c.bytes();
  }();
  return image;
}

// The menu texts in the session's table (the battle texts loaded), at the offsets of their
// copies in the cartridge.
inline void load_menu_texts(emu::Wsc& wsc) {
  game::TextTable& table = game::Session::of(wsc).text_table;
  for (game::TextKey key = kFirstMenuKey; key <= kLastMenuKey; ++key) {
    const std::uint16_t at = key_text_offset(key);
    table.blob[at] = key_char(key);
    table.blob[at + 1] = static_cast<std::uint8_t>(key_char(key) + 1);
    table.key_offsets[key] = at;
    table.original_key_offsets[key] = at;
  }
}

// The battle screens' common state (every register distinct) with the menu texts loaded and the
// direction flag set, which the text routines clear.
inline void common_state(emu::Wsc& wsc) {
  screens::common_state(wsc);
  load_menu_texts(wsc);
  wsc.cpu.flags = static_cast<std::uint16_t>(wsc.cpu.flags | emu::V30MZ::kDF);
}

// The translated routines the menus call, by ROM address: the library's tiles, windows,
// palettes, digits and type lookup, the battle records' helpers, the name builder and the
// status line.
inline const std::vector<std::uint32_t>& menu_callees() {
  static const std::vector<std::uint32_t> addresses = {
      0x34028E, 0x340369, 0x340503, 0x340582, 0x340B73, 0x34129A, 0x34CB44,
      0x362936, 0x364083, 0x364D87, 0x36507D, 0x3650FB, 0x3656A6};
  return addresses;
}

// A comparison case of the registered routine at `address` from the common state and `setup`.
inline DiffCase menu_case(std::uint32_t address, std::function<void(emu::Wsc&)> setup) {
  DiffCase c = registered_case(address);
  c.rom = case_cartridge(menu_rom());
  for (const std::uint32_t callee : menu_callees()) c.callees.push_back(registered_row(callee));
  c.setup = [setup = std::move(setup)](emu::Wsc& wsc) {
    common_state(wsc);
    if (setup) setup(wsc);
  };
  return c;
}

// A rig on the menu cartridge in the common state, for the golden checks that call bodies.
struct MenuRig {
  GameRig rig{menu_rom()};
  MenuRig() { common_state(rig.wsc()); }
  emu::Wsc& wsc() { return rig.wsc(); }
  game::Machine machine() { return rig.machine(); }
  std::uint16_t ram16(std::uint16_t at) const { return rig.ram16(at); }
  // The cell word of screen s at (column, row).
  std::uint16_t cell(int screen, int column, int row) const {
    return rig.ram16(static_cast<std::uint16_t>(0x1000 + 0x800 * screen + 64 * row + 2 * column));
  }
};

// Party member k present with HP `hp`, status `status`, its stats equal to the member's own.
inline void put_member(emu::Wsc& wsc, int k, std::uint16_t hp, std::uint8_t status = 0) {
  w::put_actor(wsc, k, {.status = status, .hp = hp, .max_hp = 999});
  wsc.ram[0xD000 + 31 * k] = 0;
  for (int i = 0; i < 3; ++i) {
    wsc.ram[0xD71A + 32 * k + 7 + i] = static_cast<std::uint8_t>(40 + i);
    wsc.ram[0xD000 + 31 * k + 11 + i] = static_cast<std::uint8_t>(40 + i);
  }
}

}  // namespace tamrok::test::menus
