#pragma once

// The host's watcher of the running game: it follows the game through hooks (fields published,
// battles started and ended, battle animations, the intro's screen overlay) and, once per game
// step, describes what the game shows as a `PresentationScene` (scene_describe.cpp). It owns the
// tilesets' light and water tags and the world maps' landmark table, which the resource loader
// fills at start-up. Everything runs on the main thread: the handlers inside the game step,
// `describe` after it.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "emu/display/display_types.h"
#include "game/runtime/hooks.h"
#include "game/scene/landmark_tags.h"
#include "game/scene/light_tags.h"
#include "game/scene/presentation_scene.h"

namespace tamrok::emu {
class Wsc;
}  // namespace tamrok::emu

namespace tamrok::game {

// Which groups of battle animations the host lights. Each is on unless its environment variable
// holds exactly "0".
struct BattleAnimationOptions {
  bool ice = false;
  bool thunder = false;
  bool poison = false;
  bool sleep = false;
  bool death = false;
  bool cast_glow = false;

  // TAMROK_BATTLE_ICE, _THUNDER, _POISON, _SLEEP, _DEATH and _CAST_GLOW.
  static BattleAnimationOptions environment();
};

// The accumulator of the palette-fade measurement: each palette entry's unfaded colour against
// the colour the frame shows for it.
struct PaletteFadeFit {
  bool any = false;
  bool darken_ok = true;
  bool brighten_ok = true;
  std::int32_t max_shift = -15;
  std::int32_t min_shift = 15;
  std::int32_t darken_target = -1;
  std::int32_t brighten_target = -1;
  std::int32_t min_unchanged = 15;
  std::int32_t max_unchanged = 0;

  // Two 12-bit colours (red bits 8-11, green 4-7, blue 0-3).
  void add(std::uint16_t base, std::uint16_t shown);
  // {floor, ceiling} of the clamp the fade amounts to, on a 0-1 scale.
  std::array<float, 2> fade() const;
};

// The session generation, the presentation machine (or the machine itself) and the map
// descriptor test, shared by the observer's parts.
std::uint64_t session_generation(const emu::Wsc& wsc);
const emu::Wsc& presented_machine(const emu::Wsc& wsc);
// Whether map `map` of machine `wsc` is a recognised field: maps 1-210, the field's display
// mode, and a maps record whose bank byte is set and whose bytes 1-9 match RAM 0xD52D-0xD535.
bool recognized_field(const emu::Wsc& wsc, int map);
// The same test with the maps records of `wsc`'s session and the RAM and ports of `shown`.
bool recognized_field(const emu::Wsc& wsc, const emu::Wsc& shown, int map);
// The maps record of `map` (the session's, else the 4 MiB cartridge's), or false.
bool map_record(const emu::Wsc& wsc, int map, std::array<std::uint8_t, 18>& record);

// The map in RAM 0xD0DC is a recognised field.
bool recognized_field(const emu::Wsc& wsc);
// The game's battle-entry wipe owns the line-compare interrupt.
bool battle_entry_wipe(const emu::Wsc& wsc);
// The same, on the session's presentation machine when there is one.
bool presented_battle_entry_wipe(const emu::Wsc& wsc);

class SceneObserver {
 public:
  SceneObserver() = default;
  // Unsubscribes last first, before the tags go.
  ~SceneObserver();
  SceneObserver(const SceneObserver&) = delete;
  SceneObserver& operator=(const SceneObserver&) = delete;

  // Reads the options and subscribes to the machine's session; starts the hook state afresh.
  // Called once, after the native routines are installed.
  void install(emu::Wsc& wsc);

  // A field was published in the current session generation and its map is known.
  bool field_published(const emu::Wsc& wsc) const;

  // This game step's scene, held by the observer until the next description. `battle_ui`: a
  // host battle screen is active; `full_ui`: the host owns the whole picture; `under_windows`:
  // read the scene beneath the game's windows. A field or battle whose pixel inputs (the
  // captured planes, the host mask, the palettes, the characters' cards, the tags) are those of
  // the last description keeps that description's content rather than walking the planes again,
  // unless its lights move with the frame number.
  // tamrok: the scene is held and lent rather than returned by value, and a kept content skips
  // the pixel pass; what every reader sees is the scene a full description makes.
  const PresentationScene& describe(emu::Wsc& wsc, bool battle_ui, bool full_ui,
                                    bool under_windows) const;
  // The same description with a field's or battle's content left to be made when something
  // reads it (`content`): the kind, map, passage and perspective are this step's, and every
  // piece of state the descriptions carry from step to step moves as `describe` moves it. The
  // content of a lit battle is made here all the same, its glow following every frame.
  // tamrok: the pixel pass waits for a reader; what the reader gets is what `describe` makes.
  const PresentationScene& decide(emu::Wsc& wsc, bool battle_ui, bool full_ui,
                                  bool under_windows) const;
  // The held scene with its content made: the content `decide` left, made now from the machine
  // `wsc` as the decision saw it (its captured planes, RAM and ports; the host mask of the time
  // is kept), else the scene as it is.
  const PresentationScene& content(const emu::Wsc& wsc) const;
  // A decision's content is still to be made.
  bool content_pending() const { return pending_.due; }
  // Counts the times the held scene's content (ownership, background, shadows, groups, lights,
  // water, fade) was made anew or emptied; a description that keeps the content leaves it.
  std::uint64_t content_revision() const { return content_revision_; }
  // Counts the pixel passes: the contents made anew from the planes, not kept nor emptied.
  std::uint64_t pixel_passes() const { return pixel_passes_; }

