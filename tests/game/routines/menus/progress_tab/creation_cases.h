#pragma once

// Shared set-up of the creation browser's tests: the stand-in cartridge (or the game's own with
// TAMROK_TEST_ROM), the browser's texts at the stand-ins' offsets, the grid position and the
// unlocked types, and a differential case with the translated routines the stand-ins call.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "game/routines/menus/menu_cases/menu_cases.h"

namespace tamrok::test::creation {

inline constexpr std::uint16_t kColumn = 0xD843;
inline constexpr std::uint16_t kRow = 0xD844;
inline constexpr std::uint16_t kSlot = 0xD845;
inline constexpr std::uint16_t kPage = 0xD852;
inline constexpr std::uint16_t kEventFlags = 0xD0EC;
inline constexpr std::uint16_t kTemplate = 0xD8FE;
inline constexpr std::uint16_t kDescriptionCopy = 0xD80F;
inline constexpr std::uint16_t kIrqVblank = 0x0F00;  // in the stand-ins' bank 0x34

// What the stand-ins call by address: the system library, the creation type index, the
// flag-gated icon and flag test, the growth review and its cursors; installed on both sides.
inline constexpr std::uint32_t kCallees[] = {
    0x340009,  // wait_vblank
    0x34005C,  // read_keypad
    0x34028E,  // copy_tiles
    0x3402BC,  // fill_screen_rect
    0x34032D,  // draw_tilemap
    0x340503,  // draw_window
    0x340582,  // copy_palettes
    0x34075B,  // dma_sprite_table
    0x34078A,  // dma_palettes
    0x340839,  // set_sprite_16x16
    0x34091D,  // draw_text
    0x34129A,  // char_type_to_gfx_index
    0x3412F6,  // lookup_name_record
    0x343B07,  // draw_item_entry_rows
    0x3453D3,  // run_growth_review_menu
    0x3454F0,  // draw_class_review_cursor
    0x345546,  // draw_growth_review_cursor
    0x345C82,  // creation_type_index
    0x345DB0,  // draw_flag_gated_icon
    0x345F29,  // test_event_flag
    0x345FC1,  // draw_masked_character_tilemap
    0x347D06,  // draw_text_n_white
    0x347D78,  // draw_bcd_number
    0x347EBE,  // decimal_to_bcd_clamped
    0x347F06,  // copy_bytes_terminated
    0x348518,  // trigger_sound_effect
};

inline std::vector<std::uint8_t> standin_rom() {
  static const std::vector<std::uint8_t> assembled = load_cartridge("progress_tab_standins");
  return cartridge_copy(assembled);
}

// Keys 65-90 (the race screen, the detail screen and the previews) at the stand-ins' own offsets
// 0xE000 + 16 * (key - 65), two letters each.
inline void load_texts(emu::Wsc& wsc) {
  for (int key = 65; key <= 90; ++key) {
    const int i = key - 65;
    menu::load_key_text(
        wsc, static_cast<game::TextKey>(key), static_cast<std::uint16_t>(0xE000 + 16 * i),
        {static_cast<std::uint8_t>(0x40 + i), static_cast<std::uint8_t>(0x60 + i), 0xFF});
  }
}

// Where the grid's cursor stands and which types are unlocked.
struct Grid {
  int page = 0;
  int row = 0;
  int column = 0;
  std::vector<int> unlocked;

  void apply(emu::Wsc& wsc) const {
    wsc.ram[kPage] = static_cast<std::uint8_t>(page);
    wsc.ram[kRow] = static_cast<std::uint8_t>(row);
    wsc.ram[kColumn] = static_cast<std::uint8_t>(column);
    for (int i = 0; i < 19; ++i) wsc.ram[kEventFlags + i] = 0;
    for (const int type : unlocked) {
      wsc.ram[kEventFlags + type / 8] |= static_cast<std::uint8_t>(0x80 >> (type % 8));
    }
  }
};

// VBlank through the stand-ins' counting handler, interrupts on.
inline void interrupts(emu::Wsc& wsc) {
  route_vblank_interrupt(wsc, 0x340000 | kIrqVblank, 0x20);
  wsc.cpu.flags = static_cast<std::uint16_t>(wsc.cpu.flags | emu::V30MZ::kIF);
}

// The routine at `address` against its stand-in from the grid position `grid`, with the texts
// loaded and distinct register values, then `setup`; every flag compared.
inline DiffCase creation_case(std::uint32_t address, const Grid& grid,
                              std::function<void(emu::Wsc&)> setup = {}) {
  std::vector<std::uint32_t> callees;
  for (const std::uint32_t callee : kCallees) {
    if (callee != address) callees.push_back(callee);
  }
  DiffCase c = menu::menu_case(address, std::move(callees), [grid, setup](emu::Wsc& wsc) {
    load_texts(wsc);
    grid.apply(wsc);
    wsc.cpu.ax = 0x1234;
    wsc.cpu.bx = 0x5152;
    wsc.cpu.cx = 0x7777;
    wsc.cpu.dx = 0x0708;
    wsc.cpu.si = 0x4010;
    wsc.cpu.di = 0x4321;
    wsc.cpu.bp = 0x2468;
    wsc.cpu.es = 0x0100;
    wsc.cpu.ds = 0x0200;
    if (setup) setup(wsc);
  });
  c.rom = case_cartridge(standin_rom());
  return c;
}

// A machine on the stand-in cartridge with every translated routine installed, the texts loaded
// and the grid set, about to near-call a routine of bank 0x34 from the stand-ins' caller.
struct Run {
  static constexpr std::uint16_t kDone = 0x3000;
  static constexpr std::uint16_t kTarget = 0x3002;
  GameRig rig{standin_rom()};

  Run(const Grid& grid, std::uint16_t routine) {
    rig.install(game::all_routines());
    emu::Wsc& wsc = rig.wsc();
    wsc.out8(0x60, 0x80);
    rig.start_at(0x4000, 0xDF00);
    load_texts(wsc);
    grid.apply(wsc);
    interrupts(wsc);
    rig.set_ram16(kTarget, routine);
  }
  ::testing::AssertionResult finish(const std::string& what, int frames = 10) {
    return rig.run_until([&] { return rig.ram8(kDone) == 1; }, frames, what);
  }
  // The cell of screen map `screen` at `row`, `column`.
  std::uint16_t cell(int screen, int row, int column) const {
    return rig.ram16(static_cast<std::uint16_t>(0x1000 + screen * 0x800 + row * 64 + column * 2));
  }
};

}  // namespace tamrok::test::creation
