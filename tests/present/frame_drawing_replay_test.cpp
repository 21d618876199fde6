/*
 * Runs draw_frame with recorders in place of the device and the host, and checks what happens when
 * a battle wipe starts with no picture armed to wipe from. A field frame leaves a snapshot in
 * ReplayState; the first wipe frame draws that snapshot into the wipe, then puts the live
 * description back and draws the wipe over it. The device and the host write to one shared list,
 * so the order of steps across both can be compared as a string. The rest checks when the snapshot
 * is taken, refreshed or left alone, and that applying it restores the description.
 */
#include "present/frame_drawing_replay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tamrok {
namespace {

// Every step of the frame, in order, as short names.
struct Calls {
  std::vector<std::string> names;
  void add(const std::string& name) { names.push_back(name); }
  std::string joined() const {
    std::string out;
    for (const std::string& name : names) out += (out.empty() ? "" : ", ") + name;
    return out;
  }
};

// Records the draws; the wipe's snapshot keeps the tag it was armed with, as BattleWipe does.
class WipeDevice final : public DrawDevice {
 public:
  explicit WipeDevice(Calls& calls) : calls_(calls) {}
  SDL_Renderer* renderer() const override { return nullptr; }
  void clear(std::uint8_t, std::uint8_t, std::uint8_t) override { calls_.add("clear"); }
  // The empty overrides leave no name in the list, so the expected strings hold just the steps
  // these tests are about.
  void upload_ordinary() override {}
  void ordinary(const SDL_FRect&, float, bool) override { calls_.add("ordinary"); }
  void backdrop(const SDL_FRect&) override { calls_.add("backdrop"); }
  void lcd_grid(const SDL_FRect&, float) override {}
  void lcd_wash(const SDL_FRect&) override {}
  void begin_game() override {}
  void end_game() override {}
  bool wipe_holds(std::uint64_t generation, int map) const override {
    // Both the session and the map must match, so a picture armed for another of either does not
    // count. wipe_finish() leaves armed set, which is how the second wipe frame finds the picture.
    return armed && generation == wipe_generation && map == wipe_map;
  }
  bool wipe_begin(int, int, std::uint64_t generation, int map, const SDL_FRect&) override {
    calls_.add("wipe begin");
    armed = true;
    wipe_generation = generation;
    wipe_map = map;
    return true;
  }
  void wipe_draw(const SDL_FRect&, float) override { calls_.add("wipe draw"); }
  void wipe_finish() override { calls_.add("wipe finish"); }
  bool zoom_begin(int, int, float) override { return false; }
  void zoom_finish(const SDL_FRect&) override {}
  void vignette(const SDL_FRect&, const SDL_FRect&, float, std::uint32_t) override {}
  void set_clip(const SDL_FRect*) override {}
  void plain_copy(const SDL_FRect&, float) override {}

  bool armed = false;
  std::uint64_t wipe_generation = 0;
  int wipe_map = -1;

 private:
  Calls& calls_;
};

// What the shell sees: the uploads with the picture and weights they were made from.
class RecordingHost final : public FrameHost {
 public:
  RecordingHost(Calls& calls, const FrameDescription& frame) : calls_(calls), frame_(frame) {}
  void touch_layout(int, int) override { calls_.add("touch layout"); }
  void touch_render() override { calls_.add("touch render"); }
  void upload(bool enhanced) override {
    calls_.add(enhanced ? "upload enhanced" : "upload live");
    // Read at the moment of the upload, because a replay swaps the frame's contents and restores
    // them before draw_frame returns; afterwards only the live values could be seen. The check for
    // an empty picture avoids calling front() on nothing.
    uploaded_pixels.push_back(frame_.frame_picture.empty() ? 0 : frame_.frame_picture.front());
    uploaded_hd.push_back(frame_.hd_weight);
  }
  bool world_possible(int map) const override { return map == world_map; }
  bool world_holds(int map) const override { return map == held_world; }

  // With -1 neither answer is true for the field's map, so by default no world is involved.
  int world_map = -1;
  int held_world = -1;
  std::vector<std::uint32_t> uploaded_pixels;
  std::vector<float> uploaded_hd;

