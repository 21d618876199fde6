#pragma once

// Whether the world view shows, and how strongly. Two presentations share one fade: the tilted
// world map on the world-view maps and the field zoom on every other field map, both only at
// the Enhanced graphics level. The entry trackers decide when a change may jump instead of
// fading (the picture is hidden anyway), and a shorter fade dims the Enhanced scene effects for
// a moment whenever the field changes map or kind, so that the old place's effects never linger
// on the new one. Times are the monotonic clock in nanoseconds.

#include <cstdint>

namespace tamrok::emu {
class Wsc;
}

namespace tamrok::game {

struct PresentationScene;

// The graphics level that has the world view (the third of GB, WSC, Enhanced).
inline constexpr int kEnhancedLevel = 2;

// The four world maps, with their aliases 24 (for 136) and 199 (for 122).
bool world_map(int map);
// The world maps and map 74: the maps shown as the tilted world.
bool world_view_map(int map);
// Field maps 1-210 that are not world-view maps: the maps of the field zoom.
bool field_zoom_map(int map);

bool mode7_allowed(int map, int level, bool field_scene, bool suppressed);
bool field_zoom_allowed(int map, int level, bool field_scene, bool suppressed);

// A linear ramp between 0 and 1 toward `target`.
struct Mode7Fade {
  std::uint64_t duration = 500'000'000;
  bool target = false;
  float start = 0;
  std::uint64_t start_time = 0;

  float amount(std::uint64_t now) const;
  // Turns toward `target` from wherever the ramp stands and returns the amount at now.
  float update(bool target, std::uint64_t now);
  // Jumps to the target's end.
  void settle(bool target);
};

inline constexpr std::uint64_t kWorldFadeNs = 500'000'000;
inline constexpr std::uint64_t kEffectFadeNs = 100'000'000;

struct SceneEffectFade {
  Mode7Fade fade{kEffectFadeNs, false, 0, 0};
  bool first = false;  // the next field scene is taken at full strength, without a dip
  int last_kind = 0;
  int last_map = -1;
  std::uint64_t hold_until = 0;  // the effects stay at 0 before this time
  bool recovering = false;       // a field scene whose effects are held or not yet back

  // The effect strength 0..1 for this frame's scene.
  float update(const PresentationScene& scene, std::uint64_t now);
};

enum class EntryAction : int {
  kFade = 0,    // follow the fade
  kSettle = 1,  // jump to full effect
  kDrop = 2,    // jump to no effect
};

// "Fade", "Settle", "Drop".
const char* entry_action_name(EntryAction action);

struct FieldZoomEntry {
  int last_map = -1;  // the map on which the zoom was last allowed
  EntryAction step(int map, bool allowed, bool enhanced, bool covered, int world_map,
                   bool world_on_field_map, float fade_amount, bool instant);
};

struct WorldTiltEntry {
  int last_map = -1;
  EntryAction step(int map, bool allowed, bool enhanced, bool instant);
};

// The game shows the crystal door's vignette: the host frames the picture over a border.
bool crystal_door_vignette(const emu::Wsc& wsc);

// A handheld sprite attribute word that belongs to the field's scene (not to its menus).
bool field_script_sprite(int attribute);

}  // namespace tamrok::game
