/*
 * Drives the overlay with scripted presses and checks how its cursor, edits and confirmations
 * behave. Each press is one menu frame, which moves through the page list or a page's rows, or
 * edits the selected row. Results are read from view(), from the settings and bindings, and from
 * the counters the fixture keeps. show() only places the cursor, so set_open() is called
 * separately. A pending choice, a capture or a waiting confirmation lasts from frame to frame, so
 * the order of the presses matters.
 */
#include <gtest/gtest.h>

#include "overlay_fixture.h"

namespace tamrok::test {
namespace {

using ui::Binding;
using ui::WscButton;

// Zero-based positions in the overlay's page list, as show() and view().page count them.
constexpr int kKeyboardPage = 2;
constexpr int kGamepadPage = 3;

TEST_F(OverlayTest, WalksEveryPageAndBackOut) {
  init_overlay();
  overlay.set_open(true);
  EXPECT_TRUE(input->menu_open);
  const std::vector<std::string> names = {"Video",    "Audio",  "Keyboard", "Gamepad",
                                          "Gameplay", "Cheats", "System"};
  // Each pass enters the rows, wraps up and down again, and leaves; seven downs bring the page
  // list back to Video.
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(page_name(), names[i]);
    press("right");  // into the rows, at the first selectable one
    ASSERT_TRUE(overlay.view().in_rows) << names[i];
    const std::string first = row_label();
    EXPECT_FALSE(first.empty()) << names[i] << " selected a header";
    press("up");  // wraps to the last selectable row
    press("down");
    EXPECT_EQ(row_label(), first) << names[i];
    press("back");
    EXPECT_FALSE(overlay.view().in_rows);
    press("down");
  }
  EXPECT_EQ(page_name(), "Video") << "the page list wraps";
  press("prev");
  EXPECT_EQ(page_name(), "System");
  // Back closes the overlay from the page list, while inside the rows it only returned to the
  // list.
  press("back");
  EXPECT_FALSE(overlay.is_open());
  EXPECT_FALSE(input->menu_open);
  EXPECT_EQ(closes, 1);
}

TEST_F(OverlayTest, ChoicesArePendingUntilConfirmed) {
  init_overlay();
  overlay.set_open(true);
  // Fullscreen: On then Off; the value is Off.
  ASSERT_TRUE(overlay.show("video", 1));
  press("right");
  EXPECT_EQ(overlay.view().pending_row, -1) << "Off is already the last choice";
  press("left");
  EXPECT_EQ(overlay.view().pending_row, 1);
  // This is the value to be stored, not the position in the list: On is listed first but stands
  // for 1.
  EXPECT_EQ(overlay.view().pending_value, 1);
  EXPECT_EQ(cvar("video.fullscreen").value, 0) << "a pending choice is not applied";
  press("back");
  EXPECT_EQ(overlay.view().pending_row, -1);
  EXPECT_TRUE(overlay.view().in_rows) << "back first cancels the pending choice";
  EXPECT_EQ(cvar("video.fullscreen").value, 0);
  press("left");
  press("confirm");
  EXPECT_EQ(cvar("video.fullscreen").value, 1);
  // One entry only: the choice cancelled with back was not announced.
  EXPECT_EQ(changed, std::vector<std::string>{"video.fullscreen"});
  // Confirm with nothing pending steps to the next choice, wrapping.
  press("confirm");
  EXPECT_EQ(cvar("video.fullscreen").value, 0);

  // Field Zoom: 100, 125, 150 (from 125).
  ASSERT_TRUE(overlay.show("Video", 7));
  // Left and right stop at the ends instead of wrapping: 125 goes to 150 and stays, then to 125,
  // 100 and 100 again.
  press("right");
  press("right");
  EXPECT_EQ(overlay.view().pending_value, 150);
  press("left");
  press("left");
  press("left");
  EXPECT_EQ(overlay.view().pending_value, 100);
  press("confirm");
  EXPECT_EQ(cvar("enhanced.field_zoom").value, 100);
}

TEST_F(OverlayTest, NumbersChangeAtOnceWithinTheirRange) {
  init_overlay();
  overlay.set_open(true);
  ASSERT_TRUE(overlay.show("Audio", 1));
  ASSERT_EQ(row_label(), "Master Volume");
  press("right");
  EXPECT_EQ(cvar("audio.master_volume").value, 100);
  EXPECT_TRUE(changed.empty()) << "nothing changed at the top";
  press("left");
  EXPECT_EQ(cvar("audio.master_volume").value, 90);
  EXPECT_EQ(overlay.view().pending_row, -1);
  EXPECT_EQ(changed, std::vector<std::string>{"audio.master_volume"});
  // Steps of 10 from 90 reach 0 after nine presses; the other three must not go below it.
  for (int i = 0; i < 12; ++i) press("left");
  EXPECT_EQ(cvar("audio.master_volume").value, 0);
  // An override from the command line gives way to the player's choice.
  config.override_session(cvar("audio.master_volume"), 50);
  // The step starts from the overriding 50, not from the stored 0, and the new value is stored as
  // the override ends.
  press("right");
  EXPECT_EQ(cvar("audio.master_volume").current(), 60);
  EXPECT_FALSE(cvar("audio.master_volume").session_override);
}

TEST_F(OverlayTest, CapturesBindingsAndReportsTheSwap) {
  init_overlay();
  overlay.set_open(true);
  ASSERT_TRUE(overlay.show("Keyboard", 1));
  ASSERT_EQ(row_label(), "A");
  press("confirm");
  ASSERT_TRUE(overlay.view().capturing);
  EXPECT_EQ(input->capture, ui::Input::kKeyCapture);
  press("down");  // navigation is off while capturing
  EXPECT_EQ(row_label(), "A");
  // Plays the part of the input layer delivering a key; the overlay picks the result up in its
  // next frame.
  input->end_capture(Binding::key(SDL_SCANCODE_Z), false);  // B's key
  press("down");  // the frame that ends the capture does not also move
  EXPECT_FALSE(overlay.view().capturing);
  EXPECT_EQ(row_label(), "A");
  const int a = ui::index_of(WscButton::a);
  const int b = ui::index_of(WscButton::b);
  // A takes Z from B and hands over its own X, so the key is not shared and B is not left without
  // one.
  EXPECT_EQ(bindings.keys[a][0], Binding::key(SDL_SCANCODE_Z));
  EXPECT_EQ(bindings.keys[b][0], Binding::key(SDL_SCANCODE_X)) << "the keys trade places";
  EXPECT_EQ(overlay.notice(), "Swapped with B");
  EXPECT_TRUE(config.raw("keyboard.a").has_value()) << "the change reaches the settings";

  // The second slot, then a key from a gamepad page's capture is not taken.
  press("right");
  EXPECT_EQ(overlay.view().column, 1);
  press("confirm");
  input->end_capture(Binding::button(ui::kPadSouth), false);
  press("down");
  EXPECT_FALSE(overlay.view().capturing);
  // A pad button cannot go into a keyboard slot, so the capture ends with the slot still empty.
  EXPECT_TRUE(bindings.keys[a][1].is_none());
}

TEST_F(OverlayTest, CaptureEndsOnOptionsOrAfterFiveSeconds) {
  init_overlay();
  overlay.set_open(true);
  ASSERT_TRUE(overlay.show("Keyboard", 2));
  // A copy, since the overlay edits the fixture's bindings in place.
  const ui::InputMap before = bindings;
  press("confirm");
  // The player cancelled this capture, so there is no notice, unlike after the timeout below.
  input->end_capture(std::nullopt, true);  // the Options button
  press("down");
  EXPECT_FALSE(overlay.view().capturing);
  EXPECT_EQ(overlay.notice(), "");
  EXPECT_EQ(bindings.keys, before.keys);

  press("confirm");
  ASSERT_TRUE(overlay.view().capturing);
  // The waits add up to 4.9 and then 5.1 seconds, one on each side of the limit.
  idle(4.9f);
  EXPECT_TRUE(overlay.view().capturing);
  idle(0.2f);
  EXPECT_FALSE(overlay.view().capturing);
  EXPECT_EQ(input->capture, ui::Input::kNoCapture);
  EXPECT_EQ(overlay.notice(), "Nothing pressed; binding unchanged");
  EXPECT_EQ(bindings.keys, before.keys);
}

TEST_F(OverlayTest, ClearKeepsOneOptionsKey) {
  init_overlay();
  overlay.set_open(true);
  ASSERT_TRUE(overlay.show("Keyboard", 12));
  ASSERT_EQ(row_label(), "Options");
  const int options = ui::index_of(WscButton::options);
  press("right");
  // The second slot may be emptied because the first still holds a key; the same press on the
  // first is then refused, as it would leave Options with none.
  press("clear");
  EXPECT_TRUE(bindings.keys[options][1].is_none());
  EXPECT_EQ(overlay.notice(), "");
  press("left");
  press("clear");
  EXPECT_FALSE(bindings.keys[options][0].is_none()) << "the last Options key was cleared";
  EXPECT_EQ(overlay.notice(), "Options must keep one key");
}

TEST_F(OverlayTest, ActionsNeedASecondConfirm) {
  init_overlay();
  overlay.set_open(true);
  ASSERT_TRUE(overlay.show("System", 2));
  ASSERT_EQ(row_label(), "Reset Game");
  press("confirm");
  // confirm_row names the row waiting for its second press; -1 means that none is.
  EXPECT_EQ(overlay.view().confirm_row, 2);
  EXPECT_EQ(resets, 0);
  press("up");  // moving cancels the waiting confirmation
  press("down");
  EXPECT_EQ(overlay.view().confirm_row, -1);
  press("confirm");
  press("back");  // so does back, and the row list stays
  EXPECT_EQ(overlay.view().confirm_row, -1);
  EXPECT_TRUE(overlay.view().in_rows);
  press("confirm");
  press("confirm");
  // Only the last two confirms, with nothing in between, run the action; each of the earlier ones
  // was cancelled.
  EXPECT_EQ(resets, 1);
  EXPECT_FALSE(overlay.is_open());
  EXPECT_EQ(closes, 1);

  overlay.set_open(true);
  ASSERT_TRUE(overlay.show("System", 3));
  press("confirm");
  press("confirm");
  EXPECT_EQ(quits, 1);
  EXPECT_TRUE(overlay.is_open()) << "Quit Game leaves the closing to the host";
}

TEST_F(OverlayTest, ResetsTouchEveryTheSettingsOrTheBindings) {
  init_overlay();
  overlay.set_open(true);
  // The setting and the binding are changed directly, not through the menu, so that each reset has
  // something to undo.
  config.set(cvar("audio.mute"), 1);
  bindings.assign(WscButton::start, 0, Binding::key(SDL_SCANCODE_K));
  ASSERT_TRUE(overlay.show("System", 1));
  press("confirm");
  press("confirm");
  EXPECT_EQ(cvar("audio.mute").value, 0);
  EXPECT_EQ(changed.size(), config.vars.size()) << "every setting is announced";
  EXPECT_EQ(bindings.keys[ui::index_of(WscButton::start)][0], Binding::key(SDL_SCANCODE_K))
      << "settings reset leaves bindings alone";
  ASSERT_TRUE(overlay.show("Keyboard", 19));
  ASSERT_EQ(row_label(), "Reset Bindings");
  press("confirm");
  press("confirm");
  // Start returns from K to its default along with the rest.
  EXPECT_EQ(bindings.keys, ui::InputMap::defaults().keys);
}

TEST_F(OverlayTest, SwappingABReturnsToThePageList) {
  init_overlay();
  overlay.set_open(true);
  ASSERT_TRUE(overlay.show("Gamepad", 0));
  ASSERT_EQ(row_label(), "Swap A/B");
  // On is to the left of Off, so this makes On pending and the confirm turns the swap on.
  press("left");
  press("confirm");
  EXPECT_EQ(cvar("input.swap_ab").value, 1);
  EXPECT_FALSE(overlay.view().in_rows);
  EXPECT_TRUE(bindings.swapped());
}

TEST_F(OverlayTest, ShowFindsPagesByNameOrNumber) {
  init_overlay();
  struct Case {
    std::string name;
    int row;
    bool found;
    int page;
    bool in_rows;
    int selected;
  };
  // The cases run in order on one overlay, so the two failed lookups at the end expect System's
  // row 3 from the case before them. Numbers count from 0, so 7 is past the seven pages; row -1
  // means the page list, and 99 is cut to the last row.
  const Case cases[] = {
      {"gamepad", 0, true, kGamepadPage, true, 0},
      {"3", -1, true, kGamepadPage, false, 0},
      {"KEYBOARD", 0, true, kKeyboardPage, true, 1},  // the column titles cannot hold the cursor
      {"Video", 5, true, 0, true, 6},                 // nor the Enhanced header
      {"System", 99, true, 6, true, 3},
      {"Nowhere", 0, false, 6, true, 3},
      {"7", 0, false, 6, true, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(overlay.show(c.name, c.row), c.found) << c.name;
    EXPECT_EQ(overlay.view().page, c.page) << c.name;
    EXPECT_EQ(overlay.view().in_rows, c.in_rows) << c.name;
    EXPECT_EQ(overlay.view().row, c.selected) << c.name;
  }
  EXPECT_FALSE(overlay.is_open()) << "show never opens the overlay";
}

TEST_F(OverlayTest, TeleportPicksAFloorAndWarps) {
  ui::Overlay::Hooks with = hooks();
  with.warp_to_floor = [this](int floor) { warps.push_back(floor); };
  with.floor_count = [] { return 5; };
  with.current_floor = [] { return 1; };
  init_overlay(std::move(with));
  overlay.set_open(true);
  ASSERT_TRUE(overlay.show("Cheats", 8));
  ASSERT_EQ(row_label(), "Teleport");
  // The presses must end on 3, as 1, 1, 2, 3 does when left stops at the first floor; wrapping to
  // 5 would end on 2.
  press("left");
  press("right");
  press("right");
  // One confirm is enough here, unlike the action rows that ask again.
  press("confirm");
  EXPECT_EQ(warps, std::vector<int>{3});
  EXPECT_FALSE(overlay.is_open());
  EXPECT_EQ(closes, 1);
}

TEST_F(OverlayTest, SettingsWithoutTheirFeatureRefuseEveryEdit) {
  ui::Overlay::Hooks with = hooks();
  // Only audio.mute is reported as not built, so its row is listed but takes no edit.
  with.built = [](const CVar& var) { return var.key != "audio.mute"; };
  init_overlay(std::move(with));
  overlay.set_open(true);
  ASSERT_TRUE(overlay.show("Audio", 4));
  ASSERT_EQ(row_label(), "Mute");
  // On a working row left would make On pending and confirm would step to the next choice; here
  // neither may leave a trace.
  for (const char* action : {"left", "right", "confirm"}) {
    press(action);
    EXPECT_EQ(cvar("audio.mute").value, 0) << action;
    EXPECT_EQ(overlay.view().pending_row, -1) << action;
    EXPECT_FALSE(overlay.notice().empty()) << action << " refused without a word";
  }
  EXPECT_TRUE(changed.empty());
}

}  // namespace
}  // namespace tamrok::test
