/*
 * Checks what a frame draws, and in what order, without a real renderer: a recording device and
 * recording passes write short names into one shared list, so draws from both sides form a single
 * sequence. The scenario table fills the frame description, the upload state and the draw inputs,
 * runs draw_scene once per row and compares that sequence, the upload flags left behind and the
 * text on stderr. The other tests read the rectangles and sizes the recorders kept, or call the
 * cover, restore, border-colour and world-map helpers directly. The recorders hold a reference to
 * the list, so it must outlive them.
 */
#include "present/frame_drawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace tamrok {
namespace {

// Every draw of the frame, in order, as short names.
struct Calls {
  // The device and the passes of one test append to the same list; two lists would lose the order
  // between them.
  std::vector<std::string> names;
  void add(const std::string& name) { names.push_back(name); }
  // The separator goes in only once the text has content, so one call gives its bare name and no
  // calls give the empty text that the CPU-only row on the ordinary picture expects.
  std::string joined() const {
    std::string out;
    for (const std::string& name : names) out += (out.empty() ? "" : ", ") + name;
    return out;
  }
};

// Draws nothing. A test sets wipe_map and zoom_ok to steer the answers draw_scene gets, and reads
// the kept rectangles and sizes afterwards.
class RecordingDevice final : public DrawDevice {
 public:
  explicit RecordingDevice(Calls& calls) : calls_(calls) {}
  // Null is enough here, as the recording passes ignore the renderer they are handed.
  SDL_Renderer* renderer() const override { return nullptr; }
  // Only red tells the two clears apart: 0 is recorded as the plain clear, anything else as the
  // dark one. Green and blue are not looked at, so a new shade changes the sequence only if its
  // red moves to or from zero.
  void clear(std::uint8_t r, std::uint8_t, std::uint8_t) override {
    calls_.add(r == 0 ? "clear" : "clear dark");
  }
  void upload_ordinary() override { calls_.add("upload"); }
  // present is false when the picture is put down for others to build on, such as under a world
  // that still has UI to restore. The two names keep these uses apart in the sequence.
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
  // Holds only for the generation and map the snapshot was taken with. A negative wipe_map refuses
  // every request, even one for map -1.
  bool wipe_holds(std::uint64_t generation, int map) const override {
    return wipe_map >= 0 && generation == wipe_generation && map == wipe_map;
  }
  // Takes on the generation and map it is given, so a later wipe_holds on the same device finds
  // the snapshot. The rectangle is kept for the zoomed-path test.
  bool wipe_begin(int, int, std::uint64_t generation, int map, const SDL_FRect& rect) override {
    calls_.add("wipe begin");
    wipe_generation = generation;
    wipe_map = map;
    wipe_rect = rect;
    return true;
  }
  void wipe_draw(const SDL_FRect& rect, float) override {
    last_rect = rect;
    calls_.add("wipe draw");
  }
  void wipe_finish() override { calls_.add("wipe finish"); }
  // A refusal is recorded under its own name, and the size is kept either way. After a refusal the
  // frame has to fall back to the options backdrop: clear, zoom fails, backdrop, canvas.
  bool zoom_begin(int width, int height, float) override {
    calls_.add(zoom_ok ? "zoom begin" : "zoom fails");
    zoom_size = {width, height};
    return zoom_ok;
  }
  void zoom_finish(const SDL_FRect& cover) override {
    last_rect = cover;
    calls_.add("zoom finish");
  }
  void vignette(const SDL_FRect& rect, const SDL_FRect& zoomed, float, std::uint32_t) override {
    last_rect = rect;
    zoomed_rect = zoomed;
    calls_.add("vignette");
  }
  // A null clip lifts the clipping but leaves clip_rect alone, so a test can still read the
  // rectangle after the unclip.
  void set_clip(const SDL_FRect* clip) override {
    if (clip != nullptr) clip_rect = *clip;
    calls_.add(clip != nullptr ? "clip" : "unclip");
  }
  void plain_copy(const SDL_FRect&, float) override { calls_.add("plain"); }

