// The table of all settings: every key with its type, default, range, texts and menu fields,
// the derived gains, and docs/CONFIG.md, which must match the table.

#include "core/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "config_doc/config_doc.h"
#include "support/temp_home.h"

namespace tamrok {
namespace {

// The file written from the registered defaults spells out every key, type, default, range,
// choice word, label and help text, in registration order.
constexpr const char* kDefaultFile =
    R"(# Tamrok settings (docs/CONFIG.md), written by the options menu. Values edited here are kept
# (comments are rewritten). A missing key means its registered default.

[video]
# (448-16384, default 1120)
window_width = 1120
# (288-16384, default 720)
window_height = 720
# ("gpu" | "legacy"; default "gpu")
renderer = "gpu"
# (default false)
identity_shader = false
# Fullscreen: Fill the display ({Fullscreen}) (default false)
fullscreen = false
# Borderless: No title bar or border (default false)
borderless = false
# Performance ("exact" | "smooth" | "lospec"; default "smooth")
pacing = "smooth"
# Screen Mode ("off" | "lcd" | "ips"; default "ips")
screen_mode = "ips"
# Graphics ("gb" | "wsc" | "enhanced" | "swap"; default "swap")
graphics = "swap"

[enhanced]
# (default true)
snap_to_grid = true
# (default true)
contact_shadows = true
# (0-300, default 0)
warm_grade = 0
# Bloom FX: Enhanced GFX: Bright-pixel glow (0-40, default 40)
bloom = 40
# Lighting FX: Enhanced GFX: Point-light ambience (0-100, default 100)
lights = 100
# Water FX: Enhanced GFX: Blue water and shimmer (0-100, default 100)
water = 100
# (0-2, default 0)
beam_style = 0
# HD Battles: Enhanced GFX: Battle lighting (default true)
battle_lighting = true
# Mode 7 World Map: Enhanced GFX: Mode 7-style world map (default true)
mode7 = true
# Field Zoom: Enhanced GFX: Town and dungeon camera distance (100-150, default 125)
field_zoom = 125
# Tilt-Shift: Enhanced GFX: Softened corners on maps (default true)
depth_of_field = true
# (0-100, default 30)
mode7_focus = 30
# (40-100, default 50)
mode7_focus_size = 50
# (default true)
minimap = true
# ("small" | "large"; default "small")
minimap_size = "small"

[audio]
# Music ("gb" | "wsc" | "enhanced" | "swap"; default "swap")
music_mode = "swap"
# Master Volume: Overall volume (0-100, default 100)
master_volume = 100
# Music Volume: Music volume (0-100, default 100)
music_volume = 100
# SFX Volume: Sound effects volume (0-100, default 100)
sfx_volume = 100
# Mute: Silence all sound (default false)
mute = false

[gameplay]
# Language ("en" | "ja"; default "en")
language = "en"
# Fast-Forward: Speed while the Fast-Forward button is held ("2" | "3" | "4"; default "4")
fast_forward = "4"
# Fast-Forward VFX: Tracking VFX during Fast-Forward (default true)
fast_forward_vfx = true
# Battle Speed: How fast battles are ("1" | "2" | "4"; default "1")
battle_speed = "1"
# Skip Intro: Skip intro on game boot (default false)
skip_intro = false
# Enemy HP: HP displayed over each enemy group (default true)
enemy_hp = true
# (30-30, default 30)
battle_transparency = 30
# Message Speed: How quickly text appears (1-11, default 1)
message_speed = 1
# Hold Button to ("walk" | "run"; default "run")
b_button = "run"
# Auto-Target: Retarget when the target has disappeared (default true)
auto_target = true
# Monster Meat Preview: Show what eating meat will turn you into (default true)
meat_preview = true
# Confirm Esper Changes: Ask before replacing an Esper ability (default true)
confirm_esper_changes = true
# Y1 Shortcut: Y1 (field) opens this menu ("item" | "ability" | "equip" | "order" | "gallery" | "save" | "menu" | "none"; default "equip")
y1 = "equip"
# Y2 Shortcut: Y2 (field) opens this menu ("item" | "ability" | "equip" | "order" | "gallery" | "save" | "menu" | "none"; default "item")
y2 = "item"
# Y3 Shortcut: Y3 (field) opens this menu ("item" | "ability" | "equip" | "order" | "gallery" | "save" | "menu" | "none"; default "menu")
y3 = "menu"
# Y4 Shortcut: Y4 (field) opens this menu ("item" | "ability" | "equip" | "order" | "gallery" | "save" | "menu" | "none"; default "ability")
y4 = "ability"

[modifiers]
# Encounters ("normal" | "half" | "off"; default "normal")
encounters = "normal"
# Gold Boost: Increase gold gained in battle ("1" | "2" | "4"; default "1")
gold = "1"
# Damage Boost: Increase damage dealt in battle ("1" | "2" | "4"; default "1")
damage = "1"
# Stat Gain Boost: Increase Human and Esper stat gains (100-400, default 100)
stat_boost = 100
# God Mode: Party is immune to damage and ailments (default false)
god_mode = false
# One-Hit Kills: Enemies die in one hit (default false)
one_hit_kills = false
# Unlimited Uses: Weapons, items and abilities never run out (default false)
unbreakable_gear = false
# Unlimited Revives: Reviving a party member doesn't cost a heart (default false)
unlimited_revives = false

[input]
# Touch Controls: Show on-screen touch controls ("auto" | "on" | "off"; default "auto")
touch_controls = "auto"
# Swap A/B: Exchange gamepad A and B in game and Options (default false)
swap_ab = false
# Icon Type: Which controller button icons are shown ("auto" | "xbox" | "ps" | "switch"; default "auto")
pad_icons = "auto"
)";

// The whole written file is compared with one literal, so a renamed key, a new default, another
// range, an edited label or help text, or a changed registration order fails here. A deliberate
// change to the table therefore needs the same edit in kDefaultFile, and a new setting also needs
// the counts of 56 raised.
TEST(SettingsTable, DefaultsAsTheFileSpellsThem) {
  Config config;
  // The Settings object is a temporary that is gone when this line ends. That is enough here
  // because the test looks only at the entries left in config. Tests that use the member pointers
  // or the gains keep a named Settings instead.
  Settings().register_all(config, false);
  EXPECT_EQ(config.vars.size(), 56u);
  // The match is character for character, comment lines and blank lines included. Choice settings
  // are written as quoted words even when they look like numbers, as in fast_forward = "4", while
  // ranges and booleans are bare.
  EXPECT_EQ(config.to_toml(), kDefaultFile);
  // A setting that shows up here as changed or overridden would mean that registration itself
  // altered it, since nothing has been set or loaded yet.
  for (const CVar& var : config.vars) {
    EXPECT_EQ(var.value, var.default_value) << var.key;
    EXPECT_FALSE(var.session_override) << var.key;
    EXPECT_EQ(var.decimals, 0) << var.key;
    EXPECT_FALSE(var.reverse) << var.key;
  }
  // Filling the table must not count as a change by the player, so the dirty flag has to be still
  // clear after registration.
  EXPECT_FALSE(config.dirty);
  // The streamed message is evaluated only when the check fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(config.overlong_help().empty()) << config.overlong_help().front();
}

// Two kinds of check follow. The first compares every setting, by position, on the fields that all
// of them have. The second collects the keys that use a rarer field and compares each collection
// with the exact set expected, so both a missing and an unexpected user of a field are caught.
TEST(SettingsTable, MenuFields) {
  Config config;
  Settings().register_all(config, false);
  // One expected row for each setting, holding the fields that kDefaultFile does not show. A step
  // of 1 and an empty suffix are the common case.
  struct Row {
    const char* key;
    const char* category;
    bool hidden;
    std::int32_t step;
    const char* suffix;
  };
  // Rows stand in registration order, the same order as in kDefaultFile. The menu category is
  // separate from the key's section: the enhanced keys are listed under Video, the modifiers keys
  // under Cheats, the input keys under Gamepad, and gameplay.language alone under System.
  const Row rows[] = {
      {"video.window_width", "Video", true, 1, ""},
      {"video.window_height", "Video", true, 1, ""},
      {"video.renderer", "Video", true, 1, ""},
      {"video.identity_shader", "Video", true, 1, ""},
      {"video.fullscreen", "Video", false, 1, ""},
      {"video.borderless", "Video", false, 1, ""},
      {"video.pacing", "Video", false, 1, ""},
      {"video.screen_mode", "Video", false, 1, ""},
      {"video.graphics", "Video", false, 1, ""},
      {"enhanced.snap_to_grid", "Video", true, 1, ""},
      {"enhanced.contact_shadows", "Video", true, 1, ""},
      {"enhanced.warm_grade", "Video", true, 5, "%"},
      {"enhanced.bloom", "Video", false, 1, ""},
      {"enhanced.lights", "Video", false, 1, ""},
      {"enhanced.water", "Video", false, 1, ""},
      {"enhanced.beam_style", "Video", true, 1, ""},
      {"enhanced.battle_lighting", "Video", false, 1, ""},
      {"enhanced.mode7", "Video", false, 1, ""},
      {"enhanced.field_zoom", "Video", false, 25, "%"},
      {"enhanced.depth_of_field", "Video", false, 1, ""},
      {"enhanced.mode7_focus", "Video", true, 10, "%"},
      {"enhanced.mode7_focus_size", "Video", true, 5, "%"},
      {"enhanced.minimap", "Video", true, 1, ""},
      {"enhanced.minimap_size", "Video", true, 1, ""},
      {"audio.music_mode", "Audio", false, 1, ""},
      {"audio.master_volume", "Audio", false, 10, ""},
      {"audio.music_volume", "Audio", false, 10, ""},
      {"audio.sfx_volume", "Audio", false, 10, ""},
      {"audio.mute", "Audio", false, 1, ""},
      {"gameplay.language", "System", false, 1, ""},
      {"gameplay.fast_forward", "Gameplay", false, 1, ""},
      {"gameplay.fast_forward_vfx", "Gameplay", false, 1, ""},
      {"gameplay.battle_speed", "Gameplay", false, 1, ""},
      {"gameplay.skip_intro", "Gameplay", false, 1, ""},
      {"gameplay.enemy_hp", "Gameplay", false, 1, ""},
      {"gameplay.battle_transparency", "Gameplay", true, 10, "%"},
      {"gameplay.message_speed", "Gameplay", false, 1, ""},
      {"gameplay.b_button", "Gameplay", false, 1, ""},
      {"gameplay.auto_target", "Gameplay", false, 1, ""},
      {"gameplay.meat_preview", "Gameplay", false, 1, ""},
      {"gameplay.confirm_esper_changes", "Gameplay", false, 1, ""},
      {"gameplay.y1", "Gameplay", false, 1, ""},
      {"gameplay.y2", "Gameplay", false, 1, ""},
      {"gameplay.y3", "Gameplay", false, 1, ""},
      {"gameplay.y4", "Gameplay", false, 1, ""},
      {"modifiers.encounters", "Cheats", false, 1, ""},
      {"modifiers.gold", "Cheats", false, 1, ""},
      {"modifiers.damage", "Cheats", false, 1, ""},
      {"modifiers.stat_boost", "Cheats", false, 1, ""},
      {"modifiers.god_mode", "Cheats", false, 1, ""},
      {"modifiers.one_hit_kills", "Cheats", false, 1, ""},
      {"modifiers.unbreakable_gear", "Cheats", false, 1, ""},
      {"modifiers.unlimited_revives", "Cheats", false, 1, ""},
      {"input.touch_controls", "Gamepad", true, 1, ""},
      {"input.swap_ab", "Gamepad", false, 1, ""},
      {"input.pad_icons", "Gamepad", false, 1, ""},
  };
  // This has to be an ASSERT, because the loop below indexes rows with positions taken from
  // config.vars. With more settings than rows it would read past the end of the array.
  ASSERT_EQ(std::size(rows), config.vars.size());
  for (std::size_t i = 0; i < config.vars.size(); ++i) {
    const CVar& var = config.vars[i];
    // An inserted or removed setting shifts every later row, so the first position reported is the
    // one to look at. Positions are counted from one.
    EXPECT_EQ(var.key, rows[i].key) << "registration position " << i + 1;
    EXPECT_EQ(var.category, rows[i].category) << var.key;
    EXPECT_EQ(var.hidden, rows[i].hidden) << var.key;
    EXPECT_EQ(var.step, rows[i].step) << var.key;
    EXPECT_EQ(var.suffix, rows[i].suffix) << var.key;
    // Rows that stay hidden carry no label or help, which is why kDefaultFile shows only their
    // range and default. Touch controls are the exception: that row is hidden here only because
    // register_all was given false, and it needs its texts for when it is shown.
    if (var.hidden && var.key != "input.touch_controls") {
      EXPECT_TRUE(var.label.empty() && var.help.empty()) << var.key << " is always hidden";
    }
  }
  // The expected order is that of first appearance in the rows. System comes before Gameplay
  // because gameplay.language is registered ahead of the other gameplay settings.
  EXPECT_EQ(config.categories(), (std::vector<std::string>{"Video", "Audio", "System", "Gameplay",
                                                           "Cheats", "Gamepad"}));

  // The further fields, on exactly the settings that have them.
  std::set<std::string> with_values, with_on_value, with_step_values, with_order, with_help,
      with_ends, with_labels;
  for (const CVar& var : config.vars) {
    if (!var.values.empty()) with_values.insert(var.key);
    // Zero stands for "not set" in this check, so a setting whose on_value is 0 would not be
    // collected.
    if (var.on_value != 0) with_on_value.insert(var.key);
    if (var.step_values) with_step_values.insert(var.key);
    if (!var.choice_order.empty()) with_order.insert(var.key);
    if (!var.choice_help.empty()) with_help.insert(var.key);
    // Either end label is enough to be collected, so a setting with just one of the two would show
    // up as well.
    if (!var.low_label.empty() || !var.high_label.empty()) with_ends.insert(var.key);
    // Choice settings are left out because labels are ordinary for them. What remains are the
    // number settings that give names to their values and the one boolean with its own labels.
    if (!var.choice_labels.empty() && var.type != CVar::kChoice) with_labels.insert(var.key);
  }
  using Keys = std::set<std::string>;
  // Sets compare by content, so the order in which the keys are typed here does not matter.
  EXPECT_EQ(with_values,
            (Keys{"enhanced.bloom", "enhanced.lights", "enhanced.water", "enhanced.field_zoom",
                  "gameplay.message_speed", "modifiers.stat_boost"}));
  EXPECT_EQ(with_on_value, (Keys{"enhanced.bloom", "enhanced.lights", "enhanced.water"}));
  // Having step_values does not imply having a values list: of these three keys only
  // gameplay.message_speed is also in with_values.
  EXPECT_EQ(with_step_values,
            (Keys{"enhanced.mode7_focus", "enhanced.mode7_focus_size", "gameplay.message_speed"}));
  EXPECT_EQ(with_order, (Keys{"video.pacing", "input.swap_ab"}));
  EXPECT_EQ(with_help,
            (Keys{"video.pacing", "video.screen_mode", "video.graphics", "audio.music_mode",
                  "gameplay.language", "gameplay.b_button", "modifiers.encounters"}));
  EXPECT_EQ(with_ends, (Keys{"gameplay.message_speed"}));
  EXPECT_EQ(with_labels, (Keys{"enhanced.bloom", "enhanced.lights", "enhanced.water",
                               "enhanced.field_zoom", "modifiers.stat_boost", "input.swap_ab"}));

  using Ints = std::vector<std::int32_t>;
  using Texts = std::vector<std::string>;
  const CVar& bloom = *config.find("enhanced.bloom");
  // Values and labels pair up by index: 40 is "On" and 0 is "Off". The range in the file is 0-40,
  // yet the list names only its two ends, and on_value repeats the number that belongs to "On".
  EXPECT_EQ(bloom.values, (Ints{40, 0}));
  EXPECT_EQ(bloom.choice_labels, (Texts{"On", "Off"}));
  EXPECT_EQ(bloom.on_value, 40);
  EXPECT_EQ(config.find("enhanced.lights")->on_value, 100);
  EXPECT_EQ(config.find("enhanced.water")->values, (Ints{100, 0}));
  EXPECT_EQ(config.find("enhanced.field_zoom")->choice_labels, (Texts{"100%", "125%", "150%"}));
  // The stored number is a percentage while the label is a factor, so index 1 pairs 200 with "2x".
  EXPECT_EQ(config.find("modifiers.stat_boost")->values, (Ints{100, 200, 400}));
  EXPECT_EQ(config.find("modifiers.stat_boost")->choice_labels, (Texts{"1x", "2x", "4x"}));
  const CVar& speed = *config.find("gameplay.message_speed");
  // The list is deliberately not in numeric order. It goes down from 8 to 1 and then ends with 11;
  // sorting it would put 11 next to 8 and break the run from the "Slow" end to the "Fast" end. The
  // default of 1 is the fifth of the six entries.
  EXPECT_EQ(speed.values, (Ints{8, 5, 3, 2, 1, 11}));
  EXPECT_TRUE(speed.choice_labels.empty());
  EXPECT_EQ(speed.low_label, "Slow");
  EXPECT_EQ(speed.high_label, "Fast");
  const CVar& pacing = *config.find("video.pacing");
  // Entries are indices into the choice words, which the file lists as exact, smooth, lospec. The
  // order 1, 0, 2 therefore gives Smooth, Exact, Lo-Spec, while the labels and help texts below
  // stay in the order of the words.
  EXPECT_EQ(pacing.choice_order, (Ints{1, 0, 2}));
  EXPECT_EQ(pacing.choice_labels, (Texts{"Exact", "Smooth", "Lo-Spec"}));
  // The figure in the text can be checked: 60 / 75.47 is about 0.795, so roughly one frame in five
  // is not shown on a 60 Hz display.
  EXPECT_EQ(pacing.choice_help[0], "Exact WSC 75.47 Hz; 60 Hz skips 1 in 5");
  const CVar& swap = *config.find("input.swap_ab");
  // A boolean uses 0 and 1 as its indices, so label 0 names false and label 1 names true.
  EXPECT_EQ(swap.choice_labels, (Texts{"Off", "On"}));
  EXPECT_EQ(swap.choice_order, (Ints{0, 1}));
  // Index 3 is "swap", the fourth choice word. The names in braces are expected unreplaced, so the
  // table holds the raw placeholders and not the names of any buttons.
  EXPECT_EQ(config.find("video.graphics")->choice_help[3],
            "{ModeDown}/{ModeUp} move between GB, WSC, Enhanced");
  EXPECT_EQ(config.find("gameplay.language")->choice_labels, (Texts{"English", "にほんご"}));
  EXPECT_EQ(config.find("gameplay.language")->choice_help,
            (Texts{"English text", "にほんごのもじ"}));
  // Index 2 is "off", after "normal" and "half".
  EXPECT_EQ(config.find("modifiers.encounters")->choice_help[2],
            "No random battles (story battles still occur)");
  // The renderer is a choice setting too, but its row is hidden and so has no labels to show.
  EXPECT_TRUE(config.find("video.renderer")->choice_labels.empty());
}

// Two tables are built that differ only in the second argument of register_all, and their hidden
// flags are then compared row by row.
TEST(SettingsTable, TouchDecidesOnlyWhetherTouchControlsAreShown) {
  Config without, with;
  Settings().register_all(without, false);
  Settings().register_all(with, true);
  for (std::size_t i = 0; i < with.vars.size(); ++i) {
    const bool touch_row = with.vars[i].key == "input.touch_controls";
    // With touch the touch_controls row must be visible; any other row must have the same flag as
    // in the table without touch. Rows are matched by index, which relies on both calls
    // registering in the same order.
    EXPECT_EQ(with.vars[i].hidden, touch_row ? false : without.vars[i].hidden) << with.vars[i].key;
  }
  EXPECT_TRUE(without.find("input.touch_controls")->hidden);
}

TEST(SettingsTable, PointersNameTheirSettings) {
  Config config;
  Settings s;
  // Before register_all the members point at nothing, so a Settings must be registered before its
  // pointers are followed.
  EXPECT_EQ(s.bloom, nullptr);
  s.register_all(config, false);
  // The pairs need not follow registration order, because each one is looked up by its key.
  const std::pair<const CVar*, const char*> members[] = {
      {s.window_width, "video.window_width"},
      {s.window_height, "video.window_height"},
      {s.fullscreen, "video.fullscreen"},
      {s.borderless, "video.borderless"},
      {s.pacing, "video.pacing"},
      {s.screen_mode, "video.screen_mode"},
      {s.renderer, "video.renderer"},
      {s.identity_shader, "video.identity_shader"},
      {s.graphics, "video.graphics"},
      {s.music_mode, "audio.music_mode"},
      {s.snap_to_grid, "enhanced.snap_to_grid"},
      {s.contact_shadows, "enhanced.contact_shadows"},
      {s.beam_style, "enhanced.beam_style"},
      {s.field_zoom, "enhanced.field_zoom"},
      {s.battle_lighting, "enhanced.battle_lighting"},
      {s.mode7, "enhanced.mode7"},
      {s.depth_of_field, "enhanced.depth_of_field"},
      {s.mode7_focus, "enhanced.mode7_focus"},
      {s.mode7_focus_size, "enhanced.mode7_focus_size"},
      {s.minimap, "enhanced.minimap"},
      {s.minimap_size, "enhanced.minimap_size"},
      {s.warm_grade, "enhanced.warm_grade"},
      {s.lights, "enhanced.lights"},
      {s.water, "enhanced.water"},
      {s.bloom, "enhanced.bloom"},
      {s.master_volume, "audio.master_volume"},
      {s.music_volume, "audio.music_volume"},
      {s.sfx_volume, "audio.sfx_volume"},
      {s.mute, "audio.mute"},
      {s.language, "gameplay.language"},
      {s.fast_forward_vfx, "gameplay.fast_forward_vfx"},
      {s.fast_forward, "gameplay.fast_forward"},
      {s.battle_speed, "gameplay.battle_speed"},
      {s.skip_intro, "gameplay.skip_intro"},
      {s.touch_controls, "input.touch_controls"},
      {s.swap_ab, "input.swap_ab"},
      {s.pad_icons, "input.pad_icons"},
      {s.enemy_hp, "gameplay.enemy_hp"},
      {s.battle_transparency, "gameplay.battle_transparency"},
      {s.message_speed, "gameplay.message_speed"},
      {s.b_button, "gameplay.b_button"},
      {s.auto_target, "gameplay.auto_target"},
      {s.meat_preview, "gameplay.meat_preview"},
      {s.confirm_esper_changes, "gameplay.confirm_esper_changes"},
      {s.y1, "gameplay.y1"},
      {s.y2, "gameplay.y2"},
      {s.y3, "gameplay.y3"},
      {s.y4, "gameplay.y4"},
      {s.god_mode, "modifiers.god_mode"},
      {s.one_hit_kills, "modifiers.one_hit_kills"},
      {s.unbreakable_gear, "modifiers.unbreakable_gear"},
      {s.unlimited_revives, "modifiers.unlimited_revives"},
      {s.encounters, "modifiers.encounters"},
      {s.gold, "modifiers.gold"},
      {s.damage, "modifiers.damage"},
      {s.stat_boost, "modifiers.stat_boost"},
  };
  // The keys listed are all different, so 56 pairs cover the whole table. A new setting needs a
  // pair here as well.
  ASSERT_EQ(std::size(members), 56u);
  for (const auto& [pointer, key] : members) {
    // Addresses are compared, not values. The member must be the very entry that find returns, so
    // that a change made through the key is seen through the pointer and the other way round.
    EXPECT_EQ(pointer, config.find(key)) << key;
  }
}

// The steps build on one another: each check depends on the values left by the lines before it, so
// they cannot be reordered freely.
TEST(SettingsTable, DerivedGainsFollowTheCurrentValues) {
  Config config;
  Settings s;
  s.register_all(config, false);
  EXPECT_FALSE(s.fps_shown());
  // EXPECT_EQ on floats demands the exact value. This literal is the float just above five sixths,
  // not the one nearest to it, so even regrouping the arithmetic behind bloom_gain can make the
  // check fail.
  EXPECT_EQ(s.bloom_gain(), 0.8333334f);
  EXPECT_EQ(s.master_gain(), 1.0f);
  EXPECT_EQ(s.music_gain(), 1.0f);
  EXPECT_EQ(s.sfx_gain(), 1.0f);

  config.set(*s.master_volume, 30);
  EXPECT_EQ(s.master_gain(), 30.0f / 100.0f);
  // Muting acts on the master gain alone. The music and effects gains keep reporting their own
  // volumes, as the two checks after it confirm.
  config.set(*s.mute, 1);
  EXPECT_EQ(s.master_gain(), 0.0f) << "mute silences whatever the master volume";
  EXPECT_EQ(s.music_gain(), 1.0f);
  EXPECT_EQ(s.sfx_gain(), 1.0f);
  config.override_session(*s.mute, 0);  // a one-run value counts at once
  // The volume of 30 set earlier was kept while muted, so lifting the mute brings back 30 / 100 =
  // 0.3 and not the default of 1.
  EXPECT_EQ(s.master_gain(), 0.3f);
  // The three volumes now differ (30, 40 and 70), so a gain that read the wrong setting would be
  // noticed.
  config.set(*s.music_volume, 40);
  config.set(*s.sfx_volume, 70);
  EXPECT_EQ(s.music_gain(), 0.4f);
  EXPECT_EQ(s.sfx_gain(), 0.7f);

  // 13 lies within 0-40 but is not one of the listed values 40 and 0, so being in range is not
  // enough for a value from a file. The result is 40, not the nearer 0.
  config.from_toml("[enhanced]\nbloom = 13\n");
  EXPECT_EQ(s.bloom->value, 40);
  // Zero is a listed value, so it is taken over, and the gain drops to exactly 0.
  config.from_toml("[enhanced]\nbloom = 0\n");
  EXPECT_EQ(s.bloom_gain(), 0.0f);

  // The range of this setting is 30-30, which leaves a single legal value, so asking for 90 still
  // ends at 30.
  config.set(*s.battle_transparency, 90);
  EXPECT_EQ(s.battle_transparency->value, 30);
}

// kYMenuValues turns the index of a shortcut's choice word into a menu number. The test reads the
// four default shortcuts through it and then checks the entry that no default uses.
TEST(SettingsTable, ShortcutMenuNumbers) {
  Config config;
  Settings s;
  s.register_all(config, false);
  const CVar* shortcuts[] = {s.y1, s.y2, s.y3, s.y4};
  const int menus[] = {3, 1, 8, 2};  // equip, item, menu, ability
  for (int i = 0; i < 4; ++i) {
    // Traced for Y1: the default "equip" is the third word, so current() gives 2 and entry 2 holds
    // 3. The numbers are not simply index plus one, since "menu" has index 6 but number 8.
    // Reordering the choice words without the array would open the wrong menus.
    EXPECT_EQ(Settings::kYMenuValues[static_cast<std::size_t>(shortcuts[i]->current())], menus[i])
        << shortcuts[i]->key;
  }
  // "none" is the last of the eight words, index 7, and no shortcut has it as default, so the loop
  // above does not reach it.
  EXPECT_EQ(Settings::kYMenuValues[7], 9) << "\"none\"";
}

// docs/CONFIG.md is generated from the table: when a setting changes, this test prints the new
// text (TAMROK_UPDATE_CONFIG_DOC=1 writes it over the file).
TEST(SettingsDoc, MatchesTheSettingsTable) {
  Config config;
  Settings().register_all(config, false);
  // Gaps are checked before the text is compared, so a setting the generator reports as incomplete
  // is named by itself and not only buried in a long mismatch. As above, front() runs only on
  // failure.
  EXPECT_TRUE(tools::config_doc_gaps(config).empty()) << tools::config_doc_gaps(config).front();
  const std::string expected = tools::render_config_doc(config);
  // The std::string around the macro makes + join text; two plain literals could not be added.
  const std::string path = std::string(TAMROK_SOURCE_DIR) + "/docs/CONFIG.md";
  const char* update = std::getenv("TAMROK_UPDATE_CONFIG_DOC");
  // getenv returns null when the variable is not set, and a std::string must not be built from
  // null, so that test comes first. Only the exact text "1" triggers the write. Writing happens
  // before the file is read back, so an updating run compares the new file and also notices a
  // write that did not arrive.
  if (update != nullptr && std::string(update) == "1") test::write_bytes(path, expected);
  // A plain == inside EXPECT_TRUE keeps the failure output to the message given here: the path and
  // the complete expected text, without the old contents that EXPECT_EQ would print as well.
  EXPECT_TRUE(test::read_text(path) == expected)
      << path << " does not match the settings table; its text should be:\n"
      << expected;
}

}  // namespace
}  // namespace tamrok
