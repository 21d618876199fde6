/*
 * Draws each host frame and keeps the last field frame, so that a battle-entry wipe has a full
 * Enhanced picture to start from. While the field shows, draw_frame draws the live scene and then
 * refreshes the kept snapshot. On the first wipe frame it draws that snapshot through draw_scene,
 * which fills the device's wipe picture, before drawing the live frame. Both draws share one
 * FrameDescription and one FrameUpload, so the replay must put the live state back before it
 * returns.
 */
#include "present/frame_drawing_replay.h"

#include <chrono>
#include <ctime>

#include "core/cpu_scope.h"

namespace tamrok {
namespace {

constexpr float kReplayLcdStrength = 0.5f;  // the "lcd" look at the full Enhanced level

std::uint64_t wall_ns() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

// CPU time of the whole process, summed over its threads, so it can exceed the elapsed time of the
// same span.
std::uint64_t process_cpu_ns() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<std::uint64_t>(t.tv_sec) * 1'000'000'000ULL +
         static_cast<std::uint64_t>(t.tv_nsec);
}

// Draws the snapshot's field frame at the full Enhanced level, then puts the live state back.
void replay(const DrawInputs& in, const LevelMix& levels, const FrameLinks& l,
            const ReplayState& state) {
  FrameDescription& frame = l.frame;
  // Taken before the snapshot overwrites the shared frame; the live draw that follows depends on
  // it.
  const PresentationSnapshot live = take_snapshot(frame, levels);
  apply_snapshot(*state.snapshot, frame);
  frame.frame_picture = frame.game_picture;  // the enhanced level shows the game's own picture
  frame.hd_weight = 1;
  frame.world_amount = state.snapshot_world ? 1.0f : 0.0f;
  frame.world_weight = frame.world_amount;
  frame.enhanced_share = 1;
  frame.enhanced_eligible = true;
  frame.gb_weight = 0;
  frame.lcd_strength = kReplayLcdStrength;
  if (state.snapshot_world) l.host.replay_camera(state.snapshot_map);
  l.host.upload(true);

  DrawInputs field = in;
  field.replay = true;
  field.enhanced_level = true;
  // draw_scene arms the wipe picture only at a weight of exactly 1.
  field.enhanced_weight = 1;
  field.camera = {};  // the shot camera: nothing zoomed flat
  // The snapshot is of a field frame, drawn as it was then: no wipe yet and the picture live,
  // so that the wipe is armed from it.
  field.wipe_presented = false;
  field.host_held = false;
  draw_scene(field, frame, l.upload, l.device, l.passes);

  // The live state goes back first, so that the upload after it works from the live frame.
  apply_snapshot(live, frame);
  l.host.upload(false);
}

void refresh_snapshot(const LevelMix& levels, const FrameLinks& l, ReplayState& state,
                      bool time_refresh) {
  const std::uint64_t wall = time_refresh ? wall_ns() : 0;
  const std::uint64_t cpu = time_refresh ? process_cpu_ns() : 0;
  const FrameDescription& frame = l.frame;
  const std::uint64_t count = frame.counters.calls;
  if (!state.snapshot) {
    state.snapshot = take_snapshot(frame, levels);
  } else {
    // The pictures are copied again only when the call count has moved; the moment is retaken on
    // every refresh.
    if (count != state.snapshot_count) keep_pictures(state.snapshot->pictures, frame);
    state.snapshot->moment = take_moment(frame, levels);
  }
  state.snapshot_count = count;
  state.snapshot_map = frame.current_scene.map;
  state.snapshot_world = l.host.world_possible(state.snapshot_map);
  state.refreshed = true;
  if (time_refresh) {
    state.refresh_ns = wall_ns() - wall;
    state.refresh_cpu_ns = process_cpu_ns() - cpu;
  }
}

}  // namespace

void draw_frame(const DrawInputs& in, const LevelMix& levels, const FrameLinks& links,
                ReplayState& state, bool& snapshot_replayed, bool time_refresh) {
  CpuScope scope("draw_frame", links.frame.describe_key.frame);
  state.refreshed = false;
  state.refresh_ns = 0;
  state.refresh_cpu_ns = 0;
  links.host.touch_layout(in.width, in.height);

  // Opening the options during a wipe also rearms the replay, so it is tried again once they
  // close.
  if (!in.wipe_presented || in.options_canvas_live) {
    snapshot_replayed = false;
  } else if (!snapshot_replayed) {
    if (state.snapshot && (!state.snapshot_world || links.host.world_holds(state.snapshot_map))) {
      replay(in, levels, links, state);
    }
    // Set even when nothing could be replayed: one try per wipe.
    snapshot_replayed = true;
  }

  draw_scene(in, links.frame, links.upload, links.device, links.passes);

  // Wipe frames and held pictures are left out, so the snapshot stays at the last live field
  // frame.
  if (!in.wipe_presented && in.has_machine && !in.options_canvas_live && !in.host_held &&
      links.frame.current_scene.kind == kSceneField) {
    refresh_snapshot(levels, links, state, time_refresh);
  }
  links.host.touch_render();
}

}  // namespace tamrok
