/*
 * Turns each game step into the picture, scene, weights and motion that presentation needs.
 * describe_frame runs once per step: it sets the weights, describes the scene, advances the world,
 * records motion and finally composes the picture. While the host holds the picture, the scene and
 * motion of the last running step stay in use. sample_motion then serves presentation between
 * steps, passing interpolated or exact positions from the recorded history to the world.
 */
#include "present/frame_description.h"

#include <algorithm>
#include <cmath>

#include "core/cpu_scope.h"

namespace tamrok {
namespace {

constexpr std::size_t kPixels = FrameDescription::kWidth * FrameDescription::kHeight;

// Game RAM the motion state reads besides the scroll bytes.
constexpr std::uint16_t kRamMap = 0xD0DC;
constexpr std::uint16_t kRamFieldFade = 0xD519;   // non-zero while the field fades
constexpr std::uint16_t kRamFieldState = 0xD52C;  // native motion only while it is 0
constexpr std::size_t kRamBytes = 0x10000;
constexpr float kWholePixel = 0.00001f;

// The tolerance absorbs float rounding, so 2.000001 still counts as a whole pixel.
bool off_pixel(float v) {
  return std::abs(v - std::round(v)) > kWholePixel;
}

bool uniform(std::span<const std::uint32_t> picture) {
  // An empty picture counts as uniform; testing that first also keeps front() from being called on
  // it.
  return picture.empty() ||
         std::all_of(picture.begin(), picture.end(),
                     [first = picture.front()](std::uint32_t p) { return p == first; });
}

}  // namespace

void NullHostPicture::picture(int, std::vector<std::uint32_t>& out) {
  out.assign(kPixels, 0);
}

// q must lie in 0..256, since the weights are unsigned and sum to 256: 0 gives a and 256 gives b.
// With channels 200 and 100 and q = 64, the result is (200 x 192 + 100 x 64) >> 8 = 175. The top
// byte comes out zero, and the shorter input sets the length.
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
  // The override replaces only the blend; enhanced_share still follows the level weights, while
  // hd_weight below uses the overridden value.
  if (in.shot_gb_weight) blend_q = std::clamp(*in.shot_gb_weight, 0, 256);
  hd_weight = enhanced_share * (1.0f - static_cast<float>(blend_q) / 256.0f);
  lcd_strength = 1.0f - 0.5f * e;
  enhanced_eligible = false;
}

void FrameDescription::describe_scene(const DescribeInputs& in, const DescribeLinks& links,
                                      std::uint32_t mode, bool service_owns) {
  const DescribeKey key{in.handheld.session_generation, in.handheld.frame_counter,
                        in.handheld.line_key, mode};
  // An empty cache never counts as a match, so a describe call that gave no scene is tried again
  // next time.
  const bool reuse =
      cached_scene && key == describe_key && !in.shot_overlay && !in.redescribe && !in.fresh;
  scene_reused_ = reuse;
  if (reuse) {
    ++counters.reuses;
  } else {
    cached_scene = links.scene->describe(in.handheld, (mode & kModeBattleScreen) != 0,
                                         (mode & kModeHostOwns) != 0, (mode & kModeUpperUi) != 0);
    describe_key = key;
    ++counters.describes;
  }
  // Works on a copy, because the code below and the held transition in describe_frame alter
  // current_scene; the cached description must stay as it was for reuse.
  current_scene = cached_scene.value_or(PresentationScene{});
  if (!service_owns) {
    // Remembers the latest field scene for when the service screen opens. Any other kind clears
    // it, so an old field cannot reappear beneath the screen.
    field_scene = current_scene.kind == kSceneField ? current_scene : PresentationScene{};
    return;
  }
  // The service screen over a field: the game may leave its field display for the screen's
  // sake, and the field stays the scene beneath (flat, whatever the world view was showing).
  if (current_scene.kind != kSceneField && field_scene.kind == kSceneField &&
      field_scene.map == current_scene.map && !in.handheld.on_recognised_field) {
    current_scene = field_scene;
    current_scene.perspective = false;
  }
}

