/*
 * Registers the program's settings and turns a few of them into gain factors. register_all hands
 * each setting's key, page, texts, default and limits to the Config, keeps the address of the
 * entry it gets back and adjusts that entry's menu details through it. Other code, like the gain
 * methods here, then reads current values through those addresses. Registration has to come before
 * the settings file is loaded: Config::from_toml stores a key it cannot find as a raw entry, so
 * the setting would stay at its default. The gain methods need it too, as their pointers start out
 * null.
 */
#include "core/settings.h"

#include <string>
#include <vector>

namespace tamrok {

namespace {

// An integer setting that behaves as a switch but keeps its numeric meaning: any non-zero value
// is stored as `on`, and the menu offers exactly "On" and "Off".
void make_switch(CVar& var, std::int32_t on) {
  // Labels pair with values by position, so "On" must stay first beside `on`. `on` has to lie
  // within the limits the setting was registered with: 100 in 0-100 for lights, 40 in 0-40 for
  // bloom.
  var.values = {on, 0};
  var.choice_labels = {"On", "Off"};
  var.on_value = on;
}

}  // namespace

// The part of a key before its first dot picks the section in the settings file, independently of
// the menu page: enhanced.bloom is on the Video page but is written under [enhanced]. Renaming a
// key strands the value in an existing file as a raw entry, and the setting falls back to its
// default. The Config must keep entries at fixed addresses while later ones are added, because the
// pointers taken here are used long afterwards.
void Settings::register_all(Config& config, bool touch) {
  // ---- Video ----
  window_width = &config.add_int("video.window_width", "Video", "", "", 1120, 448, 16384, 1, "");
  // Hiding concerns the menu only: to_toml does not look at this flag, so a hidden setting is
  // still saved and can be edited by hand.
  window_width->hidden = true;
  window_height = &config.add_int("video.window_height", "Video", "", "", 720, 288, 16384, 1, "");
  window_height->hidden = true;
  // The last argument of add_enum is an index into the ids, so 0 means "gpu". With label and help
  // empty, the comment above the key in the settings file is just the choices: # ("gpu" |
  // "legacy"; default "gpu").
  renderer = &config.add_enum("video.renderer", "Video", "", "", {"gpu", "legacy"}, {}, 0);
  renderer->hidden = true;
  identity_shader = &config.add_bool("video.identity_shader", "Video", "", "", false);
  identity_shader->hidden = true;
  fullscreen = &config.add_bool("video.fullscreen", "Video", "Fullscreen",
                                "Fill the display ({Fullscreen})", false);
  borderless =
      &config.add_bool("video.borderless", "Video", "Borderless", "No title bar or border", false);
  pacing = &config.add_enum("video.pacing", "Video", "Performance", "",
                            {"exact", "smooth", "lospec"}, {"Exact", "Smooth", "Lo-Spec"}, 1);
  // These are choice indexes: Smooth (1), Exact (0), Lo-Spec (2). Stored values, the default and
  // choice_help keep following the order of the ids, so the first help text below belongs to
  // "exact", not to Smooth.
  pacing->choice_order = {1, 0, 2};
  pacing->choice_help = {"Exact WSC 75.47 Hz; 60 Hz skips 1 in 5",
                         "Matches your screen's refresh rate; max FPS",
                         "30-60 FPS, for weaker devices"};
  screen_mode = &config.add_enum("video.screen_mode", "Video", "Screen Mode", "",
                                 {"off", "lcd", "ips"}, {"Off", "LCD", "IPS"}, 2);
  // One text per id, in the order of the ids. These texts stay out of the settings file, whose
  // comments use only the label and the general help, left empty here.
  screen_mode->choice_help = {"Regular pixels, no filter", "Stock WSC screen: soft, smeary, faded",
                              "IPS-modded WSC: strong grid, brighter"};
  graphics =
      &config.add_enum("video.graphics", "Video", "Graphics", "", {"gb", "wsc", "enhanced", "swap"},
                       {"GB", "WSC", "Enhanced", "Swap"}, 3);
  graphics->choice_help = {"Game Boy graphics; locked", "WonderSwan Color graphics; locked",
                           "Enhanced WSC graphics; locked",
                           "{ModeDown}/{ModeUp} move between GB, WSC, Enhanced"};
  snap_to_grid = &config.add_bool("enhanced.snap_to_grid", "Video", "", "", true);
  snap_to_grid->hidden = true;
  contact_shadows = &config.add_bool("enhanced.contact_shadows", "Video", "", "", true);
  contact_shadows->hidden = true;
  warm_grade = &config.add_int("enhanced.warm_grade", "Video", "", "", 0, 0, 300, 5, "%");
  warm_grade->hidden = true;
  bloom = &config.add_int("enhanced.bloom", "Video", "Bloom FX", "Enhanced GFX: Bright-pixel glow",
                          40, 0, 40, 1, "");
  make_switch(*bloom, 40);
  lights = &config.add_int("enhanced.lights", "Video", "Lighting FX",
                           "Enhanced GFX: Point-light ambience", 100, 0, 100, 1, "");
  make_switch(*lights, 100);
  water = &config.add_int("enhanced.water", "Video", "Water FX",
                          "Enhanced GFX: Blue water and shimmer", 100, 0, 100, 1, "");
  make_switch(*water, 100);
  beam_style = &config.add_int("enhanced.beam_style", "Video", "", "", 0, 0, 2, 1, "");
  beam_style->hidden = true;
  battle_lighting = &config.add_bool("enhanced.battle_lighting", "Video", "HD Battles",
                                     "Enhanced GFX: Battle lighting", true);
  mode7 = &config.add_bool("enhanced.mode7", "Video", "Mode 7 World Map",
                           "Enhanced GFX: Mode 7-style world map", true);
  field_zoom =
      &config.add_int("enhanced.field_zoom", "Video", "Field Zoom",
                      "Enhanced GFX: Town and dungeon camera distance", 125, 100, 150, 25, "%");
  // The labels pair with these values by position. The file holds the bare number, 125 for "125%".
  field_zoom->values = {100, 125, 150};
  field_zoom->choice_labels = {"100%", "125%", "150%"};
  depth_of_field = &config.add_bool("enhanced.depth_of_field", "Video", "Tilt-Shift",
                                    "Enhanced GFX: Softened corners on maps", true);
  mode7_focus = &config.add_int("enhanced.mode7_focus", "Video", "", "", 30, 0, 100, 10, "%");
  mode7_focus->hidden = true;
  mode7_focus->step_values = true;
  mode7_focus_size =
      &config.add_int("enhanced.mode7_focus_size", "Video", "", "", 50, 40, 100, 5, "%");
  mode7_focus_size->hidden = true;
  mode7_focus_size->step_values = true;
  minimap = &config.add_bool("enhanced.minimap", "Video", "", "", true);
  minimap->hidden = true;
  minimap_size =
      &config.add_enum("enhanced.minimap_size", "Video", "", "", {"small", "large"}, {}, 0);
  minimap_size->hidden = true;

  // ---- Audio ----
  music_mode =
      &config.add_enum("audio.music_mode", "Audio", "Music", "", {"gb", "wsc", "enhanced", "swap"},
                       {"GB", "WSC", "Enhanced", "Swap"}, 3);
  music_mode->choice_help = {"Game Boy music and SFX; locked",
                             "WonderSwan Color music and SFX; locked",
                             "Enhanced music arranged from WSC music; locked",
                             "{ModeDown}/{ModeUp} move between GB, WSC, Enhanced"};
  master_volume = &config.add_int("audio.master_volume", "Audio", "Master Volume", "Overall volume",
                                  100, 0, 100, 10, "");
  music_volume = &config.add_int("audio.music_volume", "Audio", "Music Volume", "Music volume", 100,
                                 0, 100, 10, "");
  sfx_volume = &config.add_int("audio.sfx_volume", "Audio", "SFX Volume", "Sound effects volume",
                               100, 0, 100, 10, "");
  mute = &config.add_bool("audio.mute", "Audio", "Mute", "Silence all sound", false);

  // ---- System ----
  language = &config.add_enum("gameplay.language", "System", "Language", "", {"en", "ja"},
                              {"English", "にほんご"}, 0);
  language->choice_help = {"English text", "にほんごのもじ"};

  // ---- Gameplay ----
  fast_forward = &config.add_enum("gameplay.fast_forward", "Gameplay", "Fast-Forward",
                                  "Speed while the Fast-Forward button is held", {"2", "3", "4"},
                                  {"2x", "3x", "4x"}, 2);
  fast_forward_vfx = &config.add_bool("gameplay.fast_forward_vfx", "Gameplay", "Fast-Forward VFX",
                                      "Tracking VFX during Fast-Forward", true);
  battle_speed = &config.add_enum("gameplay.battle_speed", "Gameplay", "Battle Speed",
                                  "How fast battles are", {"1", "2", "4"}, {"1x", "2x", "4x"}, 0);
  skip_intro = &config.add_bool("gameplay.skip_intro", "Gameplay", "Skip Intro",
                                "Skip intro on game boot", false);
  enemy_hp = &config.add_bool("gameplay.enemy_hp", "Gameplay", "Enemy HP",
                              "HP displayed over each enemy group", true);
  // Minimum, maximum and default are all 30, so the range admits a single value.
  battle_transparency =
      &config.add_int("gameplay.battle_transparency", "Gameplay", "", "", 30, 30, 30, 10, "%");
  battle_transparency->hidden = true;
  message_speed = &config.add_int("gameplay.message_speed", "Gameplay", "Message Speed",
                                  "How quickly text appears", 1, 1, 11, 1, "");
  // The list is deliberately kept out of numeric order: 11 stands last, after 1. The registered
  // limits 1-11 must span all of it, and the default 1 is its fifth entry.
  message_speed->values = {8, 5, 3, 2, 1, 11};
  message_speed->step_values = true;
  message_speed->low_label = "Slow";
  message_speed->high_label = "Fast";
  b_button = &config.add_enum("gameplay.b_button", "Gameplay", "Hold Button to", "",
                              {"walk", "run"}, {"Walk", "Run"}, 1);
  // The id names what holding the button does, not the normal gait: the default "run" means the
  // party walks until the button is held.
  b_button->choice_help = {"Run normally; hold the button to walk",
                           "Walk normally; hold the button to run"};
  auto_target = &config.add_bool("gameplay.auto_target", "Gameplay", "Auto-Target",
                                 "Retarget when the target has disappeared", true);
  meat_preview = &config.add_bool("gameplay.meat_preview", "Gameplay", "Monster Meat Preview",
                                  "Show what eating meat will turn you into", true);
  confirm_esper_changes =
      &config.add_bool("gameplay.confirm_esper_changes", "Gameplay", "Confirm Esper Changes",
                       "Ask before replacing an Esper ability", true);

  // The four tables below and the list of pointers run in parallel, one entry per shortcut. A
  // fifth shortcut needs an entry in each, and a higher loop bound.
  static constexpr const char* kY[] = {"y1", "y2", "y3", "y4"};
  static constexpr const char* kYLabel[] = {"Y1 Shortcut", "Y2 Shortcut", "Y3 Shortcut",
                                            "Y4 Shortcut"};
  static constexpr const char* kYHelp[] = {
      "Y1 (field) opens this menu", "Y2 (field) opens this menu", "Y3 (field) opens this menu",
      "Y4 (field) opens this menu"};
  // Indexes into the ids in the loop: equip, item, menu, ability for Y1 to Y4. They are not the
  // game's menu numbers; kYMenuValues turns 2, 0, 6, 1 into 3, 1, 8, 2, so the ids must keep the
  // order of that table.
  static constexpr std::int32_t kYDefault[] = {2, 0, 6, 1};
  // Addresses of the member pointers themselves, so that the loop's assignment fills in y1 to y4.
  CVar** const shortcuts[] = {&y1, &y2, &y3, &y4};
  for (int i = 0; i < 4; ++i) {
    *shortcuts[i] = &config.add_enum(
        std::string("gameplay.") + kY[i], "Gameplay", kYLabel[i], kYHelp[i],
        {"item", "ability", "equip", "order", "gallery", "save", "menu", "none"},
        {"Item", "Ability", "Equip", "Order", "Gallery", "Save", "Menu", "None"}, kYDefault[i]);
  }

  // ---- Cheats ----
  encounters = &config.add_enum("modifiers.encounters", "Cheats", "Encounters", "",
                                {"normal", "half", "off"}, {"Normal", "Half", "Off"}, 0);
  encounters->choice_help = {"Random battles at the normal rate",
                             "Random battles at half the normal rate",
                             "No random battles (story battles still occur)"};
  // A choice's stored value is its index, not its multiplier: "4" is held as 2. Code that reads
  // gold or damage must map the index to 1, 2 or 4.
  gold = &config.add_enum("modifiers.gold", "Cheats", "Gold Boost",
                          "Increase gold gained in battle", {"1", "2", "4"}, {"1x", "2x", "4x"}, 0);
  damage =
      &config.add_enum("modifiers.damage", "Cheats", "Damage Boost",
                       "Increase damage dealt in battle", {"1", "2", "4"}, {"1x", "2x", "4x"}, 0);
  stat_boost = &config.add_int("modifiers.stat_boost", "Cheats", "Stat Gain Boost",
                               "Increase Human and Esper stat gains", 100, 100, 400, 1, "");
  // Unlike gold and damage, this is an integer setting that holds a percentage: "2x" is stored and
  // saved as 200.
  stat_boost->values = {100, 200, 400};
  stat_boost->choice_labels = {"1x", "2x", "4x"};
  god_mode = &config.add_bool("modifiers.god_mode", "Cheats", "God Mode",
                              "Party is immune to damage and ailments", false);
  one_hit_kills = &config.add_bool("modifiers.one_hit_kills", "Cheats", "One-Hit Kills",
                                   "Enemies die in one hit", false);
  unbreakable_gear = &config.add_bool("modifiers.unbreakable_gear", "Cheats", "Unlimited Uses",
                                      "Weapons, items and abilities never run out", false);
  unlimited_revives = &config.add_bool("modifiers.unlimited_revives", "Cheats", "Unlimited Revives",
                                       "Reviving a party member doesn't cost a heart", false);

  // ---- Gamepad ----
  touch_controls = &config.add_enum("input.touch_controls", "Gamepad", "Touch Controls",
                                    "Show on-screen touch controls", {"auto", "on", "off"},
                                    {"Auto", "On", "Off"}, 0);
  // Registered whether shown or not, so a value already in the settings file is still recognised
  // and written back.
  touch_controls->hidden = !touch;
  swap_ab = &config.add_bool("input.swap_ab", "Gamepad", "Swap A/B",
                             "Exchange gamepad A and B in game and Options", false);
  swap_ab->choice_labels = {"Off", "On"};
  swap_ab->choice_order = {0, 1};
  pad_icons = &config.add_enum(
      "input.pad_icons", "Gamepad", "Icon Type", "Which controller button icons are shown",
      {"auto", "xbox", "ps", "switch"}, {"Auto", "Xbox", "PS", "Switch"}, 0);
}

float Settings::bloom_gain() const {
  // Kept in this order in single precision: the on-value 40 gives 0.8333334.
  return static_cast<float>(bloom->current()) / 20.0f / 3.0f * 1.25f;
}

float Settings::master_gain() const {
  // Mute overrides the volume without changing it, so unmuting brings back the same level.
  if (mute->current() != 0) return 0.0f;
  return static_cast<float>(master_volume->current()) / 100.0f;
}

// Neither mute nor the master volume enters here: a mixer has to multiply by master_gain as well,
// for example 0.5 * 0.8 = 0.4 with master at 50 and music at 80.
float Settings::music_gain() const {
  return static_cast<float>(music_volume->current()) / 100.0f;
}

// Scales 0-100 to 0-1 as music_gain does, and likewise leaves out mute and master volume.
float Settings::sfx_gain() const {
  return static_cast<float>(sfx_volume->current()) / 100.0f;
}

}  // namespace tamrok
