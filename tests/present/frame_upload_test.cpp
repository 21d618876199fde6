/*
 * Checks how a frame's pictures are chosen and sent for drawing, from the size of the world target
 * and the timing of the target glow up to the whole upload step. The first two are tested with
 * plain numbers and need no renderer. The upload step runs with a real texture on a software
 * canvas and with fake compositors that record what was asked of them. One FrameUpload object
 * lives through each fixture test, so every later call there depends on the state the earlier
 * calls left in it.
 */
#include "present/frame_upload.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "present/software_canvas.h"

namespace tamrok {
namespace {

// The limits are multiples of the 224x144 picture: 1120x720 is 5x and 672x432 is 3x. A rectangle
// past the limit on either axis gets the same whole multiple on both axes, so 1121x720 loses one
// column, while 1000x643 lies within the limit and is kept although it is no whole multiple.
TEST(WorldTarget, SizeFollowsTheGameRectangleUpToTheLimit) {
  struct Case {
    int width, height;
    bool lospec;
    TargetSize expected;
  };
  const Case cases[] = {
      {1121, 720, false, {1120, 720}},  // past 5x: a whole multiple (k = 5)
      {1120, 720, false, {1120, 720}},  // exactly 5x: the rectangle itself
      {1000, 643, false, {1000, 643}}, {3000, 1700, false, {1120, 720}},  // k clamps to 5
      {1121, 720, true, {672, 432}},  // "lospec" never exceeds 3x
      {700, 300, true, {448, 288}},   // too wide for 3x: k = min(2, 3) = 2
      {672, 432, true, {672, 432}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(world_target_size(c.width, c.height, c.lospec), c.expected)
        << c.width << "x" << c.height << (c.lospec ? " lospec" : " smooth");
  }
}

TEST(TargetGlow, MovesToANewGroupOver250MillisecondsOfGameTime) {
  TargetGlow glow;
  TargetGlow::Result r = glow.update(0, 10.0);
  EXPECT_FLOAT_EQ(r.weights[0], 1.0f) << "the first target glows at once";
  r = glow.update(2, 10.5);
  EXPECT_FLOAT_EQ(r.weights[0], 1.0f) << "the move starts where the glow stood";
  EXPECT_FLOAT_EQ(r.weights[2], 0.0f);
  r = glow.update(2, 10.625);  // half-way
  EXPECT_NEAR(r.weights[0], 0.5f, 1e-5);
  EXPECT_NEAR(r.weights[2], 0.5f, 1e-5);
  const TargetGlow::Result paused = glow.update(2, 10.625);
  EXPECT_EQ(paused.weights, r.weights) << "a paused game holds the glow still";
  r = glow.update(2, 10.75);
  EXPECT_NEAR(r.weights[2], 1.0f, 1e-5) << "250 ms after the change the new group has it all";
  EXPECT_NEAR(r.weights[0], 0.0f, 1e-5);
  // The pulse, (0.5 sin(t * 2π/1.2) + 0.5) * 1.2, scales only the glowing group.
  const double t = 10.75;
  // At t = 10.75 the sine is taken 15 degrees short of a full turn, about -0.2588, so the pulse is
  // (0.5 * -0.2588 + 0.5) * 1.2 = 0.4447 and the group's factor is about 1.4447.
  const float pulse = static_cast<float>((0.5 * std::sin(t * 5.235987755982989) + 0.5) * 1.2);
  EXPECT_NEAR(r.pulse[2], 1.0f + pulse, 1e-5);
  EXPECT_FLOAT_EQ(r.pulse[1], 1.0f);
  r = glow.update(1, 9.0);  // time went back (a reload): the glow restarts on the group
  EXPECT_FLOAT_EQ(r.weights[1], 1.0f);
}

// Compositors that are ready and report what the upload asked of them.
class FakeCompositors final : public FrameCompositors {
 public:
  bool scene_ready() const override { return true; }
  bool world_ready() const override { return true; }
  bool upload_scene(const FrameDescription&) override {
    ++scene_uploads;
    return true;
  }
  bool resize_world(TargetSize size) override {
    // The size is recorded before the result is returned, so refused attempts count too; that is
    // how a test can see a retry.
    resized.push_back(size);
    return resize_ok;
  }
  bool draw_world(const FrameDescription&, TargetSize) override { return true; }
  int scene_uploads = 0;
  std::vector<TargetSize> resized;
  bool resize_ok = true;
};

class FrameUploadTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(canvas.ok()) << SDL_GetError();
    texture = SDL_CreateTexture(canvas.renderer(), SDL_PIXELFORMAT_XRGB8888,
                                SDL_TEXTUREACCESS_STREAMING, 224, 144);
    ASSERT_NE(texture, nullptr) << SDL_GetError();
    frame.frame_picture.assign(224 * 144, 0x336699);
    frame.current_scene = {kSceneField, kSceneNone, 3};
    in.renderer = canvas.renderer();
    in.native_texture = texture;
    in.rect_width = 1121;
    in.rect_height = 720;
  }
  void TearDown() override {
    // TearDown also runs after a failed SetUp, when the texture may still be null. It runs before
    // the canvas member is destroyed, so the texture goes while its renderer exists.
    if (texture != nullptr) SDL_DestroyTexture(texture);
  }
  test::SoftwareCanvas canvas{224, 144};
  SDL_Texture* texture = nullptr;
  FrameDescription frame;
  UploadInputs in;
  FrameUpload upload;
};

TEST_F(FrameUploadTest, OrdinaryPictureIsUploadedOnlyWhenItChanges) {
  // The base class itself stands for having no compositors: with it neither the flat picture nor
  // the world is ever reported as drawn.
  FrameCompositors none;
  upload.upload_frame(frame, in, none);
  EXPECT_FALSE(upload.pending) << "nothing covers the picture: uploaded at once";
  EXPECT_EQ(upload.previous, frame.frame_picture);
  EXPECT_FALSE(upload.flat_ready);
  EXPECT_FALSE(upload.world_drawn);

  // Same picture: upload_pixels sends nothing, and the texture keeps what it had.
  std::vector<std::uint32_t> before = upload.previous;
  upload.upload_frame(frame, in, none);
  EXPECT_EQ(upload.previous, before);
  frame.frame_picture[500] = 0xFFFFFF;
  upload.upload_frame(frame, in, none);
  EXPECT_EQ(upload.previous[500], 0xFFFFFFu) << "one changed pixel reaches the texture";
}

TEST_F(FrameUploadTest, WorldCoveringThePictureSkipsTheOrdinaryUpload) {
  FakeCompositors ready;
  frame.enhanced_eligible = true;
  frame.world_amount = 1.0f;
  frame.world_weight = 1.0f;
  upload.upload_frame(frame, in, ready);
  EXPECT_TRUE(upload.world_drawn);
  EXPECT_FALSE(upload.flat_ready) << "a full world view needs no flat compositor picture";
  EXPECT_EQ(ready.scene_uploads, 0);
  EXPECT_TRUE(upload.pending) << "the ordinary picture waits: the world covers it";
  EXPECT_EQ(upload.world_target, (TargetSize{1120, 720}));
  ASSERT_EQ(ready.resized.size(), 1u);

  upload.upload_frame(frame, in, ready);
  EXPECT_EQ(ready.resized.size(), 1u) << "an unchanged size is not resized again";

  // Only the weight changes here; the amount stays at 1. The waiting ordinary picture must now be
  // sent, but the flat compositor picture is still not needed, which the count of exactly one
  // upload after the next step confirms.
  frame.world_weight = 0.5f;  // the world fades: the picture shows through
  upload.upload_frame(frame, in, ready);
  EXPECT_FALSE(upload.pending);

  frame.world_amount = 0.25f;
  upload.upload_frame(frame, in, ready);
  EXPECT_EQ(ready.scene_uploads, 1) << "a partial world also uploads the flat picture";
  EXPECT_TRUE(upload.flat_ready);
}

TEST_F(FrameUploadTest, FailedResizeKeepsTheOldTargetAndUiOwnedScenesUploadNothing) {
  FakeCompositors ready;
  ready.resize_ok = false;
  frame.enhanced_eligible = true;
  frame.world_amount = 1.0f;
  upload.upload_frame(frame, in, ready);
  // No earlier resize succeeded, so the old target is still the default size. Because the refused
  // size was not stored, it differs again on the next frame.
  EXPECT_EQ(upload.world_target, (TargetSize{}));
  upload.upload_frame(frame, in, ready);
  EXPECT_EQ(ready.resized.size(), 2u) << "the next frame tries again";

  // A fresh fake accepts resizes, and the stored target is still the default size, so an empty
  // list here comes from the scene being UI-owned and not from a refusal or an unchanged size.
  FakeCompositors fresh;
  frame.current_scene.ui_owned = true;
  upload.upload_frame(frame, in, fresh);
  EXPECT_EQ(fresh.scene_uploads, 0);
  EXPECT_TRUE(fresh.resized.empty());
  EXPECT_FALSE(upload.world_drawn);
  EXPECT_FALSE(upload.pending) << "only the ordinary picture is uploaded";
}

TEST_F(FrameUploadTest, GlowRunsInBattleAndResetsWhenTheCompositorMayNotBeUsed) {
  FakeCompositors ready;
  frame.current_scene = {kSceneBattle, kSceneNone, 3};
  frame.enhanced_eligible = true;
  in.battle_target = 1;
  in.frame = 1000;
  upload.upload_frame(frame, in, ready);
  EXPECT_EQ(upload.glow.target, 1);
  EXPECT_FLOAT_EQ(upload.glow_now.weights[1], 1.0f);
  // The battle scene and its target stay as they were, so the loss of eligibility alone takes the
  // glow back to -1, no target.
  frame.enhanced_eligible = false;
  upload.upload_frame(frame, in, ready);
  EXPECT_EQ(upload.glow.target, -1);
}

}  // namespace
}  // namespace tamrok
