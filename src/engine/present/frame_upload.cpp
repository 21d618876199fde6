/*
 * Turns a described frame into GPU uploads, in a fixed order: the enhanced scene and world first,
 * then the ordinary picture. The first two leave flat_ready and world_drawn behind, and those
 * flags decide whether the ordinary picture is needed and which version of it is sent. The battle
 * glow is worked out on the way, before the scene is uploaded, and is carried between frames until
 * the session changes or the enhanced side drops out.
 */
#include "present/frame_upload.h"

#include <algorithm>
#include <cmath>

#include "core/cpu_scope.h"
#include "present/upload.h"

namespace tamrok {
namespace {

constexpr int kWidth = FrameDescription::kWidth;
constexpr int kHeight = FrameDescription::kHeight;
constexpr double kPulseRate = 5.235987755982989;  // 2π / 1.2 s

std::array<float, 3> one_hot(int group) {
  std::array<float, 3> v{};
  if (group >= 0 && group < 3) v[static_cast<std::size_t>(group)] = 1.0f;
  return v;
}

std::array<float, 3> towards(const std::array<float, 3>& from, int target, float p) {
  const std::array<float, 3> to = one_hot(target);
  std::array<float, 3> v{};
  for (std::size_t g = 0; g < 3; ++g) v[g] = from[g] + (to[g] - from[g]) * p;
  return v;
}

// The glow reaches a new group in 250 ms.
float progress(double now, double start) {
  // Example: 0.125 s after the start gives 0.5, and from 0.25 s on the result stays at 1.
  return static_cast<float>(std::clamp((now - start) * 4.0, 0.0, 1.0));
}

}  // namespace

// The first call, or a clock that ran backwards, settles on `shown` at once with no blend. A
// change of target in mid-blend restarts from the weights reached so far, so nothing jumps:
// halfway from group 0 to 1 the weights are (0.5, 0.5, 0), and a move to group 2 sets out from
// there.
TargetGlow::Result TargetGlow::update(int shown, double now) {
  if (target < 0 || now < start) {
    from = one_hot(shown);
    target = shown;
    start = now;
  }
  const std::array<float, 3> current = towards(from, target, progress(now, start));
  if (shown != target) {
    from = current;
    target = shown;
    start = now;
  }
  Result result;
  result.weights = towards(from, target, progress(now, start));
  // Swings between 0 and 1.2, so a group at full weight is emphasised by 1 to 2.2 and a group at
  // weight 0 stays at 1.
  const float pulse = static_cast<float>((0.5 * std::sin(now * kPulseRate) + 0.5) * 1.2);
  for (std::size_t g = 0; g < 3; ++g) result.pulse[g] = 1.0f + result.weights[g] * pulse;
  return result;
}

TargetSize world_target_size(int width, int height, bool lospec) {
  return app::enhanced_target_size(static_cast<float>(width), static_cast<float>(height), lospec);
}

void FrameUpload::upload_frame(FrameDescription& frame, const UploadInputs& in,
                               FrameCompositors& links) {
  const TamrokRendererUploadWork before = read_upload_work(in.renderer);
  if (frame.frame_picture.empty()) return;  // the program describes a frame before uploading

  pending = true;
  world_drawn = false;
  flat_ready = false;
  const std::uint64_t session = frame.describe_key.session;
  if (!frame.enhanced_eligible || session_seen_ != session) glow.reset();
  session_seen_ = session;

  const PresentationScene& scene = frame.current_scene;
  const bool enhanced_side = !scene.ui_owned && scene.kind != kSceneNone &&
                             (frame.enhanced_eligible || frame.world_amount > 0) &&
                             links.scene_ready();
  if (enhanced_side) {
    if (scene.kind == kSceneBattle && in.battle_target) {
      glow_now = glow.update(*in.battle_target,
                             static_cast<double>(in.frame) * TargetGlow::kSecondsPerFrame);
    } else {
      glow.reset();
      glow_now = TargetGlow::Result{};
    }
    if (frame.enhanced_eligible && frame.world_amount < 1.0f) {
      flat_ready = links.upload_scene(frame);
    }
    if (frame.world_amount > 0 && links.world_ready()) {
      const TargetSize target = world_target_size(in.rect_width, in.rect_height, in.lospec);
      // A failed resize keeps the old size, so the next frame tries again.
      if (target != world_target && links.resize_world(target)) world_target = target;
      world_drawn = links.draw_world(frame, world_target);
    }
  }

  // A world still fading in, or one that needs game UI put back over it, also needs the ordinary
  // picture. When the upload is skipped, `pending` stays set and a later upload_native_picture can
  // still do it.
  if (!world_drawn || frame.world_weight < 1.0f || links.world_restores_ui()) {
    upload_native_picture(frame, in);
  }
  statistics += read_upload_work(in.renderer) - before;
}

void FrameUpload::upload_native_picture(const FrameDescription& frame, const UploadInputs& in) {
  if (!pending) return;
  CpuScope scope("upload native 224x144x4", frame.describe_key.frame);
  const std::vector<std::uint32_t>* picture = &frame.frame_picture;
  // The LCD version replaces the plain picture only when neither enhanced result is available and
  // its pixel count matches.
  if (in.lcd_picture != nullptr && !flat_ready && !world_drawn &&
      in.lcd_picture->size() == frame.frame_picture.size()) {
    picture = in.lcd_picture;
  }
  if (in.native_texture != nullptr) {
    upload_pixels(in.native_texture, *picture, kWidth, kHeight, previous);
  }
  pending = false;
}

}  // namespace tamrok
