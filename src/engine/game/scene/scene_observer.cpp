// The scene observer's hook state, its options and the predicates the shell shares with it: a
// published field, a recognised field, the battle-entry wipe.

#include "game/scene/scene_observer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "emu/wsc/wsc.h"
#include "game/data/data_tables.h"
#include "game/data/table_layout.h"
#include "game/runtime/machine.h"
#include "game/runtime/session.h"

namespace tamrok::game {

namespace {

constexpr std::uint16_t kMapNumber = 0xD0DC;
constexpr std::uint16_t kMapSignature = 0xD52D;  // record bytes 1-9 of the loaded map
constexpr std::size_t kCartridgeSize = 0x400000;
// Base of a table of 18-byte records indexed by map number: map 1 starts at 0x35A842, map 210 at
// 0x35B6F4.
constexpr std::uint32_t kRomMapRecords = 0x35A830;
constexpr int kLastFieldMap = 210;

// Exactly "0" switches an option off; anything else, an empty or unset variable included,
// leaves it on.
bool option_on(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr || std::strcmp(value, "0") != 0;
}

// The default is the reverse of option_on: an unset variable or any text but "1" leaves the trace
// off.
bool trace_on() {
  const char* value = std::getenv("TAMROK_BATTLE_TRACE");
  return value != nullptr && std::strcmp(value, "1") == 0;
}

}  // namespace

BattleAnimationOptions BattleAnimationOptions::environment() {
  BattleAnimationOptions o;
  o.ice = option_on("TAMROK_BATTLE_ICE");
  o.thunder = option_on("TAMROK_BATTLE_THUNDER");
  o.poison = option_on("TAMROK_BATTLE_POISON");
  o.sleep = option_on("TAMROK_BATTLE_SLEEP");
  o.death = option_on("TAMROK_BATTLE_DEATH");
  o.cast_glow = option_on("TAMROK_BATTLE_CAST_GLOW");
  return o;
}

// Zero stands for a machine without a session. The hooks store this number beside what they
// record, so state noted under one session does not count under another.
std::uint64_t session_generation(const emu::Wsc& wsc) {
  const Session* session = Session::find(wsc);
  return session == nullptr ? 0 : session->generation;
}

const emu::Wsc& presented_machine(const emu::Wsc& wsc) {
  const Session* session = Session::find(wsc);
  return session != nullptr && session->second_machine != nullptr ? *session->second_machine : wsc;
}

// A session's non-empty table row wins over the ROM. A row shorter than 18 bytes is padded with
// zeros and a longer one is cut; a missing or empty row falls through to the ROM. On false,
// `record` is left as the caller passed it.
bool map_record(const emu::Wsc& wsc, int map, std::array<std::uint8_t, 18>& record) {
  if (map < 0) return false;
  const auto m = static_cast<std::size_t>(map);
  if (const Session* session = Session::find(wsc); session != nullptr) {
    const auto& rows = session->tables.records[static_cast<std::size_t>(Table::maps)];
    if (m < rows.size() && !rows[m].empty()) {
      record.fill(0);
      std::memcpy(record.data(), rows[m].data(), std::min(rows[m].size(), record.size()));
      return true;
    }
  }
  // The table's offset is fixed, so it is used only with a ROM of exactly this size.
  if (wsc.rom.size() != kCartridgeSize) return false;
  const std::size_t at = kRomMapRecords + record.size() * m;
  if (at + record.size() > wsc.rom.size()) return false;
  std::memcpy(record.data(), &wsc.rom[at], record.size());
  return true;
}

// The session and its map records come from `wsc`, while ports and RAM come from `shown`, which
// may be the session's second machine. The map counts as recognised only if record bytes 1-9 equal
// the nine bytes at 0xD52D; a record whose byte 1 is zero never matches.
bool recognized_field(const emu::Wsc& wsc, const emu::Wsc& shown, int map) {
  if (map < 1 || map > kLastFieldMap) return false;
  if ((shown.ports[0x07] & 0x0F) != 2 || shown.ports[0x60] < 0xE0) return false;
  std::array<std::uint8_t, 18> record{};
  if (!map_record(wsc, map, record) || record[1] == 0) return false;
  return std::memcmp(&record[1], &shown.ram[kMapSignature], 9) == 0;
}

bool recognized_field(const emu::Wsc& wsc, int map) {
  return recognized_field(wsc, wsc, map);
}

bool recognized_field(const emu::Wsc& wsc) {
  return recognized_field(wsc, wsc.ram[kMapNumber]);
}

// Both conditions are needed: the vector at 0x0090 must hold the wipe's handler, stored low byte
// first, and its bit in port 0xB2 must be set.
bool battle_entry_wipe(const emu::Wsc& wsc) {
  static constexpr std::uint8_t kWipeHandler[4] = {0x10, 0x13, 0x00, 0x50};  // 5000:1310
  return (wsc.ports[0xB2] & 0x10) != 0 &&
         std::memcmp(&wsc.ram[0x0090], kWipeHandler, sizeof kWipeHandler) == 0;
}

bool presented_battle_entry_wipe(const emu::Wsc& wsc) {
  return battle_entry_wipe(presented_machine(wsc));
}

SceneObserver::~SceneObserver() {
  unsubscribe();
}

// The callbacks capture `this`, so they must be gone before the observer is. The newest
// subscription is released first.
void SceneObserver::unsubscribe() {
  while (!subscriptions.empty()) {
    subscriptions.back().reset();
    subscriptions.pop_back();
  }
}

// A matching generation is not enough, since install() and a battle's start can set it while no
// map is known, leaving field_map at -1.
bool SceneObserver::field_published(const emu::Wsc& wsc) const {
  return field_generation == session_generation(wsc) && field_map >= 0;
}

void SceneObserver::install(emu::Wsc& wsc) {
  options = BattleAnimationOptions::environment();
  glow_strength = 0;
  glow_frame = ~std::uint64_t{0};
  // Dropping the old hooks first lets install() run again without each event being handled twice.
  unsubscribe();
  field_generation = session_generation(wsc);
  in_battle = false;
  field_map = -1;
  animation_rom = 0;
  phase = 0;
  // All ones differs from a real generation, so the next decide_kind() starts its phase afresh.
  phase_generation = ~std::uint64_t{0};
  phase_map = -1;
  wipe_seen = false;
  overlay_active = false;
  trace_ = trace_on();

  using hooks::Event;
  hooks::Registry& registry = Session::of(wsc).registry;
  // It captures nothing and is copied into each callback, so the callbacks can outlive this call.
  const auto generation = [](Machine& m) { return session_generation(*m.wsc); };
  if (trace_) {
    subscriptions.push_back(
        registry.subscribe(Event::battle_damage_dealt, [](Machine& m, const hooks::Args& a) {
          std::fprintf(stderr, "Battle HP: frame=%llu actor=%d change=%d previous=%d\n",
                       static_cast<unsigned long long>(m.wsc->frame_counter), a.a, a.b, a.c);
        }));
  }
  // A field step also clears in_battle, so a battle whose end event never came does not linger.
  subscriptions.push_back(
      registry.subscribe(Event::field_step, [this, generation](Machine& m, const hooks::Args&) {
        field_generation = generation(m);
        field_map = m.wsc->ram[kMapNumber];
        in_battle = false;
      }));
  // The overlay reports 1 while it animates and 0 at its end.
  subscriptions.push_back(registry.subscribe(Event::intro_overlay_progress,
                                             [this, generation](Machine& m, const hooks::Args& a) {
                                               overlay_active = a.a != 0;
                                               overlay_generation = generation(m);
                                             }));
  subscriptions.push_back(
      registry.subscribe(Event::battle_start, [this, generation](Machine& m, const hooks::Args&) {
        const std::uint64_t g = generation(m);
        // This must precede the assignment below, or another session's map would pass as published
        // in this one.
        if (field_generation != g) field_map = -1;
        field_generation = g;
        in_battle = true;
      }));
  // field_map is kept, so the field stays published after the battle.
  subscriptions.push_back(registry.subscribe(
      Event::battle_end, [this](Machine&, const hooks::Args&) { in_battle = false; }));
  subscriptions.push_back(
      registry.subscribe(Event::battle_animation_start, [this](Machine& m, const hooks::Args& a) {
        glow_strength = 0;
        glow_frame = ~std::uint64_t{0};
        animation_rom = static_cast<std::uint32_t>(a.a);
        animation_palette = a.b;
        animation_start_frame = m.wsc->frame_counter;
      }));
  subscriptions.push_back(
      registry.subscribe(Event::battle_animation_end, [this](Machine& m, const hooks::Args& a) {
        if (trace_) {
          std::fprintf(stderr, "Battle animation end: frame=%llu rom=%06X\n",
                       static_cast<unsigned long long>(m.wsc->frame_counter),
                       static_cast<unsigned>(a.a));
        }
        // Only the running animation is ended: if A starts, then B, a late end for A leaves B in
        // place.
        if (animation_rom == static_cast<std::uint32_t>(a.a)) animation_rom = 0;
      }));
}

}  // namespace tamrok::game
