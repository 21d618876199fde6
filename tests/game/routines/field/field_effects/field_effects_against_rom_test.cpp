// The map's palette cycle and tile strip (their countdowns, phase wraps and the direction flag),
// the dialogue window's set-up and, frame by frame, the split wipe and split fade and the area
// exit, against their
// stand-ins (or the game's code with TAMROK_TEST_ROM).

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/field/field_map/field_map_cases.h"
#include "game/runtime/hooks.h"

namespace tamrok::test {
namespace {

using emu::V30MZ;

const std::vector<std::uint8_t>& field_effects_rom() {
  static const std::vector<std::uint8_t> assembled = load_cartridge("field_effects_standins");
  return assembled;
}

// The defaults leave both countdowns at 1, so a case that names no countdown steps at once. Some
// cases fill the fields by position, so their order matters: {1, 0, 3} is palette countdown, phase
// A, phase B.
struct Counters {
  std::uint8_t palette_countdown = 1, phase_a = 0, phase_b = 0;
  std::uint8_t strip_countdown = 1, strip_frame = 0;
  bool df = false;
};

// The counters are captured by value because the set-up runs after this function has returned.
DiffCase effects_case(std::uint32_t address, Counters k) {
  return field_map::field_case(
      address,
      [k](emu::Wsc& wsc) {
        wsc.ram[0xD51B] = k.palette_countdown;
        wsc.ram[0xD51A] = k.phase_a;
        wsc.ram[0xD51C] = k.phase_b;
        wsc.ram[0xD51F] = k.strip_countdown;
        wsc.ram[0xD51E] = k.strip_frame;
        // The offset of the map's palette block, low byte first: 0x0040.
        wsc.ram[0xD538] = 0x40;
        wsc.ram[0xD539] = 0x00;
        wsc.out8(0xC2, 0x12);
        // Bit 0x10, the line interrupt's enable, is clear in 0x41, so the dialogue window's set-up
        // has to turn it on itself.
        wsc.out8(0xB2, 0x41);
        wsc.cpu.ax = 0x1111;
        wsc.cpu.bx = 0x2222;
        wsc.cpu.cx = 0x3333;
        wsc.cpu.si = 0x5555;
        wsc.cpu.di = 0x6666;
        wsc.cpu.ds = 0x0100;
        wsc.cpu.es = 0x0200;
        // Bit 1 of the flags always reads 1 on this processor family. IF stays clear here; the
        // tests that run over frames set it after routing the vblank interrupt.
        wsc.cpu.flags = static_cast<std::uint16_t>(0x0002 | (k.df ? V30MZ::kDF : 0));
      },
      field_effects_rom());
}

TEST(FieldEffectsAgainstRom, PaletteCycle) {
  struct Case {
    std::string what;
    Counters k;
  };
  // A phase is incremented, then set to 0 if it is past 5: 0 and 3 become 1 and 4, 5 becomes 6 and
  // so 0, and 0x80 becomes 0x81 and so 0.
  const Case cases[] = {
      {"the countdown ends: phases 0 and 3 step", {1, 0, 3}},
      {"phase 5 wraps to 0", {1, 5, 4}},
      {"a phase above 5 becomes 0", {1, 0x80, 2}},
      {"copies downward with DF set", {.palette_countdown = 1, .phase_b = 1, .df = true}},
      {"the countdown runs", {4, 1, 1}},
      {"a countdown of 0 wraps to 255", {0, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(effects_case(0x35A686, c.k));
  }
}

TEST(FieldEffectsAgainstRom, TileStrip) {
  struct Case {
    std::string what;
    Counters k;
  };
  // The frame is the incremented counter modulo 4: 3 gives 4 and so 0, and 0x41 gives 0x42 and so
  // 2.
  const Case cases[] = {
      {"frame 1", {.strip_countdown = 1, .strip_frame = 0}},
      {"frame 0 after 3", {.strip_countdown = 1, .strip_frame = 3}},
      {"frame 2 after 0x41", {.strip_countdown = 1, .strip_frame = 0x41}},
      {"the countdown runs", {.strip_countdown = 9, .strip_frame = 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(effects_case(0x35957E, c.k));
  }
}

TEST(FieldEffectsAgainstRom, DialogueWindow) {
  // The window's set-up must also raise exactly one field_dialogue event with first argument 1, so
  // the hook is compared along with the machine's state.
  DiffCase c = effects_case(0x3500AB, {});
  c.callees = {field_map::row_at(0x3402BC), field_map::row_at(0x340503)};
  c.hooks = {
      {HookRecorder::Kind::event, static_cast<int>(game::hooks::Event::field_dialogue), {1, 0, 0}}};
  c.undefined_flags = V30MZ::kAF;  // the flags of the final OR
  TAMROK_EXPECT_SAME_AS_ROM(c);
}

TEST(FieldEffectsAgainstRom, SplitWipeAndSplitFade) {
  for (const std::uint32_t address : {0x351197u, 0x351271u}) {
    SCOPED_TRACE(address == 0x351197 ? "split wipe (stand-in)" : "split fade (stand-in)");
    DiffCase c = effects_case(address, {});
    // Kept as a copy, because c.setup is about to be replaced by a lambda that calls the old one;
    // reading c.setup from inside it would call itself without end.
    const auto setup = c.setup;
    c.setup = [setup](emu::Wsc& wsc) {
      setup(wsc);
      // Fills 256 colour words with differing values; odd addresses hold the high byte and keep
      // only its low 4 bits, so every word is a 12-bit colour. The first two bytes are 0x05 and
      // 0x0A, the word 0x0A05.
      for (std::uint16_t at = 0xC400; at < 0xC600; ++at) {
        wsc.ram[at] = static_cast<std::uint8_t>((at * 37 + 5) & (at & 1 ? 0x0F : 0xFF));
      }
      const std::pair<std::uint8_t, std::uint8_t> ports[] = {
          {0x00, 0x07}, {0x01, 0x52}, {0x07, 0x41}, {0x08, 0x10},
          {0x09, 0x08}, {0x0A, 0xC0}, {0x0B, 0x70}};
      for (const auto& [port, value] : ports) wsc.out8(port, value);
      // The vblank route must be in place before IF is set, or the first interrupt would go
      // through a vector nobody has filled.
      field_map::route_field_vblank(wsc);
      wsc.cpu.flags |= V30MZ::kIF;
    };
    c.callees = {field_map::row_at(0x340009), field_map::row_at(0x3402BC),
                 field_map::row_at(0x340607), field_map::row_at(0x34078A)};
    // These routines spread their work over many frames, so the comparison follows them through
    // their frame waits with interrupts at the frames; the budget bounds how long a run may take.
    c.frame_waits = true;
    c.interrupts_at_frames = true;
    c.frame_budget = 90;
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// The exit leads to map 0, whose load is the loader's short path (a music fade and a wait).
TEST(FieldEffectsAgainstRom, TravelAreaExit) {
  DiffCase c = effects_case(0x358391, {});
  const auto setup = c.setup;
  c.setup = [setup](emu::Wsc& wsc) {
    setup(wsc);
    // The party's map and cell before the exit, three different values so that one saved or
    // replaced in the wrong place shows.
    wsc.ram[0xD0DC] = 3;
    wsc.ram[0xD0DD] = 7;
    wsc.ram[0xD0DE] = 9;
    wsc.ram[0xC827] = 1;  // the map's second exit: record 2
    // Sets one byte in each of 16 records that lie 20 bytes apart, the last at 0xD6DA.
    for (int i = 0; i < 16; ++i) wsc.ram[0xD5AE + 20 * i] = 0xFF;
    field_map::route_field_vblank(wsc);
    wsc.cpu.flags |= V30MZ::kIF;
  };
  c.callees = {field_map::row_at(0x35013B), field_map::row_at(0x3503BE),
               field_map::row_at(0x3503FE), field_map::row_at(0x350387),
               field_map::row_at(0x340009), field_map::row_at(0x34005C)};
  c.frame_waits = true;
  c.interrupts_at_frames = true;
  c.frame_budget = 200;
  TAMROK_EXPECT_SAME_AS_ROM(c);
}

}  // namespace
}  // namespace tamrok::test
