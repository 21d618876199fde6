#pragma once

// Shared set-up of the tests of the field menu's item screens (slot actions, item use,
// equipment items): a stand-in cartridge of theirs (or the game's own with TAMROK_TEST_ROM),
// the translated routines the stand-ins call, a differential case run frame by frame, and a run
// of the natives alone to completion. The machine state, the texts and the VBlank interrupt are
// the field menu's (field_menu_cases.h).

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/hook_recorder.h"
#include "game/routines/menus/field_menu/field_menu_cases.h"

namespace tamrok::test::item_menu {

// What the stand-ins' recorders note (RAM).
inline constexpr std::uint16_t kHandlerIndex = 0xC900;  // the item use handler run
inline constexpr std::uint16_t kHandlerCalls = 0xC901;
inline constexpr std::uint16_t kNoEffect = 0xC902;  // nonzero: the handlers refuse (CF = 1)

inline constexpr std::uint16_t kUnusableText = 0xEE80;  // the unusable-item line

inline constexpr std::uint16_t kInventory = 0xD07C;
inline constexpr std::uint16_t kKeyItems = 0xD08C;

// The translated routines the stand-ins call, installed on both sides.
inline std::vector<std::uint32_t> callees() {
  std::vector<std::uint32_t> out = field_menu::library_callees();
  const std::uint32_t more[] = {
      0x347D06,  // draw_text_n_white
      0x3481E2,  // show_secondary_menu_cursor
      0x348206,  // show_refill_menu_cursor
      0x348246,  // hide_primary_menu_cursor
      0x348262,  // draw_menu_selection_description
      0x3428E4,  // draw_class_or_gender_cursor
      0x3428C2,  // swap_item_records
      0x3428D9,  // erase_item_record
      0x3421E3,  // select_direction_destination
      0x34229A,  // accept_direction_choice
      0x342524,  // refill_inventory_item
      0x342652,  // draw_tower_destination
      0x342698,  // draw_tower_destination_number
      0x342878,  // draw_item_error_tiles
      0x342941,  // draw_refill_target_cursor
      0x342978,  // draw_item_target_cursor
      0x3429A7,  // draw_item_targets
      0x342BFC,  // draw_inventory_items
      0x343688,  // draw_equipment_refill_cursor
      0x3436E2,  // draw_equipment_action_cursor
      0x343749,  // draw_equipment_review_screen
      0x343A93,  // draw_equipment_left_marker
      0x343AB1,  // draw_equipment_right_marker
      0x343ACF,  // draw_refill_inventory
      0x343B1F,  // draw_refill_instructions
      0x343B32,  // draw_tower_instructions
      0x343B45,  // select_next_equipment_member
      0x343B76,  // select_previous_equipment_member
      0x343B07,  // draw_item_entry_rows
      0x34300E,  // find_last_party_member
      0x34437E,  // replace_equipment_stats
      0x344706,  // select_next_party_member
      0x34472F,  // select_previous_party_member
      0x3485B8,  // apply_selected_item_effect
  };
  out.insert(out.end(), std::begin(more), std::end(more));
  return out;
}

// The field menu's state and texts, the unusable-item line, then `setup`.
inline void base_state(emu::Wsc& wsc, const std::function<void(emu::Wsc&)>& setup) {
  field_menu::base_state(wsc, [&](emu::Wsc& w) {
    menu::load_key_text(w, game::text_keys::wait_unusable_item_message_1, kUnusableText,
                        {0x55, 0x4E, 0xFF});
    // Every other text a drawer of these screens may show: two letters each.
    game::TextTable& table = game::Session::of(w).text_table;
    for (std::size_t key = 0; key < game::kTextKeyCount; ++key) {
      if (table.key_offsets[key] >= 0) continue;
      menu::load_key_text(w, static_cast<game::TextKey>(key),
                          static_cast<std::uint16_t>(0x9000 + 4 * key),
                          {static_cast<std::uint8_t>(0x40 + key % 32), 0x41, 0xFF});
    }
    if (setup) setup(w);
  });
}

// A case of the registered routine at `address` on `rom`, frame by frame with `keys`.
inline DiffCase frame_case(const std::vector<std::uint8_t>& rom, std::uint32_t address,
                           std::function<void(emu::Wsc&)> setup, std::vector<KeyStep> keys = {}) {
  DiffCase c =
      menu::menu_case(address, callees(), [setup](emu::Wsc& wsc) { base_state(wsc, setup); });
  c.rom = case_cartridge(rom);
  c.frame_waits = true;
  c.interrupts_at_frames = true;
  c.frame_budget = 200;
  c.keys = std::move(keys);
  return c;
}

// Keys pressed on `frame` and let go on the next.
inline std::vector<KeyStep> press(std::uint64_t frame, std::uint16_t keys) {
  return {{frame, keys}, {frame + 1, 0}};
}
inline std::vector<KeyStep> presses(
    std::initializer_list<std::pair<std::uint64_t, std::uint16_t>> list) {
  std::vector<KeyStep> out;
  for (const auto& [frame, keys] : list) {
    out.push_back({frame, keys});
    out.push_back({frame + 1, 0});
  }
  return out;
}

// The natives alone: `rows` (the routine's first) and the callees installed, the routine
// called from the stand-in's caller, run frame by frame until it returns.
struct NativeRun {
  GameRig rig;
  HookRecorder hooks{rig.session(), true};
  int frames = 0;
  std::vector<game::hooks::Subscription> subscriptions;  // the host's answers for the run

