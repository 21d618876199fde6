#pragma once

// Differential cases of the key items and the field item effects against their stand-ins
// (tests/cartridges/routines/menus/field_items_standins.asm), or the game's own code with
// TAMROK_TEST_ROM: the field's machine state with a party, the VBlank handler of the stand-in
// cartridge, the routine entered as its row returns, and the translated routines they call
// installed on both sides.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "game/routines/field/field_map/field_map_cases.h"

namespace tamrok::test::field_items {

inline const std::vector<std::uint8_t>& standin_rom() {
  static const std::vector<std::uint8_t> assembled = load_cartridge("field_items_standins");
  return assembled;
}

// The translated routines the effects and key items call.
inline constexpr std::uint32_t kCallees[] = {
    0x340000,  // wait_frames
    0x340009,  // wait_vblank
    0x3401D7,  // random_range
    0x340607,  // darken_palette_step
    0x34078A,  // dma_palettes
    0x348526,  // play_menu_sound_preserving_registers
    0x357D76,  // find_party_item
    0x357E03,  // read_packed_progress
    0x357E1E,  // write_packed_progress
    0x35BC21,  // build_field_distortion
    0x35BC4D,  // irq_destination_warp
    0x3DD434,  // play_sound_effect
};

// A party of four: statuses, HP, hearts and growth bits, stats and magic vary by member.
inline void party(emu::Wsc& wsc) {
  for (int t = 0; t < 4; ++t) {
    const auto at = static_cast<std::uint16_t>(0xD000 + 31 * t);
    for (std::uint16_t k = 0; k < 31; ++k) {
      wsc.ram[at + k] = static_cast<std::uint8_t>(0x11 * t + 7 * k);
    }
    wsc.ram[at] = 0;
    wsc.ram[at + 6] = static_cast<std::uint8_t>(40 + t);
    wsc.ram[at + 7] = 0;
    wsc.ram[at + 8] = static_cast<std::uint8_t>(200 + t);
    wsc.ram[at + 9] = 0;
    wsc.ram[at + 10] = static_cast<std::uint8_t>(0x83 + t);
  }
  for (std::uint16_t at = 0xD07C; at < 0xD0A6; ++at) wsc.ram[at] = 0xFF;
}

// The field's interrupts as the game has them: VBlank through the stand-in's handler.
inline void interrupts(emu::Wsc& wsc) {
  field_map::route_field_vblank(wsc);
  wsc.cpu.flags = static_cast<std::uint16_t>(wsc.cpu.flags | emu::V30MZ::kIF);
}

// The routine at `address` from the field with a party, then `setup`; run frame by frame with
// interrupts at frame starts; every flag compared but those the routine's own entry in
// tests/game/rig/undefined_flags.inc leaves open.
inline DiffCase item_case(std::uint32_t address, std::function<void(emu::Wsc&)> setup,
                          std::vector<ExpectedHook> hooks = {}) {
  DiffCase c = field_map::field_case(
      address,
      [setup = std::move(setup)](emu::Wsc& wsc) {
        party(wsc);
        interrupts(wsc);
        if (setup) setup(wsc);
      },
      standin_rom());
  for (const std::uint32_t callee : kCallees) c.callees.push_back(field_map::row_at(callee));
  c.frame_waits = true;
  c.interrupts_at_frames = true;
  c.frame_budget = 200;
  c.hooks = std::move(hooks);
  return c;
}

}  // namespace tamrok::test::field_items
