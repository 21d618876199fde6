#include "config_doc/config_doc.h"

#include <map>
#include <set>
#include <string>

#include "app/shell/setting_features.h"

namespace tamrok::tools {

namespace {

// What each setting does, in the words of someone editing the file. The short help texts of the
// table are for the options menu; these say more, and cover the settings the menu does not show.
const std::map<std::string, std::string>& meanings() {
  static const std::map<std::string, std::string> kMeanings = {
      {"video.window_width",
       "Width of the window in pixels. Resizing the window stores its new size here; "
       "`--scale` overrides it for one run."},
      {"video.window_height",
       "Height of the window in pixels. Resizing the window stores its new size here; "
       "`--scale` overrides it for one run."},
      {"video.renderer",
       "How the picture reaches the screen: `\"gpu\"` uses the GPU renderer with every "
       "presentation pass, `\"legacy\"` the plain renderer. `--renderer` overrides it for one "
       "run."},
      {"video.identity_shader",
       "Draws the game's picture through a shader that leaves it unchanged: a diagnostic for "
       "the GPU path. `--identity-shader` turns it on for one run."},
      {"video.fullscreen", "Starts the program fullscreen. Alt+Return switches at run time."},
      {"video.borderless", "Opens the window without a title bar or border."},
      {"video.pacing",
       "How frames are paced: `\"exact\"` draws at the handheld's own 75.47 Hz (a 60 Hz display "
       "skips one frame in five), `\"smooth\"` matches the display's refresh rate, `\"lospec\"` "
       "draws 30 to 60 frames a second for weaker machines."},
      {"video.screen_mode",
       "Look of the handheld's screen: `\"off\"` plain pixels, `\"lcd\"` the stock screen (soft, "
       "smeary, faded), `\"ips\"` a modded IPS screen (strong grid, brighter)."},
      {"video.graphics",
       "Graphics level: `\"gb\"` the art of the Game Boy edition, `\"wsc\"` the handheld's own "
       "picture, `\"enhanced\"` the enhanced picture, each locked; `\"swap\"` lets the Mode Down "
       "and Mode Up keys move between the three."},
      {"enhanced.snap_to_grid",
       "Enhanced graphics: light and water effects are evaluated per game pixel. "
       "`--no-snap-to-grid` turns it off for one run."},
      {"enhanced.contact_shadows", "Enhanced graphics: characters cast contact shadows."},
      {"enhanced.warm_grade",
       "Enhanced graphics: strength of a warm colour grade in percent (0 is none)."},
      {"enhanced.bloom",
       "Enhanced graphics: glow around bright pixels. An on/off switch stored as a number: any "
       "value other than 0 is stored as 40."},
      {"enhanced.lights",
       "Enhanced graphics: point-light ambience. An on/off switch stored as a number: any value "
       "other than 0 is stored as 100."},
      {"enhanced.water",
       "Enhanced graphics: blue water with a shimmer. An on/off switch stored as a number: any "
       "value other than 0 is stored as 100."},
      {"enhanced.beam_style", "Enhanced graphics: how beams of light are drawn (0, 1 or 2)."},
      {"enhanced.battle_lighting", "Enhanced graphics: lighting in battles."},
      {"enhanced.mode7",
       "Enhanced graphics: shows the world map in a perspective (Mode 7-style) view."},
      {"enhanced.field_zoom",
       "Enhanced graphics: camera distance in towns and dungeons, in percent. Other values are "
       "moved to the nearest of the listed ones."},
      {"enhanced.depth_of_field",
       "Enhanced graphics: a tilt-shift look that softens the corners of the world map view."},
      {"enhanced.mode7_focus",
       "Enhanced graphics: strength of the tilt-shift blur of the world map view, in percent."},
      {"enhanced.mode7_focus_size",
       "Enhanced graphics: size of the sharp middle of the world map view's tilt-shift, in "
       "percent."},
      {"enhanced.minimap",
       "Enhanced graphics: shows the minimap on the world map. The Minimap button switches it "
       "and its size."},
      {"enhanced.minimap_size", "Enhanced graphics: size of the minimap."},
      {"audio.music_mode",
       "Music and sound effects: `\"gb\"` the Game Boy edition's, `\"wsc\"` the handheld's own, "
       "`\"enhanced\"` the handheld's music played through a soundfont, each locked; `\"swap\"` "
       "follows the Mode Down and Mode Up keys."},
      {"audio.master_volume", "Overall volume in percent."},
      {"audio.music_volume", "Music volume in percent."},
      {"audio.sfx_volume", "Sound-effect volume in percent."},
      {"audio.mute", "Silences all sound, whatever the volumes."},
      {"gameplay.language", "Language of the game's text: English or Japanese."},
      {"gameplay.fast_forward", "Game speed while the Fast-Forward button is held."},
      {"gameplay.fast_forward_vfx", "Shows the tracking effect while fast-forwarding."},
      {"gameplay.battle_speed", "Game speed during battles."},
      {"gameplay.skip_intro", "Skips the opening when the game starts."},
      {"gameplay.enemy_hp", "Shows the hit points over each enemy group in battle."},
      {"gameplay.battle_transparency",
       "Transparency of the target plate in battle, in percent; fixed at 30."},
      {"gameplay.message_speed",
       "How quickly text appears: 8 is the slowest and 11 the fastest of the offered values "
       "(8, 5, 3, 2, 1, 11); other values are moved to the nearest of them."},
      {"gameplay.b_button",
       "What the B button does on the field: with `\"run\"` the party walks and runs while the "
       "button is held, with `\"walk\"` the other way round."},
      {"gameplay.auto_target",
       "In battle, an action whose target has disappeared picks a new target."},
      {"gameplay.meat_preview", "Shows what eating monster meat will turn a character into."},
      {"gameplay.confirm_esper_changes", "Asks before an Esper ability is replaced."},
      {"gameplay.y1", "The menu that the Y1 button opens on the field."},
      {"gameplay.y2", "The menu that the Y2 button opens on the field."},
      {"gameplay.y3", "The menu that the Y3 button opens on the field."},
      {"gameplay.y4", "The menu that the Y4 button opens on the field."},
      {"modifiers.encounters",
       "Rate of random battles: normal, half, or none (story battles still happen)."},
      {"modifiers.gold", "Multiplies the gold gained in battle."},
      {"modifiers.damage", "Multiplies the damage the party deals in battle."},
      {"modifiers.stat_boost",
       "Multiplies the stat gains of Humans and Espers, in percent (100 is normal). Other "
       "values are moved to the nearest of the listed ones."},
      {"modifiers.god_mode", "The party takes no damage and no ailments."},
      {"modifiers.one_hit_kills", "Enemies die from one hit."},
      {"modifiers.unbreakable_gear", "Weapons, items and abilities never run out of uses."},
      {"modifiers.unlimited_revives", "Reviving a party member costs no heart."},
      {"input.touch_controls",
       "On-screen touch controls: `\"auto\"` shows them on touch devices. Offered in the "
       "options menu only when the program was started with `--touch-controls`."},
      {"input.swap_ab", "Exchanges the gamepad's A and B buttons in the game and the menus."},
      {"input.pad_icons",
       "Which controller's button icons the prompts show; `\"auto\"` follows the connected "
       "gamepad."},
  };
  return kMeanings;
}

constexpr const char* kIntroduction = R"(# Settings file

The program keeps its settings in "tamrok.toml" in its data directory (the folder named by
`TAMROK_HOME`, a portable install's own folder, or the per-user folder; `--config` names another
file). The file is read once at start and written back whenever a setting changed: when the
options menu closes and at shutdown.

## Format

The file is a small, line-based subset of [TOML](https://toml.io):

- `[section]` starts a section; a key's section is the part of its name before the first dot,
  so `fullscreen = true` under `[video]` sets `video.fullscreen`.
- `key = value`, one per line. `#` starts a comment, except inside a double-quoted string.
- On/off settings take `true` or `false` (lower case, unquoted).
- Number settings take a decimal integer with an optional sign; underscores are ignored
  (`1_000`). A fraction such as `12.5` or `1.5e3` is rounded to the nearest integer, halves
  away from zero. Hexadecimal, `1e3` without a decimal point and quoted numbers are rejected.
  A number outside the setting's range is brought to the nearest end of the range, and a
  setting with listed values takes the listed value nearest to it (the earlier one on a tie).
- Choice settings take one of their words in double quotes, spelled exactly as listed below.
- Strings are double-quoted; `\"` and `\\` stand for a quote and a backslash, and `\n`, `\t`,
  `\r`, `\b`, `\f`, `\uXXXX` and `\UXXXXXXXX` for the characters TOML gives them.
- Line ends may be LF or CR LF; the text is UTF-8.

The program regenerates the whole file every time it writes it: values edited by hand are
kept, comments and order are not. A key that is missing means its default. A line the program
cannot use is reported as a warning in the session debug log ("line N: ..."), and the setting
keeps its previous value. Keys that are not settings are kept as they are and written back in
their section.

Command-line options such as `--scale`, `--renderer`, `--enhanced-graphics`,
`--no-snap-to-grid` and `--identity-shader` change a setting for one run only; the file keeps
its own value.

## Settings

"Menu" names the options-menu page and row; settings marked "not in the menu" are changed in
this file only, and "Reset to defaults" in the menu leaves them alone.
)";

// Said only while some setting steers a feature the program does not have yet.
constexpr const char* kNotBuiltNote = R"(A setting whose meaning begins with **Not built yet**
steers a feature that is not part of the program yet: the file keeps its value, the options menu
shows it as "Not built" and cannot change it, and it has no effect until the feature comes.
)";

constexpr const char* kOtherKeys = R"(
## Other keys

These keys are not settings: the program stores their text as it stands and writes it back.

| Key | Value | Meaning |
|---|---|---|
| `audio.soundfont` | a string | Path of the General MIDI soundfont (SF2) for the enhanced music; a relative path is taken from the program's folder. When absent, "soundfonts/GeneralUser-GS.sf2" beside the program, else the system's default General MIDI soundfont "sounds/sf2/default-GM.sf2" under the system data folders (`XDG_DATA_DIRS`, else /usr/local/share and /usr/share; Debian's timgm6mb-soundfont or fluid-soundfont-gm installs it), else none; the path found is stored here at the next start. Left empty it means that default at every start, so a soundfont installed later is found. |
| `keyboard.<button>` | a list of strings, such as `["Z", "Return"]` | The keys (by their SDL names) bound to one of the handheld's buttons or host actions, such as `keyboard.x1`; up to two. When absent, the button keeps its default keys. |
| `gamepad.<button>` | a list of strings, such as `["south"]` | The gamepad buttons and stick directions bound to one button or action, such as `gamepad.fast_forward`; up to two. When absent, the defaults apply. |
)";

std::string table_cell(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '|') {
      out += "\\|";
    } else if (c == '\n') {
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

std::string join_numbers(const std::vector<std::int32_t>& values) {
  std::string out;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += ", ";
    out += std::to_string(values[i]);
  }
  return out;
}

std::string values_text(const CVar& var) {
  switch (var.type) {
    case CVar::kOnOff:
      return "`true`, `false`";
    case CVar::kInteger: {
      if (var.on_value != 0) {
        return "`" + std::to_string(var.on_value) + "` (on), `0` (off)";
      }
      std::string out = std::to_string(var.min) + " to " + std::to_string(var.max);
      if (!var.suffix.empty()) out += " (" + var.suffix + ")";
      if (!var.values.empty()) out += "; one of " + join_numbers(var.values);
      return out;
    }
    case CVar::kChoice: {
      std::string out;
      for (std::size_t i = 0; i < var.choice_ids.size(); ++i) {
        if (i > 0) out += ", ";
        out += "`" + quote_setting_string(var.choice_ids[i]) + "`";
        if (i < var.choice_labels.size() && var.choice_labels[i] != var.choice_ids[i]) {
          out += " (" + var.choice_labels[i] + ")";
        }
      }
      return out;
    }
    default:
      return "";
  }
}

std::string default_text(const CVar& var) {
  switch (var.type) {
    case CVar::kOnOff:
      return var.default_value != 0 ? "`true`" : "`false`";
    case CVar::kChoice: {
      const auto index = static_cast<std::size_t>(var.default_value);
      if (var.default_value < 0 || index >= var.choice_ids.size()) return "`\"\"`";
      return "`" + quote_setting_string(var.choice_ids[index]) + "`";
    }
    default:
      return "`" + std::to_string(var.default_value) + "`";
  }
}

std::string menu_text(const CVar& var) {
  if (var.hidden) return "not in the menu";
  return var.category + " › " + var.label;
}

}  // namespace

