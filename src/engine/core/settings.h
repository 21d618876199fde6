#pragma once

// The program's 56 settings. register_all adds them to a Config in their fixed order (which
// fixes the order of the options menu's pages and of the settings file) and keeps a pointer to
// each; the rest of the program reads and changes settings through these pointers.

#include <array>
#include <cstdint>

#include "core/config.h"

namespace tamrok {

struct Settings {
  // The game's menu numbers for the four shortcut choices, by choice index: item, ability,
  // equip, order, gallery, save, menu, none (the game has no menu 6).
  static constexpr std::array<std::uint8_t, 8> kYMenuValues = {1, 2, 3, 4, 5, 7, 8, 9};

  // Registers every setting with `config`. `touch`: on-screen touch controls were asked for on
  // the command line, which shows input.touch_controls in the options menu.
  void register_all(Config& config, bool touch);

  bool fps_shown() const { return false; }
  float bloom_gain() const;
  float master_gain() const;
  float music_gain() const;
  float sfx_gain() const;

  // One non-owning pointer per setting, named after the key's last part; null before
  // register_all. The CVars live in the Config, which must outlive this.
  CVar* window_width = nullptr;
  CVar* window_height = nullptr;
  CVar* fullscreen = nullptr;
  CVar* borderless = nullptr;
  CVar* pacing = nullptr;
  CVar* screen_mode = nullptr;
  CVar* renderer = nullptr;
  CVar* identity_shader = nullptr;
  CVar* graphics = nullptr;
  CVar* music_mode = nullptr;
  CVar* snap_to_grid = nullptr;
  CVar* contact_shadows = nullptr;
  CVar* beam_style = nullptr;
  CVar* field_zoom = nullptr;
  CVar* battle_lighting = nullptr;
  CVar* mode7 = nullptr;
  CVar* depth_of_field = nullptr;
  CVar* mode7_focus = nullptr;
  CVar* mode7_focus_size = nullptr;
  CVar* minimap = nullptr;
  CVar* minimap_size = nullptr;
  CVar* warm_grade = nullptr;
  CVar* lights = nullptr;
  CVar* water = nullptr;
  CVar* bloom = nullptr;
  CVar* master_volume = nullptr;
  CVar* music_volume = nullptr;
  CVar* sfx_volume = nullptr;
  CVar* mute = nullptr;
  CVar* language = nullptr;
  CVar* fast_forward_vfx = nullptr;
  CVar* fast_forward = nullptr;
  CVar* battle_speed = nullptr;
  CVar* skip_intro = nullptr;
  CVar* touch_controls = nullptr;
  CVar* swap_ab = nullptr;
  CVar* pad_icons = nullptr;
  CVar* enemy_hp = nullptr;
  CVar* battle_transparency = nullptr;
  CVar* message_speed = nullptr;
  CVar* b_button = nullptr;
  CVar* auto_target = nullptr;
  CVar* meat_preview = nullptr;
  CVar* confirm_esper_changes = nullptr;
  CVar* y1 = nullptr;
  CVar* y2 = nullptr;
  CVar* y3 = nullptr;
  CVar* y4 = nullptr;
  CVar* god_mode = nullptr;
  CVar* one_hit_kills = nullptr;
  CVar* unbreakable_gear = nullptr;
  CVar* unlimited_revives = nullptr;
  CVar* encounters = nullptr;
  CVar* gold = nullptr;
  CVar* damage = nullptr;
  CVar* stat_boost = nullptr;
};

}  // namespace tamrok
