#include "present/frame_description.h"

#include <algorithm>
#include <cmath>

#include "core/cpu_scope.h"

namespace tamrok {
namespace {

constexpr std::size_t kPixels = FrameDescription::kWidth * FrameDescription::kHeight;

bool uniform(std::span<const std::uint32_t> picture) {
  return picture.empty() ||
         std::all_of(picture.begin(), picture.end(),
                     [first = picture.front()](std::uint32_t p) { return p == first; });
}

}  // namespace

void NullHostPicture::picture(int, std::vector<std::uint32_t>& out) {
  out.assign(kPixels, 0);
}

void blend_pictures(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b, int q,
                    std::vector<std::uint32_t>& out) {
  const std::size_t n = std::min(a.size(), b.size());
  out.resize(n);
  const std::uint32_t wa = static_cast<std::uint32_t>(256 - q);
  const std::uint32_t wb = static_cast<std::uint32_t>(q);
  for (std::size_t i = 0; i < n; ++i) {
    std::uint32_t pixel = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
      const std::uint32_t ca = (a[i] >> shift) & 0xFF;
      const std::uint32_t cb = (b[i] >> shift) & 0xFF;
      pixel |= ((ca * wa + cb * wb) >> 8) << shift;
    }
    out[i] = pixel;
  }
}

void FrameDescription::set_weights(const DescribeInputs& in) {
  const float g = in.level_weights[0];
  const float e = in.level_weights[2];
  enhanced_share = g < 1.0f ? e / (1.0f - g) : 0.0f;
  blend_q = std::clamp(static_cast<int>(std::floor(g * 256.0f)), 0, 256);
  if (in.shot_gb_weight) blend_q = std::clamp(*in.shot_gb_weight, 0, 256);
  hd_weight = enhanced_share * (1.0f - static_cast<float>(blend_q) / 256.0f);
  lcd_strength = 1.0f - 0.5f * e;
  enhanced_eligible = false;
}

void FrameDescription::describe_scene(const DescribeInputs& in, const DescribeLinks& links,
                                      std::uint32_t mode) {
  const DescribeKey key{in.handheld.session_generation, in.handheld.frame_counter,
                        in.handheld.line_key, mode};
  const bool reuse =
      cached_scene && key == describe_key && !in.shot_overlay && !in.redescribe && !in.fresh;
  if (reuse) {
    ++counters.reuses;
  } else {
    cached_scene = links.scene->describe(in.handheld, (mode & kModeBattleScreen) != 0,
                                         (mode & kModeHostOwns) != 0, (mode & kModeUpperUi) != 0);
    describe_key = key;
    ++counters.describes;
  }
  current_scene = cached_scene.value_or(PresentationScene{});
  // The last field is kept while a screen over it owns the picture.
  if (current_scene.kind == kSceneField) {
    field_scene = current_scene;
  } else {
    field_scene = PresentationScene{};
  }
}

void FrameDescription::compose(const DescribeInputs& in, const DescribeLinks& links) {
  const bool second = in.handheld.has_second_picture && blend_q > 0;
  if (second) {
    links.host->picture(1, second_picture);
  } else {
    second_picture = game_picture;
  }
  gb_weight = in.handheld.has_second_picture ? static_cast<float>(blend_q) / 256.0f : 0.0f;
  enhanced_eligible = enhanced_share > 0.0f && blend_q <= 255 && current_scene.kind != kSceneNone &&
                      !current_scene.ui_owned && links.host->event_nesting() == 0;
  if (second && blend_q == 256) {
    frame_picture = second_picture;
  } else if (second) {
    blend_pictures(game_picture, second_picture, blend_q, frame_picture);
  } else {
    frame_picture = game_picture;
  }
}

const std::vector<std::uint32_t>& FrameDescription::describe_frame(const DescribeInputs& in,
                                                                   const DescribeLinks& links) {
  CpuScope scope("game_rgb", in.handheld.frame_counter);
  ++counters.calls;
  set_weights(in);
  links.host->picture(0, game_picture);
  const bool held = links.host->held();
  const bool battle_up = links.host->battle_screen_up();
  const bool host_owns = links.host->host_owns();

  if (!held) {
    std::uint32_t mode = 0;
    if (battle_up) mode |= kModeBattleScreen;
    if (host_owns) mode |= kModeHostOwns;
    if (links.host->upper_ui_owned()) mode |= kModeUpperUi;
    describe_scene(in, links, mode);

    // A new session (a game reset) empties the world and snaps the next entry.
    if (session_seen_ != in.handheld.session_generation) {
      session_seen_ = in.handheld.session_generation;
      links.world->reset();
      world_amount = 0;
      entry_snap = true;
    }
    if (host_owns || current_scene.transition == 1 || current_scene.transition == 2) {
      entry_snap = true;
    }
  }
  world_amount = links.world->update(in.handheld, current_scene, in.enhanced_level);
  world_weight =
      links.world->map() != current_scene.map || host_owns || battle_up ? world_amount : 1.0f;

  // A held picture of one colour is a transition in the making.
  if (held && uniform(game_picture)) {
    const int previous = current_scene.kind;
    current_scene.previous_kind = previous;
    current_scene.kind = kSceneTransition;
    current_scene.transition = 2;
    current_scene.ui_owned = true;
    current_scene.perspective = previous == kSceneField;
  }
  compose(in, links);
  return frame_picture;
}

}  // namespace tamrok
