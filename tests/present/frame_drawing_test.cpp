#include "present/frame_drawing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tamrok {
namespace {

// Every draw of the frame, in order, as short names.
struct Calls {
  std::vector<std::string> names;
  void add(const std::string& name) { names.push_back(name); }
  std::string joined() const {
    std::string out;
    for (const std::string& name : names) out += (out.empty() ? "" : ", ") + name;
    return out;
  }
};

class RecordingDevice final : public DrawDevice {
 public:
  explicit RecordingDevice(Calls& calls) : calls_(calls) {}
  SDL_Renderer* renderer() const override { return nullptr; }
  void clear(std::uint8_t r, std::uint8_t, std::uint8_t) override {
    calls_.add(r == 0 ? "clear" : "clear dark");
  }
  void upload_ordinary() override { calls_.add("upload"); }
  void ordinary(const SDL_FRect& rect, float, bool present) override {
    last_rect = rect;
    calls_.add(present ? "ordinary" : "ordinary under");
  }
  void backdrop(const SDL_FRect& cover) override {
    last_rect = cover;
    calls_.add("backdrop");
  }
  void lcd_grid(const SDL_FRect&, float) override { calls_.add("grid"); }
  void lcd_wash(const SDL_FRect&) override { calls_.add("wash"); }
  void begin_game() override { calls_.add("begin"); }
  void end_game() override { calls_.add("end"); }

  SDL_FRect last_rect{};

 private:
  Calls& calls_;
};

// The later passes, each able to fail.
struct PassFaults {
  bool scene = false;
  bool world = false;
  bool restore = false;
  bool hd = false;
};

class RecordingPasses final : public FramePasses {
 public:
  RecordingPasses(Calls& calls, PassFaults faults, bool restores_ui, bool fast_forward)
      : calls_(calls), faults_(faults), restores_ui_(restores_ui), fast_forward_(fast_forward) {}
  bool render_scene(SDL_Renderer*, const SDL_FRect&, app::TargetSize output) override {
    scene_output = output;
    calls_.add("scene");
    return !faults_.scene;
  }
  bool render_world(SDL_Renderer*, const SDL_FRect&, float) override {
    calls_.add("world");
    return !faults_.world;
  }
  bool restore_world_ui(SDL_Renderer*) override {
    calls_.add("restore ui");
    return !faults_.restore;
  }
  bool world_restores_ui() const override { return restores_ui_; }
  void draw_ui_grid(SDL_Renderer*, const SDL_FRect&) override { calls_.add("ui grid"); }
  void draw_overlays(SDL_Renderer*, const SDL_FRect&, float) override { calls_.add("overlays"); }
  bool draw_hd_menus(SDL_Renderer*, const SDL_FRect&, float) override {
    calls_.add("hd menus");
    return !faults_.hd;
  }
  bool begin_fast_forward(SDL_Renderer*, int, int) override {
    if (fast_forward_) calls_.add("ff begin");
    return fast_forward_;
  }
  void end_fast_forward(SDL_Renderer*, const SDL_FRect&) override { calls_.add("ff end"); }
  void draw_minimap(SDL_Renderer*, const SDL_FRect&) override { calls_.add("minimap"); }
  void draw_notices(SDL_Renderer*, const SDL_FRect&, float) override { calls_.add("notices"); }
  void draw_options_canvas(SDL_Renderer*, const SDL_FRect&) override { calls_.add("canvas"); }

  app::TargetSize scene_output;

