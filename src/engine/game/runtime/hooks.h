#pragma once

// The points at which translated routines report to the host and the host steers the game:
// events (`emit`: something happened), value filters (`filter`: an integer the host may change)
// and vetoes (`should`: a yes/no the host may overturn). Subscribers hold `Subscription`
// handles; destroying or resetting a handle unsubscribes. The registry lives in the session of
// each machine; without a session every hook returns its input.
//
// Dispatch calls the subscribers in subscription order, passing a filter's or veto's result on
// to the next. Re-entrant use is safe: a subscriber may subscribe (called from the next firing
// on), unsubscribe (skipped from now on, removed when the outermost dispatch ends), clear the
// registry or fire other hooks.
//
// The numbers are fixed: routines and subscribers of every subsystem use them.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

namespace tamrok::game {

struct Machine;

namespace hooks {

enum class Event : int {
  battle_start = 0,
  battle_end = 1,
  field_step = 2,
  field_menu_display_saved = 3,
  field_action = 4,
  battle_menu = 5,
  battle_round_start = 6,
  battle_round_end = 7,
  battle_damage_dealt = 8,
  auto_target_menu = 9,
  battle_input = 10,
  battle_action_announced = 11,
  battle_animation_start = 12,
  battle_animation_end = 13,
  party_hit_shake = 14,
  status_popup = 15,
  inventory_tab = 16,
  party_menu = 17,
  party_menu_reselect = 18,
  item_selector = 19,
  item_message = 20,
  transformation_menu = 21,
  music_requested = 22,
  sound_dispatch = 23,
  sound_driver_init = 24,
  audio_context = 25,
  new_game_menu = 26,
  name_entry = 27,
  progress_menu = 28,
  field_dialogue = 29,
  service_menu = 30,
  save_menu = 31,
  frame_wait = 32,
  intro_scene = 33,
  intro_strip_reveal = 34,
  ending_sequence = 35,
  intro_closing_scene = 36,
  title_menu_scene = 37,
  scene_settings = 38,
  intro_overlay_progress = 39,
  battle_raster_effect = 40,
  destination_warp = 41,
  party_menu_closed = 42,
};
inline constexpr int kEventCount = 43;

enum class Value : int {
  party_menu_extra_entries = 0,
  battle_damage = 1,
  title_menu_entries = 2,
  stat_gain = 3,
  field_action_override = 4,
  inventory_tab_keys = 5,
  battle_gold = 6,
  new_game_keys = 7,
  name_entry_keys = 8,
  name_entry_value = 9,
  bestiary_keys = 10,
  service_confirm_keys = 11,
  save_confirm_keys = 12,
  party_menu_keys = 13,
  field_damage = 14,
};
inline constexpr int kValueCount = 15;

enum class VB : int {
  consume_item_use = 0,
  revive_member = 1,
  inflict_status = 2,
  random_encounter = 3,
  play_opening = 4,
  party_menu_extra_category = 5,
  player_scroll = 6,
  monster_history = 7,
  battle_actor_write = 8,
  equipment_transfer_arrow = 9,
  reserved_veto = 10,
};
inline constexpr int kVetoCount = 11;

// What event 25 (`audio_context`) carries in `a` when its scope opens; it closes with `none`.
enum class AudioContext : int {
  none = 0,
  battle_action = 1,
  item_use = 2,
  destination_warp = 3,
  battle_entry = 4,
  cell_entry = 5,
  enemy_group_removal = 6,
};

// The arguments of every hook; their meaning depends on the hook, unused fields are 0.
struct Args {
  std::int32_t a = 0;
  std::int32_t b = 0;
  std::int32_t c = 0;
};

// The scene protocol of many events: `b` 1 opens a scene of kind `a`, 0 updates it to state `a`,
// -1 closes it.
inline constexpr Args scene_open(std::int32_t kind) {
  return {kind, 1, 0};
}
inline constexpr Args scene_update(std::int32_t state) {
  return {state, 0, 0};
}
inline constexpr Args kSceneClose{0, -1, 0};

using EventCallback = std::function<void(Machine&, const Args&)>;
using FilterCallback = std::function<int(Machine&, int value, const Args&)>;
using VetoCallback = std::function<bool(Machine&, bool value, const Args&)>;

struct Core;

// A subscriber's handle. Move-only; resetting or destroying it unsubscribes. Outliving the
// registry is harmless.
class Subscription {
 public:
  Subscription() = default;
  Subscription(std::weak_ptr<Core> core, int id) : core_(std::move(core)), id_(id) {}
  Subscription(Subscription&& other) noexcept;
  Subscription& operator=(Subscription&& other) noexcept;
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { reset(); }

