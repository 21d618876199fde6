// The field maps' palette animations: every handler's step against the handlers' table written
// out here (the counters, the palettes copied from the map's block and the registers left);
// the first step 16 calls after a map load; the counters' wraps; and the block offset's wrap.

#include <cstdint>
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
using field_world::World;

constexpr std::uint16_t kBlockOffset = 0x2400;  // the map's palette block in bank 0xCF
// Stands as the near return address on the stack, so IP ends here only if the handler returned
// properly.
constexpr std::uint16_t kReturn = 0x4321;
// All the palettes any handler in the table writes; each test checks that those outside the
// handler's own copies are left alone.
constexpr std::uint16_t kWorkingPalettes[] = {0xC420, 0xC440, 0xC460};

// One palette copy of a step. The source is block palette first + counter, read after the counter
// has stepped: first 4 with A at 1 is block palette 5.
struct Copy {
  char counter;  // 'A' (RAM 0xD51A) or 'C' (RAM 0xD51C)
  int first;     // the first block palette
  std::uint16_t destination;
};

// What one step is expected to do. Both counters step in every handler, even where only one of
// them selects a palette, so both counts are needed. The copies are listed in the order they are
// made, because the last one decides the registers left.
struct Handler {
  const char* name;
  std::uint32_t address;
  int count_a, count_c;
  std::vector<Copy> copies;
};

// A local static, since the parameterised suite below asks for the list while globals are still
// being initialised; it is built whenever the first call comes.
const std::vector<Handler>& handlers() {
  static const std::vector<Handler> kHandlers = {
      {"dual_two_frame_palettes", 0x35A4AA, 2, 2, {{'A', 4, 0xC420}, {'C', 6, 0xC460}}},
      {"palette_one_six_frames", 0x35A51E, 6, 6, {{'A', 4, 0xC420}}},
      {"palette_three_twelve_frames", 0x35A578, 12, 12, {{'A', 4, 0xC460}}},
      {"palette_three_six_frames", 0x35A5D2, 6, 6, {{'C', 10, 0xC460}}},
      {"palette_two_six_frames", 0x35A62C, 6, 6, {{'A', 4, 0xC440}}},
      {"mixed_two_and_six_frame_palettes", 0x35A6FA, 2, 6, {{'A', 4, 0xC440}, {'C', 10, 0xC460}}},
      {"palette_three_four_frames", 0x35A76E, 4, 4, {{'C', 4, 0xC460}}},
      {"palette_three_two_frames", 0x35A7C8, 2, 2, {{'A', 4, 0xC460}}},
  };
  return kHandlers;
}

// The increment wraps at 8 bits before the comparison. For a count of 6, 5 goes to 6 and so to 0,
// 7 to 8 and so to 0, and 0xFF to 0.
int next(int counter, int count) {
  const int n = (counter + 1) & 0xFF;
  return n >= count ? 0 : n;
}

// Bank 0xCF holds its own offsets: palette word c from `source` reads source + 2c.
void expect_palette(const GameRig& rig, std::uint16_t destination, std::uint16_t source,
                    const std::string& what) {
  // ASSERT leaves only this helper, which stops a flood of messages for one palette; the calling
  // test goes on.
  for (std::uint16_t c = 0; c < 16; ++c) {
    ASSERT_EQ(rig.ram16(static_cast<std::uint16_t>(destination + 2 * c)),
              static_cast<std::uint16_t>(source + 2 * c))
        << what << ": colour " << c << " of the palette at 0x" << std::hex << destination;
  }
}

// 0xEEEE cannot come from the block at 0x2400, whose words lie between 0x2400 and 0x25FF, so it
// marks a palette as not written.
void fill_working_palettes(GameRig& rig) {
  for (const std::uint16_t palette : kWorkingPalettes) {
    for (std::uint16_t c = 0; c < 16; ++c) rig.set_ram16(palette + 2 * c, 0xEEEE);
  }
}

// Plays the caller's part of a near call: SP points at a pushed return address, which the native
// wrapper pops, leaving SP at 0x3800. The word can be written at RAM address SP because the stack
// segment starts at RAM 0. The timing tests call the cores directly and need no such frame.
void call_native(World& w, std::uint32_t address) {
  w.m.regs->cs = 0x5000;
  w.m.regs->sp = 0x3800 - 2;
  w.rig.set_ram16(w.m.regs->sp, kReturn);
  registered_row(address).native(w.m);
}

// gtest names a failing row by its handler.
void PrintTo(const Handler& h, std::ostream* os) { *os << h.name; }

class PaletteAnimation : public ::testing::TestWithParam<Handler> {};

