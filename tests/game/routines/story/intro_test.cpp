// The story intro's natives run on the synthetic field: the skip from any intro wait, the waits'
// and fades' frame counts with every register kept, the caption strip and its events, and the
// scenes' field frames, view moves and the walkers' poses.

#include <cstdint>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/story/intro_internal.h"
#include "game/routines/story/intro_world.h"
#include "game/runtime/hooks.h"

namespace tamrok::test {
namespace {

using game::hooks::Event;
using intro_world::IntroRig;

constexpr std::uint16_t kStart = emu::Wsc::kKeyStart;
constexpr std::uint16_t kA = emu::Wsc::kKeyA;
constexpr std::uint16_t kB = emu::Wsc::kKeyB;

// The keypad reads of the intro's frames (one per intro frame).
int keypad_reads(const IntroRig& r) {
  int reads = 0;
  // Other frame_wait events carry a different first argument; each comparison adds 0 or 1.
  for (const auto& e : r.hooks.events(Event::frame_wait)) reads += e.args.a == 1;
  return reads;
}

// The offset is within bank 0x3C, entered with CS = 0xC000: 0x489A here is ROM address 0x3C489A.
struct Entry {
  const char* name;
  std::uint16_t offset;
};

// Every near native of the intro that waits for an intro frame, with what it needs in CX, BP, BX.
constexpr Entry kWaitingNatives[] = {
    {"wait_intro_frame", 0x489A},
    {"wait_intro_frames", 0x48AF},
    {"wait_scrolling_intro_frames", 0x48B8},
    {"fade_intro_field_to_target", 0x48C4},
    {"brighten_intro_field", 0x48FC},
    {"present_intro_field_frame", 0x4923},
    {"wait_intro_field_frames", 0x494A},
    {"fade_scrolling_intro_in", 0x499B},
    {"fade_scrolling_intro_to_target", 0x49C2},
    {"darken_intro_scene", 0x49E9},
    {"brighten_intro_scene", 0x4A10},
    {"brighten_scrolling_intro_scene", 0x4A37},
    {"reveal_intro_scene_strip", 0x4578},
    {"reveal_intro_scene_strip_slow", 0x461C},
    {"run_intro_field_scene", 0x3E6E},
    {"run_intro_second_field_scene", 0x3F63},
    {"run_intro_third_field_scene", 0x418F},
    {"run_intro_fourth_field_scene", 0x4279},
    {"run_intro_fifth_caption_scene", 0x4331},
    {"run_intro_scroll_panels", 0x474A},
    {"show_intro_closing_scene", 0x43AE},
};

TEST(IntroSkip, StartAOrBEndsAnyIntroWaitAfterOneFrameWithoutItsReturn) {
  // Each native with one of the three keys in turn, each key on seven natives.
  constexpr std::uint16_t kKeys[] = {kStart, kA, kB};
  for (std::size_t i = 0; i < std::size(kWaitingNatives); ++i) {
    const Entry& entry = kWaitingNatives[i];
    {
      const std::uint16_t key = kKeys[i % 3];
      SCOPED_TRACE(std::string(entry.name) + ", keys " + std::to_string(key));
      IntroRig r;
      r.rig.script_keys({{0, key}});
      // One set of inputs serves the whole table: CX is the count for the counted waits, BP the
      // record of caption 2 and BX row 8, column 2 for the two strips.
      r.rig.cpu().cx = 5;
      r.rig.cpu().bp = 0x46C8;
      r.rig.cpu().bx = 0x0802;
      // A skip never returns through the native. Its target reloads SP from word 0xC818, which
      // call_near set 6 below the entry SP: 4 bytes for the far call and 2 for the near one.
      ASSERT_TRUE(r.call_near(entry.offset, 40));
      EXPECT_EQ(r.rig.ram8(IntroRig::kSkips), 1) << "the skip target reached once";
      // The three keys all lie inside the mask, so AX equals the key itself here and is never 0.
      EXPECT_EQ(r.rig.ram16(IntroRig::kSkipAx), key & 0x0E) << "AX = the held keys & 0x0E";
      EXPECT_EQ(r.frames(), 1) << "one wait_vblank";
      EXPECT_EQ(keypad_reads(r), 1) << "one read_keypad";
    }
  }
}

TEST(IntroSkip, XAndYNeverSkip) {
  // One X key, one Y key, then all eight together; none has a bit in 0x0E.
  for (const std::uint16_t keys : {std::uint16_t{emu::Wsc::kKeyX1}, std::uint16_t{emu::Wsc::kKeyY4},
                                   static_cast<std::uint16_t>(0x0FF0)}) {
    IntroRig r;
    r.rig.script_keys({{0, keys}});
    r.rig.cpu().cx = 3;
    ASSERT_TRUE(r.call_near(0x48AF, 10));
    EXPECT_EQ(r.rig.ram8(IntroRig::kSkips), 0) << keys;
    EXPECT_EQ(r.frames(), 3) << keys;
    // The wait counts CX down, so 0 shows that it ran to its end.
    EXPECT_EQ(r.rig.cpu().cx, 0) << keys;
  }
}

TEST(IntroWaits, ScrollingWaitMovesTheBackgroundOnEveryFourthCounterValue) {
  struct Case {
    std::uint16_t counter, cx;
    int moves;
  };
  // From 3, eight frames pass 4 and 8, so two moves; from 1, two frames meet no multiple of four.
  // The last case wraps from 0xFFFC to 0, and only one of those two ends counts.
  const Case cases[] = {{3, 8, 2}, {0, 8, 2}, {1, 2, 0}, {0xFFFC, 4, 1}};
  for (const Case& k : cases) {
    IntroRig r;
    r.rig.set_ram16(0xC80C, k.counter);
    r.rig.wsc().out8(0x10, 0xFF);
    r.rig.cpu().cx = k.cx;
    r.rig.cpu().ax = 0xA55A;
    ASSERT_TRUE(r.call_near(0x48B8, 20));
    // The port starts at 0xFF and rises by one a move, so adding 1 in a byte gives the number of
    // moves: two moves leave 0x01, which reads as 2.
    EXPECT_EQ(static_cast<std::uint8_t>(r.rig.wsc().in8(0x10) + 1), k.moves) << k.counter;
    EXPECT_EQ(r.rig.cpu().cx, 0);
    EXPECT_EQ(r.rig.cpu().ax, 0xA55A) << "AX kept";
  }
}

TEST(IntroFades, TakeTheirFramesAndKeepEveryRegister) {
  const struct {
    Entry entry;
    int frames;
  } cases[] = {
      {{"fade_scrolling_intro_in", 0x499B}, 64},
      {{"fade_scrolling_intro_to_target", 0x49C2}, 96},
      {{"darken_intro_scene", 0x49E9}, 128},
      {{"brighten_intro_scene", 0x4A10}, 64},
      {{"brighten_scrolling_intro_scene", 0x4A37}, 64},
      {{"fade_intro_field_to_target", 0x48C4}, 16},
      {{"brighten_intro_field", 0x48FC}, 32},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.entry.name);
    IntroRig r;
    auto& cpu = r.rig.cpu();
    for (std::uint16_t at = 0xC400; at < 0xC800; ++at) {
      r.rig.set_ram8(at, static_cast<std::uint8_t>(at * 13));
    }
    intro_world::mark_registers(cpu);
    // expect_marked_registers does not look at ES, so it gets its own value and check. Nonzero, it
    // differs from the 0 that intro_state sets.
    cpu.es = 0x0100;
    // Five frames of slack let a fade that runs slightly long fail on its exact count below, not
    // on the limit here.
    ASSERT_TRUE(r.call_near(k.entry.offset, k.frames + 5));
    EXPECT_EQ(r.frames(), k.frames);
    EXPECT_EQ(r.rig.ram8(IntroRig::kSkips), 0);
    intro_world::expect_marked_registers(cpu);
    EXPECT_EQ(cpu.es, 0x0100);
  }
}

TEST(IntroCaption, StripOfWidth14TellsTheHostEachStep) {
  IntroRig r;
  int width_seen = -1;
  auto reader = r.rig.session().registry.subscribe(
      Event::intro_scene, [&width_seen](game::Machine& m, const game::hooks::Args& a) {
        // Read while the event is being told: CS and BP must still point at the caption record
        // then, since a host finds the width at its byte 4.
        if (a.a == 3) width_seen = m.rd8(m.regs->cs, static_cast<std::uint16_t>(m.regs->bp + 4));
      });
  auto& cpu = r.rig.cpu();
  cpu.bp = 0x46C0;
  cpu.bx = 0x0802;
  cpu.cx = 0x3333;
  cpu.si = 0x5555;
  // The strip needs 14 cells * 4 steps * 2 frames = 112 frames, so 130 leaves room.
  ASSERT_TRUE(r.call_near(0x4578, 130));
  EXPECT_EQ(width_seen, 14) << "CS:BP + 4 at Event 33 {3}";
  const auto starts = r.hooks.events(Event::intro_scene);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].args.a, 3);
  EXPECT_EQ(starts[0].args.b, 1);
  EXPECT_EQ(starts[0].args.c, 112);
  const auto steps = r.hooks.events(Event::intro_strip_reveal);
  // 14 cells of four steps each; the steps are numbered from 1 to 56.
  ASSERT_EQ(steps.size(), 56u);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(steps[i].args.a, 1);
    EXPECT_EQ(steps[i].args.b, static_cast<int>(i + 1));
    EXPECT_EQ(steps[i].args.c, 56);
  }
  EXPECT_EQ(r.frames(), 112);
  EXPECT_EQ(cpu.bp, 0x46C0) << "registers given back";
  EXPECT_EQ(cpu.cx, 0x3333);
  EXPECT_EQ(cpu.si, 0x5555);
  EXPECT_EQ(cpu.sp, intro_world::kEntrySp);
  // The last cell: its source tile by the low six bits of its map word, its destination by the
  // low eight, both halves of the 16-pixel column.
  const auto pattern = [](std::uint32_t offset) { return intro_world::pattern_byte(0xE7, offset); };
  // The map starts at 0x2000 with one word a cell, so cell 14 lies 13 * 2 = 26 bytes in. The
  // pattern gives 0xC9 and 0xCE there, so the word is 0xCEC9.
  const std::uint16_t word =
      static_cast<std::uint16_t>(pattern(0x2000 + 26) | pattern(0x2000 + 27) << 8);
  // Below 0x40 the two masks would give the same tile number, and the loop could not tell a wrong
  // mask from the right one.
  ASSERT_GT(word & 0xFF, 0x3F) << "the fixture's last map word needs bits above 0x3F";
  for (std::uint16_t i = 0; i < 32; ++i) {
    // For 0xCEC9 the destination tile is 0xC9, at 0x8000 + 201 * 32 = 0x9920, while the source
    // tile is 9, at 0x1000 + 9 * 32 = 0x1120.
    const std::uint16_t to = static_cast<std::uint16_t>(0x8000 + (word & 0xFF) * 32 + i);
    const std::uint32_t from = 0x1000 + (word & 0x3F) * 32 + i;
    EXPECT_EQ(r.rig.ram8(to), pattern(from)) << "byte " << i;
    // The second half lies 0x40 bytes on, two tiles of 32 bytes, in source and destination alike.
    EXPECT_EQ(r.rig.ram8(static_cast<std::uint16_t>(to + 0x40)), pattern(from + 0x40)) << i;
  }
  // The cell is at 0x1800 + 0x204 = 0x1A04. The first map word is 0x4C47 and becomes 0x6C47:
  // adding 0x2000 sets bit 13, which selects the tiles from 512 up.
  EXPECT_EQ(r.rig.ram16(0x1800 + (8 * 32 + 2) * 2),
            static_cast<std::uint16_t>((pattern(0x2000) | pattern(0x2001) << 8) + 0x2000))
      << "the caption's map on screen 2 at row 8, column 2, tiles from 512";
  EXPECT_EQ(r.rig.ram8(0xC480), pattern(0xCE00)) << "the caption colours in working palette 4";
}

