// The session: making and finding it, parking and taking back fibers, new generations, the
// transformation prompt, the per-frame scene settings, battle popups, and its end with the
// machine.

#include "game/runtime/session.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/cartridge_image.h"

namespace tamrok::game {
namespace {

using hooks::Args;
using hooks::Event;

// Owns one machine per test and reaches the session through it. The constructor does not make the
// session, so a test can still see the machine without one.
class SessionTest : public ::testing::Test {
 protected:
  SessionTest() : wsc_(std::make_unique<emu::Wsc>(test::CartridgeImage().bytes(), 0)) {}

  emu::Wsc& wsc() { return *wsc_; }
  // Looks the session up on each call, and the first call makes it. It must not be used once the
  // machine is destroyed.
  Session& session() { return Session::of(*wsc_); }

  // A fiber that parks under {cs, sp} the way a call-out does.
  std::unique_ptr<Fiber> parking_fiber(std::uint16_t cs, std::uint16_t sp, bool* unwound) {
    return std::make_unique<Fiber>([cs, sp, unwound] {
      // The destructor runs when the fiber's stack is left, so the flag tells a fiber that was
      // properly unwound from one merely dropped. The flag may be null, and otherwise must outlive
      // the fiber.
      struct Guard {
        bool* flag;
        ~Guard() {
          if (flag != nullptr) *flag = true;
        }
      } guard{unwound};
      // Has to be set before the yield, because continue_fiber files the parked fiber under this
      // {CS, SP}.
      Machine::pending_callout() = {cs, sp};
      Fiber::yield();
    });
  }