std::string render_config_doc(const Config& config) {
  std::string out =
      "<!-- Generated from the settings table (tools/config_doc); do not edit by hand. The test "
      "SettingsDoc.MatchesTheSettingsTable prints the current text. -->\n";
  out += kIntroduction;
  if (!app::kSettingsNotBuilt.empty()) out += kNotBuiltNote;

  std::vector<std::string> sections;
  for (const CVar& var : config.vars) {
    const std::string section = var.key.substr(0, var.key.find('.'));
    bool known = false;
    for (const std::string& s : sections) known = known || s == section;
    if (!known) sections.push_back(section);
  }
  for (const std::string& section : sections) {
    out += "\n### [" + section + "]\n\n";
    out += "| Key | Values | Default | Menu | Meaning |\n";
    out += "|---|---|---|---|---|\n";
    for (const CVar& var : config.vars) {
      if (var.key.substr(0, var.key.find('.')) != section) continue;
      const auto meaning = meanings().find(var.key);
      const std::string not_built = app::setting_key_built(var.key) ? "" : "**Not built yet.** ";
      out += "| `" + var.key + "` | " + table_cell(values_text(var)) + " | " +
             table_cell(default_text(var)) + " | " + table_cell(menu_text(var)) + " | " +
             not_built + table_cell(meaning == meanings().end() ? var.help : meaning->second) +
             " |\n";
    }
  }
  out += kOtherKeys;

  out += "\n## The file with every setting at its default\n\n```toml\n";
  out += config.to_toml();
  out += "```\n";
  return out;
}

std::vector<std::string> config_doc_gaps(const Config& config) {
  std::vector<std::string> gaps;
  std::set<std::string> registered;
  for (const CVar& var : config.vars) {
    registered.insert(var.key);
    if (meanings().count(var.key) == 0) gaps.push_back("no explanation for " + var.key);
  }
  for (const auto& entry : meanings()) {
    if (registered.count(entry.first) == 0) {
      gaps.push_back("explanation of a key that is not registered: " + entry.first);
    }
  }
  return gaps;
}

}  // namespace tamrok::tools
