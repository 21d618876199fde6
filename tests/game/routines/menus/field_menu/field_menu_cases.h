#pragma once

// Shared set-up of the field menu's tests: the stand-in cartridge (or the game's own with
// TAMROK_TEST_ROM), the VBlank interrupt the frame waits need, the texts the routines show, a
// differential case run frame by frame, and a run of the natives alone to completion.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/hook_recorder.h"
#include "game/routines/menus/cursors/routines.h"
#include "game/routines/menus/field_menu/routines.h"
#include "game/routines/menus/menu_cases/menu_cases.h"
#include "game/routines/menus/party/routines.h"

namespace tamrok::test::field_menu {

inline constexpr std::uint32_t kWaitVblank = 0x340009;
inline constexpr std::uint32_t kReadKeypad = 0x34005C;
inline constexpr std::uint32_t kFillScreenRect = 0x3402BC;
inline constexpr std::uint32_t kDrawWindow = 0x340503;
inline constexpr std::uint32_t kDmaSprites = 0x34075B;
inline constexpr std::uint32_t kDmaPalettes = 0x34078A;
inline constexpr std::uint32_t kSetSprite = 0x340839;
inline constexpr std::uint32_t kDrawText = 0x34091D;
inline constexpr std::uint32_t kCrystalCursor = 0x3422C2;
inline constexpr std::uint32_t kCrystalBox = 0x3422F1;
inline constexpr std::uint32_t kCrystalIcon = 0x342361;
inline constexpr std::uint32_t kHideSecondary = 0x34822A;
inline constexpr std::uint32_t kProgressNibble = 0x3484FD;
inline constexpr std::uint32_t kPlaySound = 0x3DD434;
inline constexpr std::uint32_t kFieldMenuLabel = 0x347261;
inline constexpr std::uint32_t kMenuCategories = 0x341310;
inline constexpr std::uint32_t kPrepareMenu = 0x3414C1;
inline constexpr std::uint32_t kPartyOverview = 0x341A9F;
inline constexpr std::uint32_t kPlayTime = 0x341F5A;
inline constexpr std::uint32_t kRaceCursor = 0x341A80;
inline constexpr std::uint32_t kDarkenPalettes = 0x340607;
inline constexpr std::uint32_t kWaitFrames = 0x340000;
inline constexpr std::uint32_t kIrqVblank = 0x340F00;

// What the stand-in's recorders note (RAM).
inline constexpr std::uint16_t kHandlerIndex = 0xC900;  // the item use handler run
inline constexpr std::uint16_t kHandlerCalls = 0xC901;
inline constexpr std::uint16_t kUnusableCalls = 0xC910;  // the unusable-item box
inline constexpr std::uint16_t kClearCalls = 0xC912;     // the message box cleared
inline constexpr std::uint16_t kCursorSeen = 0xC913;     // 0xD844 when the options cursor drew
inline constexpr std::uint16_t kCursorCalls = 0xC914;
inline constexpr std::uint16_t kListCalls = 0xC915;    // the member list drawn
inline constexpr std::uint16_t kWarpCrystal = 0xC916;  // AL given to the tower warp
inline constexpr std::uint16_t kWarpCalls = 0xC919;

inline constexpr std::uint16_t kMessageTexts = 0xEA00;  // message n at + 16 n: '0' + n, 'A', 'B'
inline constexpr std::uint16_t kAfterText = 0xEB00;     // 'Q', 'R'
inline constexpr std::uint16_t kLabelTexts = 0xEC00;    // field-menu label k at + 16 k

inline std::vector<std::uint8_t> field_menu_rom() {
  static const std::vector<std::uint8_t> assembled = load_cartridge("field_menu_standins");
  return cartridge_copy(assembled);
}

// The texts the routines show, at the stand-in's offsets.
inline void load_texts(emu::Wsc& wsc) {
  for (int n = 0; n < 10; ++n) {
    menu::load_key_text(wsc, static_cast<game::TextKey>(game::text_keys::menu_error_0 + n),
                        static_cast<std::uint16_t>(kMessageTexts + 16 * n),
                        {static_cast<std::uint8_t>(0x30 + n), 0x41, 0x42, 0xFF});
  }
  menu::load_key_text(wsc, game::text_keys::wait_menu_error_message_1, kAfterText,
                      {0x51, 0x52, 0xFF});
  for (int k = 0; k < 6; ++k) {
    menu::load_key_text(wsc, static_cast<game::TextKey>(game::text_keys::field_menu_label_0 + k),
                        static_cast<std::uint16_t>(kLabelTexts + 16 * k),
                        {static_cast<std::uint8_t>(0x60 + k), 0x61, 0xFF});
  }
  // The party overview and the play time of the category list.
  for (int k = 0; k < 19; ++k) {
    menu::load_key_text(wsc, static_cast<game::TextKey>(game::text_keys::draw_party_overview_1 + k),
                        static_cast<std::uint16_t>(0xED00 + 16 * k),
                        {static_cast<std::uint8_t>(0x50 + k), 0xFF});
  }
  menu::load_key_text(wsc, game::text_keys::draw_play_time_1, 0xEF00, {0x3A, 0xFF});
  // The other texts the tabs' drawers show.
  const game::TextKey others[] = {game::text_keys::run_progress_tab_1,
                                  game::text_keys::run_progress_tab_2,
                                  game::text_keys::draw_inventory_screen_1,
                                  game::text_keys::draw_inventory_screen_2,
                                  game::text_keys::draw_inventory_screen_3,
                                  game::text_keys::draw_key_items_1,
                                  game::text_keys::inventory_screen_icon,
                                  game::text_keys::draw_equipment_item_description_1,
                                  game::text_keys::draw_equipment_item_description_2,
                                  game::text_keys::draw_inventory_command_description_1,
                                  game::text_keys::draw_inventory_command_description_2,
                                  game::text_keys::draw_inventory_command_description_3,
                                  game::text_keys::draw_inventory_item_description_1,
                                  game::text_keys::draw_inventory_item_description_2,
                                  game::text_keys::draw_usable_equipment_description_1,
                                  game::text_keys::draw_usable_equipment_description_2};
  for (std::size_t i = 0; i < std::size(others); ++i) {
    menu::load_key_text(wsc, others[i], static_cast<std::uint16_t>(0xEF10 + 8 * i),
                        {static_cast<std::uint8_t>(0x40 + i), 0xFF});
  }
}

// The VBlank interrupt through the stand-in's counting handler, interrupts on.
inline void vblank_on(emu::Wsc& wsc) {
  route_vblank_interrupt(wsc, kIrqVblank);
  wsc.cpu.flags = static_cast<std::uint16_t>(wsc.cpu.flags | emu::V30MZ::kIF);
}

// The game's usual state for these routines: colour mode, DS = ES = SS = 0, a register pattern,
// the texts, the VBlank interrupt; then `setup`.
inline void base_state(emu::Wsc& wsc, const std::function<void(emu::Wsc&)>& setup) {
  wsc.out8(0x60, 0x80);
  wsc.cpu.ds = 0;
  wsc.cpu.es = 0;
  wsc.cpu.ss = 0;
  wsc.cpu.sp = 0x3800;
  wsc.cpu.ax = 0x3C3C;
  wsc.cpu.bx = 0x5152;
  wsc.cpu.cx = 0x7777;
  wsc.cpu.dx = 0x0708;
  wsc.cpu.si = 0x4010;
  wsc.cpu.di = 0x4321;
  wsc.cpu.bp = 0x2468;
  wsc.cpu.flags = 0x0002 | emu::V30MZ::kAF;
  load_texts(wsc);
  vblank_on(wsc);
  // At the start of a frame: the stand-ins' interpreted work before their first frame wait
  // (the menu's copies) then ends before the vertical blank, as the natives' does.
  wsc.restart_line_count();
  if (setup) setup(wsc);
}

// The menu's base screen as `open_party_menu` prepares it before the list runs.
inline void prepared_menu(emu::Wsc& wsc) {
  game::Machine m = game::Machine::of(wsc);
  const emu::V30MZRegisters registers = *m.regs;
  m.regs->cs = 0x4000;
  game::prepare_party_menu_entry_core(m);
  *m.regs = registers;
}

// The translated routines the stand-ins call, installed on both sides.
inline std::vector<std::uint32_t> library_callees() {
  return {kWaitVblank,     kReadKeypad,    kFillScreenRect, kDrawWindow,    kDmaSprites,
          kDmaPalettes,    kSetSprite,     kDrawText,       kCrystalCursor, kCrystalBox,
          kCrystalIcon,    kHideSecondary, kProgressNibble, kPlaySound,     kFieldMenuLabel,
          kMenuCategories, kPrepareMenu,   kPartyOverview,  kPlayTime,      kRaceCursor,
          kDarkenPalettes, kWaitFrames};
}

// A case of the registered routine at `address`, frame by frame with `keys`.
inline DiffCase frame_case(std::uint32_t address, std::function<void(emu::Wsc&)> setup,
                           std::vector<KeyStep> keys = {}) {
  DiffCase c = menu::menu_case(address, library_callees(),
                               [setup](emu::Wsc& wsc) { base_state(wsc, setup); });
  return_cartridge(std::move(c.rom));  // the menu case's image, replaced by this one
  c.rom = case_cartridge(field_menu_rom());
  c.frame_waits = true;
  c.interrupts_at_frames = true;
  c.frame_budget = 120;
  c.keys = std::move(keys);
  return c;
}

// The comparison of a routine whose scene hooks fire every frame (the category list): the
// hooks, compared last, are the only difference allowed; the tests of the natives alone check
// them.
inline void expect_same_but_hooks(const DiffCase& c) {
  const DiffResult result = run_differential(c);
  if (result.verdict == DiffResult::Verdict::different) {
    EXPECT_NE(result.message.find(": hook "), std::string::npos) << result.message;
  }
}

// The natives alone: `rows` (the routine's first) and the library installed, the routine near
// called from the stand-in's caller, run frame by frame until it returns.
struct NativeRun {
  GameRig rig{field_menu_rom()};
  HookRecorder hooks{rig.session(), false};
  int frames = 0;

  std::vector<game::hooks::Subscription> subscriptions;  // the host's answers for the run

  NativeRun(std::vector<game::Routine> rows, const std::function<void(emu::Wsc&)>& setup,
            std::vector<KeyStep> keys = {}, const std::function<void(NativeRun&)>& before = {}) {
    if (before) before(*this);
    for (const std::uint32_t callee : library_callees()) rows.push_back(menu::row_at(callee));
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
    while (rig.ram8(0x3E00) == 0 && frames < 200) {
      rig.run_frames(1);
      ++frames;
    }
  }
  bool returned() const { return rig.ram8(0x3E00) == 1; }
  emu::V30MZ& cpu() { return rig.cpu(); }
  bool carry() { return (rig.cpu().flags & emu::V30MZ::kCF) != 0; }
  std::uint8_t ram(std::uint16_t address) const { return rig.ram8(address); }
  // The low byte (character) of the cell of map `map` at row, column.
  std::uint8_t character(int map, int row, int column) const {
    return rig.ram8(static_cast<std::uint16_t>(0x1000 + map * 0x800 + row * 64 + column * 2));
  }
};

}  // namespace tamrok::test::field_menu
