/*
 * Calls describe_frame with scripted neighbours and checks the scene, weights and picture it
 * leaves in FrameDescription. The scripted classes return whatever a test puts in their public
 * members and record how they were called, so a test can tell a fresh description from a reused
 * one. One FrameDescription lives through a whole test in most cases, and its key carries over
 * between calls. A test that changes the observer's scene therefore also moves the frame counter,
 * or the old scene would be reused.
 */
#include "present/frame_description.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace tamrok {
namespace {

constexpr std::size_t kPixels = 224 * 144;

// A scene observer that hands out a scripted scene and counts its calls.
class ScriptedObserver final : public SceneObserver {
 public:
  std::optional<PresentationScene> describe(const HandheldView&, bool battle, bool host,
                                            bool upper) override {
    ++calls;
    // Packs the three flags into one number, so that a single comparison also proves the other two
    // were off.
    last_mode = (battle ? 1u : 0u) | (host ? 2u : 0u) | (upper ? 4u : 0u);
    return scene;
  }
  void veil(std::vector<std::uint32_t>& picture) override {
    ++veils;
    // Marks the last pixel alone, so back() tells whether the veil went in while the blend tests
    // can still read pixel 0.
    picture.back() = 0x123456;
  }
  PresentationScene scene{kSceneField, kSceneNone, 12};
  int calls = 0;
  int veils = 0;
  std::uint32_t last_mode = 0;
};

// A host picture with one colour per layer.
class ScriptedPicture final : public HostPicture {
 public:
  void picture(int layer, std::vector<std::uint32_t>& out) override {
    out.assign(kPixels, layer == 0 ? first : second);
    // One differing pixel keeps the first layer from being a single flat colour, which together
    // with a hold would count as a transition. Index 1 is used because the tests read the first
    // and last pixels.
    if (layer == 0 && !uniform) out[1] = first ^ 0x010101;
  }
  bool held() const override { return hold; }
  bool battle_screen_up() const override { return battle; }
  bool service_owns() const override { return service; }
  bool service_up() const override { return service_shown; }
  std::uint32_t first = 0x806040;
  std::uint32_t second = 0x20A0FF;
  bool hold = false;
  bool battle = false;
  bool service = false;
  bool service_shown = false;
  bool uniform = false;
};

// Keeps update() and hold() apart: each returns its own scripted amount, so the resulting
// world_amount shows which of the two was asked. The map starts at -1, which differs from the
// scene's map 12.
class ScriptedWorld final : public WorldModel {
 public:
  int map() const override { return world_map; }
  float update(const HandheldView&, const PresentationScene&, const WorldInputs& in) override {
    inputs = in;
    return amount;
  }
  float hold(const PresentationScene&, const WorldInputs& in) override {
    ++holds;
    now = in.now;
    return held_amount;
  }
  float effect_strength(const PresentationScene&, std::uint64_t) override { return effect; }
  void resample(bool snapped) override { resampled_snapped = snapped; }
  void reset() override { ++resets; }
  int world_map = -1;
  float amount = 0;
  float held_amount = 0;
  float effect = 1;
  int resets = 0;
  int holds = 0;
  std::uint64_t now = 0;
  // Empty until resample() runs, so a call with false can be told from no call at all.
  std::optional<bool> resampled_snapped;
  WorldInputs inputs;
};

// The inputs and the frame persist between calls to describe(), so a test sets only what changes
// from one step to the next.
class DescribeFrameTest : public testing::Test {
 protected:
  const std::vector<std::uint32_t>& describe() {
    return frame.describe_frame(in, {&observer, &host, &world});
  }
  ScriptedObserver observer;
  ScriptedPicture host;
  ScriptedWorld world;
  FrameDescription frame;
  DescribeInputs in;
};

TEST_F(DescribeFrameTest, LevelWeightsGiveTheSharesAndTheBlend) {
  struct Case {
    std::array<float, 3> weights;  // GB, WSC, Enhanced
    float share;
    int q;
    float hd;
    float lcd;
  };
  // The share is Enhanced's part of what GB leaves: 0.25 / (0.25 + 0.25) = 0.5 in the third row,
  // and 0 in the last, where GB leaves nothing. q is the GB weight in 256ths, hd is the Enhanced
  // weight itself, and lcd is 1 less half of it, so 0.75 gives 0.625.
  const Case cases[] = {
      {{0, 1, 0}, 0, 0, 0, 1},
      {{0, 0, 1}, 1, 0, 1, 0.5f},
      {{0.5f, 0.25f, 0.25f}, 0.5f, 128, 0.25f, 0.875f},
      {{0.25f, 0, 0.75f}, 1, 64, 0.75f, 0.625f},
      {{1, 0, 0}, 0, 256, 0, 1},
  };
  // Without a second picture the GB weight would come out as 0 whatever the levels say.
  in.handheld.has_second_picture = true;
  for (const Case& c : cases) {
    in.level_weights = c.weights;
    describe();
    const std::string at =
        "weights GB " + std::to_string(c.weights[0]) + " Enhanced " + std::to_string(c.weights[2]);
    EXPECT_FLOAT_EQ(frame.enhanced_share, c.share) << at;
    EXPECT_EQ(frame.blend_q, c.q) << at;
    EXPECT_FLOAT_EQ(frame.hd_weight, c.hd) << at;
    EXPECT_FLOAT_EQ(frame.lcd_strength, c.lcd) << at;
    EXPECT_FLOAT_EQ(frame.gb_weight, c.q / 256.0f) << at;
  }
}

TEST_F(DescribeFrameTest, PicturesBlendWithTruncationAndGbShowsTheSecondLayer) {
  in.handheld.has_second_picture = true;
  in.level_weights = {0.5f, 0.5f, 0};
  describe();
  // (0x80*128 + 0x20*128) >> 8 = 0x50; (0x60 + 0xA0) / 2 = 0x80; (0x40 + 0xFF) * 128 >> 8 = 0x9F.
  EXPECT_EQ(frame.frame_picture[0], 0x50809Fu);
  in.level_weights = {1, 0, 0};
  describe();
  EXPECT_EQ(frame.frame_picture, frame.second_picture) << "GB level: the second picture alone";
  EXPECT_FLOAT_EQ(frame.enhanced_share, 0);
  EXPECT_FALSE(frame.enhanced_eligible);

  in.handheld.has_second_picture = false;  // no second layer: the game picture, unblended
  describe();
  EXPECT_EQ(frame.frame_picture[0], host.first);
  EXPECT_FLOAT_EQ(frame.gb_weight, 0);
  in.handheld.has_second_picture = true;
  in.level_weights = {0, 1, 0};
  // 256 is the full weight, so the second picture replaces the first although the levels give GB
  // nothing.
  in.shot_gb_weight = 256;  // the fixture's override
  describe();
  EXPECT_EQ(frame.frame_picture[0], host.second);
}

TEST_F(DescribeFrameTest, SceneIsReusedByKeyUntilSomethingChanges) {
  describe();
  describe();
  EXPECT_EQ(observer.calls, 1) << "an unchanged key reuses the scene";
  EXPECT_EQ(frame.counters.calls, 2u);
  EXPECT_EQ(frame.counters.describes, 1u);
  EXPECT_EQ(frame.counters.reuses, 1u);

  // The counter and then the battle flag each change the key, taking the calls from 1 to 3.
  in.handheld.frame_counter = 1;
  describe();
  host.battle = true;
  describe();
  EXPECT_EQ(observer.calls, 3) << "a new frame counter and a new mode bit describe again";
  EXPECT_EQ(observer.last_mode, kModeBattleScreen);
  in.fresh = true;
  describe();
  // Cleared before the next switch is set, so that each one has to force a description by itself
  // while the key stays the same.
  in.fresh = false;
  in.redescribe = true;
  describe();
  EXPECT_EQ(observer.calls, 5) << "the fresh and redescribe switches always describe";
  EXPECT_EQ(frame.current_scene.map, 12);
  EXPECT_EQ(frame.field_scene.kind, kSceneField);
}

// While the service screen owns the picture the field beneath stays the scene, as long as the
// game has left its field display for the same map.
TEST_F(DescribeFrameTest, TheServiceScreenKeepsTheFieldBeneathIt) {
  const PresentationScene field{kSceneField, kSceneNone, 12, 0, false, true};
  const PresentationScene passage{kSceneTransition, kSceneField, 12, 2, true, false};
  // What the field becomes under the service screen: the same scene with perspective turned off.
  // The remembered field_scene keeps it on.
  PresentationScene kept = field;
  kept.perspective = false;
  const struct {
    const char* what;
    bool service;
    int map;
    bool on_field;
    PresentationScene scene, field_scene;
  } kCases[] = {
      {"service screen over the field", true, 12, false, kept, field},
      {"the handheld shows a field", true, 12, true, passage, field},
      {"another map", true, 13, false, {kSceneTransition, kSceneField, 13, 2, true}, field},
      {"no service screen", false, 12, false, passage, {}},
  };
  // Each case has two frames: the field is described first, then the passage takes its place. A
  // new FrameDescription per case keeps the field of one case out of the next, and the raised
  // counter makes the second frame ask the observer again.
  for (const auto& c : kCases) {
    FrameDescription fresh;
    observer.scene = field;
    host.service = false;
    in.handheld.on_recognised_field = true;
    fresh.describe_frame(in, {&observer, &host, &world});
    observer.scene = passage;
    observer.scene.map = c.map;
    host.service = c.service;
    in.handheld.on_recognised_field = c.on_field;
    ++in.handheld.frame_counter;
    fresh.describe_frame(in, {&observer, &host, &world});
    EXPECT_EQ(fresh.current_scene, c.scene) << c.what;
    EXPECT_EQ(fresh.field_scene, c.field_scene) << c.what;
  }
}

// The world keeps its field under the service screen only while it holds the scene's map: on
// another map it goes on to the new one.
TEST_F(DescribeFrameTest, TheServiceScreenIsOverTheWorldOnlyOnTheWorldsMap) {
  // Both conditions are needed: the service screen is shown, and the world's map equals the
  // scene's, which is 12 throughout.
  const struct {
    bool shown;
    int world_map;
    bool over;
  } kCases[] = {{true, 12, true}, {true, 30, false}, {false, 12, false}};
  for (const auto& c : kCases) {
    host.service_shown = c.shown;
    world.world_map = c.world_map;
    ++in.handheld.frame_counter;
    describe();
    EXPECT_EQ(world.inputs.service_over_world, c.over)
        << "service screen " << (c.shown ? "up" : "down") << ", the world on map " << c.world_map
        << ", the scene on map 12";
  }
}

TEST_F(DescribeFrameTest, EligibilityFollowsShareSceneAndOwnership) {
  in.level_weights = {0, 0, 1};
  describe();
  EXPECT_TRUE(frame.enhanced_eligible);
  // The levels stay at full Enhanced from here on, so only the scene can be what removes
  // eligibility.
  observer.scene.ui_owned = true;
  in.handheld.frame_counter = 1;
  describe();
  EXPECT_FALSE(frame.enhanced_eligible) << "a UI-owned scene keeps the ordinary picture";
  observer.scene = PresentationScene{};
  in.handheld.frame_counter = 2;
  describe();
  EXPECT_FALSE(frame.enhanced_eligible) << "no scene, no compositor";
}

TEST_F(DescribeFrameTest, NewSessionResetsTheWorldAndHeldBlankPictureIsATransition) {
  describe();
  // The very first description counts as a new session; a repeat with the same generation does
  // not, and generation 2 does.
  EXPECT_EQ(world.resets, 1);
  describe();
  EXPECT_EQ(world.resets, 1);
  in.handheld.session_generation = 2;
  describe();
  EXPECT_EQ(world.resets, 2) << "a game reset empties the world";
  EXPECT_TRUE(frame.entry_snap);

  // Both flags are set: the picture is held and is one flat colour. The observer's count stays at
  // 2, from the first frame and the new session, because the second frame reused its scene.
  host.hold = true;
  host.uniform = true;
  describe();
  EXPECT_EQ(frame.current_scene.kind, kSceneTransition);
  EXPECT_EQ(frame.current_scene.previous_kind, kSceneField);
  EXPECT_EQ(frame.current_scene.transition, 2);
  EXPECT_TRUE(frame.current_scene.ui_owned);
  EXPECT_TRUE(frame.current_scene.perspective);
  EXPECT_EQ(observer.calls, 2) << "a held picture describes no scene";
}

TEST_F(DescribeFrameTest, TheVeilGoesIntoFieldPicturesWhileTheBattleScreenIsDown) {
  // The default scene is a field and the battle flag is down, so this is the one frame of the
  // three that gets the veil; the count must still be 1 at the end.
  EXPECT_EQ(describe().back(), 0x123456u);
  EXPECT_EQ(observer.veils, 1);
  host.battle = true;
  in.handheld.frame_counter = 1;
  EXPECT_EQ(describe().back(), host.first) << "the host battle screen is up";
  host.battle = false;
  observer.scene.kind = kSceneBattle;
  in.handheld.frame_counter = 2;
  EXPECT_EQ(describe().back(), host.first) << "a battle scene";
  EXPECT_EQ(observer.veils, 1);
}

TEST_F(DescribeFrameTest, WorldWeightCoversOnlyItsOwnMap) {
  world.amount = 0.5f;
  world.world_map = 12;  // the scene's map
  describe();
  EXPECT_FLOAT_EQ(frame.world_amount, 0.5f);
  EXPECT_FLOAT_EQ(frame.world_weight, 1.0f);
  // Only the world changes, so the scene on map 12 is reused. On its own map the world has full
  // weight even at amount 0.5; on another map the weight falls to the amount.
  world.world_map = 30;  // fading out of another map
  describe();
  EXPECT_FLOAT_EQ(frame.world_weight, 0.5f);
}

TEST_F(DescribeFrameTest, HeldFramesOnlyFollowTheFadeAndTheEffectsDip) {
  in.level_weights = {0, 0, 1};
  world.amount = 0.5f;
  world.effect = 0.25f;
  describe();
  // Full Enhanced level times effect 0.25.
  EXPECT_FLOAT_EQ(frame.enhanced_share, 0.25f) << "the scene-effect strength scales the share";
  EXPECT_EQ(world.holds, 0);
  host.hold = true;
  // Differs from the 0.5 that update() returns, so 0.75 below can only have come from hold(),
  // which must also be given the current time.
  world.held_amount = 0.75f;
  in.now = 123456789;
  describe();
  EXPECT_EQ(world.holds, 1);
  EXPECT_EQ(world.now, in.now);
  EXPECT_FLOAT_EQ(frame.world_amount, 0.75f);
  host.hold = false;
  frame.sample_motion(0.5, false, false, {&observer, &host, &world});
  EXPECT_EQ(world.resampled_snapped, true) << "a step without in-between frames snaps";
}

TEST(DescribeFrameNull, NullNeighboursGiveABlackPictureAndNoScene) {
  NullSceneObserver observer;
  NullHostPicture host;
  NullWorldModel world;
  FrameDescription frame;
  DescribeInputs in;
  // Full Enhanced level, so that the missing scene and not a zero share is what makes the frame
  // ineligible.
  in.level_weights = {0, 0, 1};
  const auto& picture = frame.describe_frame(in, {&observer, &host, &world});
  ASSERT_EQ(picture.size(), kPixels);
  EXPECT_EQ(picture[0], 0u);
  EXPECT_EQ(frame.current_scene.kind, kSceneNone);
  EXPECT_FALSE(frame.enhanced_eligible);
  EXPECT_FLOAT_EQ(frame.world_amount, 0);
}

}  // namespace
}  // namespace tamrok
