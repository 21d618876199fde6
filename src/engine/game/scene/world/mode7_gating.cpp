/*
 * Decides from the map, the graphics level and the scene whether a world view may show, and turns
 * such yes-or-no answers into a strength between 0 and 1. The map tests feed the two permission
 * functions. Mode7Fade is the ramp underneath, and SceneEffectFade drives one of its own with a
 * hold time on top. The entry trackers compare each call's map with the one remembered from the
 * last call, so they must be stepped on every update, also while the view is not allowed.
 */
#include "game/scene/world/mode7_gating.h"

#include <algorithm>

#include "emu/wsc.h"
#include "game/scene/presentation_scene.h"

namespace tamrok::game {
namespace {

constexpr int kFirstFieldMap = 1;
constexpr int kLastFieldMap = 210;
constexpr int kTiltedFieldMap = 74;  // shown tilted although not a world map

// The crystal door: the field state, the script's mode and the door scenes it plays.
constexpr std::uint16_t kRamFieldState = 0xD52C;
constexpr std::uint16_t kRamScriptMode = 0xC826;
constexpr std::uint16_t kRamScriptScene = 0xC827;
constexpr std::uint8_t kFirstDoorScene = 0x2B;
constexpr std::uint8_t kLastDoorScene = 0x2F;

}  // namespace

bool world_map(int map) {
  switch (map) {
    case 88:
    case 102:
    case 122:
    case 136:
    case 24:   // counts as 136
    case 199:  // counts as 122
      return true;
    default:
      return false;
  }
}

bool world_view_map(int map) {
  return world_map(map) || map == kTiltedFieldMap;
}

bool field_zoom_map(int map) {
  return map >= kFirstFieldMap && map <= kLastFieldMap && !world_view_map(map);
}

bool mode7_allowed(int map, int level, bool field_scene, bool suppressed) {
  return level == kEnhancedLevel && world_view_map(map) && field_scene && !suppressed;
}

bool field_zoom_allowed(int map, int level, bool field_scene, bool suppressed) {
  return field_zoom_map(map) && level == kEnhancedLevel && field_scene && !suppressed;
}

// The duration must not be 0. A time before the start counts as no time passed. Rising from 0 over
// 500 ms, 125 ms give 0.25.
float Mode7Fade::amount(std::uint64_t now) const {
  const std::uint64_t elapsed = now > start_time ? now - start_time : 0;
  const float fraction =
      static_cast<float>(std::min(duration, elapsed)) / static_cast<float>(duration);
  return start + ((target ? 1.0f : 0.0f) - start) * fraction;
}

float Mode7Fade::update(bool wanted, std::uint64_t now) {
  if (wanted != target) {
    // The present amount has to be read before the target and start time change, as it is computed
    // from them. A turn at 0.25 then goes on from 0.25 without a jump.
    start = amount(now);
    start_time = now;
    target = wanted;
  }
  return amount(now);
}

void Mode7Fade::settle(bool wanted) {
  target = wanted;
  // With start equal to the target's end the ramp is flat, so the amount is the same at any time.
  start = wanted ? 1.0f : 0.0f;
  start_time = 0;
}

float SceneEffectFade::update(const PresentationScene& scene, std::uint64_t now) {
  const int kind = static_cast<int>(scene.kind);
  const bool field_or_battle =
      scene.kind == PresentationScene::kField || scene.kind == PresentationScene::kBattle;
  bool wanted = false;
  if (!field_or_battle) {
    hold_until = 0;
  } else {
    bool changed = false;
    if (first) {
      last_kind = kind;
      last_map = scene.map;
      fade = {fade.duration, true, 1.0f, 0};
      first = false;
    } else {
      // A map change counts only in the field; in battle only a change of kind does.
      changed =
          kind != last_kind || (scene.kind == PresentationScene::kField && scene.map != last_map);
    }
    if (changed) {
      // Effects already gone start no hold.
      if (fade.amount(now) > 0) hold_until = now + kEffectFadeNs;
      last_kind = kind;
      last_map = scene.map;
    }
    wanted = now >= hold_until;
  }
  const float value = fade.update(wanted, now);
  recovering = field_or_battle && (!wanted || value < 1);
  return value;
}

const char* entry_action_name(EntryAction action) {
  switch (action) {
    case EntryAction::kFade:
      return "Fade";
    case EntryAction::kSettle:
      return "Settle";
    case EntryAction::kDrop:
      return "Drop";
  }
  return "Fade";
}

EntryAction FieldZoomEntry::step(int map, bool allowed, bool enhanced, bool covered,
                                 int world_map_number, bool world_on_field_map, float fade_amount,
                                 bool instant) {
  EntryAction action = EntryAction::kFade;
  if (allowed && enhanced) {
    if (map != last_map && instant) action = EntryAction::kSettle;
  } else if (!allowed && fade_amount > 0 && world_on_field_map && instant &&
             (world_map_number != map || covered)) {
    action = EntryAction::kDrop;
  }
  // Forgetting the map while the view is not allowed makes a return to the same map count as a new
  // entry.
  last_map = allowed ? map : -1;
  return action;
}

EntryAction WorldTiltEntry::step(int map, bool allowed, bool enhanced, bool instant) {
  EntryAction action = instant && !allowed ? EntryAction::kDrop : EntryAction::kFade;
  if (allowed && instant && enhanced) {
    action = map != last_map ? EntryAction::kSettle : EntryAction::kFade;
  }
  last_map = allowed ? map : -1;
  return action;
}

bool crystal_door_vignette(const emu::Wsc& wsc) {
  const std::uint8_t scene = wsc.ram[kRamScriptScene];
  return wsc.ram[kRamFieldState] == 1 && wsc.ram[kRamScriptMode] == 2 && scene >= kFirstDoorScene &&
         scene <= kLastDoorScene;
}

bool field_script_sprite(int attribute) {
  constexpr int kPalette7 = 0x0E00;
  // Unsigned, so one comparison tests both ends: tile 16 minus 24 wraps to a huge number and
  // fails, while tile 151 is rounded down to 144, gives 120 and passes.
  constexpr unsigned kFirstSceneTile = 24;
  constexpr unsigned kSceneTiles = 128;
  if ((attribute & kPalette7) != kPalette7) return true;
  // Palette 7 serves the menus' sprites too; only its scene tiles 24-151 belong to the field.
  return static_cast<unsigned>((attribute & 0x1F8)) - kFirstSceneTile < kSceneTiles;
}

}  // namespace tamrok::game