  // Held by pointer so that a test can destroy the machine, and its session with it, before the
  // fixture ends.
  std::unique_ptr<emu::Wsc> wsc_;
};

TEST_F(SessionTest, OfMakesTheSessionOnceAndInstallsTheLineZeroCallback) {
  // Looking up must not create: find gives null until Session::of has run.
  EXPECT_EQ(Session::find(wsc()), nullptr);
  EXPECT_FALSE(wsc().line0_callback);
  Session& made = Session::of(wsc());
  EXPECT_EQ(Session::find(wsc()), &made);
  ASSERT_TRUE(wsc().line0_callback);
  bool replaced = false;
  // Puts a marker in place of the session's callback. If the second Session::of installed its own
  // again, calling the callback would leave replaced false.
  wsc().line0_callback = [&](emu::Wsc&) { replaced = true; };
  EXPECT_EQ(&Session::of(wsc()), &made);
  wsc().line0_callback(wsc());
  EXPECT_TRUE(replaced) << "a second Session::of installed the callback again";
}

TEST_F(SessionTest, OnlyTheTopParkedFiberCanBeTakenBack) {
  session().continue_fiber(parking_fiber(0x4000, 0x1FF0, nullptr), 16);  // outer call-out
  session().continue_fiber(parking_fiber(0x4000, 0x1FE0, nullptr), 16);  // inner call-out
  ASSERT_EQ(session().parked.size(), 2u);
  // Only the last fiber parked is compared, and on both CS and SP. A refused request leaves the
  // stack as it was: the same {0x4000, 0x1FF0} succeeds below once the inner fiber is gone.
  EXPECT_EQ(session().take_returned(0x4000, 0x1FF0), nullptr)
      << "the outer fiber's {CS, SP} while the inner one is on top";
  EXPECT_EQ(session().take_returned(0x5000, 0x1FE0), nullptr) << "same SP, other CS";
  EXPECT_NE(session().take_returned(0x4000, 0x1FE0), nullptr);
  EXPECT_NE(session().take_returned(0x4000, 0x1FF0), nullptr);
  EXPECT_TRUE(session().parked.empty());
}

TEST_F(SessionTest, ContinueFiberDestroysParksOrHolds) {
  bool ran = false;
  // First of three outcomes: a body that runs to its end is not kept. One that yields is parked
  // under its {CS, SP}, and one that yields during a prompt goes to held_fiber instead.
  EXPECT_EQ(session().continue_fiber(std::make_unique<Fiber>([&] { ran = true; }), 16), 16);
  EXPECT_TRUE(ran);
  EXPECT_TRUE(session().parked.empty()) << "a finished fiber was parked";

  EXPECT_EQ(session().continue_fiber(parking_fiber(0x4000, 0x1F00, nullptr), 16), 16);
  ASSERT_EQ(session().parked.size(), 1u);
  EXPECT_EQ(session().parked.back().cs, 0x4000);
  EXPECT_EQ(session().parked.back().sp, 0x1F00);

  // Set by hand to stand for an open prompt. The parked count must stay at 1, showing that the
  // held fiber does not join the parked ones.
  session().prompt_active = 1;
  session().continue_fiber(parking_fiber(0x4000, 0x1E00, nullptr), 16);
  EXPECT_NE(session().held_fiber, nullptr) << "a fiber yielding while the prompt is active";
  EXPECT_EQ(session().parked.size(), 1u);
}

TEST_F(SessionTest, NewGenerationUnwindsFibersBeforeTheGenerationAdvances) {
  std::vector<std::uint64_t> generation_at_closing;
  // Records the generation at the moment a scope's closing event fires, which is what reveals the
  // order of steps inside new_generation.
  hooks::Subscription closing = session().registry.subscribe(
      Event::destination_warp,
      [&](Machine&, const Args&) { generation_at_closing.push_back(session().generation); });
  for (int i = 0; i < 2; ++i) {
    session().continue_fiber(std::make_unique<Fiber>([this] {
                               Machine m = Machine::of(wsc());
                               // The scope lives on the fiber's stack, and the fiber is never
                               // resumed, so its closing event can fire only when the fiber is
                               // unwound.
                               hooks::EventScope scope{&m, Event::destination_warp, {0, 0, 0}};
                               Machine::pending_callout() = {0x4000, 0x1F00};
                               Fiber::yield();
                             }),
                             16);
  }
  bool held_unwound = false;
  // From here the test fills the held fiber, the hold on the machine and several per-run fields
  // with non-default values, so that each reset checked below is a real change.
  session().prompt_active = 1;
  session().continue_fiber(parking_fiber(0x4000, 0x1E00, &held_unwound), 16);
  wsc().held = true;
  session().held_machine = &wsc();
  session().player_names.names[2] = "Rin";
  session().enemy_hp_boxes.push_back({.label = "12/40"});
  session().field_menu_rebuild = 1;
  session().esper_kept = 1;

  // Two parked fibers must record 0 twice, and only then may the counter become 1. Advancing it
  // first would record {1, 1}, and closing hooks would see a generation their fibers did not
  // belong to.
  session().new_generation();
  EXPECT_EQ(generation_at_closing, (std::vector<std::uint64_t>{0, 0}))
      << "closing hooks of the parked fibers fire before the generation changes";
  EXPECT_EQ(session().generation, 1u);
  EXPECT_TRUE(session().parked.empty());
  EXPECT_TRUE(held_unwound);
  EXPECT_EQ(session().held_fiber, nullptr);
  EXPECT_FALSE(wsc().held);
  EXPECT_EQ(session().held_machine, nullptr);
  EXPECT_EQ(session().prompt_active, 0);
  EXPECT_EQ(session().field_menu_rebuild, 0);
  EXPECT_EQ(session().esper_kept, 0);
  EXPECT_TRUE(session().player_names.names[2].empty());
  EXPECT_TRUE(session().enemy_hp_boxes.empty());
}

TEST_F(SessionTest, DestroyingTheMachineUnwindsParkedFibersThroughTheSession) {
  std::vector<Args> seen;
  // The subscriber writes only to a local, since session() cannot be called while the machine is
  // going away.
  hooks::Subscription closing = session().registry.subscribe(
      Event::audio_context, [&](Machine&, const Args& a) { seen.push_back(a); });
  session().continue_fiber(std::make_unique<Fiber>([this] {
                             Machine m = Machine::of(wsc());
                             hooks::EventScope scope{&m, Event::audio_context, {0, 0, 7}};
                             Machine::pending_callout() = {0x4000, 0x1F00};
                             Fiber::yield();
                           }),
                           16);
  // The session has to unwind its fibers while its registry can still deliver events; otherwise
  // the closing event, with 7 as its third argument, would be lost.
  wsc_.reset();
  ASSERT_EQ(seen.size(), 1u) << "the parked fiber's scope did not reach its subscriber";
  EXPECT_EQ(seen[0].c, 7);
}

// The prompt, driven the way the battle routine and the shell drive it.
class PromptTest : public SessionTest {
 protected:
  // Asks the question inside a fiber, because allow_esper_change yields until there is an answer.
  // The assignment to answer_ therefore happens only when esper_input lets the fiber finish.
  void open_prompt() {
    session().confirm_esper_change = 1;
    session().continue_fiber(std::make_unique<Fiber>([this] {
                               Machine m = Machine::of(wsc());
                               answer_ = session().allow_esper_change(m, 2, 40, 41) ? 1 : 0;
                             }),
                             16);
  }
  // Feeds buttons for `frames` host frames.
  void feed(std::uint16_t buttons, int frames = 1) {
    for (int i = 0; i < frames; ++i) session().esper_input(wsc(), buttons);
  }