  // Shared by ordinary, backdrop, wipe_draw, zoom_finish and vignette: it holds the rectangle of
  // whichever came last, so a test must know which of these ends its frame.
  SDL_FRect last_rect{};
  SDL_FRect wipe_rect{};
  // Where the whole enlarged picture would lie, which can reach far outside the vignette's own
  // rectangle in last_rect.
  SDL_FRect zoomed_rect{};
  SDL_FRect clip_rect{};
  std::uint64_t wipe_generation = 0;
  int wipe_map = -1;  // no snapshot yet
  bool zoom_ok = true;
  app::TargetSize zoom_size;

 private:
  Calls& calls_;
};

// The later passes, each able to fail.
struct PassFaults {
  // A failing pass still records its call before it returns false. The expected sequences
  // therefore show the failed pass first and its replacement after it, as in scene, begin,
  // ordinary, end.
  bool scene = false;
  bool world = false;
  bool restore = false;
  bool hd = false;
};

// Plays the passes drawn around the ordinary picture. Its faults and answers are fixed at
// construction, so one object behaves the same for every frame it is used in.
class RecordingPasses final : public FramePasses {
 public:
  RecordingPasses(Calls& calls, PassFaults faults, bool restores_ui, bool fast_forward)
      : calls_(calls), faults_(faults), restores_ui_(restores_ui), fast_forward_(fast_forward) {}
  // The output size is kept even when the pass is set to fail; the integer-scale test reads it.
  bool render_scene(SDL_Renderer*, const SDL_FRect&, app::TargetSize output) override {
    scene_output = output;
    calls_.add("scene");
    return !faults_.scene;
  }
  // The rectangle tells where the world went: at x 0 when it is drawn into the zoom backdrop, not
  // at the game rectangle's place in the window.
  bool render_world(SDL_Renderer*, const SDL_FRect& rect, float) override {
    world_rect = rect;
    calls_.add("world");
    return !faults_.world;
  }
  bool restore_world_ui(SDL_Renderer*) override {
    calls_.add("restore ui");
    return !faults_.restore;
  }
  // A question and not a draw, so it leaves no name. Its effect shows in the sequence: with true,
  // a world at full weight still gets upload and ordinary under before it.
  bool world_restores_ui() const override { return restores_ui_; }
  void draw_ui_grid(SDL_Renderer*, const SDL_FRect&) override { calls_.add("ui grid"); }
  void draw_field_grid(SDL_Renderer*, const SDL_FRect&) override { calls_.add("field grid"); }
  void draw_overlays(SDL_Renderer*, const SDL_FRect&, float) override { calls_.add("overlays"); }
  bool draw_hd_menus(SDL_Renderer*, const SDL_FRect&, float) override {
    calls_.add("hd menus");
    return !faults_.hd;
  }
  // Records only when it accepts. The replay row sets fast_forward to true, so the missing ff
  // begin there proves that draw_scene did not ask; in rows with false the question leaves no
  // trace.
  bool begin_fast_forward(SDL_Renderer*, int, int) override {
    if (fast_forward_) calls_.add("ff begin");
    return fast_forward_;
  }
  // Records without a condition, so an end without an accepted begin would show up as an extra
  // name.
  void end_fast_forward(SDL_Renderer*, const SDL_FRect&) override { calls_.add("ff end"); }
  void draw_minimap(SDL_Renderer*, const SDL_FRect&) override { calls_.add("minimap"); }
  void draw_notices(SDL_Renderer*, const SDL_FRect&, float) override { calls_.add("notices"); }
  void draw_options_canvas(SDL_Renderer*, const SDL_FRect&) override { calls_.add("canvas"); }
  // Ready in every scenario, so where notices is missing from a sequence the reason lies in the
  // scenario's other inputs.
  bool notices_ready() const override { return true; }

  app::TargetSize scene_output;
  SDL_FRect world_rect{};

