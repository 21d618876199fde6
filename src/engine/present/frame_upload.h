#pragma once

// Moves a frame's data to the GPU before it is drawn: the enhanced compositor's scene and world
// instances when the frame may use them, then the ordinary 224x144 picture unless the world
// view covers it. The drawing reads the flags this leaves (flat_ready, world_drawn).

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "present/frame_description.h"
#include "present/game_rect.h"
#include "present/upload_work.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace tamrok {

// The enhanced-target glow in battle: which enemy group (0..2) the glow moves to, and from
// where. Game time is the frame number x 13.25 ms, so a paused game holds the glow still.
struct TargetGlow {
  static constexpr double kSecondsPerFrame = 0.01325;

  int target = -1;
  double start = 0;
  std::array<float, 3> from{};

  struct Result {
    std::array<float, 3> weights{};                   // the glow's weight per group
    std::array<float, 3> pulse = {1.0f, 1.0f, 1.0f};  // each group's emphasis factor
  };

  void reset() { *this = TargetGlow{}; }
  // The glow at game time `now` (seconds) while the battle screen targets `shown` (0..2).
  Result update(int shown, double now);
};

using TargetSize = app::TargetSize;

// The world view's render target for a game rectangle of `width` x `height` output pixels: the
// size every enhanced pass renders at (enhanced_target_size).
TargetSize world_target_size(int width, int height, bool lospec);

// The compositor instances and the world renderer as the upload drives them. The null object
// is never ready, so only the ordinary picture is uploaded.
class FrameCompositors {
 public:
  virtual ~FrameCompositors() = default;
  virtual bool scene_ready() const { return false; }
  virtual bool world_ready() const { return false; }
  virtual bool upload_scene(const FrameDescription&) { return false; }
  virtual bool resize_world(TargetSize) { return false; }
  virtual bool draw_world(const FrameDescription&, TargetSize) { return false; }
  virtual bool world_restores_ui() const { return false; }
};

struct UploadInputs {
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* native_texture = nullptr;  // streaming 224x144 XRGB
  int rect_width = 0;                     // the game rectangle, whole pixels
  int rect_height = 0;
  bool lospec = false;
  std::uint64_t frame = 0;           // the game frame number (glow time)
  std::optional<int> battle_target;  // the targeted enemy group, while shown in battle
  const std::vector<std::uint32_t>* lcd_picture = nullptr;  // when the "lcd" look applies
};

class FrameUpload {
 public:
  void upload_frame(FrameDescription& frame, const UploadInputs& in, FrameCompositors& links);
  void upload_native_picture(const FrameDescription& frame, const UploadInputs& in);

  bool pending = false;  // the ordinary picture waits for its upload
  bool flat_ready = false;
  bool world_drawn = false;
  TargetSize world_target;
  TargetGlow glow;
  TargetGlow::Result glow_now;
  std::vector<std::uint32_t> previous;  // the last picture that reached the native texture
  TamrokRendererUploadWork statistics;

 private:
  std::optional<std::uint64_t> session_seen_;
};

}  // namespace tamrok