  // Battle-animation lights (battle_lights.cpp). Whether the animation of (rom, palette) is
  // lit under the options, delay aside; and the lights of a battle frame's effect sprites,
  // which move the smoothed strength once per frame number.
  bool animation_enabled(std::int32_t rom, std::int32_t palette) const;
  std::vector<PointLight> animation_lights(const emu::FrameLayers& layers,
                                           std::uint64_t frame) const;

  // What a walk over the captured records learns before the frame is classified: whether any
  // line was captured, the first colour shown, whether every pixel shows it, and whether the
  // field's terrain and an enemy formation appear.
  struct PreScan {
    bool any = false;
    bool uniform = true;
    bool terrain = false;
    bool formation = false;
    std::uint16_t first = 0;
  };
  // One line's pre-scan, kept for the line's digest and drawn planes.
  struct LineScan {
    std::uint64_t digest = 0;
    std::uint8_t drawn = 0;
    PreScan scan;
  };

  BattleAnimationOptions options;
  // Whether a description gathers the field's lights and water (a pass over the picture each):
  // only the Enhanced scene's drawing and the fixtures' masks read them, so the program turns
  // this off while neither can. The shadows still leave the water either way.
  bool field_lights = true;
  LightTags light_tags;
  LandmarkTags landmark_tags;
  std::vector<hooks::Subscription> subscriptions;
  // `describe` records an established field here as well as in the handlers, so these two are
  // mutable like the description's own state.
  mutable std::uint64_t field_generation = 0;
  bool in_battle = false;
  mutable std::int32_t phase = 0;  // established scene: 0 none, 1 field, 2 battle
  mutable std::uint64_t phase_generation = ~std::uint64_t{0};
  mutable std::int32_t phase_map = -1;
  mutable bool wipe_seen = false;
  bool overlay_active = false;
  std::uint64_t overlay_generation = 0;
  mutable std::int32_t field_map = -1;
  std::uint32_t animation_rom = 0;
  std::int32_t animation_palette = 0;
  std::uint64_t animation_start_frame = 0;
  mutable float glow_strength = 0;
  mutable std::uint64_t glow_frame = ~std::uint64_t{0};

 private:
  void unsubscribe();  // last first
  // Empties the held scene's content unless it is empty already.
  void clear_content() const;
  // The decision of `describe`: the held scene's kind, map, passage and perspective, and the
  // hook state they move. True when the scene is a field or battle whose content is to be made
  // (then `pending_` says what it was decided from).
  bool decide_kind(emu::Wsc& wsc, bool battle_ui, bool full_ui, bool under_windows) const;
  // The content of the decided field or battle: kept when its inputs are the last content's,
  // else made by the pixel pass. `mask`: the host mask (one byte a pixel) or null.
  void make_content(const emu::Wsc& wsc, const std::uint8_t* mask) const;

  bool trace_ = false;
  // The held scene (129 KB: on the heap, never on a game fiber's stack) and what its content was
  // made from.
  std::unique_ptr<PresentationScene> scene_ = std::make_unique<PresentationScene>();
  mutable std::uint64_t content_revision_ = 0;
  mutable std::uint64_t pixel_passes_ = 0;
  // What the last decision of a field or battle was made from, and whether its content is yet
  // to be made.
  struct Decision {
    bool due = false;
    bool battle = false;
    bool lit = false;
    bool under_windows = false;
    bool masked = false;  // a host mask was lent; its bytes are in `kept_mask_`
    std::uint64_t generation = 0;
  };
  mutable Decision pending_;
  mutable std::vector<std::uint8_t> kept_mask_;
  // The held scene starts as a default scene, whose ownership is not yet all reserved.
  mutable bool content_empty_ = false;
  mutable bool content_reusable_ = false;
  mutable std::vector<std::uint8_t> content_key_;
  mutable std::vector<std::uint8_t> content_key_scratch_;
  mutable std::vector<LightTag> content_lights_;
  mutable std::vector<WaterTag> content_waters_;
  // The main slot's lines as last pre-scanned, those whose digest the renderer noted.
  mutable std::array<LineScan, emu::kScreenHeight> line_scans_{};
};

}  // namespace tamrok::game