// Runs last, since it reads the final blend_q, the dipped enhanced_share and any transition forced
// on the scene.
void FrameDescription::compose(const DescribeInputs& in, const DescribeLinks& links) {
  const bool second = in.handheld.has_second_picture && blend_q > 0;
  if (second) {
    links.host->picture(1, second_picture);
  } else {
    // Not a copy of the game's picture (129 KB a step): its readers fall back to that picture.
    second_picture.clear();
  }
  gb_weight = in.handheld.has_second_picture ? static_cast<float>(blend_q) / 256.0f : 0.0f;
  enhanced_eligible = enhanced_share > 0.0f && blend_q <= 255 && current_scene.kind != kSceneNone &&
                      !current_scene.ui_owned && links.host->event_nesting() == 0;
  // At 256 the blend would reproduce the second picture, so the per-pixel work is skipped.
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
    describe_scene(in, links, mode, links.host->service_owns());
    if (current_scene.kind == kSceneField && !battle_up) links.scene->veil(game_picture);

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
    // Puts back the exact positions of the last completed step, because sample_motion may have
    // left interpolated ones in the world.
    links.world->set_motion(motion_sprites, motion_offset);
  }
  const bool service_over_world =
      links.host->service_up() && links.world->map() == current_scene.map;
  const WorldInputs world_in{in.level, host_owns, battle_up, service_over_world, in.now};
  world_amount = held ? links.world->hold(current_scene, world_in)
                      : links.world->update(in.handheld, current_scene, world_in);
  // On the scene's own map, with neither host nor battle screen in charge, the weight is full even
  // if world_amount is only 0.4. Otherwise the amount drives the fade.
  world_weight =
      links.world->map() != current_scene.map || host_owns || battle_up ? world_amount : 1.0f;
  if (!held) {
    // A scene reused on the world's own map: the capture is the one already judged, and only
    // the host's drawing can have changed.
    const bool marks_only = scene_reused_ && links.world->map() == current_scene.map;
    const std::span<const std::uint32_t> mask =
        links.world->ui_mask(battle_up, links.host->upper_ui_owned(), marks_only);
    ui_mask.assign(mask.begin(), mask.end());
    // The offset and sprites must be fetched before update_motion, which copies both into the new
    // motion state.
    motion_offset = links.world->offset();
    links.world->sprites(motion_sprites);
    update_motion(in, links, host_owns, battle_up);
  }

  // A held picture of one colour is a transition in the making.
  if (held && uniform(game_picture)) {
    const int previous = current_scene.kind;
    current_scene.previous_kind = previous;
    current_scene.kind = kSceneTransition;
    current_scene.transition = 2;
    current_scene.ui_owned = true;
    current_scene.perspective = previous == kSceneField;
  }
  // The Enhanced scene effects dip for a moment when the field changes map or kind.
  enhanced_share *= links.world->effect_strength(current_scene, in.now);
  compose(in, links);
  return frame_picture;
}

void FrameDescription::update_motion(const DescribeInputs& in, const DescribeLinks& links,
                                     bool host_owns, bool battle_up) {
  const std::span<const std::uint8_t> ram = in.handheld.ram;
  // Requires the full 64 KB, so that any 16-bit address is a valid index; with less, reads return
  // 0 and the map comes from the scene.
  const bool readable = ram.size() >= kRamBytes;
  const auto byte = [&](std::uint16_t address) -> int { return readable ? ram[address] : 0; };
  app::MotionState state;
  state.frame = in.handheld.frame_counter;
  state.generation = in.handheld.session_generation;
  state.events = in.continuity_events;
  state.map = readable ? ram[kRamMap] : current_scene.map;
  state.level = in.level;
  state.owner = links.host->owner_code();
  state.player_state = byte(app::kRamPlayerState);
  state.offset = motion_offset;
  state.sprites = motion_sprites;
  // The game's own movement may steer the glide only on a settled perspective field that
  // nothing covers, while the game itself is not fading or moving the camera.
  state.eligible = in.enhanced_level && current_scene.kind == kSceneField &&
                   current_scene.perspective && current_scene.map == links.world->map() &&
                   world_amount == 1.0f && !host_owns && !links.host->dialogue_open() &&
                   !in.options_open && !battle_up && readable && byte(kRamFieldState) == 0 &&
                   byte(kRamFieldFade) == 0;
  app::native_field_motion(ram, state);
  // The history has to take the state before the move below empties its sprite data.
  motion_history.complete(state);
  motion_state = std::move(state);
  // Optional trace: T lines are written once per step here, and P lines once per sample in
  // sample_motion.
  if (motion_trace != nullptr) {
    std::fprintf(motion_trace, "T,%llu,%d,%d,%.3f,%.3f,%d,%d,%d,%d,%d,%d,%d\n",
                 static_cast<unsigned long long>(motion_state.frame), motion_state.map,
                 motion_state.player_state, motion_state.offset[0], motion_state.offset[1],
                 byte(app::kRamScrollStepX), byte(app::kRamScrollStepY), byte(app::kRamScrollSpeed),
                 byte(kRamFieldFade), byte(kRamFieldState), motion_state.eligible ? 1 : 0,
                 motion_history.snap ? 1 : 0);
  }
}

// Returns a reference to motion_sample, which the next call overwrites.
const app::MotionHistory::Sample& FrameDescription::sample_motion(double fraction, bool interpolate,
                                                                  bool options_open,
                                                                  const DescribeLinks& links) {
  // A held picture or open options stop the tweening, but the branch below still tests
  // interpolate, so the world then gets the untweened sample.
  const bool tween = interpolate && !links.host->held() && !options_open;
  motion_sample = motion_history.sample(fraction, tween);
  if (motion_trace != nullptr) {
    std::fprintf(motion_trace, "P,%llu,%.6f,%.4f,%.4f,%.4f,%d,%d\n",
                 static_cast<unsigned long long>(motion_sample.current_frame), fraction,
                 motion_sample.offset[0], motion_sample.offset[1], motion_sample.t,
                 motion_sample.snap ? 1 : 0, interpolate ? 1 : 0);
  }
  if (interpolate) {
    // One offset axis or sprite coordinate between whole pixels is enough to set the flag.
    sub_pixel = off_pixel(motion_sample.offset[0]) || off_pixel(motion_sample.offset[1]);
    for (const auto& [id, position] : motion_sample.sprites) {
      sub_pixel = sub_pixel || off_pixel(position[0]) || off_pixel(position[1]);
    }
    links.world->set_motion(motion_sample.sprites, motion_sample.offset);
  } else {
    sub_pixel = false;
    links.world->set_motion(motion_sprites, motion_offset);
  }
  // Resampling follows set_motion so that it works from the positions just handed over; its
  // argument is true when motion is not interpolated or the sample snaps.
  links.world->resample(!interpolate || motion_sample.snap);
  return motion_sample;
}

}  // namespace tamrok
