#pragma once

// The per-frame presentation update: after every game step (and every paused tick) it turns
// the handheld's state into what the next host frames draw: the composed picture, the scene,
// the world view's amount and the weights that blend the three graphics levels. Drawing only
// reads this state. Runs on the main thread between game steps.

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "present/motion_history.h"
#include "present/scene_links.h"

namespace tamrok {

// Everything describe_frame reads besides its neighbours, gathered by the program.
struct DescribeInputs {
  HandheldView handheld;
  std::array<float, 3> level_weights = {0, 1, 0};  // GB, WSC, Enhanced, at this moment
  bool enhanced_level = false;                     // the graphics level is Enhanced
  int level = 1;                                   // graphics level: 0 GB, 1 WSC, 2 Enhanced
  std::uint64_t continuity_events = 0;             // the shell's count of breaking hook events
  bool options_open = false;                       // the options menu is open
  std::optional<int> shot_gb_weight;               // --shot-gb-weight, 0..256
  bool shot_overlay = false;                       // a shot overlay is given
  bool redescribe = false;                         // TAMROK_SCENE_REDESCRIBE is set
  bool fresh = false;                              // TAMROK_PRESENTATION_FRESH is "1"
  std::uint64_t now = 0;                           // monotonic nanoseconds
};

struct DescribeLinks {
  SceneObserver* scene = nullptr;
  HostPicture* host = nullptr;
  WorldModel* world = nullptr;
};

// The key under which a scene description is reused: session generation, handheld frame
// counter, line key and the mode bits.
struct DescribeKey {
  std::uint64_t session = 0;
  std::uint64_t frame = 0;
  std::uint64_t line = 0;
  std::uint32_t mode = 0;
  bool operator==(const DescribeKey&) const = default;
};

// Mode bits of a key.
inline constexpr std::uint32_t kModeBattleScreen = 1;  // the host battle screen is up
inline constexpr std::uint32_t kModeHostOwns = 2;      // a host screen or lettering owns
inline constexpr std::uint32_t kModeUpperUi = 4;       // dialogue/battle owns the upper UI

class FrameDescription {
 public:
  static constexpr int kWidth = 224;
  static constexpr int kHeight = 144;

  // Describes this frame and returns the new frame_picture.
  const std::vector<std::uint32_t>& describe_frame(const DescribeInputs& in,
                                                   const DescribeLinks& links);
  // Once per presented frame: places the world for `fraction` (0..1) of the game step past the
  // last one, interpolated when `interpolate` (the pacing shows in-between frames).
  const app::MotionHistory::Sample& sample_motion(double fraction, bool interpolate,
                                                  bool options_open, const DescribeLinks& links);

  std::vector<std::uint32_t> frame_picture;
  std::vector<std::uint32_t> game_picture;
  // Empty while no second picture is blended in: whoever draws it takes `game_picture` instead.
  std::vector<std::uint32_t> second_picture;
  PresentationScene current_scene;
  PresentationScene field_scene;
  std::optional<PresentationScene> cached_scene;
  DescribeKey describe_key;
  float world_amount = 0;
  float world_weight = 1;
  float enhanced_share = 0;
  float hd_weight = 0;
  float lcd_strength = 1;
  float gb_weight = 0;
  int blend_q = 0;  // the GB layer's blend weight, 0..256
  bool enhanced_eligible = false;
  bool entry_snap = true;

  app::MotionHistory motion_history;
  app::MotionState motion_state;                        // the last game step's
  std::map<std::uint32_t, app::Point2> motion_sprites;  // as the world last placed them
  app::Point2 motion_offset{};                          // the world's last camera offset
  std::vector<std::uint32_t> ui_mask;  // the world view's UI mask of the last described step
  app::MotionHistory::Sample motion_sample;             // the last presented frame's
  bool sub_pixel = false;             // the presented motion lies between whole pixels
  std::FILE* motion_trace = nullptr;  // TAMROK_MOTION_TRACE's file; not owned

  struct Counters {
    std::uint64_t calls = 0;
    std::uint64_t describes = 0;
    std::uint64_t reuses = 0;
  } counters;

 private:
  void set_weights(const DescribeInputs& in);
  void describe_scene(const DescribeInputs& in, const DescribeLinks& links, std::uint32_t mode,
                      bool service_owns);
  void compose(const DescribeInputs& in, const DescribeLinks& links);
  void update_motion(const DescribeInputs& in, const DescribeLinks& links, bool host_owns,
                     bool battle_up);

  std::optional<std::uint64_t> session_seen_;
  bool scene_reused_ = false;  // the last describe_scene reused the cached scene
};

// The picture blended from `a` (weight 256 - q) and `b` (weight q), channel by channel with
// truncation; the top byte is 0.
void blend_pictures(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b, int q,
                    std::vector<std::uint32_t>& out);

}  // namespace tamrok