 private:
  Calls& calls_;
  const FrameDescription& frame_;
};

constexpr std::uint64_t kGeneration = 7;
constexpr int kFieldMap = 30;
constexpr std::uint32_t kFieldPixel = 0x204060;   // the field's own picture
constexpr std::uint32_t kBattlePixel = 0xFF0000;  // the wipe's live picture

// A field frame as describe_frame leaves it; the picture blended at the GB level is not the
// game's own.
void describe_field(FrameDescription& frame, std::uint32_t pixel) {
  // Marks a new description. Without the raised count a later draw is the same description again,
  // and the snapshot keeps its pictures.
  ++frame.counters.calls;
  frame.game_picture.assign(app::kPicturePixels, pixel);
  // One more than the game's own pixel, so an upload shows which of the two pictures it was made
  // from.
  frame.frame_picture.assign(app::kPicturePixels, pixel + 1);
  frame.current_scene = {};
  frame.current_scene.kind = kSceneField;
  frame.current_scene.map = kFieldMap;
  frame.hd_weight = 0.25f;
}

// Stays on the field's map but differs from describe_field in picture, scene kind and hd_weight,
// so a live value left over from the replay would show.
void describe_wipe(FrameDescription& frame) {
  ++frame.counters.calls;
  frame.game_picture.assign(app::kPicturePixels, kBattlePixel);
  frame.frame_picture = frame.game_picture;
  frame.current_scene = {};
  frame.current_scene.kind = kSceneTransition;
  frame.current_scene.transition = 4;
  frame.current_scene.map = kFieldMap;
  frame.hd_weight = 0.5f;
}

// The order of the members matters: the device and the host hold references to calls and frame,
// which must be built before them.
struct Rig {
  Calls calls;
  FrameDescription frame;
  FrameUpload upload;
  WipeDevice device{calls};
  NullFramePasses passes;
  RecordingHost host{calls, frame};
  ReplayState state;
  bool replayed = false;
  DrawInputs in;
  LevelMix levels{2, {0, 0.5f, 0.5f}};

