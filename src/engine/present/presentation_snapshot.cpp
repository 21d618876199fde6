/*
 * Copies pictures, scene and weights by value between a live frame description and a snapshot, so
 * later changes to the description leave the snapshot alone. A whole snapshot is taken at once or
 * its two halves are refreshed separately, and applying it writes both halves back. The fields are
 * listed by hand in both directions, so a new field has to be added to the taking and the applying
 * side alike.
 */
#include "present/presentation_snapshot.h"

namespace tamrok {

// The braces fill Pictures by position, and the three pictures share one type, so swapping two of
// them here would still compile.
PresentationSnapshot::Pictures take_pictures(const FrameDescription& frame) {
  return {frame.frame_picture, frame.game_picture, frame.second_picture, frame.current_scene};
}

void keep_pictures(PresentationSnapshot::Pictures& pictures, const FrameDescription& frame) {
  pictures.frame_picture = frame.frame_picture;
  pictures.game_picture = frame.game_picture;
  pictures.second_picture = frame.second_picture;
  pictures.current_scene = frame.current_scene;
}

PresentationSnapshot::Moment take_moment(const FrameDescription& frame, const LevelMix& levels) {
  PresentationSnapshot::Moment moment;
  moment.levels = levels;
  // Of describe_key just the frame number is kept; apply_snapshot leaves the rest of the live key
  // as it is.
  moment.frame = frame.describe_key.frame;
  moment.world_amount = frame.world_amount;
  moment.world_weight = frame.world_weight;
  moment.enhanced_eligible = frame.enhanced_eligible;
  moment.enhanced_share = frame.enhanced_share;
  moment.gb_weight = frame.gb_weight;
  moment.hd_weight = frame.hd_weight;
  moment.lcd_strength = frame.lcd_strength;
  return moment;
}

PresentationSnapshot take_snapshot(const FrameDescription& frame, const LevelMix& levels) {
  return {take_pictures(frame), take_moment(frame, levels)};
}

void apply_snapshot(const PresentationSnapshot& snapshot, FrameDescription& frame) {
  const PresentationSnapshot::Pictures& p = snapshot.pictures;
  frame.frame_picture = p.frame_picture;
  frame.game_picture = p.game_picture;
  frame.second_picture = p.second_picture;
  frame.current_scene = p.current_scene;
  const PresentationSnapshot::Moment& m = snapshot.moment;
  frame.describe_key.frame = m.frame;
  frame.world_amount = m.world_amount;
  frame.world_weight = m.world_weight;
  frame.enhanced_eligible = m.enhanced_eligible;
  frame.enhanced_share = m.enhanced_share;
  frame.gb_weight = m.gb_weight;
  frame.hd_weight = m.hd_weight;
  frame.lcd_strength = m.lcd_strength;
}

}  // namespace tamrok
