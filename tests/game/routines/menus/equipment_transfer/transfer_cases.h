// The equipment transfer panel's world, shared by its comparisons: the stand-in cartridge, the
// panel's routines, its callees, its texts and key presses.

#pragma once

#include <cstdint>
#include <vector>

#include "game/rig/game_rig.h"
#include "game/routines/menus/field_menu/field_menu_cases.h"
#include "game/text/text_keys.h"

namespace tamrok::test::transfer {

constexpr std::uint32_t kFirstPanel = 0x343CBE;
constexpr std::uint32_t kSecondPanel = 0x343EC3;
constexpr std::uint32_t kApply = 0x3440C4;
constexpr std::uint32_t kAuto = 0x34417B;
constexpr std::uint32_t kError = 0x3442A8;

inline const std::vector<std::uint8_t>& transfer_rom() {
  static const std::vector<std::uint8_t> assembled = load_cartridge("equipment_transfer_standins");
  return assembled;
}

// The panel's callees (its own routines aside).
inline std::vector<std::uint32_t> transfer_callees() {
  return {0x340009, 0x34005C, 0x3402BC, 0x34075B, 0x34078A, 0x34091D, 0x34300E, 0x3442D3, 0x3442F7,
          0x344371, 0x34437E, 0x34456C, 0x3445E2, 0x344633, 0x344706, 0x34472F, 0x344A62, 0x344A74,
          0x344A86, 0x344A9F, 0x3481E2, 0x34822A, 0x348262, 0x348518, 0x3DD434};
}

// The edit screen's texts (as the equipment tests give them) and the refusal line.
inline void load_panel_texts(emu::Wsc& wsc) {
  using namespace game::text_keys;
  for (int k = 0; k < 10; ++k) {
    std::vector<std::uint8_t> line(9, static_cast<std::uint8_t>(0x68 + k));
    line.push_back(0xFF);
    menu::load_key_text(wsc, static_cast<game::TextKey>(draw_equipment_edit_member_1 + k),
                        static_cast<std::uint16_t>(0xEA60 + 16 * k), line);
  }
  menu::load_key_text(wsc, draw_equipment_edit_screen_1, 0xEB80, {0x7D, 0x7E, 0xFF});
  menu::load_key_text(wsc, draw_equipment_inventory_1, 0xE930, {0x4B, 0x4C, 0xFF});
  menu::load_key_text(wsc, draw_equipment_inventory_2, 0xE940, {0x4D, 0x4E, 0x4F, 0xFF});
  menu::load_key_text(wsc, draw_member_equipment_rows_1, 0xE950, {0x50, 0xFF});
  menu::load_key_text(wsc, wait_equipment_transfer_error_1, 0xE800, {0x45, 0x52, 0x52, 0xFF});
}

// Each key pressed for a frame and released the next, from frame 3, four frames apart.
inline std::vector<KeyStep> presses(const std::vector<std::uint16_t>& keys) {
  std::vector<KeyStep> out;
  std::uint64_t frame = 3;
  for (const std::uint16_t k : keys) {
    out.push_back({frame, k});
    out.push_back({frame + 1, 0});
    frame += 4;
  }
  return out;
}

}  // namespace tamrok::test::transfer