 private:
  Calls& calls_;
  PassFaults faults_;
  bool restores_ui_;
  bool fast_forward_;
};

enum Level { kGb, kWsc, kEnhanced };

struct Scenario {
  const char* name;
  Level level = kWsc;
  int screen_mode = 0;
  bool has_machine = true;
  bool flat_ready = false;
  bool world_drawn = false;
  float world_weight = 1;
  float hd_weight = 0;
  bool canvas_live = false;
  int map = 10;
  bool restores_ui = false;
  bool fast_forward = false;
  bool replay = false;
  PassFaults faults;
  const char* calls;
  bool flat_after = false;
  bool world_after = false;
  const char* error = "";
};

// clang-format off
const Scenario kScenarios[] = {
    {.name = "no game: the dark window only", .has_machine = false,
     .calls = "clear, clear dark"},
    {.name = "GB: the ordinary picture", .level = kGb,
     .calls = "clear, begin, ordinary, end, overlays, minimap, notices"},
    {.name = "WSC with lcd: the picture carries the look, no wash", .screen_mode = 1,
     .calls = "clear, begin, ordinary, end, overlays, minimap, notices"},
    {.name = "WSC with ips: the grid over the picture", .screen_mode = 2,
     .calls = "clear, begin, ordinary, end, overlays, grid, minimap, notices"},
    {.name = "Enhanced without passes, lcd: the wash", .level = kEnhanced, .screen_mode = 1,
     .calls = "clear, begin, ordinary, end, overlays, wash, minimap, notices"},
    {.name = "Enhanced picture", .level = kEnhanced, .flat_ready = true, .hd_weight = 1,
     .calls = "clear, begin, ordinary, end, scene, overlays, hd menus, minimap, notices",
     .flat_after = true},
    {.name = "Enhanced picture fails: ordinary picture instead", .level = kEnhanced,
     .flat_ready = true, .faults = {.scene = true},
     .calls = "clear, begin, ordinary, end, scene, begin, ordinary, end, overlays, minimap, notices",
     .error = "Enhanced final draw failed"},
    {.name = "WSC with a failed enhanced picture and lcd: the wash stays off", .screen_mode = 1,
     .flat_ready = true, .faults = {.scene = true},
     .calls = "clear, begin, ordinary, end, scene, begin, ordinary, end, overlays, minimap, notices",
     .error = "Enhanced final draw failed"},
    {.name = "world covers the picture", .level = kEnhanced, .world_drawn = true,
     .calls = "clear, begin, end, world, restore ui, overlays, minimap, notices",
     .world_after = true},
    {.name = "world covers, UI to restore: picture under it", .level = kEnhanced,
     .world_drawn = true, .restores_ui = true,
     .calls = "clear, begin, upload, ordinary under, end, world, restore ui, overlays, minimap, "
              "notices", .world_after = true},
    {.name = "world fading in with ips: grid under, ui grid over", .level = kEnhanced,
     .screen_mode = 2, .world_drawn = true, .world_weight = 0.5f,
     .calls = "clear, begin, ordinary, end, grid, world, restore ui, overlays, ui grid, minimap, "
              "notices", .world_after = true},
    {.name = "world pass fails: ordinary picture instead", .level = kEnhanced,
     .world_drawn = true, .faults = {.world = true},
     .calls = "clear, begin, end, world, ordinary, overlays, minimap, notices",
     .error = "World camera draw failed"},
    {.name = "world UI restore fails: ordinary picture instead", .level = kEnhanced,
     .world_drawn = true, .faults = {.restore = true},
     .calls = "clear, begin, end, world, restore ui, ordinary, overlays, minimap, notices",
     .error = "World camera UI restoration failed"},
    {.name = "HD menus fail: the frame goes on", .hd_weight = 0.5f, .faults = {.hd = true},
     .calls = "clear, begin, ordinary, end, overlays, hd menus, minimap, notices",
     .error = "HD Menus failed"},
    {.name = "options open over a town: the backdrop and the canvas", .canvas_live = true,
     .calls = "clear, backdrop, canvas"},
    {.name = "options open on a world map: the picture and the canvas", .canvas_live = true,
     .map = 199, .calls = "clear, begin, ordinary, end, overlays, canvas"},
    {.name = "fast-forward look around the scene", .fast_forward = true,
     .calls = "ff begin, clear, begin, ordinary, end, overlays, ff end, minimap, notices"},
    {.name = "snapshot replay: no fast-forward, minimap or notices", .fast_forward = true,
     .replay = true, .calls = "clear, begin, ordinary, end, overlays"},
};
// clang-format on

TEST(FrameDrawing, EachLevelAndFallbackDrawsItsPassesInOrder) {
  for (const Scenario& s : kScenarios) {
    SCOPED_TRACE(s.name);
    Calls calls;
    RecordingDevice device(calls);
    RecordingPasses passes(calls, s.faults, s.restores_ui, s.fast_forward);
    FrameDescription frame;
    frame.current_scene.map = s.map;
    frame.world_weight = s.world_weight;
    frame.hd_weight = s.hd_weight;
    FrameUpload upload;
    upload.flat_ready = s.flat_ready;
    upload.world_drawn = s.world_drawn;
    DrawInputs in;
    in.width = 1280;
    in.height = 800;
    in.has_machine = s.has_machine;
    in.options_canvas_live = s.canvas_live;
    in.screen_mode = s.screen_mode;
    in.enhanced_level = s.level == kEnhanced;
    in.enhanced_weight = s.level == kEnhanced ? 1.0f : 0.0f;
    in.replay = s.replay;

    testing::internal::CaptureStderr();
    draw_scene(in, frame, upload, device, passes);
    const std::string errors = testing::internal::GetCapturedStderr();

    EXPECT_EQ(calls.joined(), s.calls);
    EXPECT_EQ(upload.flat_ready, s.flat_after) << "flat_ready after the frame";
    EXPECT_EQ(upload.world_drawn, s.world_after) << "world_drawn after the frame";
    if (s.error[0] != '\0') {
      EXPECT_NE(errors.find(s.error), std::string::npos)
          << "expected \"" << s.error << "\" in the log, saw: " << errors;
    } else {
      EXPECT_EQ(errors, "") << "no pass failed, yet the frame reported one";
    }
  }
}

TEST(FrameDrawing, TheOptionsBackdropCoversTheWindowUnlessFullscreen) {
  // A 1000x800 window: the picture's aspect filled over the whole window (scale 6.94, wider
  // than the window); fullscreen keeps to the game rectangle.
  const SDL_FRect window = cover_rect(1000, 800, false, false);
  EXPECT_FLOAT_EQ(window.w, 224 * (800 / 144.0f));
  EXPECT_FLOAT_EQ(window.h, 800);
  EXPECT_FLOAT_EQ(window.x, (1000 - window.w) / 2);
  EXPECT_LT(window.x, 0) << "the cover spills past the window's sides";
  const SDL_FRect full = cover_rect(1000, 800, true, false);
  const app::GameRect game(1000, 800);
  EXPECT_EQ(full.w, game.width);
  EXPECT_EQ(full.h, game.height);
  const SDL_FRect android = cover_rect(1000, 800, false, true);
  EXPECT_EQ(android.w, game.width);
}

TEST(FrameDrawing, EnhancedOutputFollowsTheIntegerScaleRule) {
  struct Case {
    int width, height;
    bool lospec;
    app::TargetSize output;
  };
  // 1920x1080: the game rectangle is 1680x1080, over 5x the picture: 5x (1120x720) at
  // "smooth", 3x (672x432) at "lospec". A small window keeps the rectangle's own size.
  const Case cases[] = {{1920, 1080, false, {1120, 720}},
                        {1920, 1080, true, {672, 432}},
                        {448, 288, false, {448, 288}}};
  for (const Case& c : cases) {
    Calls calls;
    RecordingDevice device(calls);
    RecordingPasses passes(calls, {}, false, false);
    FrameDescription frame;
    FrameUpload upload;
    upload.flat_ready = true;
    DrawInputs in;
    in.width = c.width;
    in.height = c.height;
    in.has_machine = true;
    in.enhanced_level = true;
    in.lospec = c.lospec;
    draw_scene(in, frame, upload, device, passes);
    EXPECT_EQ(passes.scene_output, c.output)
        << c.width << "x" << c.height << (c.lospec ? " lospec" : " smooth") << ": got "
        << passes.scene_output.width << "x" << passes.scene_output.height;
  }
}

TEST(FrameDrawing, WorldMapsCountTheirAliases) {
  for (int map : {74, 88, 102, 122, 136, 199, 24}) EXPECT_TRUE(is_world_map(map)) << map;
  for (int map : {0, 23, 25, 121, 198, 200, -1}) EXPECT_FALSE(is_world_map(map)) << map;
}

}  // namespace
}  // namespace tamrok
