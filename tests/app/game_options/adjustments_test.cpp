// The autosave, the game adjustments, the title-menu trim, the battle tracker and the shell's
// aggregate of them: hooks emitted with synthetic arguments, answers and stored state out.

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "app/game_options/autosave.h"
#include "app/game_options/battle_span.h"
#include "app/game_options/game_config.h"
#include "app/game_options/game_options.h"
#include "core/config.h"
#include "core/settings.h"
#include "game/runtime/session.h"
#include "support/cartridge_image.h"

namespace tamrok::game {
namespace {

using hooks::Args;
using hooks::Event;
using hooks::Value;
using hooks::VB;

// Tests hooks without running the game: a test writes RAM and session state, emits an event or
// asks a hook, and looks at the answer or the stored state. The autosave tests compare slot 9 with
// the RAM pattern laid down by the constructor.
class AdjustmentsTest : public ::testing::Test {
 protected:
  AdjustmentsTest() : wsc_(test::CartridgeImage().bytes(), 0) {
    wsc_.ports[0x60] = 0x80;  // colour mode, as the game runs: RAM above 0x4000 is there
    // A recognisable game state: every byte of it differs from its neighbours.
    for (std::size_t i = 0; i < kSavePayloadBytes; ++i) {
      // Neighbours differ by 7 modulo 256, and 7 is odd, so the pattern 3, 10, 17 and so on
      // repeats only after 256 bytes. A copy shifted by a few bytes would not match.
      wsc_.ram[kRamGameState + i] = static_cast<std::uint8_t>(i * 7 + 3);
    }
  }

  Session& session() { return Session::of(wsc_); }
  SaveSlots& slots() { return session().save_slots; }
  std::vector<std::uint8_t> autosave_payload() { return slots().payload(SaveSlots::kAutosaveSlot); }
  // The map number goes into RAM before the event, because the event itself is emitted without one
  // and the autosave has to find it in the machine.
  void field_action_on_map(std::uint8_t map) {
    wsc_.ram[kRamMapNumber] = map;
    Machine m = Machine::of(wsc_);
    hooks::emit(Event::field_action, m);
  }
  // Forgets what the autosave stored so far.
  void clear_autosave() {
    // Clears the stored record and the dirty bits but not what the Autosave object remembers, so
    // another step on the same map still stores nothing.
    slots().records[SaveSlots::kAutosaveSlot].clear();
    slots().dirty_mask = 0;
  }
  // Here input is the game's own answer and args are the values it passes along; the result is the
  // answer after the subscribed hooks have been asked.
  bool should(VB veto, bool input, Args args = {}) {
    Machine m = Machine::of(wsc_);
    return hooks::should(veto, m, input, args);
  }

