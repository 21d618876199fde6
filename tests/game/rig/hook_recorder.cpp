/*
 * Subscribes one callback to each hook number of a session and turns what they store into lists,
 * counts and text. The constructor makes the subscriptions; from then on every firing appends a
 * record to one shared vector, so events, filters and vetoes stay interleaved in the order their
 * callbacks ran. The queries read that vector without changing it. Three name tables, indexed by
 * hook number, supply the wording of the report.
 */
#include "game/rig/hook_recorder.h"

#include <cstdio>
#include <iterator>

#include "game/runtime/machine.h"

namespace tamrok::test {

using game::Machine;
namespace hooks = game::hooks;

namespace {

// The hooks' names as game/runtime/hooks.h spells them, by number; a hook added there and not
// here fails to build.
constexpr const char* kEventNames[] = {
    "battle_start",
    "battle_end",
    "field_step",
    "field_menu_display_saved",
    "field_action",
    "battle_menu",
    "battle_round_start",
    "battle_round_end",
    "battle_damage_dealt",
    "auto_target_menu",
    "battle_input",
    "battle_action_announced",
    "battle_animation_start",
    "battle_animation_end",
    "party_hit_shake",
    "status_popup",
    "inventory_tab",
    "party_menu",
    "party_menu_reselect",
    "item_selector",
    "item_message",
    "transformation_menu",
    "music_requested",
    "sound_dispatch",
    "sound_driver_init",
    "audio_context",
    "new_game_menu",
    "name_entry",
    "progress_menu",
    "field_dialogue",
    "service_menu",
    "save_menu",
    "frame_wait",
    "intro_scene",
    "intro_strip_reveal",
    "ending_sequence",
    "intro_closing_scene",
    "title_menu_scene",
    "scene_settings",
    "intro_overlay_progress",
    "battle_raster_effect",
    "destination_warp",
    "party_menu_closed",
};
// Only the length is checked: names in the wrong order still build and mislabel reports, so keep
// each at its enumeration position, as frame_wait at 32.
static_assert(std::size(kEventNames) == hooks::kEventCount);

constexpr const char* kValueNames[] = {
    "party_menu_extra_entries", "battle_damage",      "title_menu_entries", "stat_gain",
    "field_action_override",    "inventory_tab_keys", "battle_gold",        "new_game_keys",
    "name_entry_keys",          "name_entry_value",   "bestiary_keys",      "service_confirm_keys",
    "save_confirm_keys",        "party_menu_keys",    "field_damage",
};
static_assert(std::size(kValueNames) == hooks::kValueCount);

constexpr const char* kVetoNames[] = {
    "consume_item_use",   "revive_member",
    "inflict_status",     "random_encounter",
    "play_opening",       "party_menu_extra_category",
    "player_scroll",      "monster_history",
    "battle_actor_write", "equipment_transfer_arrow",
    "reserved_veto",
};
static_assert(std::size(kVetoNames) == hooks::kVetoCount);

}  // namespace

// The callbacks hold this object's address, so the recorder has to stay where it was built while
// subscribed.
HookRecorder::HookRecorder(game::Session& session, bool filters_and_vetoes) {
  for (int e = 0; e < hooks::kEventCount; ++e) {
    // The subscription is kept as a member because destroying it ends it. The loop number is
    // captured by value, giving each callback its own.
    subscriptions_.push_back(session.registry.subscribe(
        static_cast<hooks::Event>(e), [this, e](Machine& m, const hooks::Args& args) {
          records_.push_back({m.wsc->frame_counter, Kind::event, e, args, 0});
        }));
  }
  if (!filters_and_vetoes) return;
  for (int v = 0; v < hooks::kValueCount; ++v) {
    subscriptions_.push_back(session.registry.subscribe(
        static_cast<hooks::Value>(v), [this, v](Machine& m, int value, const hooks::Args& args) {
          records_.push_back({m.wsc->frame_counter, Kind::value, v, args, value});
          // Handing back the value it was given keeps the recorder from altering the game's
          // result.
          return value;
        }));
  }
  for (int b = 0; b < hooks::kVetoCount; ++b) {
    subscriptions_.push_back(session.registry.subscribe(
        static_cast<hooks::VB>(b), [this, b](Machine& m, bool value, const hooks::Args& args) {
          // A veto's bool is stored as 1 or 0 to share the integer field with filters.
          records_.push_back({m.wsc->frame_counter, Kind::veto, b, args, value ? 1 : 0});
          return value;
        }));
  }
}

std::vector<HookRecorder::Record> HookRecorder::events(hooks::Event event) const {
  std::vector<Record> found;
  for (const Record& record : records_) {
    // The kind is tested too because numbers overlap between kinds: 0 is battle_start as an event
    // but consume_item_use as a veto.
    if (record.kind == Kind::event && record.number == static_cast<int>(event)) {
      found.push_back(record);
    }
  }
  return found;
}

int HookRecorder::count(hooks::Event event) const {
  return static_cast<int>(events(event).size());
}

// The kind picks both the table and its bound, so value 1 gives "value 1 battle_damage".
std::string hook_title(HookRecorder::Kind kind, int number) {
  const char* const* names = kind == HookRecorder::Kind::event   ? kEventNames
                             : kind == HookRecorder::Kind::value ? kValueNames
                                                                 : kVetoNames;
  const int count = kind == HookRecorder::Kind::event   ? hooks::kEventCount
                    : kind == HookRecorder::Kind::value ? hooks::kValueCount
                                                        : hooks::kVetoCount;
  const char* kind_name = kind == HookRecorder::Kind::event   ? "event"
                          : kind == HookRecorder::Kind::value ? "value"
                                                              : "veto";
  // Checked at both ends before indexing: vetoes run from 0 to 10, so 11 reads "(unknown)".
  const char* name = number >= 0 && number < count ? names[number] : "(unknown)";
  return std::string(kind_name) + " " + std::to_string(number) + " " + name;
}

std::string HookRecorder::describe() const {
  std::string text;
  char line[160];
  for (const Record& record : records_) {
    // A line too long for the buffer is cut short, not overrun.
    std::snprintf(line, sizeof line, "frame %llu: %s {%d, %d, %d}",
                  static_cast<unsigned long long>(record.frame),
                  hook_title(record.kind, record.number).c_str(), record.args.a, record.args.b,
                  record.args.c);
    text += line;
    // Events carry no value, so their placeholder 0 is left out.
    if (record.kind != Kind::event) text += " value " + std::to_string(record.value);
    text += "\n";
  }
  return text.empty() ? "no hooks fired\n" : text;
}

}  // namespace tamrok::test