  Rig() {
    in.width = 448;
    in.height = 288;
    in.has_machine = true;
    in.enhanced_level = true;
    in.enhanced_weight = 0.5f;  // the Enhanced level is blending in: no field frame is armed
    in.generation = kGeneration;
    in.ram_map = kFieldMap;
  }
  void frame_drawn(bool wipe) {
    // Cleared so that joined() covers one frame, while state and replayed carry on from frame to
    // frame as draw_frame needs.
    calls.names.clear();
    in.wipe_presented = wipe;
    draw_frame(in, levels, {frame, upload, device, passes, host}, state, replayed);
  }
};

TEST(FrameDrawingReplay, TheFirstWipeFrameRedrawsTheFieldAtFullEnhancedAndWipesFromIt) {
  Rig rig;
  describe_field(rig.frame, kFieldPixel);
  rig.frame_drawn(false);
  EXPECT_EQ(rig.calls.joined(), "touch layout, clear, ordinary, touch render")
      << "a field frame while Enhanced blends in is not drawn into the wipe's snapshot";
  ASSERT_TRUE(rig.state.snapshot.has_value()) << "the field frame was not kept";
  EXPECT_FALSE(rig.device.armed);

  describe_wipe(rig.frame);
  rig.frame_drawn(true);
  // Two passes: up to "wipe finish" the kept field is drawn into the wipe's picture, and the rest
  // is the live frame. The live upload has to come between them, or the wipe would run over the
  // field's picture.
  EXPECT_EQ(rig.calls.joined(),
            "touch layout, upload enhanced, clear, wipe begin, ordinary, wipe finish, "
            "upload live, clear, ordinary, wipe draw, touch render");
  EXPECT_TRUE(rig.replayed);
  EXPECT_EQ(rig.device.wipe_map, kFieldMap);
  ASSERT_EQ(rig.host.uploaded_pixels.size(), 2u);
  EXPECT_EQ(rig.host.uploaded_pixels[0], kFieldPixel)
      << "the replay shows the field's own picture, not the blended one";
  EXPECT_EQ(rig.host.uploaded_hd[0], 1.0f) << "the replay's menus are at full weight";
  EXPECT_EQ(rig.host.uploaded_pixels[1], kBattlePixel) << "the live picture came back";
  // The replay ran with weight 1 and a field scene; both must be back at the wipe's values when
  // draw_frame returns.
  EXPECT_EQ(rig.frame.hd_weight, 0.5f);
  EXPECT_EQ(rig.frame.current_scene.kind, kSceneTransition);

  rig.frame_drawn(true);
  EXPECT_EQ(rig.calls.joined(), "touch layout, clear, ordinary, wipe draw, touch render")
      << "the replay runs once per wipe";
  EXPECT_FALSE(rig.state.refreshed) << "a wipe frame is not a field frame to keep";

  // A frame without a wipe clears the flag, so the next wipe can replay again.
  rig.frame_drawn(false);
  EXPECT_FALSE(rig.replayed) << "the wipe ended";
}

TEST(FrameDrawingReplay, TheReplayWaitsForASnapshotItsWorldAndAClosedMenu) {
  struct Case {
    const char* name;
    bool field_first;  // a field frame was drawn before the wipe
    int world_map;     // field zoom or the world view was possible on this map
    int held_world;    // the world still holds this map at the wipe
    bool canvas_live;
    bool replayed_after;
  };
  // In the first two cases nothing can be redrawn, yet replayed becomes true: the one chance of
  // this wipe is used up. The open menu leaves it false, so the replay can still come once the
  // menu closes.
  const Case cases[] = {
      {"no field frame before the wipe", false, -1, -1, false, true},
      {"a world the view no longer holds", true, kFieldMap, 99, false, true},
      {"the options menu over the wipe", true, -1, -1, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    // A field drawn where a world was possible needs that world to be held still at the wipe; here
    // the map is 30 and the world holds 99.
    rig.host.world_map = c.world_map;
    rig.host.held_world = c.held_world;
    if (c.field_first) {
      describe_field(rig.frame, kFieldPixel);
      rig.frame_drawn(false);
    }
    describe_wipe(rig.frame);
    rig.in.options_canvas_live = c.canvas_live;
    rig.frame_drawn(true);
    // This upload appears in the list only when a replay is drawn, so its absence proves that none
    // was.
    EXPECT_EQ(rig.calls.joined().find("upload enhanced"), std::string::npos)
        << "replayed: " << rig.calls.joined();
    EXPECT_EQ(rig.replayed, c.replayed_after);
  }
}

TEST(FrameDrawingReplay, TheSnapshotKeepsPicturesUntilANewDescriptionAndWeightsEveryFrame) {
  Rig rig;
  // Makes the world possible on the field's map, which the snapshot must note in snapshot_world.
  rig.host.world_map = kFieldMap;
  describe_field(rig.frame, kFieldPixel);
  rig.frame_drawn(false);
  ASSERT_TRUE(rig.state.snapshot.has_value());
  EXPECT_TRUE(rig.state.refreshed);
  EXPECT_TRUE(rig.state.snapshot_world);
  EXPECT_EQ(rig.state.snapshot_map, kFieldMap);

  // The same description drawn again (a paused game): only the weights move.
  rig.frame.game_picture.assign(app::kPicturePixels, 0x111111);
  // Changed without a new description, as is the picture above, yet this value must reach the
  // snapshot and the picture must not.
  rig.frame.hd_weight = 0.75f;
  rig.frame_drawn(false);
  EXPECT_EQ(rig.state.snapshot->pictures.game_picture.front(), kFieldPixel);
  EXPECT_EQ(rig.state.snapshot->moment.hd_weight, 0.75f);

  describe_field(rig.frame, 0x222222);
  rig.frame_drawn(false);
  EXPECT_EQ(rig.state.snapshot->pictures.game_picture.front(), 0x222222u);

  // Frames that are no field to return to leave it alone.
  struct Case {
    const char* name;
    bool held;
    bool canvas;
    int kind;
  };
  for (const Case& c : {Case{"held picture", true, false, kSceneField},
                        Case{"options open", false, true, kSceneField},
                        Case{"battle", false, false, kSceneBattle}}) {
    // Each case offers a new description with new pixels, so the snapshot stays at 0x222222
    // because of the case's one condition and not because the frame was old.
    describe_field(rig.frame, 0x333333);
    // Set after describe_field, which puts the kind back to a field.
    rig.frame.current_scene.kind = c.kind;
    rig.in.host_held = c.held;
    rig.in.options_canvas_live = c.canvas;
    rig.frame_drawn(false);
    EXPECT_FALSE(rig.state.refreshed) << c.name;
    EXPECT_EQ(rig.state.snapshot->pictures.game_picture.front(), 0x222222u) << c.name;
  }
}

TEST(PresentationSnapshot, ApplyingATakenSnapshotRestoresEveryMember) {
  FrameDescription frame;
  describe_field(frame, kFieldPixel);
  frame.second_picture.assign(app::kPicturePixels, 5);
  frame.describe_key.frame = 1234;
  frame.world_amount = 0.5f;
  frame.world_weight = 0.25f;
  frame.enhanced_eligible = true;
  frame.enhanced_share = 0.75f;
  frame.gb_weight = 0.125f;
  frame.lcd_strength = 0.625f;
  const LevelMix levels{2, {0, 0, 1}};
  // The levels are passed in because they are kept in the snapshot and are not a part of the
  // frame.
  const PresentationSnapshot kept = take_snapshot(frame, levels);
  EXPECT_EQ(kept.moment.levels, levels);

  FrameDescription other;
  // Fills the target with other pictures, another scene and hd_weight 0.5, so the matches below
  // have to come from apply_snapshot.
  describe_wipe(other);
  apply_snapshot(kept, other);
  // Taking a second snapshot from the target lets the pictures and the scene be compared in the
  // same form in which they were kept; the weights are read from the target directly.
  const PresentationSnapshot again = take_snapshot(other, levels);
  EXPECT_EQ(again.pictures.frame_picture, frame.frame_picture);
  EXPECT_EQ(again.pictures.game_picture, frame.game_picture);
  EXPECT_EQ(again.pictures.second_picture, frame.second_picture);
  EXPECT_EQ(again.pictures.current_scene, frame.current_scene);
  EXPECT_EQ(other.describe_key.frame, 1234u);
  EXPECT_EQ(other.world_amount, 0.5f);
  EXPECT_EQ(other.world_weight, 0.25f);
  EXPECT_TRUE(other.enhanced_eligible);
  EXPECT_EQ(other.enhanced_share, 0.75f);
  EXPECT_EQ(other.gb_weight, 0.125f);
  EXPECT_EQ(other.hd_weight, 0.25f);
  EXPECT_EQ(other.lcd_strength, 0.625f);
}

}  // namespace
}  // namespace tamrok
