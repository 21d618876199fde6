#pragma once

// The world view as the per-frame presentation update steps it: after a game step it decides
// whether the tilted world map or the field zoom may show (gating), whether a change jumps or
// fades (the entry trackers), moves the half-second fade, brings the world model up to date and
// builds the frame's camera and projection; once per presented frame it re-places the camera at
// the sampled motion. It also keeps the 100 ms scene-effect fade. One instance lives for the run;
// a new game session resets it.

#include <array>
#include <cstdint>
#include <map>
#include <memory>

#include "game/scene/world/mode7_camera.h"
#include "game/scene/world/mode7_gating.h"
#include "game/scene/world/mode7_world.h"

namespace tamrok::game {

// What one step reads besides the machine and the scene.
struct WorldViewInputs {
  int level = 1;                    // graphics level: 0 GB, 1 WSC, 2 Enhanced
  bool host_owns = false;           // a host screen or lettering owns the picture
  bool battle_screen_up = false;    // the host battle screen is shown
  bool service_over_world = false;  // the service screen is over the world's own map
  bool wipe = false;                // the battle-entry wipe is presented
  bool flat_shot = false;           // a still shot asks for no world view (--shot-mode7-flat)
  bool world_ready = false;         // the world renderer's GPU passes exist
  bool mode7_on = true;             // "enhanced.mode7"
  bool still_shot = false;          // a still shot completes the fade at once
  bool npc_sprites = true;          // not --shot-native-npcs
  bool scene_ui_owned = false;      // a UI layer owns the scene's picture
  float field_zoom = 1.25f;         // "enhanced.field_zoom" / 100, or the shot camera's
  // --shot-camera's pitch, field of view and distance.
  std::array<float, 3> shot_camera = {16, 24, 1.5f};
  int rect_width = 224;  // the game rectangle in output pixels
  int rect_height = 144;
  std::uint64_t now = 0;           // monotonic nanoseconds
  std::uint64_t effect_frame = 0;  // the frame the lights animate at
  std::uint64_t light_budget = 0x18000;
};

class WorldView {
 public:
  WorldView();

  // A new game session: the fades and trackers start afresh and the world empties.
  void reset();
  // After a game step with the host picture not held: gating, entries, the fade, the world's
  // update and the camera with its projection. `field_like`: a field, or a transition out of
  // one. Returns the world view's amount 0..1.
  float step(emu::Wsc& wsc, const PresentationScene& scene, bool field_like,
             const WorldViewInputs& in, const LightTags& lights, const LandmarkTags& landmarks);
  // After a held game step: only the fade follows, while the world shows the scene's map.
  float hold(int scene_map, int level, std::uint64_t now);
  // The scene-effect strength of this frame (multiplies the Enhanced share).
  float effect_strength(const PresentationScene& scene, std::uint64_t now);
  // Once per presented frame: the world at the sampled motion and the camera rebuilt there
  // (the field zoom keeps the sampled fraction unless the sample snapped).
  void resample(const std::array<float, 2>& offset,
                const std::map<std::uint32_t, std::array<float, 2>>& positions, bool snapped,
                const WorldViewInputs& in);

  // The sprite positions (ids not 0) and offset the last update placed.
  void placed(std::array<float, 2>& offset,
              std::map<std::uint32_t, std::array<float, 2>>& positions) const;

  Mode7Fade world_fade{kWorldFadeNs, false, 0, 0};
  SceneEffectFade effect_fade;
  FieldZoomEntry zoom_entry;
  WorldTiltEntry tilt_entry;
  bool entry_snap = true;
  bool world_possible = false;
  bool world_updated = false;
  float world_amount = 0;
  EntryAction zoom_phase = EntryAction::kFade;
  EntryAction tilt_phase = EntryAction::kFade;
  std::unique_ptr<Mode7World> world;
  // Before the first world frame: tilted 30 degrees at full blend, as the drawing expects.
  Mode7Camera camera{30, 24, 1, 1, 0, 1, 1, 0, 0};
  Mode7Camera drawn_camera = camera;
  std::unique_ptr<PresentationScene> projected;
  // Time spent bringing the world model up to date and projecting it, in nanoseconds: added up
  // until the frame timing takes them (it clears them), and the last step's alone.
  std::uint64_t update_ns = 0;
  std::uint64_t project_ns = 0;
  std::uint64_t last_update_ns = 0;
  std::uint64_t last_project_ns = 0;

 private:
  // The frame's camera at `amount`: tilted on world-view maps, else the field zoom's.
  Mode7Camera camera_for(float amount, const WorldViewInputs& in, std::array<float, 2> scroll,
                         bool keep_fraction) const;
  // Projects the world with `camera`, timed.
  void project_timed(std::uint64_t effect_frame);
};

// The battle-entry wipe's replay of the last field frame points the world's camera at that
// field for one drawing. The live camera and projection are kept at the first pointing and put
// back when the live picture is uploaded again, so the replay never leaks into the next frame.
class WorldReplayCamera {
 public:
  // Keeps the live camera and projection (once), then projects the world with `camera`.
  void point(WorldView& view, const Mode7Camera& camera, std::uint64_t effect_frame);
  // Puts back what the first pointing kept; nothing when nothing was pointed.
  void restore(WorldView& view);
  bool kept() const { return kept_ != nullptr; }

 private:
  Mode7Camera camera_;
  std::unique_ptr<PresentationScene> kept_;
};

}  // namespace tamrok::game