  // -1 until the first answer, then 1 for yes and 0 for no. open_prompt does not reset it, so a
  // second prompt starts with the previous answer still here.
  int answer_ = -1;
};

TEST_F(PromptTest, WithoutConfirmationTheChangeIsAllowedAtOnce) {
  Machine m = Machine::of(wsc());
  // Called outside any fiber, which works because nothing asks for confirmation here and the call
  // returns without yielding.
  EXPECT_TRUE(session().allow_esper_change(m, 0, 0, 0));
  EXPECT_FALSE(wsc().held);
}

TEST_F(PromptTest, TheButtonsCountOnlyAfterTheDelayAndOnceReleased) {
  open_prompt();
  EXPECT_TRUE(wsc().held);
  EXPECT_NE(session().held_fiber, nullptr);
  EXPECT_EQ(session().prompt_values, (std::array<std::int32_t, 3>{2, 40, 41}));
  // A is down for the whole delay and five frames more without answering: a button already down
  // when the delay ends has to be released before it counts.
  feed(emu::Wsc::kKeyA, Session::kPromptDelay);
  EXPECT_EQ(answer_, -1) << "A during the 38 delay frames answered";
  feed(emu::Wsc::kKeyA, 5);
  EXPECT_EQ(answer_, -1) << "A held since the delay counts as a new press";
  feed(0);
  // The choice goes from yes to no with X2, back to yes with X4 and to no with X1, so A then gives
  // 0. The empty frames between directions make each a new press; A needs none after X1, being a
  // different button.
  feed(emu::Wsc::kKeyX2);  // a direction toggles the choice to no
  feed(0);
  feed(emu::Wsc::kKeyX4);  // and back to yes
  feed(0);
  feed(emu::Wsc::kKeyX1);  // no
  feed(emu::Wsc::kKeyA);
  EXPECT_EQ(answer_, 0) << "A answers the highlighted choice";
  EXPECT_FALSE(wsc().held);
  EXPECT_EQ(session().held_fiber, nullptr);
  EXPECT_EQ(session().prompt_active, 0);
}

TEST_F(PromptTest, BAnswersNoWhateverTheChoice) {
  open_prompt();
  feed(0, Session::kPromptDelay);
  // The choice is still at yes here, so the 0 comes from B itself.
  feed(emu::Wsc::kKeyB);
  EXPECT_EQ(answer_, 0);
  open_prompt();
  feed(0, Session::kPromptDelay);
  feed(emu::Wsc::kKeyA);
  // The 1 also replaces the 0 left by the first prompt, so it shows that the second prompt was
  // really answered.
  EXPECT_EQ(answer_, 1) << "the choice starts at yes";
}

TEST_F(PromptTest, InputWithoutAPromptDoesNothing) {
  feed(emu::Wsc::kKeyA, 3);
  EXPECT_EQ(session().prompt_active, 0);
  EXPECT_EQ(session().prompt_choice, 1);
}

TEST_F(SessionTest, SceneSettingsAskTheScreensEveryFrame) {
  int asked = 0;
  hooks::Subscription screen =
      session().registry.subscribe(Event::scene_settings, [&](Machine&, const Args&) {
        ++asked;
        // Requests last for one frame: they are cleared, the event lets the screens set them
        // again, and the underlay is then chosen from the result. The dialogue request made before
        // the call is therefore lost.
        EXPECT_EQ(session().underlay_battle, 0) << "requests were not reset before the event";
        session().underlay_battle = 1;
      });
  session().underlay_dialogue = 1;
  const UnderlaySettings chosen = session().apply_scene_settings(wsc());
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(session().underlay_dialogue, 0);
  // Only the battle request is left, which is the "C0: no host screen" case of the underlay table.
  // Had the old dialogue request survived, tile_palettes would be 0x8000 instead of 0.
  EXPECT_EQ(chosen.skip_palettes, 0xFF80) << "the battle request made during event 38 counts";
  EXPECT_EQ(wsc().underlay_skip_palettes, 0xFF80) << "the settings were not stored";
  EXPECT_EQ(wsc().underlay_tile_threshold, 0x00C0);
  EXPECT_EQ(wsc().underlay_keep_npcs, 0);
  EXPECT_EQ(session().second_machine, nullptr) << "a second machine without layer capture";
  const std::map<int, std::uint64_t> words = {{1, 0x0004000300020001}};
  session().raster_world_words = words;

  // The line-0 callback runs it once per frame (the CPU idles: halted, interrupts off).
  wsc().cpu.halted = true;
  wsc().cpu.set_flag(emu::V30MZ::kIF, false);
  wsc().run_frame();  // the first frame after power-on starts at line 127 and ends at 145
  // Cleared because the direct call above already counted once; the three frames that follow must
  // each ask exactly once.
  asked = 0;
  for (int i = 0; i < 3; ++i) wsc().run_frame();
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(session().raster_world_words, words) << "changed with layer capture off";
}

TEST_F(SessionTest, WithLayerCaptureASecondMachineSharesTheSession) {
  // The presence of these layers is what turns capture on, and with it the second machine.
  wsc().layers[emu::kSlotMain] = std::make_unique<emu::FrameLayers>();
  // The hooks are static members and outlive the test's session, so both are set back to null
  // below; otherwise later tests would run with them.
  Session::raster_world_words_hook = [](const emu::Wsc&) {
    return std::map<int, std::uint64_t>{{7, 0x8000800080008000}};
  };
  session().apply_scene_settings(wsc());
  ASSERT_NE(session().second_machine, nullptr);
  EXPECT_EQ(Session::find(*session().second_machine), &session());
  EXPECT_EQ(session().raster_world_words, (std::map<int, std::uint64_t>{{7, 0x8000800080008000}}));
  EXPECT_EQ(session().world_words(), session().raster_world_words);

  // With the pairs' hook beside it, the words are the pairs taken when the settings were applied
  // (a later word for the same cell winning), however the answers change before they are read.
  static FieldWords given;
  given = {{7, 0x8000800080008000}, {3, 0x2001}, {7, 0x8001800180018001}};
  Session::raster_world_words_into_hook = [](const emu::Wsc&, FieldWords& words) { words = given; };
  session().apply_scene_settings(wsc());
  // Changed after the settings were applied: the read below must still give the old words, and the
  // new ones appear only after the next apply_scene_settings.
  given = {{9, 0x2002}};
  EXPECT_EQ(session().world_words(),
            (std::map<int, std::uint64_t>{{3, 0x2001}, {7, 0x8001800180018001}}));
  session().apply_scene_settings(wsc());
  EXPECT_EQ(session().world_words(), (std::map<int, std::uint64_t>{{9, 0x2002}}));
  Session::raster_world_words_hook = nullptr;
  Session::raster_world_words_into_hook = nullptr;
  session().apply_scene_settings(wsc());
  EXPECT_TRUE(session().world_words().empty()) << "no hook: the words are emptied";
  session().second_machine.reset();  // never destroys the shared session
  EXPECT_EQ(Session::find(wsc()), &session());
  wsc().layers[emu::kSlotMain].reset();
}

TEST_F(SessionTest, UnderlayChoiceFollowsTheRequests) {
  struct Case {
    const char* what;
    std::uint8_t battle, host, a, b, c;
    std::uint32_t menu;
    std::uint8_t dialogue;
    UnderlaySettings expected;  // t, sp, spp, keep, skip, thr
  };
  // Without a battle only the dialogue request matters. In a battle skip and threshold are the
  // same in each row, and the rest depends on the host: with host 1 and menu 5 row B applies,
  // while host 0 gives C0 even with a, b and c all set. A value of 2 in a or c counts as unset,
  // because bit 0 decides.
  const Case cases[] = {
      {"A: no battle", 0, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0, 0, 0}},
      {"A with dialogue", 0, 0, 0, 0, 0, 0, 1, {0x8000, 0, 0x8000, 1, 0, 0}},
      {"B: host menu", 1, 1, 0, 0, 0, 5, 0, {0xEFF0, 0x0080, 0, 0, 0xFF80, 0x00C0}},
      {"C1: a set", 1, 2, 1, 0, 0, 0, 0, {0xFF80, 0x001B, 0x8000, 0, 0xFF80, 0x00C0}},
      {"C1: a and b set", 1, 2, 1, 1, 0, 0, 0, {0xFF80, 0x501B, 0x8000, 0, 0xFF80, 0x00C0}},
      {"C1: c set", 1, 1, 0, 0, 1, 0, 0, {0xFF80, 0x501B, 0x8000, 0, 0xFF80, 0x00C0}},
      {"C1 with dialogue", 1, 1, 1, 0, 0, 0, 1, {0xFF80, 0x001B, 0x8000, 0, 0xFF80, 0x00C0}},
      {"C0: no host screen", 1, 0, 1, 1, 1, 0, 0, {0, 0, 0, 0, 0xFF80, 0x00C0}},
      {"C0: bit 0 clear", 1, 1, 2, 0, 2, 0, 0, {0, 0, 0, 0, 0xFF80, 0x00C0}},
      {"C0 with dialogue", 1, 0, 0, 0, 0, 0, 2, {0x8000, 0, 0x8000, 0, 0xFF80, 0x00C0}},
  };
  for (const Case& c : cases) {
    // The same session serves all cases, so each one writes all seven requests; a field left out
    // would carry over from the case before.
    Session& s = session();
    s.underlay_battle = c.battle;
    s.underlay_battle_host = c.host;
    s.underlay_battle_a = c.a;
    s.underlay_battle_b = c.b;
    s.underlay_battle_c = c.c;
    s.underlay_battle_menu = c.menu;
    s.underlay_dialogue = c.dialogue;
    const UnderlaySettings got = s.choose_underlay();
    EXPECT_EQ(got, c.expected) << c.what << ": got t " << std::hex << got.tile_palettes << " sp "
                               << got.sprite << " spp " << got.sprite_palettes << " keep "
                               << int{got.keep_npcs} << " skip " << got.skip_palettes << " thr "
                               << got.tile_threshold;
  }
}

TEST_F(SessionTest, BattlePopupsNestAndRestoreTheTextMode) {
  Machine m = Machine::of(wsc());
  session();
  {
    // Popups form a chain through their lifetimes: a named one remembers the current popup, takes
    // its place and puts it back when destroyed, so they must end in reverse order.
    JoinedBattlePopup outer(m, "announce_battle_action");
    EXPECT_EQ(m.text_mode, 1);
    EXPECT_EQ(session().current_popup, &outer);
    outer.text = U"Rin attacks";
    {
      JoinedBattlePopup inactive(m, "");
      EXPECT_EQ(session().current_popup, &outer) << "an unnamed popup linked itself";
      JoinedBattlePopup inner(m, "show_damage_message");
      // The link skips the unnamed popup and goes straight to the outer one.
      EXPECT_EQ(inner.previous, &outer);
      EXPECT_EQ(session().current_popup, &inner);
    }
    ASSERT_NE(session().joined_battle_popup_text(), nullptr);
    EXPECT_EQ(*session().joined_battle_popup_text(), U"Rin attacks");
    // Ending the inner popup must not clear the mode while the outer one is alive; it returns to 0
    // only after the outer one ends.
    EXPECT_EQ(m.text_mode, 1);
  }
  EXPECT_EQ(m.text_mode, 0);
  EXPECT_EQ(session().current_popup, nullptr);
  // With no popup open the text is null, not an empty string.
  EXPECT_EQ(session().joined_battle_popup_text(), nullptr);
}

TEST_F(SessionTest, NewSessionState) {
  const Session& s = session();
  EXPECT_EQ(s.save_slots.shown_count, 3);
  EXPECT_EQ(s.save_slots.target_count, 3);
  // -1 here and for last_text_key cannot be confused with slot 0 or key 0.
  EXPECT_EQ(s.save_slots.last_slot, -1);
  EXPECT_EQ(s.last_text_key, -1);
  EXPECT_EQ(s.dialogue.segment, 0);
  EXPECT_EQ(s.dialogue.pending_glyph, 0u);
  EXPECT_EQ(s.prompt_choice, 1);
  EXPECT_EQ(s.prompt_answer, 1);
  EXPECT_EQ(s.generation, 0u);
  // Making a session subscribes nothing by itself, so a test sees just the hooks it adds.
  EXPECT_EQ(s.registry.size(), 0);
}

}  // namespace
}  // namespace tamrok::game
