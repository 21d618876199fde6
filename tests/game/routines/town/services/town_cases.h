#pragma once

// Shared set-up of the town services' tests: the stand-in cartridge (or the game's own with
// TAMROK_TEST_ROM), the VBlank handler the frame waits need, a differential case run frame by
// frame, and a machine with every translated routine that calls a routine from RAM.

#include <cstdint>
#include <functional>
#include <iterator>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/differential.h"
#include "game/rig/game_rig.h"
#include "game/rig/hook_recorder.h"
#include "game/routines/menus/menu_cases/menu_cases.h"
#include "game/routines/registry.h"
#include "game/text/text_keys.h"

namespace tamrok::test::town {

inline constexpr std::uint32_t kWaitVblank = 0x340009;
inline constexpr std::uint32_t kReadKeypad = 0x34005C;
inline constexpr std::uint32_t kSetSprite16 = 0x340839;
inline constexpr std::uint32_t kCopyWrappedView = 0x341F03;
inline constexpr std::uint32_t kFadeFieldActors = 0x350328;
inline constexpr std::uint32_t kFadePalettes16 = 0x3503BE;
inline constexpr std::uint32_t kPlaySoundEffect = 0x3DD434;
inline constexpr std::uint16_t kIrqVblank = 0x0F00;  // in the stand-ins' bank 0x34
inline constexpr std::uint16_t kCaller = 0x0600;     // a far call from RAM, then HLT

// What the inn's stand-ins call: the system library's natives, installed on both sides.
inline constexpr std::uint32_t kInnLibrary[] = {
    0x340009,  // wait_vblank
    0x34005C,  // read_keypad
    0x34028E,  // copy_tiles
    0x34032D,  // draw_tilemap
    0x340503,  // draw_window
    0x340582,  // copy_palettes
    0x34075B,  // dma_sprite_table
    0x34078A,  // dma_palettes
    0x340839,  // set_sprite_16x16
    0x34091D,  // draw_text
    0x341ECB,  // copy_screen_rectangle
    0x34129A,  // char_type_to_gfx_index
    0x347D06,  // draw_text_n_white
    0x347D78,  // draw_bcd_number
    0x347E68,  // draw_bcd_left
    0x347EBE,  // decimal_to_bcd_clamped
    0x348083,  // format_gold
    0x349545,  // wait_menu_error_message
    0x3486FC,  // draw_member_race_abbreviation
    0x34923C,  // draw_compact_member_icon
    0x34935B,  // load_compact_party_graphics
    0x350328,  // fade_field_actors_to_target
    0x3503BE,  // fade_palettes_16
    0x3DD434,  // play_sound_effect
};

// The inn's own routines, installed as callees of each other's cases.
inline constexpr std::uint32_t kInnRoutines[] = {
    0x348D57, 0x348E1A, 0x348E22, 0x348F0B, 0x348F2B, 0x34905C, 0x3490CD, 0x349195,
    0x3491F4, 0x34928F, 0x34959A, 0x3495C9, 0x349690, 0x349729, 0x34974D, 0x349809,
    0x34987A, 0x34993A, 0x349A48, 0x349B04, 0x349B2C, 0x349B50, 0x349BBA, 0x349BF1};

// The callees of the case of the inn routine at `address`: the library and the inn's other
// routines.
inline std::vector<std::uint32_t> inn_callees(std::uint32_t address) {
  std::vector<std::uint32_t> out(std::begin(kInnLibrary), std::end(kInnLibrary));
  for (const std::uint32_t a : kInnRoutines) {
    if (a != address) out.push_back(a);
  }
  return out;
}

// The services' texts at the stand-ins' own offsets (so that both sides leave SI alike): keys
// 172-178, 182-184, 185-189 and 190-195 from 0xE920, 16 bytes apart, each two letters; the
// member summary's at 0xE900.
inline void load_inn_texts(emu::Wsc& wsc) {
  using namespace game::text_keys;
  const game::TextKey keys[] = {draw_inn_screen_1,
                                draw_inn_screen_2,
                                draw_inn_screen_3,
                                draw_inn_screen_4,
                                draw_inn_screen_5,
                                draw_inn_screen_6,
                                draw_inn_screen_7,
                                clear_inn_message_1,
                                clear_inn_message_2,
                                clear_inn_message_3,
                                draw_revive_member_screen_1,
                                draw_revive_member_screen_2,
                                draw_revive_member_screen_3,
                                draw_revive_member_screen_4,
                                draw_revive_member_screen_5,
                                replace_selected_party_member_1,
                                confirm_member_replacement_1,
                                draw_recruitment_member_screen_1,
                                draw_recruitment_member_screen_2,
                                draw_member_replacement_confirmation_1,
                                draw_member_replacement_confirmation_2};
  for (int i = 0; i < 21; ++i) {
    menu::load_key_text(
        wsc, keys[i], static_cast<std::uint16_t>(0xE920 + 0x10 * i),
        {static_cast<std::uint8_t>(0x50 + i), static_cast<std::uint8_t>(0x60 + i), 0xFF});
  }
  // The refusal messages 0-9 and the line put over them once a key is pressed.
  for (int n = 0; n < 10; ++n) {
    menu::load_key_text(wsc, static_cast<game::TextKey>(menu_error_0 + n),
                        static_cast<std::uint16_t>(0xEA80 + 0x10 * n),
                        {static_cast<std::uint8_t>(0x70 + n), 0xFF});
  }
  menu::load_key_text(wsc, wait_menu_error_message_1, 0xEB20, {0x7F, 0xFF});
  menu::load_key_text(wsc, draw_inn_member_summary_1, 0xE900, {0x0E, 0x0D, 0xFF});
  menu::load_key_text(wsc, draw_inn_member_summary_2, 0xE910,
                      {0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0xFF});
}

// The refusal messages shown, in order: the numbers n of the texts (key 578 + n) each message box
// announced as it opened.
inline std::vector<int> messages_shown(const HookRecorder& hooks) {
  std::vector<int> shown;
  for (const HookRecorder::Record& r : hooks.events(game::hooks::Event::service_menu)) {
    if (r.args.a == 13 && r.args.b == 1) shown.push_back(r.args.c - game::text_keys::menu_error_0);
  }
  return shown;
}

// A key tapped every third frame from `first` to `last`: what dismisses the messages of a routine
// that reads no other keys.
inline std::vector<KeyStep> tapping(std::uint64_t first, std::uint64_t last,
                                    std::uint16_t key = emu::Wsc::kKeyA) {
  std::vector<KeyStep> steps;
  for (std::uint64_t f = first; f <= last; f += 3) {
    steps.push_back({f, key});
    steps.push_back({f + 1, 0});
  }
  return steps;
}

inline const std::vector<std::uint8_t>& standin_rom() {
  static const std::vector<std::uint8_t> assembled = load_cartridge("town_standins");
  return assembled;
}

// VBlank through the stand-ins' counting handler, interrupts on.
inline void interrupts(emu::Wsc& wsc) {
  route_vblank_interrupt(wsc, 0x340000 | kIrqVblank, 0x20);
  wsc.cpu.flags = static_cast<std::uint16_t>(wsc.cpu.flags | emu::V30MZ::kIF);
}

// The routine at `address` against its stand-in, run frame by frame with interrupts taken as a
// frame begins when it `waits`; `callees` installed on both sides; every flag
// compared.
inline DiffCase town_case(std::uint32_t address, bool waits, std::vector<std::uint32_t> callees,
                          std::function<void(emu::Wsc&)> setup,
                          std::vector<ExpectedHook> hooks = {}) {
  DiffCase c = menu::menu_case(address, std::move(callees), [setup](emu::Wsc& wsc) {
    wsc.cpu.bx = 0x5152;
    wsc.cpu.cx = 0x7777;
    wsc.cpu.dx = 0x0708;
    wsc.cpu.si = 0x4010;
    wsc.cpu.di = 0x4321;
    wsc.cpu.bp = 0x2468;
    interrupts(wsc);
    if (setup) setup(wsc);
  });
  c.rom = case_cartridge(standin_rom());
  c.frame_waits = waits;
  c.interrupts_at_frames = waits;
  c.frame_budget = 400;
  c.hooks = std::move(hooks);
  return c;
}

// A machine on the stand-in cartridge with every translated routine installed, in the state a
// service finds: colour mode, DS = ES = SS = 0, SP = 0x3800, interrupts on.
struct World {
  GameRig rig;
  game::Machine m = (rig.session(), rig.machine());
  explicit World(const std::vector<std::uint8_t>& rom = standin_rom()) : rig(rom) {
    rig.install(game::all_routines());
    emu::Wsc& wsc = rig.wsc();
    wsc.out8(0x60, 0x80);
    wsc.cpu.ds = wsc.cpu.es = wsc.cpu.ss = 0;
    wsc.cpu.sp = 0x3800;
    interrupts(wsc);
  }
  // Runs the far routine 0x4000:`offset` from a far call in RAM until it returns.
  ::testing::AssertionResult call(std::uint16_t offset, int frames) {
    const std::uint8_t caller[] = {0x9A,
                                   static_cast<std::uint8_t>(offset),
                                   static_cast<std::uint8_t>(offset >> 8),
                                   0x00,
                                   0x40,
                                   0xFA,
                                   0xF4,
                                   0xEB,
                                   0xFD};  // call far; cli; hlt; jmp $-1
    for (std::size_t i = 0; i < sizeof caller; ++i) {
      rig.set_ram8(static_cast<std::uint16_t>(kCaller + i), caller[i]);
    }
    rig.cpu().cs = 0;
    rig.cpu().ip = kCaller;
    return rig.run_until(
        [&] {
          return rig.cpu().cs == 0 && rig.cpu().ip >= kCaller + 5 && rig.cpu().ip < kCaller + 9;
        },
        frames, "the routine's return");
  }
  std::uint16_t cell(int screen, int row, int column) const {
    return rig.ram16(static_cast<std::uint16_t>(0x1000 + screen * 0x800 + row * 64 + column * 2));
  }
};

}  // namespace tamrok::test::town