 private:
  Calls& calls_;
  PassFaults faults_;
  bool restores_ui_;
  bool fast_forward_;
};

// Only kEnhanced changes the draw inputs built from a row; kGb and kWsc lead to the same ones.
enum Level { kGb, kWsc, kEnhanced };

// The defaults describe a running game at kWsc on map 10 with the ordinary picture alone, and each
// row names just what differs. The rows use designated initialisers, which must follow the order
// of the members, so moving a field here can break rows that set it.
struct Scenario {
  const char* name;
  Level level = kWsc;
  int screen_mode = 0;
  bool has_machine = true;
  bool flat_ready = false;
  bool world_drawn = false;
  // At 1 the world hides the picture, which is then left out unless UI has to be restored from it.
  // At 0.5 the ordinary picture is drawn first and the world goes over it.
  float world_weight = 1;
  float hd_weight = 0;
  bool canvas_live = false;
  int map = 10;
  bool restores_ui = false;
  bool fast_forward = false;
  bool replay = false;
  int kind = kSceneNone;
  bool blending = false;  // the Enhanced level still blends in: E is 0.5
  bool host_held = false;
  bool wipe_presented = false;
  int wipe_map = -1;  // the map the wipe's snapshot was taken on; -1: no snapshot
  // The sign is a switch for the test: a negative value makes zoom_begin fail, while the camera
  // gets the absolute value. So -1 means a camera zoom of 1 and a backdrop that cannot be made.
  float zoom = 0;     // the flat camera's zoom
  int transition = 0;
  float world_amount = 0;
  bool crystal_door = false;
  bool cpu_only = false;
  bool ff_active = false;  // the fast-forward key is held
  bool pending = false;    // the ordinary picture's upload waits
  PassFaults faults;
  // Has no default, so every row must set it: a null pointer here could not be compared with the
  // joined text.
  const char* calls;
  // The flag expected once the frame is drawn. It stays set when the pass succeeded and is cleared
  // when the pass failed, so a row with a scene fault keeps the default false although it starts
  // with flat_ready true.
  bool flat_after = false;
  bool world_after = false;
  // A part of the message expected on stderr. A row that names none requires the frame to log
  // nothing at all.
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
     .calls = "clear, begin, end, overlays, world, restore ui, minimap, notices",
     .world_after = true},
    {.name = "world covers, UI to restore: picture under it", .level = kEnhanced,
     .world_drawn = true, .restores_ui = true,
     .calls = "clear, begin, upload, ordinary under, end, overlays, world, restore ui, minimap, "
              "notices", .world_after = true},
    {.name = "world fading in with ips: grid under, ui grid over", .level = kEnhanced,
     .screen_mode = 2, .world_drawn = true, .world_weight = 0.5f,
     .calls = "clear, begin, ordinary, end, overlays, grid, world, restore ui, ui grid, minimap, "
              "notices", .world_after = true},
    {.name = "world pass fails: ordinary picture instead", .level = kEnhanced,
     .world_drawn = true, .faults = {.world = true},
     .calls = "clear, begin, end, overlays, world, ordinary, minimap, notices",
     .error = "World camera draw failed"},
    {.name = "world UI restore fails: ordinary picture instead", .level = kEnhanced,
     .world_drawn = true, .faults = {.restore = true},
     .calls = "clear, begin, end, overlays, world, restore ui, ordinary, minimap, notices",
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
    // The battle-entry wipe.
    {.name = "Enhanced field: drawn through the wipe's snapshot", .level = kEnhanced,
     .kind = kSceneField,
     .calls = "clear, wipe begin, begin, ordinary, end, overlays, wipe finish, minimap, notices"},
    {.name = "field while Enhanced blends in: no snapshot", .level = kEnhanced,
     .kind = kSceneField, .blending = true,
     .calls = "clear, begin, ordinary, end, overlays, minimap, notices"},
    {.name = "field with a held picture: no snapshot", .level = kEnhanced, .kind = kSceneField,
     .host_held = true, .calls = "clear, begin, ordinary, end, overlays, minimap, notices"},
    {.name = "options over an Enhanced field: no snapshot", .level = kEnhanced,
     .canvas_live = true, .kind = kSceneField, .calls = "clear, backdrop, canvas"},
    {.name = "wipe on this map: drawn from the snapshot over the ordinary picture",
     .level = kEnhanced, .kind = kSceneTransition, .wipe_presented = true, .wipe_map = 10,
     .calls = "clear, upload, ordinary, wipe draw, overlays, minimap, notices"},
    {.name = "wipe while Enhanced blends out: still from the snapshot", .level = kEnhanced,
     .blending = true, .wipe_presented = true, .wipe_map = 10,
     .calls = "clear, upload, ordinary, wipe draw, overlays, minimap, notices"},
    {.name = "wipe, snapshot of another map: the game's own wipe", .level = kEnhanced,
     .wipe_presented = true, .wipe_map = 11,
     .calls = "clear, begin, ordinary, end, overlays, minimap, notices"},
    {.name = "wipe at WSC: the game's own wipe", .wipe_presented = true, .wipe_map = 10,
     .calls = "clear, begin, ordinary, end, overlays, minimap, notices"},
    {.name = "wipe during a replay: the field itself", .level = kEnhanced, .replay = true,
     .wipe_presented = true, .wipe_map = 10, .calls = "clear, begin, ordinary, end, overlays"},
    // The zoom backdrop and the zoomed vignette.
    {.name = "options over a zoomed field: blurred into the backdrop", .level = kEnhanced,
     .world_drawn = true, .canvas_live = true, .zoom = 2,
     .calls = "clear, zoom begin, begin, end, overlays, world, field grid, restore ui, "
              "zoom finish, canvas", .world_after = true},
    {.name = "zoom backdrop cannot be made: the options backdrop", .level = kEnhanced,
     .world_drawn = true, .canvas_live = true, .zoom = -1,
     .calls = "clear, zoom fails, backdrop, canvas", .world_after = true},
    {.name = "zoomed vignette in a transition", .level = kEnhanced, .screen_mode = 2,
     .zoom = 2, .transition = 5, .world_amount = 0.5f,
     .calls = "clear, begin, vignette, end, overlays, grid, minimap, notices"},
    {.name = "crystal-door vignette", .level = kEnhanced, .zoom = 2, .world_amount = 1,
     .crystal_door = true, .calls = "clear, begin, vignette, end, overlays, minimap, notices"},
    {.name = "vignette without world: the ordinary picture", .level = kEnhanced, .zoom = 2,
     .transition = 5, .calls = "clear, begin, ordinary, end, overlays, minimap, notices"},
    // The CPU-only diagnostic and the fast-forward indicator.
    {.name = "CPU-only: the passes' CPU work and nothing else", .level = kEnhanced,
     .flat_ready = true, .hd_weight = 1, .fast_forward = true, .cpu_only = true,
     .calls = "scene, world, hd menus", .flat_after = true},
    {.name = "CPU-only on the ordinary picture: nothing", .fast_forward = true, .cpu_only = true,
     .calls = ""},
    {.name = "fast-forward over the enhanced picture: plain picture under the indicator",
     .level = kEnhanced, .flat_ready = true, .ff_active = true,
     .calls = "clear, begin, ordinary, end, scene, overlays, minimap, clip, plain, unclip, "
              "notices", .flat_after = true},
    {.name = "indicator over a pending upload with ips: uploaded first, grid and all",
     .level = kEnhanced, .screen_mode = 2, .world_drawn = true, .ff_active = true,
     .pending = true,
     .calls = "clear, begin, end, overlays, world, restore ui, ui grid, minimap, upload, "
              "ordinary under, clip, plain, grid, unclip, notices", .world_after = true},
    {.name = "fast-forward over the plain picture: nothing to restore", .ff_active = true,
     .calls = "clear, begin, ordinary, end, overlays, minimap, notices"},
};
// clang-format on

TEST(FrameDrawing, EachLevelAndFallbackDrawsItsPassesInOrder) {
  // Each row gets new recorders, inputs and upload state, so a snapshot or a cleared flag from one
  // row cannot reach the next.
  for (const Scenario& s : kScenarios) {
    SCOPED_TRACE(s.name);
    Calls calls;
    RecordingDevice device(calls);
    // Puts the snapshot in place before the frame, as if an earlier field frame had taken it on
    // that map.
    device.wipe_map = s.wipe_map;
    device.zoom_ok = s.zoom >= 0;
    RecordingPasses passes(calls, s.faults, s.restores_ui, s.fast_forward);
    FrameDescription frame;
    frame.current_scene.map = s.map;
    frame.current_scene.kind = s.kind;
    frame.current_scene.transition = s.transition;
    frame.world_weight = s.world_weight;
    frame.world_amount = s.world_amount;
    frame.hd_weight = s.hd_weight;
    FrameUpload upload;
    upload.flat_ready = s.flat_ready;
    upload.world_drawn = s.world_drawn;
    upload.pending = s.pending;
    DrawInputs in;
    in.width = 1280;
    in.height = 800;
    in.has_machine = s.has_machine;
    in.options_canvas_live = s.canvas_live;
    in.screen_mode = s.screen_mode;
    in.enhanced_level = s.level == kEnhanced;
    // Three cases: 0 below the Enhanced level, 0.5 while it blends, 1 once it is settled. The 0.5
    // is enough to keep a field frame from taking a snapshot, yet an existing snapshot is still
    // used for the wipe.
    in.enhanced_weight = s.level != kEnhanced ? 0.0f : s.blending ? 0.5f : 1.0f;
    in.replay = s.replay;
    in.wipe_presented = s.wipe_presented;
    // Fixed for all rows, so a row picks a match or a mismatch through its wipe_map: 10 is drawn
    // from the snapshot, 11 leaves the game's own wipe.
    in.ram_map = 10;
    in.host_held = s.host_held;
    in.crystal_door = s.crystal_door;
    in.camera.zoom = std::abs(s.zoom);
    in.cpu_only = s.cpu_only;
    in.fast_forward_active = s.ff_active;

    // The capture encloses draw_scene alone, so text written by the setup or by the checks is not
    // taken for a pass error.
    testing::internal::CaptureStderr();
    draw_scene(in, frame, upload, device, passes);
    const std::string errors = testing::internal::GetCapturedStderr();

    EXPECT_EQ(calls.joined(), s.calls);
    // draw_scene changes the upload it is given, and a failed pass loses its flag. Checking both
    // flags in each row also catches a flag that is cleared or set without cause.
    EXPECT_EQ(upload.flat_ready, s.flat_after) << "flat_ready after the frame";
    EXPECT_EQ(upload.world_drawn, s.world_after) << "world_drawn after the frame";
    // Only a part of the message has to match, so the log may add details such as a cause after
    // it.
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
  // The height sets the scale here: 800 / 144 = 5.556, so the width is 224 * 5.556 = 1244.4 and x
  // is (1000 - 1244.4) / 2 = -122.2. About 122 pixels are cut off on each side.
  EXPECT_FLOAT_EQ(window.w, 224 * (800 / 144.0f));
  EXPECT_FLOAT_EQ(window.h, 800);
  EXPECT_FLOAT_EQ(window.x, (1000 - window.w) / 2);
  EXPECT_LT(window.x, 0) << "the cover spills past the window's sides";
  const SDL_FRect full = cover_rect(1000, 800, true, false);
  const app::GameRect game(1000, 800);
  EXPECT_EQ(full.w, game.width);
  EXPECT_EQ(full.h, game.height);
  // The last argument has the same effect on the width as fullscreen: no spill past the sides,
  // even though fullscreen is false.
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
  // The game rectangle's scale is the smaller of width / 224 and height / 144. For 1920x1080 that
  // is min(8.57, 7.5) = 7.5, giving 1680x1080; for 448x288 both are 2, under either limit, so
  // nothing is reduced.
  for (const Case& c : cases) {
    Calls calls;
    RecordingDevice device(calls);
    RecordingPasses passes(calls, {}, false, false);
    FrameDescription frame;
    FrameUpload upload;
    // Without this the scene pass would not run, and scene_output would keep its default instead
    // of the size under test.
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

TEST(FrameDrawing, TheZoomedPathsDrawAtTheirOwnRectangles) {
  // 1280x800: the game rectangle is 1244x800 at (18, 0), scale 5.556.
  const app::GameRect game(1280, 800);
  // Shared by both blocks and never compared: this test is about rectangles, and the order is
  // covered by the scenario table.
  Calls calls;
  RecordingPasses passes(calls, {}, false, false);
  FrameDescription frame;
  frame.current_scene.kind = kSceneField;
  // 88 counts as a world map, and the options menu over an unzoomed world map shows the picture.
  // With the zoomed camera the frame still has to go through the zoom backdrop.
  frame.current_scene.map = 88;
  frame.current_scene.transition = 5;
  frame.world_amount = 1;
  DrawInputs in;
  in.width = 1280;
  in.height = 800;
  in.has_machine = true;
  in.enhanced_level = true;
  in.enhanced_weight = 1;
  in.camera = {.zoom = 8, .origin_x = 20, .origin_y = 10};

  {  // Behind the options menu the frame goes into the backdrop at the rectangle's own size.
    // Each block has its own device, so a rectangle kept by the first cannot satisfy a check in
    // the second.
    RecordingDevice device(calls);
    FrameUpload upload;
    upload.world_drawn = true;
    in.options_canvas_live = true;
    draw_scene(in, frame, upload, device, passes);
    // The backdrop is a texture with whole pixels: the width 224 * 5.556 = 1244.4 becomes 1244.
    EXPECT_EQ(device.zoom_size, (app::TargetSize{1244, 800}));
    EXPECT_EQ(passes.world_rect.x, 0) << "the world is drawn into the backdrop's corner";
    EXPECT_EQ(passes.world_rect.w, game.width);
    const SDL_FRect cover = cover_rect(1280, 800, false, false);
    // zoom_finish is the last call of this frame that stores a rectangle, as the canvas after it
    // stores none, so last_rect is the cover.
    EXPECT_EQ(device.last_rect.w, cover.w) << "the blurred backdrop covers the window";
  }
  {  // The vignette: the picture 8x larger, its origin at the rectangle's corner.
    RecordingDevice device(calls);
    FrameUpload upload;
    in.options_canvas_live = false;
    draw_scene(in, frame, upload, device, passes);
    EXPECT_EQ(device.last_rect.x, game.x);
    // Picture point (20, 10) has to land on the rectangle's corner at 8 window pixels per picture
    // pixel. That puts the picture's own corner at 18 - 160 = -142 across and 0 - 80 = -80 down,
    // with a size of 1792x1152.
    EXPECT_EQ(device.zoomed_rect.x, game.x - 20 * 8);
    EXPECT_EQ(device.zoomed_rect.y, game.y - 10 * 8);
    EXPECT_EQ(device.zoomed_rect.w, 224 * 8);
    EXPECT_EQ(device.zoomed_rect.h, 144 * 8);
    // With the options closed this is a full-Enhanced field frame, so the snapshot was begun
    // around the vignette too. wipe_finish stores no rectangle, which leaves the checks on
    // last_rect valid.
    EXPECT_EQ(device.wipe_rect.w, game.width) << "the field frame was armed at the rectangle";
  }
}

TEST(FrameDrawing, TheIndicatorRestoresWholePixelsAroundItsBox) {
  Calls calls;
  RecordingDevice device(calls);
  FrameUpload upload;
  // Marks the enhanced picture as the one on screen, so the plain one has to be put back under the
  // indicator. With the ordinary picture already there, the scenario table expects no clip at all.
  upload.flat_ready = true;
  DrawInputs in;
  // The box runs from 10.5 to 38.5 across and from 20.25 to 44.25 down. Rounded outwards with one
  // more pixel on each side, that is 9 to 40 and 19 to 46, so the clip is 31 by 27 and no partly
  // covered edge pixel is left over.
  restore_plain_picture(in, upload, {0, 0, 448, 288}, 2, {10.5f, 20.25f, 28, 24}, 1, device);
  EXPECT_EQ(calls.joined(), "clip, plain, unclip");
  EXPECT_EQ(device.clip_rect.x, 9);
  EXPECT_EQ(device.clip_rect.y, 19);
  EXPECT_EQ(device.clip_rect.w, 31) << "from 9 to 40: the box's pixels 10..38 and one more";
  EXPECT_EQ(device.clip_rect.h, 27);
}

TEST(FrameDrawing, TheVignetteBorderIsTheBordersOwnColour) {
  constexpr std::uint32_t kSky = 0x3060C0;
  constexpr std::uint32_t kDoor = 0x805020;
  // Paints the first `count` border pixels (top row, then bottom row, left, right) `colour`.
  const auto picture = [](std::uint32_t base, std::uint32_t colour, int count) {
    // The inside gets a third colour, so a border_colour that also counted inner pixels would give
    // a different answer.
    std::vector<std::uint32_t> p(app::kPicturePixels, 0x123456);
    std::vector<std::size_t> border;
    for (int x = 0; x < 224; ++x) border.push_back(static_cast<std::size_t>(x));
    for (int x = 0; x < 224; ++x) border.push_back(static_cast<std::size_t>(143 * 224 + x));
    // The side columns skip rows 0 and 143, whose corners are already in the list. Each border
    // pixel is thus listed once: 224 + 224 + 142 + 142 = 732.
    for (int y = 1; y < 143; ++y) border.push_back(static_cast<std::size_t>(y * 224));
    for (int y = 1; y < 143; ++y) border.push_back(static_cast<std::size_t>(y * 224 + 223));
    // The list order decides which pixels get the colour: a count of 73 or 74 stays within the top
    // row, and a count of 0 leaves the whole border at the base.
    for (std::size_t i = 0; i < border.size(); ++i) {
      p[border[i]] = static_cast<int>(i) < count ? colour : base;
    }
    return p;
  };
  struct Case {
    const char* name;
    std::vector<std::uint32_t> picture;
    bool crystal_door;
    std::uint32_t border;
  };
  // Outside the crystal door a single differing pixel turns the border black. At the door one
  // colour must hold at least nine tenths: 0.9 * 732 = 658.8, so 659 pixels are enough and 658 are
  // not. The door rows paint the remaining 73 or 74 pixels in the other colour.
  const Case cases[] = {
      {"one colour all round", picture(kSky, kSky, 0), false, kSky},
      {"one colour all round, crystal door", picture(kSky, kSky, 0), true, kSky},
      {"mixed outside the crystal door: black", picture(kSky, kDoor, 1), false, 0},
      {"door holds 659 of 732", picture(kDoor, kSky, 732 - 659), true, kDoor},
      {"door holds 658 of 732: black", picture(kDoor, kSky, 732 - 658), true, 0},
      {"no picture yet: black", {}, true, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(border_colour(c.picture, c.crystal_door), c.border) << c.name;
  }
}

TEST(FrameDrawing, WorldMapsCountTheirAliases) {
  for (int map : {74, 88, 102, 122, 136, 199, 24}) EXPECT_TRUE(is_world_map(map)) << map;
  // Direct neighbours of 24, 122 and 199 are among these, so the accepted maps cannot be widened
  // into ranges; a negative map is refused as well.
  for (int map : {0, 23, 25, 121, 198, 200, -1}) EXPECT_FALSE(is_world_map(map)) << map;
}

}  // namespace
}  // namespace tamrok