  NativeRun(const std::vector<std::uint8_t>& rom, std::vector<game::Routine> rows,
            const std::function<void(emu::Wsc&)>& setup, std::vector<KeyStep> keys = {},
            const std::function<void(NativeRun&)>& before = {})
      : rig(rom) {
    if (before) before(*this);
    for (const std::uint32_t callee : callees()) rows.push_back(menu::row_at(callee));
    rig.install(std::span<const game::Routine>(rows.data(), rows.size()));
    emu::Wsc& wsc = rig.wsc();
    base_state(wsc, setup);
    wsc.ram[0x3E00] = 0;
    wsc.ram[0x3E02] = static_cast<std::uint8_t>(rows.front().address);
    wsc.ram[0x3E03] = static_cast<std::uint8_t>(rows.front().address >> 8);
    const bool near = rows.front().near_return == 1;
    wsc.ram[0x3E04] = wsc.ram[0x3E02];
    wsc.ram[0x3E05] = wsc.ram[0x3E03];
    wsc.ram[0x3E06] = 0x00;
    wsc.ram[0x3E07] = 0x40;
    wsc.cpu.cs = 0x4000;
    wsc.cpu.ip = near ? 0xF800 : 0xF810;
    rig.script_keys(std::move(keys));
    while (rig.ram8(0x3E00) == 0 && frames < 300) {
      rig.run_frames(1);
      ++frames;
    }
  }
  bool returned() const { return rig.ram8(0x3E00) == 1; }
  emu::V30MZ& cpu() { return rig.cpu(); }
  bool carry() { return (rig.cpu().flags & emu::V30MZ::kCF) != 0; }
  std::uint8_t ram(std::uint16_t address) const { return rig.ram8(address); }
  std::uint16_t ram16(std::uint16_t address) const { return rig.ram16(address); }
  // The events of `event` fired, as "{a, b, c}" joined.
  std::string events(game::hooks::Event event) const {
    std::string out;
    for (const auto& r : hooks.events(event)) {
      out += "{" + std::to_string(r.args.a) + "," + std::to_string(r.args.b) + "," +
             std::to_string(r.args.c) + "}";
    }
    return out;
  }
};

// Writes the item records {id, uses} from `address` on.
inline void put_items(emu::Wsc& wsc, std::uint16_t address,
                      std::initializer_list<std::pair<std::uint8_t, std::uint8_t>> items) {
  for (const auto& [id, uses] : items) {
    wsc.ram[address++] = id;
    wsc.ram[address++] = uses;
  }
}

}  // namespace tamrok::test::item_menu
