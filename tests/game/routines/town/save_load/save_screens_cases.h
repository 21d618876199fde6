#pragma once

// Shared set-up of the save and load screens' comparisons against their stand-ins
// (tests/cartridges/routines/town/save_screens_standins.asm): the stand-in cartridge, battery
// saves written as the game writes them, and a case with every text of the screens at the
// stand-ins' own offsets, so that the natives draw them (a body declines without its texts).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "game/data/save_slots.h"
#include "game/data/save_sram.h"
#include "game/rig/differential.h"
#include "game/routines/menus/menu_cases/menu_cases.h"
#include "support/cartridge_image.h"

namespace tamrok::test::save_screens {

inline constexpr std::uint64_t kBatteryRam = 0x10000;
// The stand-in's texts, 0x10 apart in key order: the question bar's, the saved message's, the
// panels', the screens' titles and the load prompt's.
inline constexpr std::uint16_t kTexts = 0xE000;
inline constexpr std::uint16_t kMessageTexts = 0xE050;
inline constexpr std::uint16_t kPanelTexts = 0xE100;
inline constexpr std::uint16_t kScreenTexts = 0xE200;
inline constexpr std::uint16_t kPromptTexts = 0xE300;
inline constexpr game::TextKey kScreenKeys[] = {
    game::text_keys::draw_save_menu_1,        game::text_keys::draw_save_menu_2,
    game::text_keys::draw_save_menu_3,        game::text_keys::draw_load_menu_screen_1,
    game::text_keys::draw_load_menu_screen_2, game::text_keys::draw_load_menu_screen_3};
inline constexpr game::TextKey kPanelKeys[] = {
    game::text_keys::draw_save_slot_summary_1, game::text_keys::draw_save_slot_summary_2,
    game::text_keys::save_slot_label_3,        game::text_keys::draw_save_slot_summary_3,
    game::text_keys::draw_save_slot_summary_4, game::text_keys::draw_save_slot_summary_5,
    game::text_keys::draw_save_slot_summary_6, game::text_keys::draw_save_slot_summary_7,
    game::text_keys::draw_save_slot_summary_8};

inline const std::vector<std::uint8_t>& standin_rom() {
  static const std::vector<std::uint8_t> assembled = load_cartridge("save_screens_standins");
  return assembled;
}

// A save as the game keeps it in a slot: the payload's bytes follow `slot`, member m's status is
// `statuses[m]`, the leader `leader`, then the play time, `byte_e4` and the ending mark.
struct Save {
  std::uint8_t leader = 0;
  std::vector<std::uint8_t> statuses = {0, 0, 0, 0};
  std::uint32_t frames = 0x01020304;
  std::uint8_t ending = 0;
  std::uint8_t finished = 0x74;  // `byte_e4`
};

// `save` in battery slot `slot`, main and backup record.
inline void battery_save(emu::Wsc& wsc, int slot, const Save& save) {
  std::vector<std::uint8_t> payload(game::kSavePayloadBytes);
  for (std::size_t i = 0; i < payload.size(); ++i) {
    payload[i] = static_cast<std::uint8_t>(i * 5 + slot);
  }
  for (std::size_t m = 0; m < 4; ++m) payload[31 * m] = save.statuses[m];
  payload[0xE3] = save.leader;
  payload[0xE4] = save.finished;
  payload[0xE5] = save.ending;
  for (int i = 0; i < 4; ++i) payload[0xDF + i] = static_cast<std::uint8_t>(save.frames >> (8 * i));
  const std::vector<std::uint8_t> record = game::make_save_record(payload);
  for (const std::uint16_t base : {game::kSramPrimary, game::kSramBackup}) {
    const std::size_t at = base + static_cast<std::size_t>(game::kSramRecordStride) * slot;
    std::copy(record.begin(), record.end(), wsc.sram.begin() + static_cast<std::ptrdiff_t>(at));
  }
}

inline void battery_save(emu::Wsc& wsc, int slot, std::uint8_t leader,
                         const std::vector<std::uint8_t>& statuses,
                         std::uint32_t frames = 0x01020304, std::uint8_t ending = 0) {
  battery_save(wsc, slot, Save{leader, statuses, frames, ending});
}

// Every text the screens draw, at the stand-in's offsets.
inline void load_texts(emu::Wsc& wsc) {
  for (int k = 0; k < 5; ++k) {
    menu::load_key_text(
        wsc, static_cast<game::TextKey>(game::text_keys::draw_save_confirmation_1 + k),
        static_cast<std::uint16_t>(kTexts + 0x10 * k), {static_cast<std::uint8_t>(0x41 + k), 0xFF});
  }
  menu::load_key_text(wsc, game::text_keys::wait_save_confirmation_1, kMessageTexts, {0x48, 0xFF});
  menu::load_key_text(wsc, game::text_keys::wait_save_confirmation_2, kMessageTexts + 0x10,
                      {0x49, 0xFF});
  for (int i = 0; i < 9; ++i) {
    menu::load_key_text(
        wsc, kPanelKeys[i], static_cast<std::uint16_t>(kPanelTexts + 0x10 * i),
        {static_cast<std::uint8_t>(0x50 + i), static_cast<std::uint8_t>(0x60 + i), 0xFF});
  }
  for (int i = 0; i < 6; ++i) {
    menu::load_key_text(wsc, kScreenKeys[i], static_cast<std::uint16_t>(kScreenTexts + 0x10 * i),
                        {static_cast<std::uint8_t>(0x70 + i), 0xFF});
  }
  for (int i = 0; i < 9; ++i) {
    menu::load_key_text(
        wsc, static_cast<game::TextKey>(game::text_keys::draw_load_slot_prompt_1 + i),
        static_cast<std::uint16_t>(kPromptTexts + 0x10 * i),
        {static_cast<std::uint8_t>(0x30 + i), static_cast<std::uint8_t>(0x38 + i), 0xFF});
  }
}

// The routine at `address` against its stand-in, `callees` installed on both sides, the texts
// loaded and registers that differ from each other, then `setup`.
inline DiffCase screens_case(std::uint32_t address, std::vector<std::uint32_t> callees,
                             std::function<void(emu::Wsc&)> setup) {
  DiffCase c = menu::menu_case(address, std::move(callees),
                               [setup = std::move(setup)](emu::Wsc& wsc) {
                                 load_texts(wsc);
                                 wsc.cpu.ax = 0x1357;
                                 wsc.cpu.cx = 0x2468;
                                 wsc.cpu.dx = 0x0304;
                                 wsc.cpu.si = 0x1111;
                                 wsc.cpu.di = 0x2222;
                                 wsc.cpu.bp = 0x3333;
                                 setup(wsc);
                               });
  c.rom = case_cartridge(standin_rom());
  c.sram_size = kBatteryRam;
  return c;
}

}  // namespace tamrok::test::save_screens
