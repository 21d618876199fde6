// The title menu's palette pulse and the achievement vignettes against their stand-ins
// (tests/cartridges/routines/story/title_standins.asm): the pulse from drawn states, a card shown
// frame by frame through each kind of entry, and a card already shown.

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "game/rig/random_states.h"
#include "game/routines/story/title_world.h"

namespace tamrok::test {
namespace {

using title_world::title_case;

void put16(emu::Wsc& wsc, std::uint16_t at, std::uint16_t value) {
  wsc.ram[at] = static_cast<std::uint8_t>(value);
  wsc.ram[static_cast<std::uint16_t>(at + 1)] = static_cast<std::uint8_t>(value >> 8);
}

// The pulse from drawn states: the phase at and around its turns and its steps, colours whose
// channels lie above, below and on their targets.
TEST(TitleAgainstRom, PalettePulse) {
  DiffCase c = title_case(0x3C4ECA);
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [](Draw& d, emu::Wsc& wsc) {
    d.registers(wsc);
    const std::uint8_t phase = d.one_of<std::uint8_t>({0x00, 0x01, 0x3F, 0x40, 0x41, d.byte()});
    const std::uint8_t high = d.one_of<std::uint8_t>({0x01, 0xFF, 0x00, 0x80, d.byte()});
    wsc.cpu.cx = static_cast<std::uint16_t>(high << 8 | phase);
    for (std::uint16_t i = 0; i < 16; ++i) {
      put16(wsc, static_cast<std::uint16_t>(0xC5A0 + 2 * i), d.word());
      put16(wsc, static_cast<std::uint16_t>(0xC7A0 + 2 * i), d.word());
    }
  });
}

// One card frame by frame: its variant's entry, or the shared body with BP at the record; shown
// on a new save, and as a call that finds its bit set.
TEST(TitleAgainstRom, Cards) {
  struct Case {
    const char* what;
    std::uint32_t address;
    std::uint16_t bp;  // for the shared body
    int card;
    std::uint8_t shown;
  };
  const Case cases[] = {
      {"first card", 0x3C3A4C, 0, 1, 0x00},
      {"fourth card beside the others", 0x3C3A7F, 0, 4, 0x07},
      {"third card beside others", 0x3C3A6E, 0, 3, 0x18},
      {"third card through the body", 0x3C3A90, 0x3A2E, 3, 0x00},
      {"second card shown before", 0x3C3A5D, 0, 2, 0x02},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    DiffCase c = title_case(k.address, [k](emu::Wsc& wsc) {
      wsc.ram[0xD0AE] = k.shown;
      wsc.ram[0xC820] = 0x21;
      wsc.ram[0xC822] = 0x21;
      wsc.cpu.ax = 0x1111;
      wsc.cpu.cx = 0x3333;
      wsc.cpu.di = 0x6666;
      if (k.bp != 0) wsc.cpu.bp = k.bp;
    });
    c.frame_waits = true;
    c.interrupts_at_frames = true;
    c.frame_budget = 720;
    const auto mask = title_world::kCardMasks[static_cast<std::size_t>(k.card - 1)];
    if ((k.shown & mask) == 0) {
      c.hooks.push_back({HookRecorder::Kind::event, 33, {11, k.card, 0}});
      for (int s = 0; s < 16; ++s) c.hooks.push_back({HookRecorder::Kind::event, 33, {10, s, 0}});
      c.hooks.push_back({HookRecorder::Kind::event, 33, {12, 0, 0}});
      for (int s = 15; s >= 0; --s) c.hooks.push_back({HookRecorder::Kind::event, 33, {10, s, 0}});
      c.hooks.push_back({HookRecorder::Kind::event, 33, {0, 0, 0}});
    }
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

}  // namespace
}  // namespace tamrok::test
