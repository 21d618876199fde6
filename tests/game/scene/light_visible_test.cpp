// The frame's lights from the light tags: tag choice, cell position under mirrors and scroll,
// sampling under ownership codes, grouping into strips and merges, and the brightness animations.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/scene/light_tags.h"
#include "painted_frame.h"

namespace tamrok::game {
namespace {

// Checks how tagged map cells in a painted frame turn into point lights. Tags are built by `tag`,
// sent through the tag file format by `loaded` and matched with a `PaintedFrame` by
// `LightTags::visible`; the table in `visible_cases` pairs each setup with the expected light
// count and the first light's values. The other tests look at colour and animation together, at
// `find` when several tags compete for one cell, and at the animation factors alone.
constexpr int kTileset = 4;
// Four bits per channel: red 15, green 8, blue 0. With one channel at full strength the peak is 1,
// so a tag intensity of 0.5 reaches the light unscaled.
constexpr std::uint16_t kOrange = 0xF80;

// Direction 5 is the keypad's centre, meaning no direction. `offset_y` is left at its default, and
// the expected y of 40 for a cell at 32 depends on that default being 8.
LightTag tag(int metatile, int mirror, const char* type, int direction = 5, float offset_x = 8) {
  LightTag t;
  t.metatile = metatile;
  t.mirror = mirror;
  t.type = type;
  t.direction = direction;
  t.offset_x = offset_x;
  t.intensity = 0.5f;
  t.enabled = true;
  return t;
}

// Tags as the reader hands them to the scene: written as a tag file and read back.
LightTags loaded(const std::vector<LightTag>& tags) {
  // A field that the writer or reader drops would show up in the light tests too. A failed load is
  // only an EXPECT, because ASSERT cannot be used in a function that returns a value.
  LightTags written;
  written.lights[kTileset] = tags;
  LightTags read;
  std::string error;
  EXPECT_TRUE(read.load(kTileset, written.json(kTileset), &error)) << error;
  return read;
}

// `map_x` and `map_y` are the cell's top left corner in map pixels, before scroll. Mirror bit 0
// flips horizontally and bit 1 vertically.
struct Cell {
  int map_x, map_y, metatile, mirror;
};

// Filled by position, so the field order must match the rows of the table; trailing fields left
// out keep the defaults here.
struct VisibleCase {
  const char* name;
  std::vector<LightTag> tags;
  std::vector<Cell> cells;
  int scroll_x = 0;
  std::uint32_t ownership = 0;  // over every pixel
  bool centre_only = false;     // the code above only on the cells' central 8x8 pixels
  // Expected: the number of lights, and of the first light:
  std::size_t count = 1;
  int kind = 1;
  // `extent_x` is compared with the light's `half_x`, and `tiles` with `beam_b`, the number of
  // cells in the light.
  float x = 0, y = 0, dir_x = 0, dir_y = 0, extent_x = 0, tiles = 1;
  float intensity = -1;  // -1: not checked
};

const std::vector<VisibleCase>& visible_cases() {
  // Each component of the unit vector for a step of one right and one up.
  const float diagonal = 1 / std::sqrt(2.0f);
  static const std::vector<VisibleCase> cases = {
      {"vertical flip uses the exact mirror 2 entry",
       {tag(5, -1, "soft_glow"), tag(5, 2, "flame")},
       {{32, 32, 5, 2}},
       0,
       0,
       false,
       1,
       0,
       40,
       40},
      {"other mirrors use the -1 entry",
       {tag(5, -1, "soft_glow"), tag(5, 2, "flame")},
       {{32, 32, 5, 1}},
       0,
       0,
       false,
       1,
       1,
       40,
       40},
      {"a mirrored offset and direction",
       {tag(7, -1, "flame", 6, 4)},
       {{32, 32, 7, 1}},
       0,
       0,
       false,
       1,
       0,
       32 + 12,
       40,
       -1,
       0},
      {"direction 9 points up and right",
       {tag(7, -1, "flame", 9)},
       {{32, 32, 7, 0}},
       0,
       0,
       false,
       1,
       0,
       40,
       40,
       diagonal,
       -diagonal},
      {"three glowing cells in a row make one strip",
       {tag(3, -1, "soft_glow")},
       {{32, 32, 3, 0}, {48, 32, 3, 0}, {64, 32, 3, 0}},
       0,
       0,
       false,
       1,
       1,
       56,
       40,
       0,
       0,
       24,
       3,
       0.5f},
      {"a block of four glowing cells joins into one light over the block",
       {tag(3, -1, "soft_glow")},
       {{32, 32, 3, 0}, {48, 32, 3, 0}, {32, 48, 3, 0}, {48, 48, 3, 0}},
       0, 0, false, 1, 1, 48, 48, 0, 0, 16, 4, 0.5f},
      {"two pulse cells side by side stay two",
       {tag(3, -1, "pulse")},
       {{32, 32, 3, 0}, {48, 32, 3, 0}},
       0,
       0,
       false,
       2,
       3,
       40,
       40},
      {"the lights follow the horizontal scroll",
       {tag(3, -1, "soft_glow")},
       {{32, 32, 3, 0}},
       5,
       0,
       false,
       1,
       1,
       35,
       40},
      {"ownership bit 8 hides a cell",
       {tag(3, -1, "soft_glow")},
       {{32, 32, 3, 0}},
       0,
       0x100,
       false,
       0},
      {"ownership bit 0 is sampled",
       {tag(3, -1, "soft_glow")},
       {{32, 32, 3, 0}},
       0,
       0x1,
       false,
       1,
       1,
       40,
       40,
       0,
       0,
       0,
       1,
       0.5f},
      {"ownership bit 24 is sampled",
       {tag(3, -1, "soft_glow")},
       {{32, 32, 3, 0}},
       0,
       0x1000000,
       false,
       1,
       1,
       40,
       40,
       0,
       0,
       0,
       1,
       0.5f},
      {"a pulse with no central samples has no intensity",
       {tag(3, -1, "pulse")},
       {{32, 32, 3, 0}},
       0,
       0xFF0000,
       true,
       1,
       3,
       40,
       40,
       0,
       0,
       0,
       1,
       0},
      {"a disabled tag lights nothing",
       {[] {
         // `tag` makes enabled tags, so this one is switched off before it goes into the table.
         auto t = tag(3, -1, "flame");
         t.enabled = false;
         return t;
       }()},
       {{32, 32, 3, 0}},
       0,
       0,
       false,
       0},
  };
  return cases;
}

TEST(LightVisibleTest, FrameCellsBecomeLights) {
  PaintedFrame frame;
  for (const VisibleCase& c : visible_cases()) {
    SCOPED_TRACE(c.name);
    // A new frame for each case, so that cells and ownership codes of the previous case do not
    // remain.
    frame = PaintedFrame(c.scroll_x);
    for (const Cell& cell : c.cells) {
      frame.cell(cell.map_x, cell.map_y, cell.metatile, cell.mirror, kOrange);
      for (int v = 0; v < 16; ++v) {
        for (int u = 0; u < 16; ++u) {
          // Columns and rows 4 to 11, the square from which a pulse takes its samples. Owning just
          // these pixels leaves the outer ones to create the light, which then has nothing to take
          // a colour from.
          const bool centre = u >= 4 && u < 12 && v >= 4 && v < 12;
          if (c.centre_only && !centre) continue;
          // Ownership is indexed by screen pixel, so the scroll comes off: map x 32 under scroll 5
          // starts at column 27. Unlike `PaintedFrame::cell`, this write does not clip, so a table
          // cell must lie wholly on the screen.
          frame.ownership[(cell.map_y + v) * 224 + cell.map_x + u - c.scroll_x] = c.ownership;
        }
      }
    }
    const LightTags tags = loaded(c.tags);
    const auto lights = tags.visible(*frame.layers, frame.ownership.data(), kTileset, 0);
    ASSERT_EQ(lights.size(), c.count);
    // `front` on an empty list is undefined, so cases that expect no light stop here.
    if (c.count == 0) continue;
    const PointLight& l = lights.front();
    EXPECT_EQ(l.kind, c.kind);
    EXPECT_FLOAT_EQ(l.x, c.x);
    EXPECT_FLOAT_EQ(l.y, c.y);
    EXPECT_NEAR(l.dir_x, c.dir_x, 1e-6);
    EXPECT_NEAR(l.dir_y, c.dir_y, 1e-6);
    EXPECT_FLOAT_EQ(l.half_x, c.extent_x);
    EXPECT_FLOAT_EQ(l.beam_b, c.tiles);
    if (c.intensity >= 0) EXPECT_FLOAT_EQ(l.intensity, c.intensity);
  }
}

// The two cells are of different kinds and 64 pixels apart, so they stay two lights. Both are
// painted orange, which shows that the flame takes its colour from the pixels and the beacon from
// its tag.
TEST(LightVisibleTest, FlameColourAndFlickerAndTheBeaconsOwnColour) {
  PaintedFrame frame;
  frame.cell(32, 32, 1, 0, kOrange);
  frame.cell(96, 32, 2, 0, kOrange);
  LightTag beacon = tag(2, -1, "beacon");
  beacon.color = 0xFF1A10;
  beacon.intensity = 1;
  const LightTags tags = loaded({tag(1, -1, "flame"), beacon});
  const std::uint64_t frame_number = 3;
  const auto lights = tags.visible(*frame.layers, frame.ownership.data(), kTileset, frame_number);
  ASSERT_EQ(lights.size(), 2u);
  // Orange 0xF80: red 1, green 8/15, blue 0 after the brightest channel is scaled to 1.
  EXPECT_FLOAT_EQ(lights[0].r, 1.0f);
  EXPECT_FLOAT_EQ(lights[0].g, 0.6f + 0.12f * 8 / 15);
  EXPECT_FLOAT_EQ(lights[0].b, 0.0f);
  EXPECT_FLOAT_EQ(lights[0].intensity, 0.5f * LightTags::animation(0, frame_number));
  EXPECT_FLOAT_EQ(lights[1].r, 1.0f);
  EXPECT_FLOAT_EQ(lights[1].g, 0x1A / 255.0f);
  // At frame 3 the beacon is still rising in steps of a sixth: (3 + 1) / 6 of its intensity of 1.
  EXPECT_FLOAT_EQ(lights[1].intensity, 4 / 6.0f);
  // The test sets no radius, so 24 is the default.
  EXPECT_EQ(lights[1].radius, 24);
}

TEST(LightVisibleTest, ChoosesTheFirstExactEntryElseTheLastAnyMirrorEntry) {
  LightTags tags;
  // Mirror 1 has two exact entries and the first, the pulse, wins over the beam. Mirrors 0 and 3
  // have none, so the later of the two -1 entries, the beacon, wins over the flame.
  tags.lights[kTileset] = {tag(9, -1, "flame"), tag(9, 1, "pulse"), tag(9, 1, "beam", 6),
                           tag(9, -1, "beacon")};
  struct Case {
    int mirror;
    const char* type;
  };
  for (const Case c : {Case{0, "beacon"}, Case{1, "pulse"}, Case{3, "beacon"}}) {
    const LightTag* found = tags.find(kTileset, 9, c.mirror);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->type, c.type) << "mirror " << c.mirror;
  }
  EXPECT_EQ(tags.find(kTileset, 10, 0), nullptr);
  EXPECT_EQ(tags.find(kTileset + 1, 9, 0), nullptr);
  // The per-frame slot table gives the same answer.
  PaintedFrame frame;
  frame.cell(32, 32, 9, 0, kOrange);
  const auto lights = tags.visible(*frame.layers, frame.ownership.data(), kTileset, 0);
  ASSERT_EQ(lights.size(), 1u);
  // Kind 5 is the beacon, the same choice that `find` made for mirror 0.
  EXPECT_EQ(lights[0].kind, 5);
}

TEST(LightVisibleTest, AnimationFactors) {
  struct Case {
    int type;
    std::uint64_t frame;
    float factor;
  };
  // The beacon climbs from 1/6 at frame 0 to full at frame 5, is still full at 30, half at 33 and
  // dark at 40; frame 90 equals frame 0 again. Kinds 1 and 2 are steady.
  for (const Case c : {Case{3, 0, 1.0f}, Case{3, 90, 0.75f}, Case{5, 0, 1 / 6.0f}, Case{5, 5, 1.0f},
                       Case{5, 30, 1.0f}, Case{5, 33, 0.5f}, Case{5, 40, 0.0f},
                       Case{5, 90, 1 / 6.0f}, Case{1, 12345, 1.0f}, Case{2, 7, 1.0f}}) {
    EXPECT_NEAR(LightTags::animation(c.type, c.frame), c.factor, 1e-6)
        << "type " << c.type << " frame " << c.frame;
  }
  for (std::uint64_t f = 0; f < 400; ++f) {
    const float flicker = LightTags::animation(0, f);
    ASSERT_GE(flicker, 0.94f);
    ASSERT_LE(flicker, 1.06f);
  }
  // A constant factor of 1 would pass the range check above, so two frames must also differ.
  EXPECT_NE(LightTags::animation(0, 0), LightTags::animation(0, 8));
}

}  // namespace
}  // namespace tamrok::game
