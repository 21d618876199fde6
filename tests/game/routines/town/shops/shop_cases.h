#pragma once

// Shared set-up of the shops' tests: the stand-in cartridge (or the game's own with
// TAMROK_TEST_ROM), the routines installed on both sides of a differential case, the shops' texts
// and a shop's work RAM and party.

#include <cstdint>
#include <functional>
#include <iterator>
#include <utility>
#include <vector>

#include "game/routines/menus/party/routines.h"
#include "game/routines/town/services/town_cases.h"

namespace tamrok::test::shops {

inline const std::vector<std::uint8_t>& standin_rom() {
  static const std::vector<std::uint8_t> assembled = load_cartridge("shops_standins");
  return assembled;
}

// The shops' routines, installed as callees of each other's cases.
inline constexpr std::uint32_t kShopRoutines[] = {0x349C62, 0x34A83E, 0x34A854, 0x34A865, 0x34A8C5,
                                                  0x34A8EC, 0x34A913, 0x34A938, 0x34A961, 0x34A992,
                                                  0x34A9B7, 0x34AC44, 0x34AC88, 0x34ACD6, 0x34ACED};

// What the shops' stand-ins call: the system library, the frozen field display and the shops'
// other routines.
inline std::vector<std::uint32_t> callees(std::uint32_t address) {
  std::vector<std::uint32_t> out(std::begin(town::kInnLibrary), std::end(town::kInnLibrary));
  out.push_back(0x348518);  // trigger_sound_effect
  out.push_back(0x3402BC);  // fill_screen_rect
  out.push_back(0x34437E);  // replace_equipment_stats
  out.push_back(0x34928F);  // draw_inn_member_summary
  for (const std::uint32_t a : {0x347C51u, 0x347C67u, 0x347CA9u, 0x347CCDu, 0x347CF3u}) {
    out.push_back(a);  // draw_item_entry and its parts
  }
  out.push_back(0x3490CD);  // save_field_display_for_menu
  out.push_back(0x349195);  // restore_saved_menu_buffers
  for (const std::uint32_t a : kShopRoutines) {
    if (a != address) out.push_back(a);
  }
  return out;
}

// Keys 196-223 at the stand-in's own offsets, 16 bytes apart from 0xF000, each two letters.
inline void load_shop_texts(emu::Wsc& wsc) {
  for (int key = 196; key <= 223; ++key) {
    const int i = key - 196;
    menu::load_key_text(
        wsc, static_cast<game::TextKey>(key), static_cast<std::uint16_t>(0xF000 + 0x10 * i),
        {static_cast<std::uint8_t>(0x50 + i), static_cast<std::uint8_t>(0x20 + i), 0xFF});
  }
}

// A party of three (member 2 absent) with `gold`, a field of 9 sprites, an inventory holding
// items 0x10-0x13 in slots 0-3 (slot 4 empty), and the shop's texts.
inline void shop(emu::Wsc& wsc, std::uint32_t gold) {
  for (std::uint16_t at = 0xDF80; at < 0xDFA0; ++at) wsc.ram[at] = 0;
  for (int i = 0; i < 4; ++i) {
    const std::uint16_t at = game::member_record(i);
    for (int b = 0; b < 31; ++b) wsc.ram[at + b] = static_cast<std::uint8_t>(0x11 * i + b);
    wsc.ram[at] = i == 2 ? 0xFF : 0;
    for (int e = 0; e < 8; ++e) {
      wsc.ram[at + 15 + 2 * e] = 0xFF;
      wsc.ram[at + 16 + 2 * e] = 0xFF;
    }
  }
  for (int s = 0; s < 8; ++s) {
    wsc.ram[0xD07C + 2 * s] = static_cast<std::uint8_t>(s < 4 ? 0x10 + s : 0xFF);
    wsc.ram[0xD07D + 2 * s] = static_cast<std::uint8_t>(s < 4 ? 20 + s : 0xFF);
  }
  for (int k = 0; k < 4; ++k) wsc.ram[0xD0A2 + k] = static_cast<std::uint8_t>(gold >> (8 * k));
  for (int i = 0; i < 16; ++i) wsc.ram[0xD5AE + 20 * i] = 0xFF;
  wsc.ram[0xD850] = 9;
  wsc.ram[0x014A] = 0xC8;
  wsc.ram[0x014B] = 0x2C;
  wsc.out8(0x06, 9);
  town::load_inn_texts(wsc);
  load_shop_texts(wsc);
}

// Keys `key` pressed `times` times from frame 4 on, three frames apart, then `last`.
inline std::vector<KeyStep> presses(std::uint16_t key, int times, std::uint16_t last = 0) {
  std::vector<KeyStep> out;
  std::uint64_t frame = 4;
  for (int i = 0; i < times; ++i, frame += 3) {
    out.push_back({frame, key});
    out.push_back({frame + 1, 0});
  }
  if (last != 0) {
    out.push_back({frame, last});
    out.push_back({frame + 1, 0});
  }
  return out;
}

// The routine at `address` against its stand-in (see town::town_case).
inline DiffCase shop_case(std::uint32_t address, bool waits, std::function<void(emu::Wsc&)> setup,
                          std::vector<ExpectedHook> hooks = {}) {
  DiffCase c =
      town::town_case(address, waits, callees(address), std::move(setup), std::move(hooks));
  c.rom = case_cartridge(standin_rom());
  return c;
}

}  // namespace tamrok::test::shops
