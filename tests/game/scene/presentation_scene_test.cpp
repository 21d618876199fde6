// The scene record as a value: its defaults, copies and moves.

#include "game/scene/presentation_scene.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace tamrok::game {
namespace {

// A scene with every field away from its default, on the heap (it is 129 KB).
std::unique_ptr<PresentationScene> filled_scene() {
  auto s = std::make_unique<PresentationScene>();
  s->kind = PresentationScene::kTransition;
  s->previous_scene = PresentationScene::kField;
  s->transition = PresentationScene::Transition::screen_overlay;
  // The first and the last pixel are set, so a copy that stops short of either end of the array
  // compares unequal.
  s->ownership[0] = 0x4000;
  s->ownership[PresentationScene::kPixels - 1] = 0xFF0000;
  s->background.assign(PresentationScene::kPixels, 0x123456);
  s->actors.push_back({1, 2, 3, 4});
  s->battle_groups[2] = {5, 6, 7, 1};
  PointLight light;
  light.x = 9;
  light.kind = 5;
  s->lights.push_back(light);
  s->water.assign(3, 0x3C);
  s->palette_fade = {0.25f, 0.75f};
  s->field_cleared = 1;
  s->perspective = 1;
  s->map = 42;
  return s;
}

TEST(PresentationSceneTest, DefaultsAreAnEmptySceneWithNoMapAndNoFade) {
  const auto s = std::make_unique<PresentationScene>();
  EXPECT_EQ(s->kind, 0u);
  EXPECT_EQ(s->transition, PresentationScene::Transition::none);
  EXPECT_EQ(s->map, -1);
  EXPECT_EQ(s->palette_fade[0], 0.0f);
  EXPECT_EQ(s->palette_fade[1], 1.0f);
  EXPECT_TRUE(s->background.empty() && s->actors.empty() && s->lights.empty() && s->water.empty());
  // ASSERT ends the test at the first wrong pixel, where EXPECT would print a failure for each of
  // them.
  for (std::uint32_t code : s->ownership) ASSERT_EQ(code, 0u);
  // Pins the size of a light, so a member that makes it larger fails here.
  EXPECT_EQ(sizeof(PointLight), 60u);
}

TEST(PresentationSceneTest, CopiesCopyEveryFieldAndSelfAssignmentKeepsThem) {
  const auto source = filled_scene();
  const auto copy = std::make_unique<PresentationScene>(*source);
  EXPECT_EQ(*copy, *source);

  auto assigned = std::make_unique<PresentationScene>();
  *assigned = *source;
  EXPECT_EQ(*assigned, *source);
  // The reference lets the object be assigned to itself without writing `x = x`, which compilers
  // can warn about. An assignment that clears a vector before reading it would fail the comparison
  // that follows.
  const PresentationScene& self = *assigned;
  *assigned = self;
  EXPECT_EQ(*assigned, *source);
}

TEST(PresentationSceneTest, MovesTakeTheVectorsAndCopyTheFixedPart) {
  const auto expected = filled_scene();
  // Both forms run on a source built inside the loop, because a move empties its vectors and the
  // second pass needs them full.
  for (const bool construct : {true, false}) {
    SCOPED_TRACE(construct ? "move construction" : "move assignment");
    auto source = filled_scene();
    auto target = std::make_unique<PresentationScene>();
    target->lights.resize(4);  // an assignment replaces what the target held
    if (construct) {
      target = std::make_unique<PresentationScene>(std::move(*source));
    } else {
      *target = std::move(*source);
    }
    EXPECT_EQ(*target, *expected);
    // The vectors have to be handed over, which leaves the source's empty. The members checked
    // below keep their values, because an array or a number can only be copied.
    EXPECT_TRUE(source->background.empty() && source->actors.empty() && source->lights.empty() &&
                source->water.empty());
    EXPECT_EQ(source->map, 42);
    EXPECT_EQ(source->ownership, expected->ownership);
    EXPECT_EQ(source->battle_groups, expected->battle_groups);
    EXPECT_EQ(source->palette_fade, expected->palette_fade);
  }
}

}  // namespace
}  // namespace tamrok::game