TEST(IntroCall, UnknownTargetPushesAndPopsItsReturnOffsetOnly) {
  IntroRig r;
  game::Machine m = r.rig.machine();
  intro_world::mark_registers(r.rig.cpu());
  const RamSnapshot before = r.rig.snapshot();
  // Called directly, with no trampoline and no frames run.
  game::intro_call(m, 0x1234, 0xBEEF);
  intro_world::expect_marked_registers(r.rig.cpu());
  const auto changes = diff_ram(before, r.rig.snapshot());
  // The push leaves its two bytes at 0xFDFE and 0xFDFF after the pop, and nothing else in RAM may
  // change. Both bytes of 0xBEEF must differ from what lay there, or the count would fall short.
  ASSERT_EQ(changes.size(), 2u) << describe(changes);
  EXPECT_EQ(r.rig.ram16(intro_world::kEntrySp - 2), 0xBEEF) << "the offset written below SP";
}

// With a VBlank handler that uploads nothing, only a fade's own palette DMA reaches the display:
// the field fade has one after each step, the field brightening leaves it to the field upload.
TEST(IntroFades, FieldBrighteningHasNoPaletteUploadOfItsOwn) {
  for (const auto& [offset, uploads] : {std::pair<std::uint16_t, bool>{0x48C4, true},
                                        std::pair<std::uint16_t, bool>{0x48FC, false}}) {
    IntroRig r;
    r.rig.set_ram16((0x20 + emu::Wsc::kIrqVblank) * 4, 0x6010);
    r.rig.set_ram16((0x20 + emu::Wsc::kIrqVblank) * 4 + 2, 0xC000);
    for (std::uint16_t at = 0xC400; at < 0xC800; ++at) {
      r.rig.set_ram8(at, static_cast<std::uint8_t>(at * 13));
    }
    const RamSnapshot before = r.rig.snapshot();
    ASSERT_TRUE(r.call_near(offset, 40));
    // 0xFE00 to 0xFFFF is the display's palette memory. A difference there means that the routine
    // itself uploaded, which is expected of 0x48C4 alone.
    EXPECT_EQ(diff_ram(before, r.rig.snapshot(), 0xFE00, 0xFFFF).empty(), !uploads) << offset;
  }
}

}  // namespace
}  // namespace tamrok::test
