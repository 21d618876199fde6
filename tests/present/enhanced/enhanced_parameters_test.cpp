// The compositor's upload steps as pure functions: the light cull with its guards against
// broken tag files, the priority order past 32 lights, the caps, the uniform block's layout,
// the scene brightness and the ownership mask.

#include "present/enhanced/enhanced_parameters.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <limits>

namespace tamrok {
namespace {

// Checks the step from a frame's raw lights and settings to the data handed to the shaders, using
// small hand-built inputs and exact expected results. Lights go through selection first, and the
// packing tests then take a short list shaped like its output and read the packed block back by
// byte offset. The last two tests feed per-pixel code words to the brightness and mask functions.
// The tests share no state, only this light builder, so they can run in any order.
PointLight light_at(float x, float y, float radius, std::int32_t kind = 0, float intensity = 1) {
  PointLight l;
  l.x = x;
  l.y = y;
  l.radius = radius;
  l.kind = kind;
  l.intensity = intensity;
  // White keeps the colour finite, so a light built here can only be dropped for the arguments
  // passed in or for a field the test changes later.
  l.r = l.g = l.b = 1;
  return l;
}

TEST(LightSelection, CullKeepsLightsTouchingThePictureAndDropsBrokenOnes) {
  constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    PointLight light;
    bool kept;
  };
  PointLight wide = light_at(-30, 72, 10);
  // The right edge is -30 + 10 + 20 = 0. Radius alone would end at -20, so this light stays only
  // if the half extent is added to the radius.
  wide.half_x = 20;  // box reaches x = 0 exactly
  PointLight nan_extent = light_at(100, 70, 10);
  nan_extent.half_y = kNan;
  PointLight inf_colour = light_at(100, 70, 10);
  inf_colour.g = kInf;
  // Edges are inclusive: -10 + 10 = 0 and 154 - 10 = 144 still touch, while -10.5 + 10 = -0.5
  // misses. The broken lights sit inside the picture apart from the NaN centre, so position cannot
  // be what rejects them. NaN needs its own guard because every ordered comparison with it is
  // false, which lets it slip past a plain "is it outside" test.
  const Case cases[] = {
      {"inside", light_at(112, 72, 8), true},
      {"box touches the left edge", light_at(-10, 72, 10), true},
      {"box touches the bottom edge", light_at(50, 154, 10), true},
      {"half extent reaches the edge", wide, true},
      {"wholly left", light_at(-10.5f, 72, 10), false},
      {"wholly right", light_at(240, 72, 10), false},
      {"wholly above", light_at(50, -20, 10), false},
      {"NaN centre", light_at(kNan, 72, 10), false},
      {"NaN radius", light_at(50, 72, kNan), false},
      {"negative radius", light_at(50, 72, -1), false},
      {"NaN half extent", nan_extent, false},
      {"infinite colour", inf_colour, false},
      {"kind outside 0..7", light_at(50, 72, 5, 9), false},
      {"negative kind", light_at(50, 72, 5, -1), false},
  };
  for (const Case& c : cases) {
    const PointLight one[] = {c.light};
    EXPECT_EQ(select_lights(one).size(), c.kept ? 1u : 0u) << c.what;
  }
}

TEST(LightSelection, PastThirtyTwoLightsTheBrightestNearestComeFirstAndCapsHold) {
  // 40 flames and 10 spell glows: 32 and 8 stay.
  std::vector<PointLight> many;
  // Flames stand at x = 0, 5, ... 195, so their distances from the centre at 112 all differ and
  // their order has no ties.
  for (int i = 0; i < 40; ++i) many.push_back(light_at(static_cast<float>(i * 5), 72, 4, 0));
  for (int i = 0; i < 10; ++i) many.push_back(light_at(112, 72, 4, 6));
  const std::vector<PointLight> kept = select_lights(many);
  int scene = 0;
  int spell = 0;
  for (const PointLight& l : kept) (l.kind < 6 ? scene : spell)++;
  EXPECT_EQ(scene, 32);
  EXPECT_EQ(spell, 8);
  // Descending priority, and equal priorities keep their order (the spell glows, all at the
  // centre with intensity 1, lead in their original order).
  for (std::size_t i = 1; i < kept.size(); ++i) {
    EXPECT_GE(light_priority(kept[i - 1]), light_priority(kept[i])) << "light " << i;
  }
  EXPECT_EQ(kept[0].kind, 6);
  // Indices 0 to 7 hold the eight glows. Of the flames, x = 110 is 2 from the centre and x = 115
  // is 3, so 110 comes next.
  EXPECT_FLOAT_EQ(kept[8].x, 110) << "the flame nearest the centre follows the glows";

  // With 32 lights or fewer the order is the scene's own.
  std::vector<PointLight> few = {light_at(10, 10, 4, 0, 0.1f), light_at(112, 72, 4, 0, 2)};
  const std::vector<PointLight> same = select_lights(few);
  ASSERT_EQ(same.size(), 2u);
  // The dim corner light would fall behind the bright central one if the list were sorted, so
  // finding it first shows that short lists are left alone.
  EXPECT_FLOAT_EQ(same[0].x, 10);
}

TEST(UniformBlock, FieldsLandAtTheShaderOffsets) {
  EnhancedParameters p;
  p.snap_to_grid = true;
  p.contact_shadows = true;
  p.warm_grade = 0.5f;
  p.bloom = 0.75f;
  p.gb_weight = 0.25f;
  p.enhanced_weight = 0.8f;
  p.light_strength = 1.5f;
  p.water_strength = 0.6f;
  p.beam_style = 2;
  // The frame counter wraps at 30720, so 17 is expected in both frame fields.
  p.frame = 30720 + 17;
  p.battle_lighting = 0.9f;
  p.target_weight = {0.1f, 0.2f, 0.3f};
  p.battle_groups[2] = {50, 40, 9, 1.2f};
  p.palette_fade = {0.2f, 0.7f};
  p.effect_grid = {224, 144, 1, 2};
  // 25 actors overflow the block's 20 slots. The count must read 20, and slot 19 starts at 32 + 19
  // * 16 = 336, ending at 352 where the light count begins.
  p.actors.assign(25, {10, 20, 3, -4});
  PointLight dark = light_at(20, 20, 8, 7);
  dark.r = 0.3f;
  const PointLight kept[] = {light_at(1, 1, 1, 0), light_at(2, 2, 2, 6), dark};
  const EnhancedUniforms u = pack_uniforms(p, kept, 0.5f, false);

  // Reads by raw byte offset instead of by member name, so a reordered or padded field fails here
  // even if the C++ side still agrees with itself. memcpy avoids aliasing trouble.
  auto at = [&](std::size_t offset) {
    float v;
    std::memcpy(&v, reinterpret_cast<const std::byte*>(&u) + offset, sizeof v);
    return v;
  };
  struct Field {
    std::size_t offset;
    float expected;
    const char* what;
  };
  // These offsets mirror the shader's layout, so a change to the block has to be made in the
  // shader and in this table together.
  const Field fields[] = {
      {0, 0, "mode"},
      {4, 1, "snap"},
      {8, 0.5f, "warm grade"},
      {12, 0.75f, "bloom"},
      {16, 1, "shadows"},
      {20, 0.25f, "GB weight"},
      {24, 20, "actor count"},
      {28, 0.5f, "brightness"},
      {32, 10, "actor 0 x"},
      {44, -4, "actor 0 half height"},
      {32 + 19 * 16, 10, "actor 19 x"},
      {352, 3, "light count"},
      {356, 1.5f, "light strength"},
      {360, 2, "beam style"},
      {364, 17, "frame mod 30720"},
      {368, 0.6f, "water strength"},
      {372, 17, "water frame"},
      {376, 0.8f, "enhanced weight"},
      {380, 1, "darkness present"},
      {384, 0, "world view"},
      {388, 1, "scene light"},
      {392, 1, "spell light"},
      {400, 0.3f, "dark r"},
      {412, 1, "dark intensity"},
      {420, 144, "grid down"},
      {428, 2, "grid origin y"},
      {432, 0.9f, "battle lighting"},
      {444, 0.3f, "target weight 2"},
      {448 + 32, 50, "group 2 x"},
      {448 + 44, 1.2f, "group 2 emphasis"},
      {496, 0.2f, "fade low"},
      {500, 0.7f, "fade high"},
  };
  for (const Field& f : fields) EXPECT_FLOAT_EQ(at(f.offset), f.expected) << f.what;

  const EnhancedUniforms world = pack_uniforms(p, kept, 0.5f, true);
  EXPECT_EQ(world.metadata[0], 1) << "world-view instance flag";
  // The same parameters carry 0.9 battle lighting, so the zero comes from the world-view flag
  // alone.
  EXPECT_EQ(world.battle[0], 0) << "the world view has no battle lighting";

  const LightArrays arrays = pack_light_arrays(kept);
  EXPECT_EQ(arrays.position[2][3], 7) << "kind in position.w";
  EXPECT_EQ(arrays.colour[2][0], 0.3f);
  PointLight beam = light_at(5, 5, 9, 4);
  beam.dir_y = -1;
  beam.half_x = 7;
  const PointLight beams[] = {beam};
  EXPECT_EQ(pack_light_arrays(beams).shape[0][1], -1) << "a beam carries its direction";
}

TEST(SceneBrightness, CountsOnlyPixelsOutsideHostUi) {
  std::vector<std::uint32_t> picture(kScenePixels, 0x00BFBFBF);  // 191 everywhere
  std::vector<std::uint32_t> codes(kScenePixels, 0);
  EXPECT_LT(scene_brightness(picture, codes), 1.0f) << "no channel above 191";
  picture[5] = 0x00FF0000;
  codes[5] = 0x010000;  // host UI: ignored
  // The peak is taken over the counted pixels, so the 255 under host UI leaves 191 / 191.25, about
  // 0.999.
  EXPECT_FLOAT_EQ(scene_brightness(picture, codes), 191 / 191.25f);
  codes[5] = 0;
  // One pixel out of the whole picture is enough to move the result, since it is a maximum and not
  // an average: 255 / 191.25 is about 1.33, which is cut to 1.
  EXPECT_FLOAT_EQ(scene_brightness(picture, codes), 1.0f) << "capped at 1";
}

TEST(OwnershipMask, RestoredPixelsGetLowByte255) {
  // Only the low byte may change: 0x010203 becomes 0x0102FF with its upper bytes intact. The
  // entries 0x007D05 and 0x00337F, like zero, must pass through untouched.
  const std::uint32_t codes[] = {0x000000, 0x010203, 0x00FE10, 0x00FF00, 0x007D05, 0x00337F};
  const std::uint32_t expected[] = {0x000000, 0x0102FF, 0x00FEFF, 0x00FFFF, 0x007D05, 0x00337F};
  std::vector<std::uint32_t> mask;
  build_ownership_mask(codes, mask);
  // Stops the test on a size mismatch, because the loop below indexes both fixed arrays by the
  // mask's size.
  ASSERT_EQ(mask.size(), std::size(codes));
  for (std::size_t i = 0; i < mask.size(); ++i) {
    EXPECT_EQ(mask[i], expected[i]) << "code " << std::hex << codes[i];
  }
}

}  // namespace
}  // namespace tamrok
