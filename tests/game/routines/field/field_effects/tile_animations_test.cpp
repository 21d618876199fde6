// The field maps' tile animations: every handler's copies at n = 1, 2 and 3 against the handlers'
// table written out here (blocks in tile RAM naming their sources, the source offsets written to
// the DMA unit, the bank writes, the DMA port order, the registers it leaves and its near
// return); the countdown's timing and wraps; and the progress-dependent handler's two branches.

#include <cstdint>
#include <stdexcept>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/registered_rows.h"
#include "game/routines/field/field_effects/field_animation_world.h"
#include "game/routines/field/field_effects/routines.h"

namespace tamrok::test {
namespace {

using emu::V30MZ;
using field_animation::block_at;
using field_animation::BlockName;
using field_animation::kBlock;
using field_animation::kTileRam;
using field_animation::PortLog;
using field_world::World;

// No group in the table names bank 0, so 0 is free to mean that the bank set by the group before
// stays mapped.
constexpr std::uint8_t kSame = 0;        // no bank write before the group
constexpr std::uint16_t kContinues = 0;  // DI where the group before left it
// The address call_native puts on the stack. Finding it in IP afterwards shows that the handler
// popped exactly one word.
constexpr std::uint16_t kReturn = 0x4321;

// A run of strips copied with one frame number. Each strip is one block of 0x80 bytes, and its
// source is base + strip * spacing + frame * 0x80.
struct Group {
  std::uint8_t bank;
  // This has to be a power of two, because expected_step picks the frame by masking with frames -
  // 1.
  int frames;  // F
  // The frame follows n >> 1, so it changes at every second step.
  bool half_rate;
  std::uint16_t base;
  int strips;
  // Distance between the sources of neighbouring strips. A strip's frames lie one after another,
  // so this is frames * 0x80, such as 4 * 0x80 = 0x200. The one exception is the 32-frame group
  // with spacing 0, which copies the same block five times.
  std::uint16_t spacing;
  std::uint16_t destination;
};

struct Handler {
  const char* name;
  std::uint32_t address;
  // The delay the handler reloads into RAM 0xD51F when it steps, counted in calls.
  int period;
  std::vector<Group> groups;
};

// The handlers' table; the progress-dependent handler as it runs on any map but 0x7A.
const std::vector<Handler>& handlers() {
  // Built once and kept for the whole run, so the references handler_at returns stay valid.
  static const std::vector<Handler> kHandlers = {
      {"mixed_four_frame_tiles",
       0x3595DB,
       8,
       {{0xEB, 4, false, 0x0000, 3, 0x200, 0x8000}, {0xED, 2, true, 0x0000, 1, 0x100, 0x8180}}},
      {"half_rate_two_frame_tiles", 0x359679, 10, {{0xED, 2, true, 0x0100, 2, 0x100, 0x8000}}},
      {"nine_strip_two_frame_tiles",
       0x3596D8,
       8,
       {{0xEC, 2, false, 0xF580, 9, 0x100, 0x8000}, {0xED, 2, true, 0x0300, 3, 0x100, 0x8480}}},
      {"mixed_eight_frame_tiles",
       0x359776,
       8,
       {{0xEB, 8, false, 0x0600, 5, 0x400, 0x8000},
        {kSame, 2, false, 0x1A00, 6, 0x100, kContinues},
        {0xED, 2, true, 0x0600, 1, 0x100, 0x8580}}},
      {"nine_strip_four_frame_tiles", 0x35984B, 8, {{0xEB, 4, false, 0x2E00, 9, 0x200, 0x8000}}},
      {"three_strip_eight_frame_tiles", 0x3598A8, 8, {{0xEB, 8, false, 0x4000, 3, 0x400, 0x8000}}},
      {"two_strip_eight_frame_tiles", 0x359905, 8, {{0xEB, 8, false, 0x5800, 2, 0x400, 0x8000}}},
      {"four_strip_eight_frame_tiles", 0x359962, 8, {{0xEB, 8, false, 0x6800, 4, 0x400, 0x8000}}},
      {"alternate_two_strip_tiles", 0x3599BF, 8, {{0xEB, 8, false, 0x8800, 2, 0x400, 0x8000}}},
      {"five_strip_eight_frame_tiles", 0x359A1C, 8, {{0xCB, 8, false, 0x0000, 5, 0x400, 0x8000}}},
      {"three_strip_sixteen_frame_tiles",
       0x359A79,
       6,
       {{0xCB, 16, false, 0x2800, 3, 0x800, 0x8000}}},
      {"six_strip_two_frame_tiles", 0x359AD6, 8, {{0xED, 2, false, 0x6D00, 6, 0x100, 0x8000}}},
      {"fast_sixteen_frame_tiles", 0x359B33, 4, {{0xED, 16, false, 0x1500, 3, 0x800, 0x8000}}},
      {"fast_two_strip_four_frame_tiles",
       0x359B90,
       4,
       {{0xEC, 4, false, 0xF180, 2, 0x200, 0x8000}}},
      {"alternate_fast_four_frame_tiles",
       0x359BED,
       4,
       {{0xCB, 4, false, 0x4000, 2, 0x200, 0x8000}}},
      {"single_four_frame_tile_strip", 0x359C4A, 6, {{0xCC, 4, false, 0x0000, 1, 0x200, 0x8000}}},
      {"progress_dependent_tiles (plain branch)",
       0x359CB2,
       8,
       {{0xEC, 32, false, 0x0000, 5, 0x000, 0x8000},
        {kSame, 4, false, 0x1000, 12, 0x200, kContinues},
        {kSame, 2, false, 0x2800, 17, 0x100, kContinues}}},
      {"mixed_sixteen_frame_tiles",
       0x359DFC,
       4,
       {{0xED, 16, false, 0x2D00, 3, 0x800, 0x8000},
        {kSame, 8, false, 0x4500, 7, 0x400, kContinues}}},
      {"fast_single_four_frame_strip", 0x359E93, 4, {{0xEC, 4, false, 0xEF80, 1, 0x200, 0x8000}}},
      {"single_thirty_two_frame_strip",
       0x359EF0,
       6,
       {{0xEB, 32, false, 0x9800, 1, 0x1000, 0x8000}}},
      {"four_rate_tile_groups",
       0x359F4D,
       8,
       {{0xEC, 16, false, 0x6800, 1, 0x800, 0x8000},
        {kSame, 4, false, 0x7000, 7, 0x200, kContinues},
        {kSame, 16, false, 0x7E00, 4, 0x800, kContinues},
        {kSame, 8, false, 0x9E00, 2, 0x400, kContinues}}},
      {"six_tick_mixed_tiles",
       0x35A052,
       6,
       {{0xEC, 16, false, 0xA800, 4, 0x800, 0x8000},
        {kSame, 2, false, 0xC800, 2, 0x100, kContinues}}},
      {"slow_six_strip_tiles", 0x35A0E9, 12, {{0xED, 2, false, 0xB300, 6, 0x100, 0x8000}}},
      {"half_rate_four_frame_tiles",
       0x35A146,
       8,
       {{0xED, 2, false, 0x7300, 2, 0x100, 0x8000},
        {kSame, 4, true, 0x7500, 21, 0x200, kContinues}}},
      {"mixed_four_and_two_frame_tiles",
       0x35A1DF,
       6,
       {{0xEC, 4, false, 0xCA00, 1, 0x200, 0x8000},
        {kSame, 2, false, 0xCC00, 4, 0x100, kContinues}}},
      {"alternate_four_strip_tiles", 0x35A276, 8, {{0xEC, 8, false, 0xD000, 4, 0x400, 0x8000}}},
  };
  return kHandlers;
}

// What one step at frame counter n writes: the blocks from 0x8000 on, the banks written, and
// SI after the last copy.
struct Step {
  std::vector<BlockName> blocks;
  std::vector<std::uint16_t> sources;  // each block's source offset in the bank window
  std::vector<std::uint8_t> banks;
  std::uint16_t si = 0;
};

// Works out a step from the table alone, without running the handler. Blocks are appended in copy
// order and expect_blocks looks for them back to back from the start of tile RAM, so each group
// has to continue where the one before ended.
Step expected_step(const std::vector<Group>& groups, int n) {
  Step step;
  std::uint8_t bank = 0;
  for (const Group& g : groups) {
    // The bank carries over to the following groups, but only a group that names one adds an entry
    // to the expected bank writes.
    if (g.bank != kSame) {
      bank = g.bank;
      step.banks.push_back(bank);
    }
    // With 2 frames at half rate, n = 1, 2, 3 gives frames 0, 1, 1; with 4 frames at full rate it
    // gives 1, 2, 3.
    const int f = (g.half_rate ? n >> 1 : n) & (g.frames - 1);
    for (int k = 0; k < g.strips; ++k) {
      const int offset = g.base + k * g.spacing + f * kBlock;
      // A block is named by its index in the 64 KB bank window. Strip 1 of a group with base 0 and
      // spacing 0x200 at frame 1 has offset 0x280, which is block 5.
      step.blocks.push_back({bank, static_cast<std::uint16_t>((offset & 0xFFFF) >> 7)});
      step.sources.push_back(static_cast<std::uint16_t>(offset));
    }
    // SI ends one spacing past the last strip's source, and the last group's value is the one that
    // stays. Nine strips from 0x2E00 with spacing 0x200 at frame 1 leave 0x2E00 + 0x80 + 0x1200 =
    // 0x4080.
    step.si = static_cast<std::uint16_t>(g.base + f * kBlock + g.strips * g.spacing);
  }
  return step;
}

// The order does not depend on n: one write to 0xC2 for each group that names a bank, then ports
// 0x40 to 0x48 in ascending order for each strip. Three strips and one strip, each group with its
// own bank, give 1 + 27 + 1 + 9 = 38 writes.
std::vector<std::uint8_t> expected_ports(const std::vector<Group>& groups) {
  std::vector<std::uint8_t> ports;
  for (const Group& g : groups) {
    if (g.bank != kSame) ports.push_back(0xC2);
    for (int k = 0; k < g.strips; ++k) {
      for (std::uint8_t p = 0x40; p <= 0x48; ++p) ports.push_back(p);
    }
  }
  return ports;
}

// Runs the handler's registered native as the map-effect step's near call does.
void call_native(World& w, std::uint32_t address) {
  // Only the return offset is pushed, since a near return pops IP and leaves CS alone. SP starts
  // at 0x37FE and has to be back at 0x3800 afterwards.
  w.m.regs->cs = 0x5000;
  w.m.regs->sp = 0x3800 - 2;
  w.rig.set_ram16(w.m.regs->sp, kReturn);
  registered_row(address).native(w.m);
}

// Compares what tile RAM holds with the expected names, block by block. The last check reads the
// first byte after the final block, so it needs tile RAM that was zero before the step.
void expect_blocks(const GameRig& rig, const std::vector<BlockName>& blocks, int n) {
  for (std::size_t k = 0; k < blocks.size(); ++k) {
    const auto at = static_cast<std::uint16_t>(kTileRam + k * kBlock);
    const BlockName seen = block_at(rig, at);
    EXPECT_EQ(seen, blocks[k]) << "n = " << n << ": block " << k << " at 0x" << std::hex << at
                               << " came from bank 0x" << int{seen.bank} << " offset 0x"
                               << seen.block * kBlock << ", expected bank 0x" << int{blocks[k].bank}
                               << " offset 0x" << blocks[k].block * kBlock;
  }
  const auto past = static_cast<std::uint16_t>(kTileRam + blocks.size() * kBlock);
  EXPECT_EQ(rig.ram8(past), 0) << "n = " << n << ": nothing written past the last block";
}

// gtest names a failing row by its handler.
void PrintTo(const Handler& h, std::ostream* os) { *os << h.name; }

// One instance per row of the table, so a failure points at a single handler.
class TileAnimation : public ::testing::TestWithParam<Handler> {};

TEST_P(TileAnimation, StepCopiesTheGroupsOfFramesNThroughTheDmaPorts) {
  const Handler& h = GetParam();
  // These three values tell the rates apart: a half-rate group shows the same frame at 2 and 3,
  // while a full-rate group moves on at each of them.
  for (const int n : {1, 2, 3}) {
    SCOPED_TRACE("n = " + std::to_string(n));
    // A new world for each n keeps blocks and port writes of an earlier step out of the checks.
    World w(field_animation::image());
    PortLog log(w.rig.wsc());
    // A delay of 1 reaches zero at this call's DEC, so the step runs at once.
    w.rig.set_ram8(0xD51F, 1);
    // The handler raises the counter before it picks the frame, so starting from n - 1 shows frame
    // n.
    w.rig.set_ram8(0xD51E, static_cast<std::uint8_t>(n - 1));
    // Marker values: AX has to be overwritten by the step, while BX, DX and BP have to come
    // through unchanged.
    w.m.regs->ax = 0xA5A5;
    w.m.regs->bx = 0x1B1B;
    w.m.regs->dx = 0x2D2D;
    w.m.regs->bp = 0x3E3E;
    // CF and SF start set, so finding them clear at the end shows that the step's own arithmetic
    // decided them.
    w.m.regs->flags = 0x0002 | V30MZ::kCF | V30MZ::kSF;
    call_native(w, h.address);

    const Step step = expected_step(h.groups, n);
    expect_blocks(w.rig, step.blocks, n);
    EXPECT_EQ(log.banks(), step.banks);
    EXPECT_EQ(log.ports(), expected_ports(h.groups)) << "bank and DMA port order";
    EXPECT_EQ(log.sources(), step.sources) << "the source offsets written to the DMA unit";
    EXPECT_EQ(w.rig.ram8(0xD51F), h.period);
    EXPECT_EQ(w.rig.ram8(0xD51E), n);
    const auto& r = *w.m.regs;
    EXPECT_EQ(r.ip, kReturn) << "near return";
    EXPECT_EQ(r.sp, 0x3800);
    EXPECT_EQ(r.ax, 0x0080);
    EXPECT_EQ(r.cx, 0);
    EXPECT_EQ(r.si, step.si);
    EXPECT_EQ(r.di, kTileRam + step.blocks.size() * kBlock);
    EXPECT_EQ(r.ds, 0x2000);
    EXPECT_EQ(r.es, r.ss);
    EXPECT_EQ(r.bx, 0x1B1B);
    EXPECT_EQ(r.dx, 0x2D2D);
    EXPECT_EQ(r.bp, 0x3E3E);
    // The last DEC CX: ZF and PF; CF from the ADD to DI before it.
    const std::uint16_t status =
        V30MZ::kCF | V30MZ::kPF | V30MZ::kAF | V30MZ::kZF | V30MZ::kSF | V30MZ::kOF;
    // A DEC from 1 to 0 sets ZF and PF and clears SF, AF and OF, but leaves CF alone. CF is clear
    // because DI, at most 0x9100 after the last block, never carries out of 16 bits.
    EXPECT_EQ(r.flags & status, V30MZ::kZF | V30MZ::kPF);
  }
}

INSTANTIATE_TEST_SUITE_P(FieldTileAnimations, TileAnimation, ::testing::ValuesIn(handlers()),
                         [](const ::testing::TestParamInfo<Handler>& row) {
                           // gtest allows only letters, digits and underscores in a parameter
                           // name, so the name is cut at its first space:
                           // "progress_dependent_tiles (plain branch)" becomes
                           // "progress_dependent_tiles".
                           std::string name = row.param.name;
                           const auto space = name.find(' ');
                           return space == std::string::npos ? name : name.substr(0, space);
                         });

// Finds the row for a failure message. An address missing from the table throws instead of
// returning a made-up row.
const Handler& handler_at(std::uint32_t address) {
  for (const Handler& h : handlers()) {
    if (h.address == address) return h;
  }
  throw std::logic_error("no such handler");
}

// Without a step only AL (the delay left) and the flags of its DEC change.
TEST(TileAnimationTiming, ADelayOf3CountsDownTwiceAndStepsOnTheThirdCall) {
  World w(field_animation::image());
  w.rig.set_ram8(0xD51F, 3);
  w.rig.set_ram8(0xD51E, 0x40);
  w.m.regs->ax = 0x7777;
  w.m.regs->cx = 0x1234;
  w.m.regs->si = 0x5678;
  w.m.regs->flags = 0x0002 | V30MZ::kCF;
  // The delay goes 3, 2, 1 without a step; the third call brings it to 0 and steps.
  for (const std::uint8_t left : {2, 1}) {
    game::animate_field_nine_strip_four_frame_tiles_core(w.m);
    EXPECT_EQ(w.rig.ram8(0xD51F), left);
    // AH keeps its 0x77, since the handler loads and counts the delay in AL alone.
    EXPECT_EQ(w.m.regs->ax, 0x7700 | left) << "AL the delay left";
    EXPECT_EQ(w.m.regs->cx, 0x1234);
    EXPECT_EQ(w.m.regs->si, 0x5678);
    EXPECT_EQ(w.m.regs->flags & (V30MZ::kZF | V30MZ::kCF), V30MZ::kCF) << "DEC: not zero, CF kept";
    EXPECT_EQ(w.rig.ram8(0xD51E), 0x40);
    EXPECT_EQ(w.rig.ram8(kTileRam), 0) << "no copy";
  }
  game::animate_field_nine_strip_four_frame_tiles_core(w.m);
  EXPECT_EQ(w.rig.ram8(0xD51F), 8);
  EXPECT_EQ(w.rig.ram8(0xD51E), 0x41);
  // The counter is now 0x41, and 0x41 & 3 = 1, so the first strip comes from 0x2E80.
  EXPECT_EQ(block_at(w.rig, kTileRam), (BlockName{0xEB, (0x2E00 + 0x80) >> 7})) << "frame 1";
}

TEST(TileAnimationTiming, ADelayOf0WrapsAndStepsOnThe256thCall) {
  World w(field_animation::image());
  w.rig.set_ram8(0xD51F, 0);
  // The delay is decremented before it is tested, so 0 becomes 255 rather than stepping. Call 1
  // leaves 255, call 255 leaves 1, and call 256 reaches zero.
  for (int call = 1; call <= 255; ++call) {
    game::animate_field_alternate_four_strip_tiles_core(w.m);
    ASSERT_EQ(w.rig.ram8(0xD51F), 256 - call) << "call " << call;
    ASSERT_EQ(w.rig.ram8(0xD51E), 0) << "call " << call;
  }
  game::animate_field_alternate_four_strip_tiles_core(w.m);
  EXPECT_EQ(w.rig.ram8(0xD51F), 8);
  EXPECT_EQ(w.rig.ram8(0xD51E), 1);
}

// From n = 253 to 2: each group's frame follows n across the wrap, none skipped or shown twice
// too often (half-rate groups change at every second step).
TEST(TileAnimationTiming, FramesRunOnWhenNWrapsFrom255To0) {
  struct Case {
    std::uint32_t address;
    std::uint16_t base;
    std::vector<int> frames;  // at n = 254, 255, 0, 1, 2
  };
  const Case cases[] = {
      {0x359EF0, 0x9800, {30, 31, 0, 1, 2}},  // 32 frames, full rate
      {0x359679, 0x0100, {1, 1, 0, 0, 1}},    // 2 frames, half rate
      {0x359B33, 0x1500, {14, 15, 0, 1, 2}},  // 16 frames, full rate
  };
  for (const Case& c : cases) {
    World w(field_animation::image());
    // The first call raises this to 254, which matches the first entry of each frame list.
    w.rig.set_ram8(0xD51E, 253);
    for (std::size_t step = 0; step < c.frames.size(); ++step) {
      // Each step reloads the delay with the handler's period, so it is set back to 1 to make
      // every call step.
      w.rig.set_ram8(0xD51F, 1);
      call_native(w, c.address);
      const BlockName first = block_at(w.rig, kTileRam);
      // The first block is strip 0 of the first group, at base + frame * 0x80, so taking off the
      // base and dividing gives the frame. At n = 255 the half-rate row has 255 >> 1 = 127, and
      // 127 & 1 = 1.
      EXPECT_EQ((first.block * kBlock - c.base) / kBlock, c.frames[step])
          << handler_at(c.address).name << ", n = " << int{w.rig.ram8(0xD51E)};
    }
    EXPECT_EQ(w.rig.ram8(0xD51E), 2);
  }
}

TEST(TileAnimationTiming, TheFourFrameStripKeepsNBelow4) {
  struct Case {
    std::uint8_t n, after;
  };
  // The stored counter itself goes back to 0 once it reaches 4 or more. Starting from 4 tells this
  // from a mask: 5 & 3 would leave 1, but the handler leaves 0. From 0xFF the byte wraps to 0 by
  // itself.
  const Case cases[] = {{2, 3}, {3, 0}, {4, 0}, {0xFF, 0}, {0, 1}};
  for (const Case& c : cases) {
    World w(field_animation::image());
    w.rig.set_ram8(0xD51F, 1);
    w.rig.set_ram8(0xD51E, c.n);
    game::animate_field_single_four_frame_tile_strip_core(w.m);
    EXPECT_EQ(w.rig.ram8(0xD51E), c.after) << "from n = " << int{c.n};
    // This handler's strip starts at offset 0 of its bank, so the block index equals the frame
    // number.
    EXPECT_EQ(block_at(w.rig, kTileRam), (BlockName{0xCC, static_cast<std::uint16_t>(c.after)}))
        << "from n = " << int{c.n};
    EXPECT_EQ(w.rig.ram8(0xD51F), 6);
  }
}

// On map 0x7A at story stage 14 the first copies are four 16-frame strips and one block of the
// 32-frame strip, after a second write of bank 0xEC; otherwise five blocks of the 32-frame strip.
TEST(ProgressDependentTiles, StoryStage14OnMap0x7ATakesTheProgressBranch) {
  struct Case {
    std::uint8_t map, stage;
    bool progress;
  };
  // One case meets both conditions; the others miss by the stage on either side of 14 or by
  // another map.
  const Case cases[] = {
      {0x7A, 13, false}, {0x7A, 14, true}, {0x7A, 15, false}, {0x55, 14, false}, {0x7B, 14, false}};
  constexpr int n = 21;  // frames 5 of 16, 21 of 32, 1 of 4, 1 of 2
  for (const Case& c : cases) {
    SCOPED_TRACE("map 0x" + std::to_string(c.map) + ", stage " + std::to_string(c.stage));
    World w(field_animation::image());
    PortLog log(w.rig.wsc());
    w.rig.set_ram8(0xD0DC, c.map);
    // The stage sits in the high nibble, so stage 14 gives 0xEB. The low nibble is the same
    // nonzero value in all cases and must not affect the choice.
    w.rig.set_ram8(0xD0A9, static_cast<std::uint8_t>(c.stage << 4 | 0x0B));  // counter 6, 7
    w.rig.set_ram8(0xD51F, 1);
    w.rig.set_ram8(0xD51E, n - 1);
    game::animate_field_progress_dependent_tiles_core(w.m);
    std::vector<BlockName> blocks;
    if (c.progress) {
      // Strip 0 comes from 0x4000 + 5 * 0x80 = 0x4280, and each further strip from 0x800 higher.
      for (int k = 0; k < 4; ++k) {
        blocks.push_back(
            {0xEC, static_cast<std::uint16_t>((0x4000 + k * 0x800 + 5 * kBlock) >> 7)});
      }
      blocks.push_back({0xEC, 21});
    } else {
      // Both branches fill five blocks, so the 12 and 17 strips after them land at the same
      // addresses either way.
      blocks.assign(5, {0xEC, 21});
    }
    for (int k = 0; k < 12; ++k) {
      blocks.push_back({0xEC, static_cast<std::uint16_t>((0x1000 + k * 0x200 + kBlock) >> 7)});
    }
    for (int k = 0; k < 17; ++k) {
      blocks.push_back({0xEC, static_cast<std::uint16_t>((0x2800 + k * 0x100 + kBlock) >> 7)});
    }
    expect_blocks(w.rig, blocks, n);
    // Both writes carry the same bank, so the copied blocks cannot show the second one; only the
    // port log can.
    const std::vector<std::uint8_t> banks =
        c.progress ? std::vector<std::uint8_t>{0xEC, 0xEC} : std::vector<std::uint8_t>{0xEC};
    EXPECT_EQ(log.banks(), banks);
    EXPECT_EQ(w.m.regs->di, 0x9100) << "34 blocks, the last ending at 0x90FF";
    EXPECT_EQ(w.rig.ram8(0xD0A9), c.stage << 4 | 0x0B) << "the counters are only read";
  }
}

}  // namespace
}  // namespace tamrok::test
