#pragma once

// The presentation state of the last field frame, kept so that the first frame of a
// battle-entry wipe can draw that field once more at the full Enhanced level and the wipe can
// start from it. The snapshot is a pair of records: the pictures and the scene, replaced only
// when a new description ran, and the weights of the moment, replaced every field frame.

#include <array>
#include <cstdint>
#include <vector>

#include "present/frame_description.h"

namespace tamrok {

// The graphics level and its blend weights (GB, WSC, Enhanced) as the drawing reads them.
struct LevelMix {
  int level = 1;
  std::array<float, 3> weights = {0, 1, 0};
  bool operator==(const LevelMix&) const = default;
};

struct PresentationSnapshot {
  // Refreshed only when describe_frame ran since the last refresh.
  struct Pictures {
    std::vector<std::uint32_t> frame_picture;
    std::vector<std::uint32_t> game_picture;
    std::vector<std::uint32_t> second_picture;
    PresentationScene current_scene;
  } pictures;
  // Refreshed every field frame.
  struct Moment {
    LevelMix levels;
    std::uint64_t frame = 0;  // the handheld frame the description was made for
    float world_amount = 0;
    float world_weight = 1;
    bool enhanced_eligible = false;
    float enhanced_share = 0;
    float gb_weight = 0;
    float hd_weight = 0;
    float lcd_strength = 1;
  } moment;
};

PresentationSnapshot::Pictures take_pictures(const FrameDescription& frame);
// Copies the live pictures and scene into `pictures`, reusing its buffers: a refresh after each
// game step then costs a copy, not three fresh allocations of the picture's size.
void keep_pictures(PresentationSnapshot::Pictures& pictures, const FrameDescription& frame);
PresentationSnapshot::Moment take_moment(const FrameDescription& frame, const LevelMix& levels);
// A new snapshot of the live state.
PresentationSnapshot take_snapshot(const FrameDescription& frame, const LevelMix& levels);
// Copies every member of `snapshot` back into the live state (the levels are the caller's).
void apply_snapshot(const PresentationSnapshot& snapshot, FrameDescription& frame);

}  // namespace tamrok
