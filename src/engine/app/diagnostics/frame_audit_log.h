#pragma once

// The scene audit log: one CSV row per game step (and per fixture view), naming the scene the
// presentation saw, the host screens that owned the picture, what the handheld itself drew
// (from its captured layer planes) and what was presented, so that a run can be searched for
// the steps where the picture and the scene disagree. Switched on by TAMROK_SCENE_AUDIT naming
// a file. The game frame fills the sample; the writer adds the machine's columns. Main thread
// only.

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

namespace tamrok::emu {
class Wsc;
struct FrameLayers;
}  // namespace tamrok::emu

namespace tamrok::app {

inline constexpr std::string_view kFrameAuditHeader =
    "fixture_view,movie_frame,game_frame,generation,scene,map,mode7,perspective,dialogue,"
    "battle_ui,full_ui,windows_over_scene,picture_owner,holding,field_cleared,effects,"
    "field_step,world_step,field_settled_zoom,battle_entry_wipe,graphics,battle_starts,"
    "battle_ends,descriptor_matches,field_published,native_valid_pixels,native_uniform,"
    "native_black,scr1_pixels,scr1_terrain_fraction,loaded_map,scroll_x,scroll_y,line_vector,"
    "hblank_vector,irq_enable,shown_native_pixels,shown_native_uniform,shown_native_black,"
    "previous_scene,transition,effect_weight,field_fade,effect_fading\n";

// What the audit sampler of the game frame (or a fixture view) fills.
struct FrameAuditSample {
  std::int64_t fixture_view = -1;  // -1: the row of a game step
  std::uint64_t movie_frame = 0;
  std::uint64_t generation = 0;
  int scene = 0;
  int map = -1;
  float mode7 = 0;
  bool perspective = false;
  int dialogue = 0;
  bool battle_ui = false;
  bool full_ui = false;
  int windows_over_scene = 0;
  int picture_owner = 0;
  bool holding = false;
  bool field_cleared = false;
  bool effects = false;
  std::string field_step = "None";
  std::string world_step = "None";
  float field_settled_zoom = 0;
  bool battle_entry_wipe = false;
  int graphics = 0;
  std::uint64_t battle_starts = 0;
  std::uint64_t battle_ends = 0;
  bool descriptor_matches = false;
  bool field_published = false;
  int previous_scene = 0;
  int transition = 0;
  float effect_weight = 0;
  bool field_fade = false;
  bool effect_fading = false;
};

// What the handheld drew in the captured rows of one frame: for each pixel the highest layer
// plane that drew it (the backdrop when none did).
struct NativeLayerStats {
  int valid_pixels = 0;
  bool uniform = true;  // every counted pixel has one colour (also when there are none)
  bool black = false;   // uniform, at least one pixel, and that colour is 0
  int scr1_pixels = 0;  // pixels screen 1 drew
  double scr1_terrain_fraction = 0;  // share of those that are map terrain
};
NativeLayerStats native_layer_stats(const emu::FrameLayers* capture);

// The presented game picture (colour in the low 24 bits): pixel count, one colour, black.
struct ShownPictureStats {
  int pixels = 0;
  bool uniform = false;
  bool black = false;
};
ShownPictureStats shown_picture_stats(std::span<const std::uint32_t> picture);

class FrameAuditLog {
 public:
  static constexpr std::uint64_t kFlushNs = 1'000'000'000;
  using Clock = std::uint64_t (*)();

  // `clock` times the flushes; null: SDL's nanosecond clock.
  explicit FrameAuditLog(Clock clock = nullptr);
  ~FrameAuditLog();
  FrameAuditLog(const FrameAuditLog&) = delete;
  FrameAuditLog& operator=(const FrameAuditLog&) = delete;

  // Creates the file and writes the header; false (and the log off) when it cannot.
  bool open(const std::string& path);
  bool is_open() const { return file_ != nullptr; }
  void close();

  // Writes one row; rows reach the file at least once a second.
  void write(const emu::Wsc& machine, const FrameAuditSample& sample,
             std::span<const std::uint32_t> game_picture);
  static std::string format(const emu::Wsc& machine, const FrameAuditSample& sample,
                            std::span<const std::uint32_t> game_picture);

  // The zoom and tilt phase names of the step ("Fade", "Settle", "Drop"), stored by the
  // presentation update when it decides them; "None" from the start of every step.
  void reset_labels();
  std::string field_step = "None";
  std::string world_step = "None";
  float field_settled_zoom = 0;

 private:
  Clock clock_;
  std::FILE* file_ = nullptr;
  std::uint64_t last_flush_ = 0;
};

}  // namespace tamrok::app
