#pragma once

// The item use tests' cartridge, rows and party.

#include <cstdint>
#include <vector>

#include "game/routines/menus/slot_actions/item_menu_cases.h"

namespace tamrok::test::item_use {

inline constexpr std::uint32_t kSelectInventoryRefill = 0x34248A;
inline constexpr std::uint32_t kSelectInventoryDestination = 0x342576;
inline constexpr std::uint32_t kUseInventoryDestination = 0x34263B;
inline constexpr std::uint32_t kSelectInventoryTarget = 0x3426B9;
inline constexpr std::uint32_t kUseInventoryItem = 0x342761;
inline constexpr std::uint32_t kSelectEquipmentRefill = 0x343286;
inline constexpr std::uint32_t kSelectEquipmentDestination = 0x3433FF;
inline constexpr std::uint32_t kUseEquipmentDestination = 0x3434C4;
inline constexpr std::uint32_t kSelectEquipmentTarget = 0x3434E7;
inline constexpr std::uint32_t kUseEquipmentItem = 0x343586;
inline constexpr std::uint32_t kTravelItem = 0x35BDEF;

// Recorders of the stand-in.
inline constexpr std::uint16_t kUnusableCalls = 0xC924;

inline const std::vector<std::uint8_t>& rom() {
  static const std::vector<std::uint8_t> assembled = load_cartridge("item_use_standins");
  return assembled;
}

// Every item use routine, `first` first (the routine run), and the travel item of bank 0x35.
inline std::vector<game::Routine> rows(std::uint32_t first) {
  std::vector<game::Routine> out{menu::row_at(first)};
  for (const std::uint32_t a :
       {kSelectInventoryRefill, kSelectInventoryDestination, kUseInventoryDestination,
        kSelectInventoryTarget, kUseInventoryItem, kSelectEquipmentRefill,
        kSelectEquipmentDestination, kUseEquipmentDestination, kSelectEquipmentTarget,
        kUseEquipmentItem}) {
    if (a != first) out.push_back(menu::row_at(a));
  }
  return out;
}

// A party of members 0, 1 and 3 (slot 2 empty); member 1's list holds `list`.
inline void party(emu::Wsc& wsc) {
  for (int n = 0; n < 4; ++n) {
    const auto base = static_cast<std::uint16_t>(0xD000 + 31 * n);
    for (int i = 0; i < 31; ++i) wsc.ram[base + i] = 0;
    wsc.ram[base] = n == 2 ? 0xFF : 0;
    wsc.ram[base + 6] = 50;  // hp
    wsc.ram[base + 8] = 90;  // hp_max
    for (int i = 0; i < 8; ++i) {
      wsc.ram[base + 15 + 2 * i] = 0xFF;
      wsc.ram[base + 16 + 2 * i] = 0xFF;
    }
  }
  item_menu::put_items(wsc, item_menu::kInventory,
                       {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {10, 2}, {0xFF, 0xFF}, {7, 0}});
}

}  // namespace tamrok::test::item_use
