/*
 * Checks when the draw cache asks for a redraw by feeding it the same inputs again, or inputs with
 * one thing altered. Inputs bundles a full argument set, and its update passes them to the cache,
 * whose return value says whether to redraw. The cache carries state from call to call, so the
 * tests first make one update to store a baseline and then judge later calls against it.
 */
#include "present/ui_draw_cache.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tamrok {
namespace {

struct Inputs {
  UiDrawRect rect{10, 20, 448, 288};
  emu::UiFill fill;
  emu::UiText text;
  std::vector<std::uint32_t> first = std::vector<std::uint32_t>(224 * 144, 0x123456);
  std::vector<std::uint32_t> second;
  float weight = 1.0f;
  bool give_fill = true;
  bool give_text = true;

  bool update(UiDrawCache& cache) const {
    return cache.update(rect, give_fill ? &fill : nullptr, give_text ? &text : nullptr, first,
                        weight, second);
  }
};

TEST(UiDrawCache, FirstUpdateRedrawsAndARepeatDoesNot) {
  UiDrawCache cache;
  // With fresh left on, the repeat below would also return true, as the last test shows.
  cache.fresh = false;
  Inputs in;
  EXPECT_TRUE(in.update(cache)) << "a new cache has drawn nothing yet";
  EXPECT_EQ(cache.generation, 1u);
  EXPECT_FALSE(in.update(cache)) << "the same menu twice needs one redraw";
  EXPECT_EQ(cache.generation, 1u);
}

TEST(UiDrawCache, AnyChangedInputRedraws) {
  // Each change touches one input, often a single element, so a comparison that skips that input
  // fails under its own name. Index 32255 is 224 * 144 - 1, which catches a loop that stops short
  // of a picture's last pixel.
  const std::pair<const char*, std::function<void(Inputs&)>> cases[] = {
      {"weight", [](Inputs& in) { in.weight = 0.5f; }},
      {"rectangle", [](Inputs& in) { in.rect.width = 449; }},
      {"one fill owner word", [](Inputs& in) { in.fill.owner[5000] = 1; }},
      {"one fill colour", [](Inputs& in) { in.fill.colour[32255] = 7; }},
      {"a fill window",
       [](Inputs& in) {
         in.fill.windows.push_back({1, 2, 3, 4, 0});
       }},
      {"one text pixel", [](Inputs& in) { in.text.pixels[0].kind = emu::UiText::kInk; }},
      {"a bar pixel", [](Inputs& in) { in.text.bars.pixels[77].shadow = true; }},
      {"a bar's level",
       [](Inputs& in) {
         in.text.bars.rects.push_back({0, 0, 8, 2, 0.5f});
       }},
      {"a corner", [](Inputs& in) { in.text.corners.push_back({}); }},
      {"one picture word", [](Inputs& in) { in.first[100] ^= 1; }},
      {"the second picture", [](Inputs& in) { in.second.assign(4, 0); }},
      {"fill dropped", [](Inputs& in) { in.give_fill = false; }},
      {"text dropped", [](Inputs& in) { in.give_text = false; }},
  };
  for (const auto& [name, change] : cases) {
    // A new cache and new inputs for each case keep one change from hiding another.
    UiDrawCache cache;
    cache.fresh = false;
    Inputs in;
    ASSERT_TRUE(in.update(cache));
    change(in);
    EXPECT_TRUE(in.update(cache)) << "changed: " << name;
    EXPECT_FALSE(in.update(cache)) << "unchanged again after: " << name;
  }
}

TEST(UiDrawCache, TextFlagAloneIsNoChange) {
  UiDrawCache cache;
  cache.fresh = false;
  Inputs in;
  ASSERT_TRUE(in.update(cache));
  in.text.touched = true;
  EXPECT_FALSE(in.update(cache)) << "who drew the text does not change what it looks like";
}

TEST(UiDrawCache, LayerNotGivenKeepsItsCopy) {
  UiDrawCache cache;
  cache.fresh = false;
  Inputs in;
  ASSERT_TRUE(in.update(cache));
  in.give_fill = false;
  ASSERT_TRUE(in.update(cache));
  in.give_fill = true;
  // The fill's contents never changed; only its presence went from given to null and back, and
  // each switch costs one redraw.
  EXPECT_TRUE(in.update(cache)) << "the has-fill flag differs";
  EXPECT_FALSE(in.update(cache)) << "the fill copy kept the first fill";
}

TEST(UiDrawCache, FreshSwitchAndShortcutForceRedraws) {
  Inputs in;
  UiDrawCache fresh;
  fresh.fresh = true;
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(in.update(fresh)) << "call " << i;

  UiDrawCache cache;
  cache.fresh = false;
  ASSERT_TRUE(in.update(cache));
  UiDrawCache shared;
  // The inputs are still those of the last update, so only this pointer can cause the redraw.
  cache.source_address = &shared;  // a pass took the shortcut over the shared cache
  EXPECT_TRUE(in.update(cache));
  EXPECT_EQ(cache.source_address, nullptr) << "a full comparison forgets the shortcut";
  EXPECT_FALSE(in.update(cache));
}

}  // namespace
}  // namespace tamrok
