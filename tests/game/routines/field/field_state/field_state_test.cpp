// The field block reset (with DF clear, and with DF set as the cartridge leaves it), the overlay
// cleared after its Event 29, the zeroed buffer, the display backup, the distortion table from
// the wave table, and each routine against its stand-in.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/hook_recorder.h"
#include "game/rig/random_states.h"
#include "game/routines/field/field_map/field_map_cases.h"
#include "game/routines/field/field_state/routines.h"
#include "game/runtime/hooks.h"

namespace tamrok::test {
namespace {

using emu::V30MZ;

const std::vector<std::uint8_t>& field_state_rom() {
  static const std::vector<std::uint8_t> assembled = load_cartridge("field_state_standins");
  return assembled;
}

struct Rig : field_map::Rig {
  Rig() : field_map::Rig(field_state_rom()) {}
};

// Fills [first, end) with a byte that depends only on the low byte of the address: 0xD4FF gives
// 0xFA, 0xD6FE gives 0xF3. Because 7 is odd, 256 consecutive bytes hold every value once, so an
// address ending in 0x49 gets 0 and cannot serve as a "not zeroed" check.
void dirty(emu::Wsc& wsc, unsigned first, unsigned end) {
  for (unsigned at = first; at < end; ++at) wsc.ram[at] = static_cast<std::uint8_t>(at * 7 + 1);
}

// What the reset writes besides the zero fill.
const std::map<std::uint16_t, std::uint8_t>& reset_values() {
  static const std::map<std::uint16_t, std::uint8_t> values = {
      {0xC80F, 0},    {0xD528, 1}, {0xD51B, 0x20}, {0xD51D, 0x20}, {0xD527, 0x20},
      {0xD5A4, 0x20}, {0xD511, 8}, {0xD512, 0},    {0xD513, 8},    {0xD514, 0},
  };
  return values;
}

TEST(FieldStateReset, ZeroesTheFieldBlockAndPresetsItsTimers) {
  Rig r;
  dirty(r.rig.wsc(), 0xD300, 0xD800);
  // Seeded by hand, since the dirty range starts above this address.
  r.rig.set_ram8(0xC80F, 9);
  // A non-zero DS, so that the zero expected at the end has to come from the routine.
  r.m.regs->ds = 0x1234;
  game::reset_field_state_core(r.m);
  for (unsigned at = 0xD500; at < 0xD6FE; ++at) {
    // An address absent from the map must hold 0, a listed one its preset. 0xC80F lies outside
    // this loop and has its own check below.
    const auto preset = reset_values().find(static_cast<std::uint16_t>(at));
    ASSERT_EQ(r.rig.ram8(static_cast<std::uint16_t>(at)),
              preset == reset_values().end() ? 0 : preset->second)
        << "RAM 0x" << std::hex << at;
  }
  EXPECT_EQ(r.rig.ram8(0xC80F), 0) << "sprite count";
  EXPECT_EQ(r.rig.ram8(0xD4FF), static_cast<std::uint8_t>(0xD4FF * 7 + 1)) << "below the block";
  EXPECT_EQ(r.rig.ram8(0xD6FE), static_cast<std::uint8_t>(0xD6FE * 7 + 1)) << "above the block";
  EXPECT_EQ(r.m.regs->ax, 8);
  EXPECT_EQ(r.m.regs->cx, 0);
  // 0xD500 plus 0x1FE bytes: the address just past the last byte filled.
  EXPECT_EQ(r.m.regs->di, 0xD6FE);
  EXPECT_EQ(r.m.regs->es, 0);
  EXPECT_EQ(r.m.regs->ds, 0);
}

// With DF set the fill runs downward over 0xD304-0xD501 (game state), as the cartridge's does.
TEST(FieldStateReset, WithDfSetTheFillRunsDownwardFrom0xD500) {
  Rig r;
  dirty(r.rig.wsc(), 0xD300, 0xD800);
  r.m.regs->flags |= V30MZ::kDF;
  game::reset_field_state_core(r.m);
  // The fill stores words: the first covers 0xD500-0xD501, and the 255th, 2 * 254 bytes lower,
  // covers 0xD304-0xD305. DI then ends one word further down, at 0xD302.
  for (unsigned at = 0xD304; at < 0xD502; ++at) {
    ASSERT_EQ(r.rig.ram8(static_cast<std::uint16_t>(at)), 0) << "RAM 0x" << std::hex << at;
  }
  EXPECT_NE(r.rig.ram8(0xD303), 0) << "below the fill";
  EXPECT_EQ(r.rig.ram8(0xD600), static_cast<std::uint8_t>(0xD600 * 7 + 1)) << "not filled";
  EXPECT_EQ(r.rig.ram8(0xD528), 1);
  EXPECT_EQ(r.m.regs->di, 0xD302);
}

TEST(FieldOverlay, Event29ComesBeforeTheOverlayIsCleared) {
  Rig r;
  r.rig.set_ram8(0xD52B, 1);
  // Bit 4 starts set together with the four bits below it: 0x1F must become 0x0F, so the others
  // have to survive.
  r.rig.wsc().out8(0xB2, 0x1F);
  std::vector<std::uint8_t> seen;
  // The callback records the overlay flag at the moment the event fires, which is how the order is
  // seen: a 0 here would mean the overlay was cleared first.
  game::hooks::Subscription subscription = r.rig.session().registry.subscribe(
      game::hooks::Event::field_dialogue, [&](game::Machine& m, const game::hooks::Args& args) {
        EXPECT_EQ(args.a, 0);
        EXPECT_EQ(args.b, 0);
        EXPECT_EQ(args.c, 0);
        seen.push_back(m.wsc->ram[0xD52B]);
      });
  game::clear_field_overlay_core(r.m);
  // Comparing the whole vector checks the number of events as well as the flag's value.
  EXPECT_EQ(seen, std::vector<std::uint8_t>{1})
      << "one Event 29, fired with the overlay still shown";
  EXPECT_EQ(r.rig.ram8(0xD52B), 0);
  EXPECT_EQ(r.rig.wsc().in8(0xB2), 0x0F) << "line-compare interrupt off";
  EXPECT_EQ(r.rig.ram16(0x2000), 0x01FF);
  EXPECT_EQ(r.rig.ram16(0x27FE), 0x01FF);
}

TEST(FieldBuffers, TheWordBufferStaysPutAndTheBackupFollowsDf) {
  Rig r;
  dirty(r.rig.wsc(), 0x3000, 0x4000);
  r.m.regs->di = 0x3100;
  r.m.regs->flags |= V30MZ::kDF;
  game::clear_field_word_buffer_core(r.m);
  // The second call must start from the same DI: had the first moved it on by 512, this one would
  // zero 0x3300, which is checked below.
  game::clear_field_word_buffer_core(r.m);
  EXPECT_EQ(r.m.regs->di, 0x3100);
  EXPECT_FALSE(r.m.regs->flags & V30MZ::kDF) << "DF cleared";
  EXPECT_EQ(r.rig.ram8(0x32FF), 0);
  EXPECT_NE(r.rig.ram8(0x3300), 0) << "past the 512 bytes";

  // Covers the source in both directions: upward it runs from 0xC000 to 0xC7FF, downward from
  // 0xC001 to 0xB802.
  dirty(r.rig.wsc(), 0xB800, 0xC800);
  r.rig.set_ram8(0xD6F5, 1);
  for (const bool down : {false, true}) {
    r.m.regs->flags = static_cast<std::uint16_t>(down ? r.m.regs->flags | V30MZ::kDF
                                                      : r.m.regs->flags & ~V30MZ::kDF);
    game::backup_field_display_core(r.m);
    const int step = down ? -1 : 1;
    for (int i = 0; i < 2048; ++i) {
      // The copy moves words, so downward the first one still covers 0x3800 and 0x3801. The added
      // 1 starts the byte walk at 0x3801, and byte 2047 is then 0x3002; upward the walk ends at
      // 0x3FFF.
      ASSERT_EQ(r.rig.ram8(static_cast<std::uint16_t>(0x3800 + step * i + (down ? 1 : 0))),
                r.rig.ram8(static_cast<std::uint16_t>(0xC000 + step * i + (down ? 1 : 0))))
          << (down ? "downward" : "upward") << ", byte " << i;
    }
    EXPECT_EQ(r.rig.ram8(0xD6F5), 0);
  }
}

TEST(FieldDistortion, EachLineIsTheHighByteOfTheAmplitudeTimesAWaveWord) {
  for (const std::uint16_t amplitude : {0, 0x0001, 0x0180, 0xFFFF}) {
    for (const std::uint16_t frame : {0, 3, 0x7F31}) {
      Rig r;
      r.rig.set_ram16(0xC80C, frame);
      r.m.regs->ax = amplitude;
      game::build_field_distortion_core(r.m);
      EXPECT_EQ(r.m.regs->ax, amplitude);
      for (int line = 0; line < 144; ++line) {
        const unsigned index = ((0x480 - 8 * line + 4 * frame) * 2) & 0x1F8;
        const auto wave = static_cast<std::uint16_t>(field_state_rom()[0x340CD7 + index] |
                                                     field_state_rom()[0x340CD8 + index] << 8);
        // The byte kept is bits 8-15 of the 32-bit product: amplitude 0x0180 times a wave word of
        // 0x00FF is 0x17E80, which leaves 0x7E. The unsigned 32-bit operand matters because 0xFFFF
        // * 0xFFFF does not fit a signed int.
        ASSERT_EQ(r.rig.ram8(static_cast<std::uint16_t>(0xDCFE + line)),
                  static_cast<std::uint8_t>((std::uint32_t{amplitude} * wave) >> 8))
            << "amplitude 0x" << std::hex << amplitude << ", frame 0x" << frame << ", line "
            << std::dec << line;
      }
    }
  }
}

TEST(FieldStateAgainstRom, StandInCases) {
  // Rows are positional, so a row that needs a later member must spell out the ones before it, as
  // the overlay's row does to reach its hooks.
  struct Case {
    std::string what;
    std::uint32_t address;
    bool df = false;
    std::uint16_t ax = 0x1111, di = 0x3100;
    std::vector<ExpectedHook> hooks;
  };
  const Case cases[] = {
      {"reset_field_state", 0x350032},
      {"reset_field_state with DF set", 0x350032, true},
      {"clear_field_overlay",
       0x35013B,
       false,
       0x1111,
       0x3100,
       {{HookRecorder::Kind::event, 29, {0, 0, 0}}}},
      {"clear_field_word_buffer", 0x3503E9, true},
      {"backup_field_display", 0x35048F},
      {"backup_field_display with DF set", 0x35048F, true},
      {"clear_field_interaction", 0x354530},
      {"clear_field_event", 0x3580E3},
      {"build_field_distortion", 0x35BC21, false, 0x0123},
      {"build_field_distortion, a wide amplitude", 0x35BC21, false, 0xF00D},
  };
  for (const Case& k : cases) {
    DiffCase c = field_map::field_case(
        k.address,
        [k](emu::Wsc& wsc) {
          dirty(wsc, 0x2000, 0x4000);
          dirty(wsc, 0xB000, 0xE000);
          // Bit 4 is set here too, so the overlay's row has an interrupt bit to clear.
          wsc.out8(0xB2, 0x13);
          // The stack grows down from the start of the dirtied range, so pushes stay out of the
          // overlay's words at 0x2000.
          wsc.cpu.sp = 0x2000;
          wsc.cpu.ax = k.ax;
          wsc.cpu.bx = 0x2222;
          wsc.cpu.cx = 0x3333;
          wsc.cpu.dx = 0x4444;
          wsc.cpu.si = 0x5555;
          wsc.cpu.di = k.di;
          wsc.cpu.ds = 0x0000;
          wsc.cpu.flags = static_cast<std::uint16_t>(0x0002 | (k.df ? V30MZ::kDF : 0));
        },
        field_state_rom());
    c.hooks = k.hooks;
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// The distortion from a few hundred amplitudes (0, 1, 0x80, 0xFF, 0x100, the top and between) and
// frame counts (so that every wave word is read at every line), each product's high byte kept.
TEST(FieldStateAgainstRom, DistortionFromRandomAmplitudesAndFrames) {
  DiffCase c = field_map::field_case(
      0x35BC21, [](emu::Wsc&) {}, field_state_rom());
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [](Draw& d, emu::Wsc& wsc) {
    d.registers(wsc);
    // Must follow the random registers, which would otherwise leave DS pointing away from the
    // field's RAM in segment 0.
    wsc.cpu.ds = 0;
    wsc.cpu.ax = d.one_of<std::uint16_t>({0, 1, 0x0080, 0x00FF, 0x0100, 0xFFFF, d.word()});
    const std::uint16_t frame = d.word();
    wsc.ram[0xC80C] = static_cast<std::uint8_t>(frame);
    wsc.ram[0xC80D] = static_cast<std::uint8_t>(frame >> 8);
  });
}

}  // namespace
}  // namespace tamrok::test
