// The raster transition into battle, and the entry into battle around it (a battle engine that
// ends normally, the field rebuilt into map 0), against their stand-ins (or the game's code with
// TAMROK_TEST_ROM), run frame by frame with the VBlank interrupt on.

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/field/field_map/field_map_cases.h"
#include "game/runtime/hooks.h"

namespace tamrok::test {
namespace {

using emu::V30MZ;
using game::hooks::Event;
using Kind = HookRecorder::Kind;

const std::vector<std::uint8_t>& battle_entry_rom() {
  static const std::vector<std::uint8_t> assembled = load_cartridge("battle_entry_standins");
  return assembled;
}

TEST(BattleEntryAgainstRom, AnimateBattleEntry) {
  DiffCase c = field_map::field_case(
      0x3510C6,
      [](emu::Wsc& wsc) {
        for (std::uint16_t at = 0xC400; at < 0xC600; ++at) {
          wsc.ram[at] = static_cast<std::uint8_t>(at * 7);
        }
        for (std::uint16_t at = 0xD509; at < 0xD511; ++at) wsc.ram[at] = 0x5A;
        wsc.out8(0x08, 0x11);  // a window left from the field
        wsc.out8(0x07, 0x10);
        field_map::route_field_vblank(wsc, 0x01);
        wsc.cpu.ax = 0x1111;
        wsc.cpu.bx = 0x2222;
        wsc.cpu.cx = 0x3333;
        wsc.cpu.dx = 0x4444;
        wsc.cpu.ds = 0x0300;
        wsc.cpu.flags = 0x0002 | V30MZ::kIF;
      },
      battle_entry_rom());
  c.callees = {field_map::row_at(0x3402BC), field_map::row_at(0x340607),
               field_map::row_at(0x340009), field_map::row_at(0x34078A),
               field_map::row_at(0x3DD434)};
  c.frame_waits = true;
  c.interrupts_at_frames = true;
  c.frame_budget = 120;
  c.hooks = {{Kind::event, static_cast<int>(Event::audio_context), {4, 0, 0}},
             {Kind::event, static_cast<int>(Event::audio_context), {0, 0, 0}}};
  TAMROK_EXPECT_SAME_AS_ROM(c);
}

TEST(BattleEntryAgainstRom, EnterFieldBattle) {
  DiffCase c = field_map::field_case(
      0x3510A4,
      [](emu::Wsc& wsc) {
        for (std::uint16_t at = 0xC400; at < 0xC800; ++at) {
          wsc.ram[at] = static_cast<std::uint8_t>(at * 7);
        }
        for (int i = 0; i < 16; ++i) wsc.ram[0xD5AE + 20 * i] = 0xFF;
        wsc.ram[0xD0DC] = 0;
        field_map::route_field_vblank(wsc);
        wsc.cpu.ax = 0x1111;
        wsc.cpu.bx = 0x2222;
        wsc.cpu.si = 0x5555;
        wsc.cpu.flags = 0x0002 | V30MZ::kIF;
        wsc.ram[0xC81C] = 1;  // the battle's debug menu runs, and cancels the battle
      },
      battle_entry_rom());
  c.callees = {
      field_map::row_at(0x3402BC), field_map::row_at(0x340607), field_map::row_at(0x340009),
      field_map::row_at(0x34005C), field_map::row_at(0x34078A), field_map::row_at(0x3DD434),
      field_map::row_at(0x35013B), field_map::row_at(0x3503FE), field_map::row_at(0x350387),
      field_map::row_at(0x360062)};
  c.frame_waits = true;
  c.interrupts_at_frames = true;
  c.frame_budget = 200;
  c.hooks = {{Kind::event, static_cast<int>(Event::audio_context), {4, 0, 0}},
             {Kind::event, static_cast<int>(Event::audio_context), {0, 0, 0}}};
  TAMROK_EXPECT_SAME_AS_ROM(c);
}

}  // namespace
}  // namespace tamrok::test
