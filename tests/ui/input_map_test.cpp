/*
 * Tests how InputMap binds keys and gamepad inputs to buttons, two slots per button and device. A
 * map starts from the defaults, load lays the settings text over them and collects messages,
 * assign, clear and reset edit it, and store writes the differences back. Registry supplies the
 * Config that load reads, and the map it returns points at the registry's swap setting, so the
 * registry has to outlive that map. The small string helpers print both slots as one text, which
 * lets a check compare a whole button at once.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/config.h"
#include "support/temp_home.h"
#include "ui/input_map.h"

namespace tamrok::ui {
namespace {

using Strings = std::vector<std::string>;

// Prints the slots as first|second with an unbound slot left empty, so |Z means that Z sits in
// slot 1 and slot 0 is free.
std::string ids(const InputMap::Slots& slots) {
  return binding_id(slots[0]) + "|" + binding_id(slots[1]);
}
std::string keys_of(const InputMap& map, WscButton b) {
  return ids(map.keys[index_of(b)]);
}
std::string pads_of(const InputMap& map, WscButton b) {
  return ids(map.pads[index_of(b)]);
}

// A registry with the one setting the map reads, and the binding lines of a settings file.
struct Registry {
  Config config;
  CVar* swap_ab;

  explicit Registry(const std::string& file = {}) {
    swap_ab = &config.add_bool("input.swap_ab", "Gamepad", "Swap A/B", "", false);
    config.from_toml(file);
  }

  // The defaults overlaid with the file's bindings, and the messages of the load. The map points
  // at this registry's swap setting.
  std::pair<InputMap, Strings> load() const {
    InputMap map = InputMap::defaults();
    Strings warnings;
    map.load(config, &warnings);
    return {map, warnings};
  }
};

// The same from a registry that goes away: the map keeps no pointer into it.
std::pair<InputMap, Strings> load(const std::string& file) {
  // The temporary registry and its setting are gone after this statement, while the returned map
  // still holds the pointer; the next line clears it. Tests that need the swap setting keep a
  // Registry of their own.
  auto result = Registry(file).load();
  result.first.swap_ab = nullptr;
  return result;
}

TEST(InputMapDefaults, FollowTheTable) {
  const InputMap map = InputMap::defaults();
  struct Row {
    WscButton button;
    const char* keys;
    const char* pads;
  };
  const Row rows[] = {
      {WscButton::x1, "Up|", "dpad_up|lstick_up"},
      {WscButton::x2, "Right|", "dpad_right|lstick_right"},
      {WscButton::x3, "Down|", "dpad_down|lstick_down"},
      {WscButton::x4, "Left|", "dpad_left|lstick_left"},
      {WscButton::y1, "W|", "rstick_up|"},
      {WscButton::y2, "D|", "rstick_right|"},
      {WscButton::y3, "S|", "rstick_down|"},
      {WscButton::y4, "A|", "rstick_left|"},
      {WscButton::a, "X|", "south|"},
      {WscButton::b, "Z|", "east|"},
      {WscButton::start, "Return|", "start|north"},
      {WscButton::options, "Escape|F1", "back|"},
      {WscButton::fast_forward, "Tab|", "rt|"},
      {WscButton::encounters, "C|", "lstick|"},
      {WscButton::fidelity_down, "G|", "lb|"},
      {WscButton::fidelity_up, "H|", "rb|"},
      {WscButton::minimap, "M|", "rstick|"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(keys_of(map, row.button), row.keys) << wsc_button_id(row.button);
    EXPECT_EQ(pads_of(map, row.button), row.pads) << wsc_button_id(row.button);
  }
  EXPECT_EQ(map.swap_ab, nullptr);
  // The argument picks the device: false asks the keyboard, true the gamepad.
  EXPECT_TRUE(map.opens_options(false));
  EXPECT_TRUE(map.opens_options(true));
}

TEST(InputMapLoad, ReadsListsAndReportsEachProblem) {
  struct Case {
    const char* name;
    const char* file;
    WscButton button;
    bool pad;
    const char* bindings;
    Strings warnings;
  };
  // A value that cannot be read as a list leaves the default in place, so a keeps X. A list that
  // can be read replaces the default, even if nothing in it is known: South alone leaves minimap
  // with two empty slots. An unknown name uses up no slot, so Foo, Q gives Q|, while an empty name
  // does, so an empty name and N give |N. Each name past the second brings its own message, hence
  // two messages for four names.
  const Case cases[] = {
      {"plain list", "[keyboard]\na = [\"Q\", \"Space\"]\n", WscButton::a, false, "Q|Space", {}},
      {"blanks and trailing comma",
       "[keyboard]\na = [ \"Q\" ,\t]  extra\n",
       WscButton::a,
       false,
       "Q|",
       {}},
      {"empty list", "[keyboard]\nminimap = []\n", WscButton::minimap, false, "|", {}},
      {"empty id keeps its slot",
       "[keyboard]\nminimap = [\"\", \"N\"]\n",
       WscButton::minimap,
       false,
       "|N",
       {}},
      {"escaped quote",
       "[keyboard]\na = [\"\\\"Q\"]\n",
       WscButton::a,
       false,
       "|",
       {"keyboard.a: unknown key \"\\\"Q\""}},
      {"not a list",
       "[keyboard]\na = \"X\"\n",
       WscButton::a,
       false,
       "X|",
       {"keyboard.a: expected a list of names like [\"X\"]"}},
      {"unclosed string",
       "[keyboard]\na = [\"X]\n",
       WscButton::a,
       false,
       "X|",
       {"keyboard.a: expected a list of names like [\"X\"]"}},
      {"missing comma",
       "[keyboard]\na = [\"X\" \"Q\"]\n",
       WscButton::a,
       false,
       "X|",
       {"keyboard.a: expected a list of names like [\"X\"]"}},
      {"unknown key",
       "[keyboard]\na = [\"Foo\", \"Q\"]\n",
       WscButton::a,
       false,
       "Q|",
       {"keyboard.a: unknown key \"Foo\""}},
      {"unknown pad input",
       "[gamepad]\nminimap = [\"South\"]\n",
       WscButton::minimap,
       true,
       "|",
       {"gamepad.minimap: unknown gamepad input \"South\""}},
      {"four names keep two",
       "[keyboard]\nminimap = [\"N\", \"B\", \"V\", \"U\"]\n",
       WscButton::minimap,
       false,
       "N|B",
       {"keyboard.minimap: more than 2 bindings", "keyboard.minimap: more than 2 bindings"}},
      {"duplicates inside one list stay",
       "[keyboard]\nminimap = [\"N\", \"N\"]\n",
       WscButton::minimap,
       false,
       "N|N",
       {}},
      {"scancode number",
       "[keyboard]\nminimap = [\"scancode_45\"]\n",
       WscButton::minimap,
       false,
       "-|",
       {}},
      {"axis on options is dropped",
       "[gamepad]\noptions = [\"back\", \"lt\"]\n",
       WscButton::options,
       true,
       "back|",
       {"gamepad.options: \"lt\" cannot open Options; dropped"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Kept as a named object because the map points into it while the checks run.
    const Registry registry(c.file);
    const auto [map, warnings] = registry.load();
    EXPECT_EQ(c.pad ? pads_of(map, c.button) : keys_of(map, c.button), c.bindings);
    EXPECT_EQ(warnings, c.warnings);
  }
}

TEST(InputMapLoad, ExplicitSettingsWinOverDefaultsAndLaterOverEarlier) {
  {
    const auto [map, warnings] = load("[keyboard]\na = [\"Z\"]\n");
    EXPECT_EQ(keys_of(map, WscButton::a), "Z|");
    EXPECT_EQ(keys_of(map, WscButton::b), "|") << "Z silently leaves b's default";
    EXPECT_EQ(warnings, Strings{});
  }
  {
    // Both buttons are set in the file, so the loss is reported. The first one ends empty: its
    // default X does not come back.
    const auto [map, warnings] = load("[keyboard]\na = [\"Z\"]\nb = [\"Z\"]\n");
    EXPECT_EQ(keys_of(map, WscButton::a), "|");
    EXPECT_EQ(keys_of(map, WscButton::b), "Z|");
    EXPECT_EQ(warnings, Strings{"keyboard.b: \"Z\" also on keyboard.a; kept here"});
  }
  {
    // Options comes before the shortcut buttons, so the later setting takes Escape away and the
    // restore puts it back, taking it from the button that had it.
    const auto [map, warnings] =
        load("[keyboard]\noptions = [\"Escape\"]\nminimap = [\"Escape\", \"F1\"]\n");
    EXPECT_EQ(keys_of(map, WscButton::options), "Escape|");
    EXPECT_EQ(keys_of(map, WscButton::minimap), "|F1");
    EXPECT_EQ(warnings, (Strings{"keyboard.minimap: \"Escape\" also on keyboard.options; kept here",
                                 "keyboard.options: nothing opens Options; \"Escape\" restored"}));
  }
}

TEST(InputMapLoad, RestoresAKeyForOptions) {
  // An empty list is a valid setting, yet the keyboard must keep a way to open Options. Escape
  // goes back to options even though the file gives it to fast_forward, and the one message is
  // about options.
  const auto [map, warnings] = load("[keyboard]\noptions = []\nfast_forward = [\"Escape\"]\n");
  EXPECT_EQ(keys_of(map, WscButton::options), "Escape|");
  EXPECT_EQ(keys_of(map, WscButton::fast_forward), "|");
  EXPECT_EQ(warnings, Strings{"keyboard.options: nothing opens Options; \"Escape\" restored"});
  EXPECT_TRUE(map.opens_options(false));
}

TEST(InputMapRoles, RecoveryFillsEmptyMenuRoles) {
  {
    // The d-pad cannot confirm; the first free recovery button stands in.
    const auto [map, warnings] = load("[gamepad]\na = [\"dpad_up\"]\n");
    // Here b holds east and options holds back, so south is free for a.
    EXPECT_EQ(warnings, Strings{"gamepad.a: using recovery buttons in Options"});
    EXPECT_EQ(ids(map.menu_slots(WscButton::a)), "south|");
    EXPECT_EQ(ids(map.menu_slots(WscButton::b)), "east|");
    EXPECT_FALSE(map.has_menu_button(WscButton::a));
    EXPECT_EQ(pads_of(map, WscButton::a), "dpad_up|") << "recovery does not change bindings";
    EXPECT_EQ(pads_of(map, WscButton::x1), "|lstick_up") << "explicit a took the d-pad up";
  }
  {
    // a takes east from b; back recovers with the first button no role uses: south.
    const auto [map, warnings] = load("[gamepad]\na = [\"east\"]\n");
    EXPECT_EQ(warnings, Strings{"gamepad.b: using recovery buttons in Options"});
    EXPECT_EQ(ids(map.menu_slots(WscButton::a)), "east|");
    EXPECT_EQ(ids(map.menu_slots(WscButton::b)), "south|");
  }
  {
    // All three roles empty: each takes the next free button, never one already chosen.
    // (The trigger cannot open Options: it is dropped first.)
    const auto [map, warnings] = load("[gamepad]\na = []\nb = [\"guide\"]\noptions = [\"rt\"]\n");
    // Four messages: the dropped trigger and one for each of the three empty roles. The assert
    // also guards the index on the next line.
    ASSERT_EQ(warnings.size(), 4u);
    EXPECT_EQ(warnings[0], "gamepad.options: \"rt\" cannot open Options; dropped");
    EXPECT_EQ(ids(map.menu_slots(WscButton::a)), "south|");
    EXPECT_EQ(ids(map.menu_slots(WscButton::b)), "east|");
    EXPECT_EQ(ids(map.menu_slots(WscButton::options)), "back|");
    EXPECT_TRUE(map.opens_options(true));
  }
  {
    // Back recovers with the first button that no role holds: south, east and back are taken.
    const auto [map, warnings] =
        load("[gamepad]\na = [\"east\", \"back\"]\nb = [\"guide\"]\noptions = [\"south\"]\n");
    EXPECT_EQ(warnings, Strings{"gamepad.b: using recovery buttons in Options"});
    EXPECT_EQ(ids(map.menu_slots(WscButton::a)), "east|back");
    EXPECT_EQ(ids(map.menu_slots(WscButton::b)), "start|");
    EXPECT_EQ(ids(map.menu_slots(WscButton::options)), "south|");
  }
  EXPECT_EQ(ids(InputMap::defaults().menu_slots(WscButton::start)), "start|north")
      << "other buttons: their own slots";
}

TEST(InputMapRoles, SwapExchangesAAndBOnGamepadsOnly) {
  Registry registry("[input]\nswap_ab = true\n");
  const auto [map, warnings] = registry.load();
  ASSERT_EQ(map.swap_ab, registry.swap_ab);
  EXPECT_TRUE(map.swapped());
  EXPECT_EQ(map.effective_button(WscButton::a, true), WscButton::b);
  EXPECT_EQ(map.effective_button(WscButton::b, true), WscButton::a);
  EXPECT_EQ(map.effective_button(WscButton::a, false), WscButton::a);
  EXPECT_EQ(map.effective_button(WscButton::start, true), WscButton::start);
  EXPECT_EQ(ids(map.menu_slots(WscButton::a)), "east|") << "confirm comes from b's slots";
  EXPECT_EQ(ids(map.menu_slots(WscButton::b)), "south|");

  // A one-run override counts too.
  registry.config.set(*registry.swap_ab, 0);
  // The map reads the setting at the time of the call, so a change shows without a second load.
  EXPECT_FALSE(map.swapped());
  registry.config.override_session(*registry.swap_ab, 1);
  EXPECT_TRUE(map.swapped());
}

// assign puts a binding into a slot and hands the slot's old binding to the button that had the
// new one. It returns that button's index, or kWscButtonCount if no other button had it, and
// reports through refused.
TEST(InputMapEdit, AssignExchangesWithTheButtonThatHadTheBinding) {
  InputMap map = InputMap::defaults();
  bool refused = true;
  EXPECT_EQ(map.assign(WscButton::a, 0, Binding::key(29), &refused), index_of(WscButton::b));
  EXPECT_FALSE(refused);
  EXPECT_EQ(keys_of(map, WscButton::a), "Z|");
  EXPECT_EQ(keys_of(map, WscButton::b), "X|");

  // Into the other slot of the same button: the first slot gives it up.
  EXPECT_EQ(map.assign(WscButton::a, 1, Binding::key(29), &refused), kWscButtonCount);
  EXPECT_FALSE(refused);
  EXPECT_EQ(keys_of(map, WscButton::a), "|Z");

  // Gamepad: south moves from a to start's slot 1; a takes start's old north.
  map = InputMap::defaults();
  EXPECT_EQ(map.assign(WscButton::start, 1, Binding::button(kPadSouth), &refused),
            index_of(WscButton::a));
  EXPECT_FALSE(refused);
  EXPECT_EQ(pads_of(map, WscButton::start), "start|south");
  EXPECT_EQ(pads_of(map, WscButton::a), "north|");

  // An axis displaced towards options cannot land there: options just loses the binding.
  map = InputMap::defaults();
  // Written straight into the slots to give options a second binding. When fast_forward takes
  // west, its old rt would go to options, where an axis is not allowed, so slot 1 is just emptied.
  // back remains there, so the edit is not refused.
  map.pads[index_of(WscButton::options)][1] = Binding::button(kPadWest);
  EXPECT_EQ(map.assign(WscButton::fast_forward, 0, Binding::button(kPadWest), &refused),
            index_of(WscButton::options));
  EXPECT_EQ(pads_of(map, WscButton::options), "back|");
  EXPECT_EQ(pads_of(map, WscButton::fast_forward), "west|");

  // A binding found on two other buttons: the first takes the old one, the second loses it.
  map = InputMap::defaults();
  map.keys[index_of(WscButton::encounters)][1] = Binding::key(16);  // M, also on minimap
  // encounters comes first and gets y1's old W. minimap gets nothing, and yet it is minimap's
  // index that is returned, the last button found with the key.
  EXPECT_EQ(map.assign(WscButton::y1, 0, Binding::key(16), &refused), index_of(WscButton::minimap));
  EXPECT_EQ(keys_of(map, WscButton::encounters), "C|W");
  EXPECT_EQ(keys_of(map, WscButton::minimap), "|");
}

TEST(InputMapEdit, RefusedEditsLeaveTheMapAsItWas) {
  const InputMap defaults = InputMap::defaults();
  // Compares both slots of every button on both devices, so a refused edit that had already
  // changed another button would show.
  auto expect_unchanged = [&defaults](const InputMap& map, const char* what) {
    for (int i = 0; i < kWscButtonCount; ++i) {
      EXPECT_EQ(ids(map.keys[i]), ids(defaults.keys[i]))
          << what << ": " << wsc_button_id(wsc_button(i));
      EXPECT_EQ(ids(map.pads[i]), ids(defaults.pads[i]))
          << what << ": " << wsc_button_id(wsc_button(i));
    }
  };
  InputMap map = defaults;
  bool refused = false;
  EXPECT_EQ(map.assign(WscButton::options, 0, Binding::axis(5, +1), &refused), kWscButtonCount);
  EXPECT_TRUE(refused);
  expect_unchanged(map, "rt to options");

  refused = false;
  map.assign(WscButton::a, 2, Binding::key(4), &refused);
  EXPECT_TRUE(refused);
  refused = false;
  map.assign(WscButton::a, 0, Binding::none(), &refused);
  EXPECT_TRUE(refused);
  expect_unchanged(map, "bad slot or none");

  // The last menu-capable binding of the confirm role cannot be overwritten by an axis.
  refused = false;
  // Left stick left would push south out of a and leave confirm with no menu button. x4, which has
  // that stick direction by default, must keep it too.
  EXPECT_EQ(map.assign(WscButton::a, 0, Binding::axis(0, -1), &refused), kWscButtonCount);
  EXPECT_TRUE(refused);
  expect_unchanged(map, "axis over confirm");

  // Taking Escape and F1 away from options by assigning them elsewhere: the second is refused.
  EXPECT_EQ(map.assign(WscButton::minimap, 0, Binding::key(41), &refused),
            index_of(WscButton::options));
  EXPECT_FALSE(refused);
  EXPECT_EQ(keys_of(map, WscButton::options), "M|F1") << "options took M in exchange";
  map = defaults;
  // options is down to Escape and minimap has nothing to give back, so this time the move would
  // leave options empty. Above, M came back in exchange and the move was allowed.
  map.keys[index_of(WscButton::options)] = {Binding::key(41), Binding::none()};
  map.keys[index_of(WscButton::minimap)] = {Binding::none(), Binding::none()};
  refused = false;
  map.assign(WscButton::minimap, 0, Binding::key(41), &refused);
  EXPECT_TRUE(refused) << "options would be left without a key";
  EXPECT_EQ(keys_of(map, WscButton::options), "Escape|");

  // Clearing.
  map = defaults;
  // These calls work on one map in turn. Escape goes first, which makes F1 the last key; F1 stays
  // in slot 1, as the slots do not move up.
  EXPECT_TRUE(map.clear(WscButton::options, false, 0));
  EXPECT_FALSE(map.clear(WscButton::options, false, 1)) << "the last key of options";
  EXPECT_EQ(keys_of(map, WscButton::options), "|F1");
  EXPECT_FALSE(map.clear(WscButton::a, true, 0)) << "the only confirm button";
  EXPECT_FALSE(map.clear(WscButton::options, true, 0)) << "the only options button";
  EXPECT_FALSE(map.clear(WscButton::a, false, 2));
  EXPECT_TRUE(map.clear(WscButton::a, false, 0)) << "keyboard A may go";
  EXPECT_TRUE(map.clear(WscButton::start, true, 0));
  EXPECT_EQ(pads_of(map, WscButton::a), "south|");
}

TEST(InputMapEdit, ARoleThatWasEmptyMayStayEmpty) {
  InputMap map = InputMap::defaults();
  // The d-pad cannot confirm, so a has no menu button to lose and the edits below are allowed.
  map.pads[index_of(WscButton::a)] = {Binding::button(kPadDpadUp), Binding::none()};
  const InputMap before = map;
  EXPECT_TRUE(map.clear(WscButton::a, true, 0));
  // Called on the edited map with the earlier one as argument: it fails when a role had a menu
  // button before and has none now.
  EXPECT_TRUE(map.menu_edit_valid(before));
  bool refused = true;
  map.assign(WscButton::a, 1, Binding::axis(4, +1), &refused);
  EXPECT_FALSE(refused);
  // Going from the defaults to this map would lose south, so this direction is invalid.
  EXPECT_FALSE(before.menu_edit_valid(InputMap::defaults()));
}

TEST(InputMapEdit, ResetPutsOneDeviceBack) {
  Registry registry("[input]\nswap_ab = true\n");
  InputMap map = registry.load().first;
  map.assign(WscButton::a, 0, Binding::key(29));
  map.assign(WscButton::minimap, 0, Binding::button(kPadWest));
  // The argument picks the device to put back, true for the gamepad; the pointer to the swap
  // setting is not part of the reset.
  map.reset(true);
  EXPECT_EQ(pads_of(map, WscButton::minimap), "rstick|");
  EXPECT_EQ(keys_of(map, WscButton::a), "Z|") << "the keyboard is left alone";
  EXPECT_EQ(map.swap_ab, registry.swap_ab);
  map.reset(false);
  EXPECT_EQ(keys_of(map, WscButton::a), "X|");
}

TEST(InputMapStore, WritesOnlyWhatDiffersFromTheDefaults) {
  Registry registry;
  // Fills in both devices for the 17 buttons, 34 settings, so that store has something to erase; a
  // default map must leave none behind.
  for (int i = 0; i < kWscButtonCount; ++i) {
    registry.config.set_raw(binding_key(wsc_button(i), false), "[\"Q\"]");
    registry.config.set_raw(binding_key(wsc_button(i), true), "[\"west\"]");
  }
  InputMap::defaults().store(registry.config);
  EXPECT_TRUE(registry.config.raw_entries.empty()) << "all 34 raw settings erased";

  InputMap map = InputMap::defaults();
  // The same two keys as the default but in the other order, which counts as a difference and is
  // written.
  map.keys[index_of(WscButton::options)] = {Binding::key(58), Binding::key(41)};
  // The empty first name is written out so that N returns to slot 1 on load.
  map.keys[index_of(WscButton::minimap)] = {Binding::none(), Binding::key(17)};
  // Two empty slots are written as an empty list; with no entry at all, the default C would come
  // back on load.
  map.keys[index_of(WscButton::encounters)] = {};
  map.pads[index_of(WscButton::fast_forward)] = {Binding::axis(4, +1), Binding::button(kPadWest)};
  map.store(registry.config);
  EXPECT_EQ(registry.config.raw("keyboard.options"), "[\"F1\", \"Escape\"]");
  EXPECT_EQ(registry.config.raw("keyboard.minimap"), "[\"\", \"N\"]");
  EXPECT_EQ(registry.config.raw("keyboard.encounters"), "[]");
  EXPECT_EQ(registry.config.raw("gamepad.fast_forward"), "[\"lt\", \"west\"]");
  EXPECT_EQ(registry.config.raw_entries.size(), 4u);
}

TEST(InputMapStore, RoundTripsThroughTheSettingsFile) {
  test::TempDir dir;
  const std::string path = (dir / "tamrok.toml").string();

  Registry written;
  written.config.set(*written.swap_ab, 1);
  InputMap map = written.load().first;
  map.assign(WscButton::a, 0, Binding::key(29));             // exchange with b
  map.assign(WscButton::minimap, 1, Binding::key(226));      // Left Alt
  map.assign(WscButton::fidelity_up, 0, Binding::key(300));  // no SDL name
  map.clear(WscButton::encounters, false, 0);
  map.assign(WscButton::fast_forward, 1, Binding::button(kPadWest));
  map.assign(WscButton::y1, 0, Binding::axis(4, +1));
  map.assign(WscButton::start, 0, Binding::button(kPadSouth));  // a takes start's old start
  map.store(written.config);
  std::string error;
  ASSERT_TRUE(written.config.save(path, &error)) << error;

  Registry read;
  Strings file_warnings;
  ASSERT_TRUE(read.config.load(path, &file_warnings));
  EXPECT_EQ(file_warnings, Strings{});
  const auto [loaded, warnings] = read.load();
  // No message means that the stored lists hold no key twice: a is written with Z and b with X,
  // because both differ from the defaults after the exchange.
  EXPECT_EQ(warnings, Strings{});
  EXPECT_TRUE(loaded.swapped());
  for (int i = 0; i < kWscButtonCount; ++i) {
    EXPECT_EQ(ids(loaded.keys[i]), ids(map.keys[i])) << "keyboard." << wsc_button_id(wsc_button(i));
    EXPECT_EQ(ids(loaded.pads[i]), ids(map.pads[i])) << "gamepad." << wsc_button_id(wsc_button(i));
  }
  EXPECT_EQ(keys_of(loaded, WscButton::fidelity_up), "scancode_300|");
  EXPECT_EQ(pads_of(loaded, WscButton::a), "start|");
  // With swap on, confirm is b's east and back is a's start.
  EXPECT_EQ(ids(loaded.menu_slots(WscButton::a)), "east|");
  EXPECT_EQ(ids(loaded.menu_slots(WscButton::b)), "start|");
}

}  // namespace
}  // namespace tamrok::ui