// Counters at 0, one below their counts, above them, and unequal.
TEST_P(PaletteAnimation, StepAdvancesBothCountersAndCopiesItsPalettes) {
  const Handler& h = GetParam();
  struct Counters {
    int a, c;
  };
  // The unequal pairs show a handler that selects its palette by the wrong counter. With counts of
  // 2, {1, 0} must end as A = 0, C = 1.
  const Counters starts[] = {
      {0, 0}, {h.count_a - 1, h.count_c - 1}, {h.count_a, 0xFF}, {1, 0}, {0, 1}};
  for (const Counters& start : starts) {
    const std::string what =
        "from A = " + std::to_string(start.a) + ", C = " + std::to_string(start.c);
    World w(field_animation::image());
    fill_working_palettes(w.rig);
    w.rig.set_ram8(0xD51B, 1);
    w.rig.set_ram8(0xD51A, static_cast<std::uint8_t>(start.a));
    w.rig.set_ram8(0xD51C, static_cast<std::uint8_t>(start.c));
    w.rig.set_ram16(0xD538, kBlockOffset);
    // Any bank but 0xCF will do here, so the check at the end proves that the handler selected the
    // palette bank itself.
    w.rig.wsc().out8(0xC2, 0x12);
    w.m.regs->bx = 0x1B1B;
    w.m.regs->dx = 0x2D2D;
    w.m.regs->bp = 0x3E3E;
    call_native(w, h.address);

    const int a = next(start.a, h.count_a);
    const int c = next(start.c, h.count_c);
    EXPECT_EQ(w.rig.ram8(0xD51A), a) << what;
    EXPECT_EQ(w.rig.ram8(0xD51C), c) << what;
    EXPECT_EQ(w.rig.ram8(0xD51B), 8) << what;
    // Declared outside the loop because the register checks below need the values of the last
    // copy.
    std::uint16_t source = 0, destination = 0;
    for (const Copy& copy : h.copies) {
      // With A at 1 and first 4 the source is 0x2400 + 32 × 5 = 0x24A0.
      source = static_cast<std::uint16_t>(kBlockOffset +
                                          32 * ((copy.counter == 'A' ? a : c) + copy.first));
      destination = copy.destination;
      expect_palette(w.rig, destination, source, what);
    }
    for (const std::uint16_t palette : kWorkingPalettes) {
      bool copied = false;
      for (const Copy& copy : h.copies) copied |= copy.destination == palette;
      if (!copied) {
        EXPECT_EQ(w.rig.ram16(palette), 0xEEEE) << what << ": 0x" << std::hex << palette;
      }
    }
    const auto& r = *w.m.regs;
    EXPECT_EQ(r.ip, kReturn) << "near return";
    EXPECT_EQ(r.sp, 0x3800);
    EXPECT_EQ(r.ax, source) << what << ": AX the last source";
    // The copy moves 16 words upward, so SI and DI end 32 bytes further on and CX at 0. A source
    // of 0x24A0 leaves SI at 0x24C0.
    EXPECT_EQ(r.si, source + 32);
    EXPECT_EQ(r.di, destination + 32);
    EXPECT_EQ(r.cx, 0);
    // DS still points at the bank window and ES at RAM: the handler does not restore them, and the
    // map-effect step does.
    EXPECT_EQ(r.ds, 0x2000);
    EXPECT_EQ(r.es, r.ss);
    EXPECT_EQ(r.bx, 0x1B1B);
    EXPECT_EQ(r.dx, 0x2D2D);
    EXPECT_EQ(r.bp, 0x3E3E);
    EXPECT_EQ(w.rig.wsc().in8(0xC2), 0xCF);
    // The last ADD forms the source offset, which for this block is above 0, below 0x8000 and
    // without carry. The string copy after it changes no flags, so they survive to the return.
    EXPECT_EQ(r.flags & (V30MZ::kZF | V30MZ::kCF | V30MZ::kSF), 0) << "the last ADD's flags";
  }
}

INSTANTIATE_TEST_SUITE_P(FieldPaletteAnimations, PaletteAnimation, ::testing::ValuesIn(handlers()),
                         [](const ::testing::TestParamInfo<Handler>& row) {
                           // gtest accepts only letters, digits and underscores in these names and
                           // needs them unique, which the names in the table must keep to.
                           return std::string(row.param.name);
                         });

