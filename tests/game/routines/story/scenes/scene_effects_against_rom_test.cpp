// The story scenes' overlays, flashes, sprite effects, fades and small field commands against
// their stand-ins (or the game's code with TAMROK_TEST_ROM), frame by frame on the event
// commands' synthetic field: each routine at the edges of its bounds and on states whose values
// differ.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/hook_recorder.h"
#include "game/rig/random_states.h"
#include "game/routines/menus/field_menu/field_menu_cases.h"
#include "game/routines/story/scenes/scene_effects_world.h"
#include "game/runtime/hooks.h"

namespace tamrok::test {
namespace {

using scene_effects_world::put16;
using scene_world::all;
using scene_world::Prepare;
using scene_world::ram16;
using scene_world::ram8;
using scene_world::view;
using Event = game::hooks::Event;

struct Scene {
  std::string what;
  std::uint32_t address;
  Prepare setup;
  std::uint64_t frames = 120;
  std::vector<ExpectedHook> hooks = {};
};

ExpectedHook event(Event e, game::hooks::Args args) {
  return {HookRecorder::Kind::event, static_cast<int>(e), args};
}

void expect_scenes(std::initializer_list<Scene> scenes) {
  for (const Scene& k : scenes) {
    SCOPED_TRACE(k.what);
    DiffCase c = scene_effects_world::effects_case(k.address, k.setup, k.frames);
    c.hooks = k.hooks;
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// Working and target palettes whose colours all differ.
const Prepare kPalettes = [](emu::Wsc& wsc) {
  for (int i = 0; i < 0x400; ++i) {
    wsc.ram[0xC400 + i] = static_cast<std::uint8_t>(i * 11 + 3);
  }
};

// NPC record 1 at (x, y) in half pixels; `shown` keeps the record in use, else it is empty.
Prepare second_npc(std::uint16_t x, std::uint16_t y, bool shown) {
  return [=](emu::Wsc& wsc) {
    if (shown)
      event_world::place_npc(wsc, 1, 4, 3, 0x01);
    else
      for (int b = 0; b < 20; ++b) wsc.ram[0xD5C2 + b] = 0;
    put16(wsc, 0xD5C8, x);
    put16(wsc, 0xD5CA, y);
  };
}

// Progress counter 14: the high nibble of RAM 0xD0AD; the low nibble (counter 15) kept apart.
Prepare progress_14(std::uint8_t value) {
  return ram8(0xD0AD, static_cast<std::uint8_t>(value << 4 | 0x9));
}

constexpr std::uint16_t kHighCaller = 0xDFB0;
constexpr std::uint16_t kHeldKeys = 0xC800;

const std::vector<ExpectedHook> kFrameWait = {event(Event::frame_wait, {2, 0, 0})};
const std::vector<ExpectedHook> kOverlay = {event(Event::intro_overlay_progress, {1, 0, 0}),
                                            event(Event::intro_overlay_progress, {0, 0, 0})};

// --- Overlays, flashes and sprite effects ---

TEST(SceneOverlaysAgainstRom, FlashOverlayAndTwoStageEffect) {
  expect_scenes({
      {"flash, counter bit 2 set, record 1 in use", 0x3C2475,
       all({kPalettes, ram16(0xC80C, 0x0004), second_npc(0x0140, 0x00C0, true), view(8, 4)}), 60,
       kFrameWait},
      {"flash, counter bit 2 clear, record 1 empty", 0x3C2475,
       all({kPalettes, ram16(0xC80C, 0x00FB), second_npc(0x0031, 0x0011, false), view(0, 0)}), 60,
       kFrameWait},
      {"overlay, counter 14 at 15 wraps to 0", 0x3C2552,
       all({kPalettes, progress_14(15), ram8(0xD0DD, 0x13), ram8(0xD0DE, 0x02),
            ram16(0xC80C, 0x0002)}),
       260, kOverlay},
      {"overlay, counter 14 at 3", 0x3C2552,
       all({kPalettes, progress_14(3), ram8(0xD0DD, 0x0F), ram8(0xD0DE, 0x09),
            ram16(0xC80C, 0x0005)}),
       260, kOverlay},
      {"two stages, view (0, 0)", 0x3C2701, all({view(0, 0), ram8(0xC80F, 3)}), 110},
      {"two stages, view (0x31, 0x75)", 0x3C2701, view(0x31, 0x75), 110},
  });
}

TEST(SceneOverlaysAgainstRom, UpperLeftOverlayAndHandlerRemoval) {
  expect_scenes({
      {"start", 0x3C2C81, ram16(0xD501, 0x1234)},
      {"frame 0 at counter 7", 0x3C2CB1, all({ram16(0xC80C, 0x0007), view(0, 0)})},
      {"frame 1 at counter 8", 0x3C2CB1, all({ram16(0xC80C, 0x0008), view(0x50, 0x60)})},
      {"frame 3 at counter 0xFFFF", 0x3C2CB1, all({ram16(0xC80C, 0xFFFF), view(0x44, 0x5C)})},
      {"frame 0 again at counter 32", 0x3C2CB1, ram16(0xC80C, 0x0020)},
      {"removal", 0x3C2CF1,
       all({ram16(0xD501, 0x2CB1), ram16(0xD503, 0x1087), ram16(0xD505, 0x1E2A)})},
  });
}

// --- Fades, the rising player and the small field commands ---

TEST(SceneFadesAgainstRom, FadesAndTheRisingPlayer) {
  expect_scenes({
      {"scroll away, scroll bytes wrap", 0x3C26B2,
       all({kPalettes, ram16(0xD524, 0x0050), view(0x40, 0x0020), ram8(0xD512, 0x10),
            ram8(0xD514, 0x00)}),
       80},
      {"darken all but palette 15", 0x3C32CA, kPalettes, 40, kFrameWait},
      {"music fade over 64 field frames", 0x3C32F0, kPalettes, 80},
      {"music fade with the shorter period", 0x3C3430, kPalettes, 80},
      {"rising player", 0x3C3318, all({kPalettes, ram16(0xC80C, 0x0006)}), 560},
  });
}

TEST(SceneFadesAgainstRom, MarksPosesAndTheFixedWalk) {
  expect_scenes({
      {"mark record 3 from AL = 0x13", 0x3C3296,
       all({ram8(0xD5AE + 60 + 17, 0x41), [](emu::Wsc& wsc) { wsc.cpu.ax = 0x7713; }})},
      {"mark a marked record 15", 0x3C3296,
       all({ram8(0xD5AE + 300 + 17, 0x20), [](emu::Wsc& wsc) { wsc.cpu.ax = 0x000F; }})},
      {"mark record 0", 0x3C32A6, ram8(0xD5AE + 17, 0x80)},
      {"mark records 1-3", 0x3C32AD,
       all({ram8(0xD5AE + 20 + 17, 0x01), ram8(0xD5AE + 40 + 17, 0x22),
            ram8(0xD5AE + 80 + 17, 0x00)})},
      {"pose 8 at counter 7", 0x3C33CE, ram16(0xC80C, 0x0007)},
      {"pose 9 at counter 8", 0x3C33CE, ram16(0xC80C, 0x0008)},
      {"pose 11 at counter 31", 0x3C33CE, ram16(0xC80C, 0x001F)},
      {"pose 8 at counter 32", 0x3C33CE, ram16(0xC80C, 0x0020)},
      {"walk to the fixed cell", 0x3C32C0, nullptr, 900},
  });
}

// The rising player ends at line 176 with a walking pose, screen map 0 filled with 0x1FEF.
TEST(SceneFadesAgainstRom, RisingPlayerEndsBelowTheScreen) {
  scene_effects_world::Field f;
  kPalettes(f.wsc());
  // Called from high RAM: the field's rebuild writes over the usual caller at RAM 0x0600.
  f.w.rig.set_ram16(event_world::kStubTarget, 0x3318);
  ASSERT_TRUE(field_world::call_from_ram(f.w.rig, 0xC000, 0x1130, 560, kHighCaller));
  EXPECT_EQ(f.wsc().ram[0xD524] | f.wsc().ram[0xD525] << 8, 176);
  EXPECT_GE(f.wsc().ram[0xD521], 8);
  EXPECT_LE(f.wsc().ram[0xD521], 11);
  EXPECT_EQ(f.wsc().ram[0x1000] | f.wsc().ram[0x1001] << 8, 0x1FEF);
}

// --- The vignette ---

Prepare counters(std::uint16_t first, std::uint16_t second) {
  return all({ram16(0xD700, first), ram16(0xD702, second)});
}

Prepare player_at(std::uint16_t x, std::uint16_t y) {
  return all({ram16(0xD522, x), ram16(0xD524, y)});
}

TEST(SceneVignetteAgainstRom, DrawersAtTheirEdges) {
  expect_scenes({
      {"grid: sub-step 6 counts to 7", 0x3C3236, all({counters(6, 0), player_at(0x60, 0x50)})},
      {"grid: sub-step 7 moves to frame 1", 0x3C3236, all({counters(7, 0), player_at(0x60, 0x50)})},
      {"grid: frame 5 to 6", 0x3C3236, all({counters(7, 5), player_at(0x10, 0x08)})},
      {"grid: frame 6 back to 4", 0x3C3236, all({counters(7, 6), player_at(0x1A0, 0x0123)})},
      {"grid: sub-step 0 of frame 6", 0x3C3236, counters(0, 6)},
      {"marker above the top edge", 0x3C3216, player_at(0x0155, 0x0008)},
      {"marker", 0x3C3216, player_at(0x0070, 0x0060)},
      {"large column, frame 0 at counter 3", 0x3C316A, ram16(0xC80C, 0x0003)},
      {"large column, frame 1 at counter 4", 0x3C316A, ram16(0xC80C, 0x0004)},
      {"large column, frame 3 at counter 15", 0x3C316A, ram16(0xC80C, 0x000F)},
      {"large column, frame 0 at counter 16", 0x3C316A, ram16(0xC80C, 0x0010)},
      {"middle column, frame 1", 0x3C31A4, counters(0x0302, 1)},
      {"middle column, frame 5", 0x3C31A4, counters(0, 5)},
      {"small column, frame 0", 0x3C31DD, counters(0, 0x0404)},
      {"small column, frame 3", 0x3C31DD, counters(3, 0)},
  });
}

TEST(SceneVignetteAgainstRom, TheWholeLightShow) {
  const Prepare scene = all({kPalettes, player_at(0x0070, 0x0058), ram16(0xC80C, 0x0001)});
  expect_scenes({
      {"first variant", 0x3C2D00, scene, 1200},
      {"fourth variant through the scene's own entry", 0x3C2D23,
       all({scene, [](emu::Wsc& wsc) { wsc.cpu.ax = 3; }}), 1200},
      {"fifth variant with the flourish", 0x3C2D1C, scene, 1200},
  });
}

// The light show's palettes frame by frame, translated against the stand-in: the run's end
// cannot show them, since the field's rebuild writes over the working and target palettes (and
// the palette memory) that the show passed through, from the white flash to the second column's
// targets.
TEST(SceneVignetteAgainstRom, PalettesFrameByFrame) {
  struct Case {
    std::string what;
    std::uint16_t entry;  // offset in bank 0x3C
    std::uint16_t ax;     // on entry
  };
  const Case cases[] = {
      {"first variant", 0x2D00, 0x0002},
      {"fourth variant through the scene's own entry", 0x2D23, 0x0003},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what + " (stand-in)");
    const Prepare setup = all({kPalettes, player_at(0x0070, 0x0058), ram16(0xC80C, 0x0001),
                               [ax = k.ax](emu::Wsc& wsc) { wsc.cpu.ax = ax; }});
    event_world::Field rom(scene_effects_world::shared_image(),
                           scene_effects_world::other_routines());
    scene_effects_world::Field native;
    std::size_t compared = 0;
    EXPECT_EQ(
        scene_world::first_palette_difference(
            scene_world::palettes_by_frame(rom, k.entry, setup, 1200, kHighCaller),
            scene_world::palettes_by_frame(native, k.entry, setup, 1200, kHighCaller), compared),
        "");
    EXPECT_GT(compared, 600u) << "frames compared";
  }
}

// The fifth variant's flourish: sound 156 four times, the backdrop swept with every layer off,
// ending on the last sweep's colour (0xF00 + 15 x 0x011 = 0xFFF).
TEST(SceneVignette, FifthVariantSweepsTheBackdropFourTimes) {
  scene_effects_world::Field f;
  HookRecorder hooks(f.w.rig.session());
  f.w.rig.set_ram16(event_world::kStubTarget, 0x2D1C);
  ASSERT_TRUE(field_world::call_from_ram(f.w.rig, 0xC000, 0x1130, 1200, kHighCaller));
  int sweeps = 0;
  for (const HookRecorder::Record& r : hooks.events(Event::sound_dispatch)) {
    if (r.args.a == 156 && r.args.b == 1) ++sweeps;
  }
  EXPECT_EQ(sweeps, 4) << hooks.describe();
  EXPECT_EQ(f.wsc().ram[0xFFE0] | f.wsc().ram[0xFFE1] << 8, 0x0FFF);
  EXPECT_EQ(f.wsc().ram[0xC811], 1) << "the walkers move again";
}

// --- The picture sequence, the panel and the ending ---

TEST(ScenePicturesAgainstRom, PreparationPicturesAndPanel) {
  const Prepare window = all({ram8(0xC812, 0), ram16(0xC814, 0x1234), ram16(0xC816, 0x5678)});
  expect_scenes({
      {"preparation", 0x3C3457, all({window, ram16(0xC818, 5)})},
      {"record 0: the whole screen, held 100 frames", 0x3C347F,
       all({kPalettes, ram8(0xC812, 1), ram16(0xC818, 0)}), 150},
      {"record 1: rows 9-17 in the window", 0x3C347F,
       all({kPalettes, ram8(0xC812, 1), ram16(0xC818, 1)}), 150},
      {"record 2: row 17 alone", 0x3C347F, all({kPalettes, ram16(0xC818, 2)}), 150},
      {"record 3: row 18 wraps to 256 rows", 0x3C347F, all({kPalettes, ram16(0xC818, 3)}), 150},
      {"completion panel", 0x3C3854, kPalettes, 80},
  });
}

// Two pictures after the preparation consume records 0 and 1; the window display stays on.
TEST(ScenePictures, TwoPicturesAfterThePreparation) {
  scene_effects_world::Field f;
  ASSERT_TRUE(f.call_near(0xC000, 0x3457, 2));
  ASSERT_TRUE(f.call_near(0xC000, 0x347F, 150));
  ASSERT_TRUE(f.call_near(0xC000, 0x347F, 150));
  EXPECT_EQ(f.wsc().ram[0xC818] | f.wsc().ram[0xC819] << 8, 2);
  EXPECT_EQ(f.wsc().ram[0xC812], 1);
  EXPECT_EQ(f.wsc().ram[0xC814] | f.wsc().ram[0xC815] << 8, 0x0820);
  EXPECT_EQ(f.wsc().ram[0xC816] | f.wsc().ram[0xC817] << 8, 0x60C0);
}

// The ending, natively: a held A leaves the prompt up, a new A ends it; Event 35 {1} comes
// before the fade-in and {0} after the fade-out; RAM 0xD0E5 = 1; the field menu opens at category
// 6 (whose handler here counts its calls and returns), and the machine then runs the main
// routine at 0x4000:0x0EE0 (here a stand-in that counts its start and halts).
TEST(SceneEnding, WaitsForANewAOpensTheMenuAtCategorySixAndStartsOver) {
  CartridgeImage image = scene_effects_world::image();
  // The menu's direct handlers are counted from BL = 0: BL = 6 takes the seventh word.
  image.put16(0x3414AF + 2 * 6, 0xF000);
  image.put(0x34F000, {0x36, 0xFE, 0x06, 0x84, 0xDF, 0xC3});  // inc byte [ss:0xDF84]; ret
  image.put(0x340EE0, {0x36, 0xFE, 0x06, 0x86, 0xDF,          // inc byte [ss:0xDF86]
                       0xFA, 0xF4, 0xEB, 0xFD});              // cli; hlt; jmp $-1
  field_world::World w(image);
  w.rig.wsc().restore(event_world::loaded_field());
  std::vector<game::Routine> rows;
  for (const game::Routine& row : game::all_routines()) {
    if (row.address != 0x340EE0) rows.push_back(row);
  }
  w.rig.install(rows);
  event_world::registers(w.rig.wsc());
  kPalettes(w.rig.wsc());
  field_menu::load_texts(w.rig.wsc());
  w.rig.set_ram8(0xD0E5, 0);
  w.rig.set_ram16(kHeldKeys, emu::Wsc::kKeyA);  // A held since before the ending
  HookRecorder hooks(w.rig.session());
  const std::uint64_t now = w.rig.wsc().frame_counter;
  const std::uint64_t pressed = now + 400;
  w.rig.script_keys(
      {{0, emu::Wsc::kKeyA}, {pressed - 10, 0}, {pressed, emu::Wsc::kKeyA}, {pressed + 1, 0}});
  // A far call of the scene stub, which calls the ending near.
  w.rig.set_ram16(event_world::kStubTarget, 0x38C0);
  const std::uint8_t caller[] = {0x9A, 0x30, 0x11, 0x00, 0xC0, 0xFA, 0xF4, 0xEB, 0xFD};
  for (std::size_t i = 0; i < sizeof caller; ++i) {
    w.rig.set_ram8(static_cast<std::uint16_t>(kHighCaller + i), caller[i]);
  }
  w.rig.cpu().cs = 0;
  w.rig.cpu().ip = kHighCaller;
  ASSERT_TRUE(w.rig.run_until([&] { return w.rig.ram8(0xDF86) != 0; }, 700, "the main routine"))
      << hooks.describe();
  EXPECT_EQ(w.rig.ram8(0xDF86), 1) << "the main routine started once";
  EXPECT_EQ(w.rig.ram8(0xDF84), 1) << "category 6 opened once";
  EXPECT_EQ(w.rig.ram8(0xD0E5), 1);
  const std::vector<HookRecorder::Record> ending = hooks.events(Event::ending_sequence);
  ASSERT_EQ(ending.size(), 2u) << hooks.describe();
  EXPECT_EQ(ending[0].args.a, 1);
  EXPECT_EQ(ending[1].args.a, 0);
  EXPECT_LT(ending[0].frame, pressed - 10) << "the picture came up while A was held";
  EXPECT_GE(ending[1].frame, pressed + 15) << "the held A did not end the prompt";
}

// States drawn at random for the commands that return within their frame.
TEST(SceneEffectsAgainstRom, DrawnStates) {
  const auto drawn = [](Draw& d, emu::Wsc& wsc) {
    d.registers(wsc);
    wsc.cpu.flags = static_cast<std::uint16_t>(wsc.cpu.flags | emu::V30MZ::kIF);
    wsc.cpu.ds = 0;
    put16(wsc, 0xD59D, d.word(0, 0x3FF));
    put16(wsc, 0xD59F, d.word(0, 0x3FF));
    put16(wsc, 0xC80C, d.word());
    for (const std::uint16_t word : {0xD501, 0xD503, 0xD505}) put16(wsc, word, d.word());
    for (int n = 0; n < 16; ++n) wsc.ram[0xD5AE + 20 * n + 17] = d.byte();
    put16(wsc, 0xD700, d.one_of<std::uint16_t>({0, 6, 7, d.word(0, 9)}));
    put16(wsc, 0xD702, d.one_of<std::uint16_t>({0, 5, 6, d.word(0, 7)}));
    put16(wsc, 0xD522, d.word(0, 0x3FF));
    put16(wsc, 0xD524, d.word(0, 0x3FF));
  };
  for (const std::uint32_t address :
       {0x3C2CB1, 0x3C2CF1, 0x3C316A, 0x3C31A4, 0x3C31DD, 0x3C3216, 0x3C3236, 0x3C3296, 0x3C33CE}) {
    SCOPED_TRACE("ROM 0x" + std::to_string(address));
    DiffCase c = scene_effects_world::effects_case(address, nullptr, 4);
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, drawn);
  }
}

}  // namespace
}  // namespace tamrok::test