  emu::Wsc wsc_;
};

TEST_F(AdjustmentsTest, AutosaveStoresTheGameStateIntoSlot9WhenTheMapChanges) {
  slots().host_store = true;
  slots().last_slot = 1;
  session().player_names.names = {"Rook", "Ilse", "Mab", "Tor"};
  Autosave autosave;
  autosave.set(session(), true);
  EXPECT_TRUE(slots().autosave_enabled) << "the save lists show the autosave row";

  field_action_on_map(12);
  const std::vector<std::uint8_t> saved = autosave_payload();
  ASSERT_EQ(saved.size(), kSavePayloadBytes) << "the first step stores";
  for (std::size_t i = 0; i < kSavePayloadBytes; ++i) {
    // The record carries the save marker whatever RAM held there.
    const std::uint8_t ram = i == kSaveMarkerAt       ? kSaveMarker0
                             : i == kSaveMarkerAt + 1 ? kSaveMarker1
                                                      : wsc_.ram[kRamGameState + i];
    ASSERT_EQ(saved[i], ram) << "state byte at RAM " << std::hex << kRamGameState + i;
  }
  EXPECT_EQ(slots().names(SaveSlots::kAutosaveSlot)[1], "Ilse");
  EXPECT_EQ(slots().dirty_mask, 1u << 9) << "slot 9 waits for the save store's writer";
  EXPECT_EQ(slots().last_slot, 1) << "the game's last used slot is not changed";

  // Within one map nothing more is stored; walking away and back stores twice.
  const std::uint8_t maps[] = {12, 12, 40, 40, 12};
  // Counted from the save on map 12 above: the first two steps stay on 12 and store nothing, 40
  // stores, the second 40 does not, and going back to 12 stores again.
  const bool stores[] = {false, false, true, false, true};
  for (int i = 0; i < 5; ++i) {
    clear_autosave();
    field_action_on_map(maps[i]);
    EXPECT_EQ(!autosave_payload().empty(), stores[i])
        << "field step " << i + 1 << " on map " << int{maps[i]};
  }
}

TEST_F(AdjustmentsTest, AutosaveStoresNothingWithoutTheHostSaveStore) {
  Autosave autosave;
  autosave.set(session(), true);
  field_action_on_map(12);
  EXPECT_TRUE(autosave_payload().empty());
  EXPECT_EQ(slots().dirty_mask, 0u);
}

TEST_F(AdjustmentsTest, AutosaveSwitchedOffAndOnAgainStoresAtTheNextStep) {
  slots().host_store = true;
  Autosave autosave;
  autosave.set(session(), true);
  field_action_on_map(12);
  autosave.set(session(), false);
  EXPECT_FALSE(slots().autosave_enabled);
  // With the subscription gone, the step on map 40 below does not reach the autosave.
  EXPECT_FALSE(autosave.subscription.active());
  clear_autosave();
  field_action_on_map(40);
  EXPECT_TRUE(autosave_payload().empty()) << "switched off: a map change stores nothing";

  autosave.set(session(), true);
  field_action_on_map(40);
  EXPECT_FALSE(autosave_payload().empty()) << "switched on again: the same map stores";
}

TEST_F(AdjustmentsTest, TheAdjustmentsAnswerTheConfigCategoryTheTransferArrowAndTheWalkSpeed) {
  GameConfig config;
  config.set(session(), true);
  EXPECT_FALSE(should(VB::party_menu_extra_category, true)) << "no config category";
  EXPECT_TRUE(should(VB::equipment_transfer_arrow, false)) << "the arrow is cleared";

  struct Case {
    std::uint8_t map;
    std::uint8_t walk_toggle;  // RAM 0xD59C
    int arg;                   // RAM 0xD0D6 as the game passes it
    bool incoming;
    bool expected;
  };
  // With arg 0, maps such as 88 and 199 force true, while maps 5 and 123 keep the game's answer.
  // With arg 1, maps 102 and 199 are true even with the toggle at 0; on map 5 the toggle decides,
  // so toggle 0 turns the game's true into false. With arg 2 the game's answer stands, even on map
  // 88.
  const Case cases[] = {
      {5, 0, 0, false, false},  {5, 0, 0, true, true},     {88, 0, 0, false, true},
      {199, 0, 0, false, true}, {24, 0, 0, false, true},   {122, 0, 0, false, true},
      {136, 0, 0, false, true}, {102, 0, 1, false, true},  {5, 1, 1, false, true},
      {5, 0, 1, true, false},   {199, 0, 1, false, true},  {88, 0, 2, false, false},
      {88, 0, 2, true, true},   {123, 0, 0, false, false},
  };
  for (const Case& c : cases) {
    // The hook takes the map and the toggle from RAM, so both are written before it is asked; arg
    // travels in the call.
    wsc_.ram[kRamMapNumber] = c.map;
    wsc_.ram[kRamWalkToggle] = c.walk_toggle;
    EXPECT_EQ(should(VB::player_scroll, c.incoming, {c.arg, 0, 0}), c.expected)
        << "map " << int{c.map} << ", toggle " << int{c.walk_toggle} << ", arg " << c.arg
        << ", game's answer " << c.incoming;
  }

  config.set(session(), false);
  EXPECT_TRUE(should(VB::party_menu_extra_category, true)) << "the game's own answers are back";
  EXPECT_FALSE(should(VB::equipment_transfer_arrow, false));
  // Map 88 with arg 0 answered true while the adjustments were on; now the game's false comes
  // through.
  wsc_.ram[kRamMapNumber] = 88;
  EXPECT_FALSE(should(VB::player_scroll, false, {0, 0, 0}));
}

TEST_F(AdjustmentsTest, TheTitleMenuOffersNewGameAndContinueOnly) {
  hooks::Subscription trim = hide_rivirudoz(session());
  Machine m = Machine::of(wsc_);
  EXPECT_EQ(hooks::filter(Value::title_menu_entries, m, 3), 2);
  // A menu with one entry keeps it, so the hook does not simply subtract one.
  EXPECT_EQ(hooks::filter(Value::title_menu_entries, m, 1), 1);
}

TEST_F(AdjustmentsTest, TheBattleSpanFollowsTheBattleAndEndsWithAGameReset) {
  app::BattleSpan span;
  span.install(wsc_);
  Machine m = Machine::of(wsc_);
  EXPECT_FALSE(span.active(wsc_));
  hooks::emit(Event::battle_start, m);
  EXPECT_TRUE(span.active(wsc_));
  hooks::emit(Event::battle_end, m);
  EXPECT_FALSE(span.active(wsc_));

  hooks::emit(Event::battle_start, m);
  session().new_generation();  // the game restarted during the battle
  // No battle_end was emitted, so the new session generation alone has to end the span. Once
  // active() has answered, running is cleared too.
  EXPECT_FALSE(span.active(wsc_)) << "battle speed must not outlive a reset";
  EXPECT_FALSE(span.running);
}

TEST_F(AdjustmentsTest, AReplayedMovieRunsWithoutAutosaveAndAdjustmentsButWithTheModifiers) {
  Config config;
  Settings settings;
  settings.register_all(config, false);
  // Gold setting 1 doubles battle gold, which is why 50 becomes 100 below.
  config.set(*settings.gold, 1);
  slots().host_store = true;
  app::GameOptions options;
  options.install(wsc_);
  Machine m = Machine::of(wsc_);
  // The title menu is already trimmed after install(), before the first refresh.
  EXPECT_EQ(hooks::filter(Value::title_menu_entries, m, 3), 2);

  // False as the third argument holds back the autosave and the adjustments, as for a movie, while
  // the gold modifier is still applied.
  options.refresh(wsc_, settings, false);
  field_action_on_map(12);
  EXPECT_TRUE(autosave_payload().empty()) << "no autosave while a movie plays";
  EXPECT_TRUE(should(VB::party_menu_extra_category, true)) << "the game's config category";
  EXPECT_EQ(hooks::filter(Value::battle_gold, m, 50), 100) << "modifiers apply to movies too";

  options.refresh(wsc_, settings, true);
  // The same map as before, yet it stores, because the earlier step came while the autosave was
  // off.
  field_action_on_map(12);
  EXPECT_FALSE(autosave_payload().empty());
  EXPECT_FALSE(should(VB::party_menu_extra_category, true));
}

TEST(GameOptions, RefreshWithoutASessionMakesNone) {
  emu::Wsc wsc(test::CartridgeImage().bytes(), 0);
  Config config;
  Settings settings;
  settings.register_all(config, false);
  app::GameOptions options;
  options.refresh(wsc, settings, true);
  // find() looks the session up without making one, so null shows that refresh() did not create it
  // either.
  EXPECT_EQ(Session::find(wsc), nullptr);
}

}  // namespace
}  // namespace tamrok::game