// load_field_map leaves the delay at 0x10 and both counters at 0.
TEST(PaletteAnimationTiming, TheFirstStepComesOnThe16thCallAfterAMapLoad) {
  World w(field_animation::image());
  fill_working_palettes(w.rig);
  w.rig.set_ram8(0xD51B, 0x10);
  w.rig.set_ram16(0xD538, kBlockOffset);
  // A marked high byte shows that a waiting call changes AL alone: the first call leaves 0x550F.
  w.m.regs->ax = 0x5500;
  for (int call = 1; call <= 15; ++call) {
    game::animate_field_palette_one_six_frames_core(w.m);
    ASSERT_EQ(w.rig.ram8(0xD51B), 16 - call);
    ASSERT_EQ(w.m.regs->ax, 0x5500 | (16 - call)) << "AL the delay left";
    ASSERT_EQ(w.rig.ram8(0xD51A), 0);
    ASSERT_EQ(w.rig.ram16(0xC420), 0xEEEE) << "call " << call;
  }
  game::animate_field_palette_one_six_frames_core(w.m);
  EXPECT_EQ(w.rig.ram8(0xD51A), 1);
  // C steps as well, although this handler selects its palette by A.
  EXPECT_EQ(w.rig.ram8(0xD51C), 1);
  expect_palette(w.rig, 0xC420, kBlockOffset + 5 * 32, "block palette 5");
  // The step reloaded the delay to 8, so seven calls bring it down to 1 and only the eighth steps
  // again, taking A to 2 and the palette to 4 + 2.
  for (int call = 1; call <= 7; ++call) game::animate_field_palette_one_six_frames_core(w.m);
  expect_palette(w.rig, 0xC420, kBlockOffset + 5 * 32, "7 calls later");
  game::animate_field_palette_one_six_frames_core(w.m);
  expect_palette(w.rig, 0xC420, kBlockOffset + 6 * 32, "8 calls later: block palette 6");
}

TEST(PaletteAnimationTiming, ADelayOf0WrapsAndStepsOnThe256thCall) {
  World w(field_animation::image());
  // The delay is decremented before it is tested, so 0 becomes 255. The 255th call leaves 1, and
  // the next one reaches 0 and steps.
  w.rig.set_ram8(0xD51B, 0);
  for (int call = 1; call <= 255; ++call) {
    game::animate_field_palette_three_four_frames_core(w.m);
    ASSERT_EQ(w.rig.ram8(0xD51B), 256 - call);
  }
  EXPECT_EQ(w.rig.ram8(0xD51C), 0);
  game::animate_field_palette_three_four_frames_core(w.m);
  EXPECT_EQ(w.rig.ram8(0xD51B), 8);
  EXPECT_EQ(w.rig.ram8(0xD51C), 1);
}

// Counts 2 and 12 over successive steps; the unused counter steps with its own count.
TEST(PaletteAnimationTiming, CountersCycleThroughTheirCounts) {
  // One list serves both counters because each of these two handlers has equal counts for A and C.
  struct Case {
    void (*body)(game::Machine&);
    std::vector<int> a;  // after each step, from 0
  };
  const Case cases[] = {
      {game::animate_field_palette_three_two_frames_core, {1, 0, 1, 0, 1}},
      {game::animate_field_palette_three_twelve_frames_core,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0, 1}},
  };
  for (const Case& c : cases) {
    World w(field_animation::image());
    w.rig.set_ram16(0xD538, kBlockOffset);
    for (std::size_t step = 0; step < c.a.size(); ++step) {
      // Setting the delay to 1 each time makes every call a step, without the seven waiting calls
      // between.
      w.rig.set_ram8(0xD51B, 1);
      c.body(w.m);
      EXPECT_EQ(w.rig.ram8(0xD51A), c.a[step]) << "step " << step + 1;
      EXPECT_EQ(w.rig.ram8(0xD51C), c.a[step]) << "C counts alike";
    }
  }
}

// The block offset + 32 × palette is a 16-bit sum: past 0xFFFF it wraps within the bank window,
// and a copy that crosses 0xFFFF goes on from offset 0.
TEST(PaletteAnimationWrap, TheSourceOffsetWrapsWithinTheBank) {
  struct Case {
    std::uint16_t block;
    std::uint16_t source;  // block palette 5 (counter A at 1, + 4)
    bool carry;
  };
  // Palette 5 adds 0xA0. 0xFF60 gives exactly 0x10000, so the offset is 0 with both CF and ZF set;
  // 0xFFF0 gives 0x10090 and keeps 0x0090. 0xFF50 gives 0xFFF0 without a carry, but after 8 words
  // the copy itself passes 0xFFFF and takes the other 8 from offset 0.
  const Case cases[] = {{0xFF00, 0xFFA0, false},
                        {0xFF60, 0x0000, true},
                        {0xFFF0, 0x0090, true},
                        {0xFF50, 0xFFF0, false}};
  for (const Case& c : cases) {
    World w(field_animation::image());
    w.rig.set_ram8(0xD51B, 1);
    w.rig.set_ram16(0xD538, c.block);
    game::animate_field_palette_one_six_frames_core(w.m);
    expect_palette(w.rig, 0xC420, c.source, "block at 0x" + std::to_string(c.block));
    EXPECT_EQ(w.m.regs->ax, c.source);
    EXPECT_EQ((w.m.regs->flags & V30MZ::kCF) != 0, c.carry) << "CF of the ADD";
    EXPECT_EQ((w.m.regs->flags & V30MZ::kZF) != 0, c.source == 0) << "ZF of the ADD";
  }
}

}  // namespace
}  // namespace tamrok::test