  void reset();
  bool active() const;
  int id() const { return id_; }

 private:
  std::weak_ptr<Core> core_;
  int id_ = 0;
};

class Registry {
 public:
  Registry();
  ~Registry();
  Registry(const Registry&) = delete;
  Registry& operator=(const Registry&) = delete;

  [[nodiscard]] Subscription subscribe(Event event, EventCallback callback);
  [[nodiscard]] Subscription subscribe(Value value, FilterCallback callback);
  [[nodiscard]] Subscription subscribe(VB veto, VetoCallback callback);

  void emit(Event event, Machine& m, const Args& args);
  int filter(Value value, Machine& m, int input, const Args& args);
  bool should(VB veto, Machine& m, bool input, const Args& args);

  // Unsubscribes everyone; a dispatch in progress skips the rest of its subscribers.
  void clear();
  // Subscribers still enabled, over all hooks.
  int size() const;

 private:
  std::shared_ptr<Core> core_;
};

// Fire a hook through the session of the machine's handheld (none: the input comes back).
// When a subscriber started a new game generation while a fiber-run routine fired the hook, the
// routine is unwound right here by `FiberCancelled` instead of running on into the new game.
void emit(Event event, Machine& m, const Args& args = {});
int filter(Value value, Machine& m, int input, const Args& args = {});
bool should(VB veto, Machine& m, bool input, const Args& args = {});
// `emit` for scope destructors: never throws `FiberCancelled` (a destructor may run while the
// fiber unwinds). A subscriber that throws from here ends the program.
void emit_closing(Event event, Machine& m, const Args& args) noexcept;

// Emits `event` with `end` when it goes out of scope, however the routine is left (a cancelled
// fiber's unwinding included). The routine emits the opening itself, or uses `open`.
struct EventScope {
  Machine* machine;
  Event event;
  Args end;

  // Emits the opening `begin` now and returns the scope that will emit `end`.
  static EventScope open(Machine& m, Event event, const Args& begin, const Args& end);
  // On a normal exit where the routine emits the closing itself.
  void dismiss() { machine = nullptr; }

  ~EventScope() {
    if (machine != nullptr) emit_closing(event, *machine, end);
  }

 private:
  struct NoCopy {
    NoCopy() = default;
    NoCopy(const NoCopy&) = delete;
    NoCopy& operator=(const NoCopy&) = delete;
  };

 public:
  // A scope emits once: copies would emit twice.
  [[no_unique_address]] NoCopy no_copy_{};
};

}  // namespace hooks

// The scope a menu routine keeps once it has opened its scene (`hooks::scene_open`): closes the
// scene with {0, -1, 0} however the routine is left, a cancelled fiber's unwinding included.
struct UiSceneScope {
  Machine* machine;
  hooks::Event event;

  // For a caller that emits the closing itself on its normal exit: the scope then sends none, so
  // the scene closes exactly once.
  void dismiss() { machine = nullptr; }

  ~UiSceneScope() {
    if (machine != nullptr) hooks::emit_closing(event, *machine, hooks::kSceneClose);
  }

 private:
  struct NoCopy {
    NoCopy() = default;
    NoCopy(const NoCopy&) = delete;
    NoCopy& operator=(const NoCopy&) = delete;
  };

 public:
  // A scope closes once: copies would close twice.
  [[no_unique_address]] NoCopy no_copy_{};
};

}  // namespace tamrok::game
