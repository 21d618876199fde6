// The field maps' tile and palette animations against stand-ins of one handler of each shape (or
// the game's code with TAMROK_TEST_ROM): one group, two banks, continuing groups, the strip whose
// counter stays below 4, the story-progress handler, one palette and two palettes; from chosen
// and from drawn states. And every handler reached through the map-effect step on the field
// world, which restores the registers and the bank port around it and skips it while suspended.

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/random_states.h"
#include "game/routines/field/field_effects/field_animation_cases.h"
#include "game/routines/field/field_effects/field_animation_world.h"
#include "game/routines/field/field_frame/routines.h"
#include "game/routines/field/field_map/field_map_cases.h"

namespace tamrok::test {
namespace {

// The seven handlers compared here, one for each shape. Each is a linear address in bank 0x35, and
// its low 16 bits are the offset that the map-effect table holds: 0x35984B appears as 0x984B in
// the step test below.
constexpr std::uint32_t kOneGroup = 0x35984B;
constexpr std::uint32_t kTwoBanks = 0x3595DB;
constexpr std::uint32_t kContinuing = 0x35A146;
constexpr std::uint32_t kFourFrames = 0x359C4A;
constexpr std::uint32_t kProgress = 0x359CB2;
constexpr std::uint32_t kOnePalette = 0x35A5D2;
constexpr std::uint32_t kTwoPalettes = 0x35A6FA;

using field_animation::animation_case;
using field_animation::put_state;
using field_animation::State;

// Each row names only the state fields it is about; the others keep the defaults of State. The
// comparison itself holds the expected results, so the labels are only for the failure trace and
// are checked by nothing.
TEST(FieldAnimationsAgainstRom, ChosenStates) {
  struct Case {
    std::string what;
    std::uint32_t address;
    State s;
  };
  // Rows of one handler stand together, since a change of address rebuilds the case below; another
  // order would give the same result but build more often. In the wrap rows the source is block +
  // 32 × palette in 16 bits: C stepping from 1 to 2 takes palette 10 + 2, so 0xFF00 + 0x180 gives
  // 0x0080, and with A stepping to 1 the block 0xFF50 gives 0xFFF0, from where the 32 bytes run
  // past 0xFFFF.
  const Case cases[] = {
      {"one group: steps at n = 1", kOneGroup, {}},
      {"one group: n wraps from 255", kOneGroup, {.n = 0xFF}},
      {"one group: counts down", kOneGroup, {.tile_delay = 3}},
      {"one group: a delay of 0 wraps", kOneGroup, {.tile_delay = 0}},
      {"two banks: n = 2", kTwoBanks, {.n = 1}},
      {"two banks: n = 3", kTwoBanks, {.n = 2}},
      {"continuing groups: n = 7", kContinuing, {.n = 6}},
      {"four frames: n = 3 becomes 0", kFourFrames, {.n = 3}},
      {"four frames: n = 0xFE becomes 0", kFourFrames, {.n = 0xFE}},
      {"four frames: n = 2 becomes 3", kFourFrames, {.n = 2}},
      {"progress: map 0x7A at stage 14", kProgress, {.n = 20, .map = 0x7A, .stage = 14}},
      {"progress: map 0x7A at stage 13", kProgress, {.n = 20, .map = 0x7A, .stage = 13}},
      {"progress: map 0x7A at stage 15", kProgress, {.n = 20, .map = 0x7A, .stage = 15}},
      {"progress: another map at stage 14", kProgress, {.n = 20, .map = 0x7B, .stage = 14}},
      {"progress: counts down", kProgress, {.tile_delay = 2, .map = 0x7A, .stage = 14}},
      {"one palette: the first step", kOnePalette, {}},
      {"one palette: C at its count", kOnePalette, {.a = 0xFF, .c = 5}},
      {"one palette: C above its count", kOnePalette, {.a = 3, .c = 7}},
      {"one palette: counts down", kOnePalette, {.palette_delay = 0x10}},
      {"one palette: the source wraps", kOnePalette, {.c = 1, .block = 0xFF00}},
      {"one palette: copies downward with DF set", kOnePalette, {.c = 2, .df = true}},
      {"two palettes: A wraps at 2, C at 6", kTwoPalettes, {.a = 1, .c = 5}},
      {"two palettes: A and C below their counts", kTwoPalettes, {.a = 0, .c = 4}},
      {"two palettes: a copy crosses 0xFFFF", kTwoPalettes, {.block = 0xFF50}},
  };
  DiffCase c;  // one case (and cartridge) per handler: the states differ only in the set-up
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what + " (stand-in)");
    // The set-up built here is replaced on the next line before any comparison, so the empty state
    // given here is not one of those tested.
    if (c.address != k.address) c = animation_case(k.address, {});
    c.setup = field_animation::animation_setup(k.s);
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(FieldAnimationsAgainstRom, DrawnStates) {
  for (const std::uint32_t address :
       {kOneGroup, kTwoBanks, kContinuing, kFourFrames, kProgress, kOnePalette, kTwoPalettes}) {
    SCOPED_TRACE(field_map::row_at(address).name);
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(
        animation_case(address, {}), 200, [](Draw& d, emu::Wsc& wsc) {
          // The registers come first, so that whatever put_state sets at the end is written last
          // and stands.
          d.registers(wsc);
          State s;
          // The repeated 1 weights the draw towards a step, since only a delay of 1 reaches 0 on
          // this call; 2 and 0 exercise the path that just counts.
          s.tile_delay = d.one_of<std::uint8_t>({1, 1, 1, 2, 0});
          s.n = d.byte();
          s.palette_delay = d.one_of<std::uint8_t>({1, 1, 1, 2, 0});
          // The list holds the last value and the count itself for counts of 2, 6 and 12 (1 and 2,
          // 5 and 6, 11 and 12), where the compare after the increment changes its answer.
          s.a = d.one_of<std::uint8_t>({0, 1, 2, 5, 6, 11, 12, 0xFF, d.byte()});
          s.c = d.one_of<std::uint8_t>({0, 1, 2, 5, 6, 11, 12, 0xFF, d.byte()});
          // 0xFF50 puts block palette 5 at 0xFFF0, so the copy crosses the end of the bank; from
          // 0xFFE0 the sum itself passes 0xFFFF, as in 0xFFE0 + 5 × 32 = 0x0080.
          s.block = d.one_of<std::uint16_t>({0x2400, 0xFF50, 0xFFE0, d.word()});
          // Map 0x7A and stage 14 are the pair the progress handler is tested on above; their
          // neighbours on both sides catch a comparison that is too wide.
          s.map = d.one_of<std::uint8_t>({0x7A, 0x7A, 0x79, 0x7B, d.byte()});
          s.stage = d.one_of<std::uint8_t>({13, 14, 14, 15, d.byte(0, 15)});
          s.df = d.chance(1, 4);
          put_state(wsc, s);
        });
  }
}

// The map-effect step reaches each handler through its entry in the computed-call table.
TEST(MapEffectStep, RunsEveryAnimationHandlerAndRestoresRegistersAndTheBankPort) {
  // The handler as the table stores it, a 16-bit offset within bank 0x35, with the reload expected
  // in its delay counter after a step.
  struct Handler {
    std::uint16_t offset;
    int period;  // 0: a palette handler (period 8)
  };
  // The first 26 are tile handlers and the last 8 palette handlers. A handler added to the game's
  // table needs a row here, or this test does not reach it.
  const Handler handlers[] = {
      {0x95DB, 8}, {0x9679, 10}, {0x96D8, 8}, {0x9776, 8}, {0x984B, 8}, {0x98A8, 8}, {0x9905, 8},
      {0x9962, 8}, {0x99BF, 8},  {0x9A1C, 8}, {0x9A79, 6}, {0x9AD6, 8}, {0x9B33, 4}, {0x9B90, 4},
      {0x9BED, 4}, {0x9C4A, 6},  {0x9CB2, 8}, {0x9DFC, 4}, {0x9E93, 4}, {0x9EF0, 6}, {0x9F4D, 8},
      {0xA052, 6}, {0xA0E9, 12}, {0xA146, 8}, {0xA1DF, 6}, {0xA276, 8}, {0xA4AA, 0}, {0xA51E, 0},
      {0xA578, 0}, {0xA5D2, 0},  {0xA62C, 0}, {0xA6FA, 0}, {0xA76E, 0}, {0xA7C8, 0}};
  for (const auto& [handler, period] : handlers) {
    const bool tile = period != 0;
    // Each pass builds its own image and World, so the counters, tile RAM and palettes start
    // untouched and a change can only come from this one call.
    for (const bool suspended : {false, true}) {
      std::ostringstream what;
      what << "handler 0x" << std::hex << handler << (suspended ? ", suspended" : "");
      SCOPED_TRACE(what.str());
      CartridgeImage image = field_animation::image();
      // The table has one word for each map, so the current map's entry lies at twice its number;
      // writing it makes the step choose the handler under test.
      image.put16(0x35A302 + 2 * field_world::kMap, handler);
      field_world::World w(image);
      // A non-zero byte here suspends the effects: the step must then leave both delays, the
      // frame, tile RAM and the palettes alone.
      w.rig.set_ram8(0xD519, suspended ? 1 : 0);
      // Both delays are one call from a step, so the handler's own kind decides which one reloads,
      // and the other must still be 1 afterwards.
      w.rig.set_ram8(0xD51F, 1);
      w.rig.set_ram8(0xD51B, 1);
      // Bank 0xCF holds its own offsets in this image, so a palette copied from a block at 0x2400
      // has no zero word, which the working palette check relies on.
      w.rig.set_ram16(0xD538, 0x2400);
      // Not a bank the animations select, so a bank port left unrestored shows up.
      w.rig.wsc().out8(0xC2, 0x12);
      emu::V30MZRegisters& r = *w.m.regs;
      // A different value in each register shows a swapped restore as well as a missing one.
      r.ax = 0x1111;
      r.cx = 0x3333;
      r.dx = 0x4444;
      r.bx = 0x2222;
      r.bp = 0x7777;
      r.si = 0x5555;
      r.di = 0x6666;
      r.ds = 0x0100;
      r.es = 0x0200;
      const emu::V30MZRegisters before = r;
      game::update_map_frame_effect_core(w.m);
      // For the handler at 0x9679 the delay goes from 1 to 0 and reloads to 10, and the frame goes
      // from 0 to 1; suspended, they stay at 1 and 0.
      EXPECT_EQ(w.rig.ram8(0xD51F), tile && !suspended ? period : 1) << "the tile delay";
      EXPECT_EQ(w.rig.ram8(0xD51E), tile && !suspended ? 1 : 0) << "the tile frame";
      EXPECT_EQ(w.rig.ram8(0xD51B), !tile && !suspended ? 8 : 1) << "the palette delay";
      // A named block starts with its bank number, 0xCB or above, so a first byte other than 0
      // proves that a block arrived.
      EXPECT_EQ(w.rig.ram8(0x8000) != 0, tile && !suspended) << "a block in tile RAM";
      // The palette handlers differ in which of these three palettes they write, so one filled
      // palette is enough.
      EXPECT_EQ(w.rig.ram16(0xC460) != 0 || w.rig.ram16(0xC440) != 0 || w.rig.ram16(0xC420) != 0,
                !tile && !suspended)
          << "a working palette";
      EXPECT_EQ(w.rig.wsc().in8(0xC2), 0x12) << "bank port restored";
      EXPECT_EQ(r.ax, before.ax);
      EXPECT_EQ(r.cx, before.cx);
      EXPECT_EQ(r.dx, before.dx);
      EXPECT_EQ(r.bx, before.bx);
      EXPECT_EQ(r.bp, before.bp);
      EXPECT_EQ(r.si, before.si);
      EXPECT_EQ(r.di, before.di);
      EXPECT_EQ(r.ds, before.ds);
      EXPECT_EQ(r.es, before.es);
      EXPECT_EQ(r.ss, before.ss);
      EXPECT_EQ(r.sp, before.sp);
    }
  }
}

}  // namespace
}  // namespace tamrok::test
