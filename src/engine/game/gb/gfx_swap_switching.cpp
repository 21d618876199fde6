// The graphics swap's switching, its hooks into the game and its battle and field handlers, and
// the pass it runs once per game step. The swap never writes the game's memory: all it changes
// is the second picture (shadow RAM, held picture, scene overlay, shake) and its own state.

#include <array>
#include <cstdint>

#include "core/cpu_scope.h"
#include "emu/wsc/wsc.h"
#include "game/gb/gfx_swap.h"
#include "game/runtime/machine.h"
#include "game/runtime/session.h"

namespace tamrok::game {
namespace {

using hooks::Args;
using hooks::Event;

// The party-hit shake: picture offsets frame by frame from the hit on.
constexpr std::array<std::int32_t, 16> kPartyHitShakeTable = {8, -8, -8, 8, 8, -8, -8, 8,
                                                              8, -8, -8, 8, 8, -8, -8, 8};
// The field's palette on the Game Boy level: colours 1-4 are the four field greys.
constexpr std::int32_t kFieldPalette = 6;

// The scene overlay laid per screen layer: rows of the overlay shown on screen 1 and screen 2
// (-1: that screen is not shown from it) and the column where screen 2 takes over (-1 none).
void compose_overlay(emu::Wsc& wsc, std::int32_t screen1_row, std::int32_t screen2_row,
                     std::int32_t split_column) {
  wsc.scene_screen1_row = screen1_row;
  wsc.scene_screen2_row = screen2_row;
  wsc.scene_split_column = split_column;
  wsc.scene_picture_mapped = 1;
}

void drop_overlay(emu::Wsc& wsc) {
  wsc.scene_picture.clear();
  wsc.scene_picture_mapped = 0;
}

std::uint64_t generation_of(emu::Wsc& wsc) {
  return Session::of(wsc).generation;
}

}  // namespace

GfxSwap::~GfxSwap() {
  // The decoding task writes this instance's tables.
  wait_battle_effects();
  if (active_ == this) {
    active_ = nullptr;
    clear_hooks();
  }
  // Last first, as they were taken.
  for (auto it = subscriptions.rbegin(); it != subscriptions.rend(); ++it) it->reset();
}

void GfxSwap::install_hooks() {
  active_ = this;
  // The world view reads the swapped field words through the session, so that the scene layer
  // never links the swap.
  Session::raster_world_words_hook = &GfxSwap::field_world_words;
  Session::raster_world_words_into_hook = &GfxSwap::field_world_words_into;
  if (served_ == nullptr) return;
  MachineHooks& hooks = Session::of(*served_).machine_hooks;
  hooks.field_cell_hook = &GfxSwap::field_cell_hook;
  hooks.player_sprite_hook = &GfxSwap::player_hook;
  hooks.npc_sprite_hook = &GfxSwap::npc_hook;
  hooks.enemy_portrait_hook = &GfxSwap::portrait_hook;
  hooks.enemy_dissolve_hook = &GfxSwap::dissolve_hook;
}

void GfxSwap::clear_hooks() {
  // Only what this instance set: another component may have put its own target in since.
  if (Session::raster_world_words_hook == &GfxSwap::field_world_words) {
    Session::raster_world_words_hook = nullptr;
  }
  if (Session::raster_world_words_into_hook == &GfxSwap::field_world_words_into) {
    Session::raster_world_words_into_hook = nullptr;
  }
  if (served_ == nullptr) return;
  Session* session = Session::find(*served_);
  if (session == nullptr) return;
  MachineHooks& hooks = session->machine_hooks;
  if (hooks.field_cell_hook == &GfxSwap::field_cell_hook) hooks.field_cell_hook = nullptr;
  if (hooks.player_sprite_hook == &GfxSwap::player_hook) hooks.player_sprite_hook = nullptr;
  if (hooks.npc_sprite_hook == &GfxSwap::npc_hook) hooks.npc_sprite_hook = nullptr;
  if (hooks.enemy_portrait_hook == &GfxSwap::portrait_hook) hooks.enemy_portrait_hook = nullptr;
  if (hooks.enemy_dissolve_hook == &GfxSwap::dissolve_hook) hooks.enemy_dissolve_hook = nullptr;
}

bool GfxSwap::holds_art() const {
  return !field_maps.empty() || !sprites.empty() || !object_sets.empty() || corpse_loaded ||
         hand_loaded || font_loaded || !monster_pics.empty() || !title_picture.empty();
}

void GfxSwap::forget_owned() {
  screen_words.clear();
  field_tiles.clear();
  uploaded_map = -1;
  sparkle_slots.fill(-1);
  player_drawn = false;
  actor_tile_list.clear();
  actor_palette_list.clear();
  for (PortraitSlot& slot : portraits) slot.active = false;
  icons.fill(IconSlot{});
  portrait_swaps.clear();
}

void GfxSwap::set_enabled(emu::Wsc& wsc, bool on) {
  if (on == enabled) return;
  enabled = on;
  effect_rom = 0;
  // A new shadow starts with nothing owned, and a discarded one took its owned bytes with it.
  wsc.set_second(on);
  forget_owned();
  // The second picture's rows are always drawn from its own shadow: no alternate line source
  // exists to be reset to none.
  wsc.palette_swaps.clear();
  wsc.grey_high_palettes = on ? 1 : 0;
  wsc.floor_palette = on ? kFieldPalette : -1;
  if (!on) return;
  serve(wsc);
  install_hooks();
  install_battle_hooks(wsc);
  intro.attach(wsc);
  intro.draw_map = [this](int map, int x, int y, std::vector<std::uint16_t>& pixels, int top) {
    draw_intro_map(map, x, y, pixels, top);
  };
  frame(wsc);
}

void GfxSwap::install_battle_hooks(emu::Wsc& wsc) {
  if (hooked_wsc == &wsc && !subscriptions.empty() && subscriptions.front().active()) return;
  for (auto it = subscriptions.rbegin(); it != subscriptions.rend(); ++it) it->reset();
  subscriptions.clear();
  hooked_wsc = &wsc;
  Session& session = Session::of(wsc);
  seen_generation = session.generation;
  hooks::Registry& registry = session.registry;
  const auto on = [&](Event event, auto handler) {
    subscriptions.push_back(registry.subscribe(event, handler));
  };
  on(Event::battle_raster_effect,
     [this](Machine& m, const Args& args) { on_raster_effect(*m.wsc, args); });
  on(Event::field_menu_display_saved,
     [this](Machine& m, const Args& args) { on_field_display_saved(*m.wsc, args); });
  on(Event::battle_action_announced, [this](Machine&, const Args&) {
    shake_pending = false;
    effect_playing = false;
    effect_number = 0;
  });
  on(Event::battle_start, [this](Machine&, const Args&) {
    shake_pending = false;
    effect_playing = false;
    effect_number = 0;
    battlefield_painted = false;
    in_battle = true;
  });
  on(Event::party_menu_closed, [this](Machine& m, const Args&) { on_main_routine(*m.wsc); });
  const auto battle_or_field_step = [this](Machine& m, const Args&) {
    on_battle_or_field_step(*m.wsc);
  };
  on(Event::battle_end, battle_or_field_step);
  on(Event::field_step, battle_or_field_step);
  on(Event::battle_animation_start,
     [this](Machine& m, const Args& args) { on_animation_start(m, args); });
  on(Event::battle_animation_end, [this](Machine&, const Args& args) {
    if (effect_rom != static_cast<std::uint32_t>(args.a)) return;
    effect_rom = 0;
    effect_number = 0;
  });
  on(Event::battle_damage_dealt, [this](Machine&, const Args& args) {
    shake_pending = static_cast<std::uint32_t>(args.a) <= 3 && args.b >= 1 && args.c > 0;
  });
  on(Event::party_hit_shake,
     [this](Machine& m, const Args& args) { on_party_hit_shake(*m.wsc, args); });
}

void GfxSwap::on_raster_effect(emu::Wsc& wsc, const Args& args) {
  // The battle screens' raster sweep and shutter: the overlay follows the game's screen layers
  // while the sweep runs.
  switch (args.a) {
    case 3:
      compose_overlay(wsc, 252, 4, args.b);
      break;
    case 2:
      compose_overlay(wsc, -1, -1, -1);
      break;
    case 1:
      compose_overlay(wsc, -1, 4, -1);
      break;
    default:
      wsc.scene_picture_mapped = 0;
      if (args.b >= 0 && args.b <= 2) portraits[static_cast<std::size_t>(args.b)].hidden = true;
      break;
  }
}

void GfxSwap::on_main_routine(emu::Wsc& wsc) {
  effect_rom = 0;
  shake_pending = false;
  in_battle = false;
  effect_number = 0;
  battlefield_painted = false;
  intro.reset(wsc);
  wsc.hold_second_picture(false);
  wsc.shutter_offsets.clear();
  drop_overlay(wsc);
  wsc.forget_second_swaps();
}

void GfxSwap::on_battle_or_field_step(emu::Wsc& wsc) {
  shake_pending = false;
  in_battle = false;
  battlefield_painted = false;
  drop_overlay(wsc);
}

void GfxSwap::on_animation_start(Machine& m, const Args& args) {
  if (!enabled) return;
  emu::Wsc& wsc = *m.wsc;
  seen_generation = generation_of(wsc);
  effect_rom = static_cast<std::uint32_t>(args.a);
  wsc.shutter_offsets.clear();
  begin_battle_effect(m, args);
  // The picture stays as it was while the animation plays over it.
  wsc.hold_second_picture(true);
}

void GfxSwap::on_party_hit_shake(emu::Wsc& wsc, const Args& args) {
  if (!enabled) return;
  if (args.a == 0) {
    if (effect_rom == kPartyHitShake) effect_rom = 0;
    return;
  }
  seen_generation = generation_of(wsc);
  effect_rom = kPartyHitShake;
  wsc.hold_second_picture(true);
  wsc.hold_frame = wsc.frame_counter;
  wsc.shutter_offsets.clear();
  if (shake_pending) {
    wsc.shutter_offsets.assign(kPartyHitShakeTable.begin(), kPartyHitShakeTable.end());
  }
  shake_pending = false;
}

void GfxSwap::frame(emu::Wsc& wsc) {
  CpuScope scope("GfxSwap::frame", wsc.frame_counter);
  if (!enabled || wsc.second_ram == nullptr) return;
  const std::uint64_t generation = generation_of(wsc);
  if (generation != seen_generation) {
    // The game was reset or began a new main loop: no battle is under way any more.
    effect_rom = 0;
    shake_pending = false;
    in_battle = false;
    battlefield_painted = false;
    drop_overlay(wsc);
    seen_generation = generation;
  }
  if (effect_rom == 0) wsc.hold_second_picture(false);
  Machine m = Machine::of(wsc);
  shadow_font(m);
  shadow_hand(m);
  shadow_field(m);
  shadow_npcs(m);
  shadow_portraits(m);
  shadow_party_icons(m);
  update_palette_swaps(m);
  shadow_battlefield(wsc);
  intro.frame(wsc, true);
}

}  // namespace tamrok::game
