// The battle screen's state: phases entered by the battle hooks, the mirror the session reads,
// the HP history, the battle messages built from word lists, names and the targeted group.

#include <gtest/gtest.h>

#include "game/text/reads/host_text.h"
#include "game/ui/battle_screen/battle_rig.h"

namespace tamrok::test {
namespace {

// Feeds events, RAM bytes and session fields to the battle screen through a BattleRig and checks
// what its state makes of them. Events sent with emit change phases, menus and popups at once,
// while HP changes nobody announced are found by comparing RAM between calls of ui.frame. Phases,
// HP memory and the previous popup carry over from step to step, so the order of emits, RAM writes
// and frames inside a test is part of what is checked.
struct Step {
  Event event;
  std::int32_t a = 0;
};

struct PhaseCase {
  const char* name;
  std::vector<Step> steps;
  bool in_battle, turn_started, commanding, round_running;
  int stage;
  bool shown;
};

TEST(BattleScreenState, HookSequencesSetThePhaseFlags) {
  const Event start = Event::battle_start, turn = Event::battle_input, menu = Event::battle_menu,
              round = Event::battle_round_start, meat = Event::transformation_menu,
              end = Event::battle_end;
  // Menu state 0 swaps turn_started for commanding, while state 3 leaves the turn as it was. A
  // round sets round_running without clearing commanding. Transformation stages are held within 0
  // to 4, so 9 gives 4 and -2 gives 0, but 5 is the refusal and leaves stage 3 in place.
  const std::vector<PhaseCase> cases = {
      {"opening", {{start}}, true, false, false, false, 0, false},
      {"turn begun", {{start}, {turn}}, true, true, false, false, 0, true},
      {"command input", {{start}, {turn}, {menu, 0}}, true, false, true, false, 0, true},
      {"menu state 3 keeps the turn",
       {{start}, {turn}, {menu, 3}},
       true,
       true,
       false,
       false,
       0,
       true},
      {"round", {{start}, {turn}, {menu, 0}, {round}}, true, false, true, true, 0, true},
      // The input step fires once more after the victory write-back: the aftermath is shown.
      {"after a victory",
       {{start}, {turn}, {menu, 0}, {round}, {turn}},
       true,
       true,
       false,
       true,
       0,
       true},
      {"meat stage 9 clamps", {{start}, {meat, 9}}, true, false, false, false, 4, true},
      {"meat stage -2 closes",
       {{start}, {meat, 2}, {meat, -2}},
       true,
       false,
       false,
       false,
       0,
       false},
      {"refusal keeps the stage",
       {{start}, {meat, 3}, {meat, 5}},
       true,
       false,
       false,
       false,
       3,
       true},
      {"ended", {{start}, {turn}, {menu, 0}, {end}}, false, false, false, false, 0, false},
  };
  for (const PhaseCase& c : cases) {
    SCOPED_TRACE(c.name);
    BattleRig rig;
    rig.wsc.ram[ram::kEater] = 2;
    for (const Step& s : c.steps) rig.emit(s.event, s.a);
    EXPECT_EQ(rig.ui.in_battle, c.in_battle);
    EXPECT_EQ(rig.ui.turn_started, c.turn_started);
    EXPECT_EQ(rig.ui.commanding, c.commanding);
    EXPECT_EQ(rig.ui.round_running, c.round_running);
    EXPECT_EQ(rig.ui.transform_stage, c.stage);
    EXPECT_EQ(rig.ui.shown(), c.shown);
    // Only a last step with value 5 leaves a refused slot, the 2 written to RAM above. back()
    // needs at least one step, so a case must not have an empty list.
    EXPECT_EQ(rig.ui.refused_slot, c.steps.back().a == 5 ? 2 : -1);
  }
}

TEST(BattleScreenState, MirrorAutoTargetCapturesAndReset) {
  BattleRig rig;
  rig.commanding();
  rig.emit(Event::battle_round_start);
  rig.emit(Event::scene_settings);
  EXPECT_EQ(rig.session.underlay_battle, 1);
  EXPECT_EQ(rig.session.underlay_battle_host, 1);
  EXPECT_EQ(rig.session.underlay_battle_a, 1);
  EXPECT_EQ(rig.session.underlay_battle_b, 1);
  EXPECT_EQ(rig.session.underlay_battle_c, 0);

  rig.emit(Event::auto_target_menu, 1);
  EXPECT_TRUE(rig.ui.strategy_open);
  for (const auto& p : rig.ui.strategy_backdrop) EXPECT_EQ(p.size(), std::size_t{224 * 144});
  rig.emit(Event::auto_target_menu, 0);
  EXPECT_FALSE(rig.ui.strategy_open);
  for (const auto& p : rig.ui.strategy_backdrop) EXPECT_TRUE(p.empty());

  // A reset mid-battle: the next step ends the battle, and the old battle's mirror is left alone.
  rig.session.new_generation();
  // Cleared by hand so that a stale write shows: if scene_settings still mirrored the old battle,
  // this would become 1 again, as it was above.
  rig.session.underlay_battle = 0;
  rig.emit(Event::scene_settings);
  EXPECT_EQ(rig.session.underlay_battle, 0);
  rig.ui.frame(rig.wsc);
  EXPECT_FALSE(rig.ui.in_battle);
  EXPECT_FALSE(rig.ui.shown());
}

TEST(BattleScreenState, HpHistoryTakesEachChangeOnce) {
  BattleRig rig;
  rig.actor(0, 100);
  rig.actor(5, 10);
  rig.commanding();
  rig.wsc.frame_counter = 100;
  rig.ui.frame(rig.wsc);  // first sighting: nothing recorded
  EXPECT_TRUE(rig.ui.hp_changes.empty());

  // The meter announces 30; the RAM drop that follows is the same change.
  rig.emit(Event::battle_damage_dealt, 0, 30, 100);
  // RAM falls from 100 to 70, the 30 already announced, so the frame must not add a second entry
  // for actor 0. Losses are positive and healing negative: actor 5 going from 10 to 25 gives -15.
  rig.put16(ram::actor(0, ram::kActorHp), 70);
  rig.put16(ram::actor(5, ram::kActorHp), 25);  // healed 15, unannounced
  rig.ui.frame(rig.wsc);
  ASSERT_EQ(rig.ui.hp_changes.size(), 2u);
  EXPECT_EQ(rig.ui.hp_changes[0].amount, 30);
  EXPECT_EQ(rig.ui.hp_changes[1].actor, 5);
  EXPECT_EQ(rig.ui.hp_changes[1].amount, -15);

  // The next change of that actor comes from RAM again.
  rig.put16(ram::actor(0, ram::kActorHp), 60);
  // From 70 to 60: were the earlier announcement still swallowing changes of actor 0, the size
  // would stay at 2.
  rig.ui.frame(rig.wsc);
  EXPECT_EQ(rig.ui.hp_changes.size(), 3u);

  // An emptied slot forgets its HP: its next sighting records nothing.
  rig.wsc.ram[ram::actor(5, ram::kActorStatus)] = 0xFF;
  rig.ui.frame(rig.wsc);
  EXPECT_EQ(rig.ui.last_hp[5], -1);
  // The slot is filled again with 3 HP after holding 25. Had the old value been kept, this would
  // count as a loss of 22.
  rig.actor(5, 3);
  rig.ui.frame(rig.wsc);
  EXPECT_EQ(rig.ui.hp_changes.size(), 3u);

  // An entry of frame 100 lives through frame 145.
  rig.wsc.frame_counter = 145;
  rig.ui.frame(rig.wsc);
  EXPECT_EQ(rig.ui.hp_changes.size(), 3u);
  rig.wsc.frame_counter = 146;
  rig.ui.frame(rig.wsc);
  EXPECT_TRUE(rig.ui.hp_changes.empty());

  // An actor outside the records is kept but marks nothing.
  rig.emit(Event::battle_damage_dealt, 40, 5, 0);
  EXPECT_EQ(rig.ui.hp_changes.size(), 1u);
}

TEST(BattleScreenState, PopupWordListsAndTheirReplacements) {
  BattleRig rig;
  rig.session.text_table.string_list = {U"Goblin", U"Orc"};
  rig.session.player_names.names[1] = "Ann";
  constexpr int kList = 0xE000;
  // Word by word: 0x8001 is string 1, Orc; the first name reference adds nothing, as name 0 was
  // not set; the second gives Ann; 0x8005 is past the two strings and is dropped. Plain words are
  // halved before decoding: 447 gives 0xDF, 0x10 gives 0x08, and 448, which would give 0xE0, is
  // dropped. 0xFFFF ends the list, so the last word adds no Goblin.
  const std::vector<int> words = {0x8001,
                                  0x8000 | game::kPlayerNameRef,
                                  0x8000 | (game::kPlayerNameRef + 1),
                                  0x8005,
                                  447,
                                  448,
                                  0x10,
                                  0xFFFF,
                                  0x8000};
  for (std::size_t i = 0; i < words.size(); ++i)
    rig.put16(kList + 2 * static_cast<int>(i), words[i]);
  rig.emit(Event::battle_start);
  rig.emit(Event::status_popup, 0, kList, 0);
  const std::u32string expected = U"OrcAnn" + game::battle_decode(0xDF) + game::battle_decode(0x08);
  EXPECT_EQ(rig.ui.popup_text, expected);
  EXPECT_TRUE(rig.ui.previous_popup_text.empty());

  // A count of popups shown keeps the previous message; none drops it even with one on show.
  rig.put16(kList, 0x8000);
  rig.put16(kList + 2, 0xFFFF);
  rig.emit(Event::status_popup, 0, kList, 1);
  EXPECT_EQ(rig.ui.previous_popup_text, expected);
  EXPECT_EQ(rig.ui.popup_text, U"Goblin");
  rig.emit(Event::status_popup, 0, kList, 0);
  EXPECT_TRUE(rig.ui.previous_popup_text.empty());

  {
    game::Machine m = game::Machine::of(rig.wsc);
    // While this object lives, its text stands in for the word list, which still says Goblin. The
    // inner braces end it before the next popup is sent.
    game::JoinedBattlePopup scope(m, "joined");
    scope.text = U"The whole sentence.";
    rig.emit(Event::status_popup, 0, kList, 0);
    EXPECT_EQ(rig.ui.popup_text, U"The whole sentence.");
  }
  rig.session.esper_kept = 1;
  rig.emit(Event::status_popup, 0, kList, 0);
  EXPECT_EQ(rig.ui.popup_text, game::host_text(rig.wsc, "ui_battle_esper_kept", U""));
  // The comparison above uses the same lookup with an empty fallback, so a missing text would
  // match on both sides; this line rules that out.
  EXPECT_FALSE(rig.ui.popup_text.empty());
}

TEST(BattleScreenState, NamesTransparencyAndTargets) {
  BattleRig rig;
  rig.ui.set_transparency(150);
  EXPECT_EQ(rig.ui.transparency, 100);
  rig.ui.set_transparency(-5);
  EXPECT_EQ(rig.ui.transparency, 0);

  // Names are cut to eight characters, here the first eight of ten. Member 2 has no name set this
  // way, so the session's player name is used.
  rig.ui.set_party_name(1, U"Maximilian");
  EXPECT_EQ(rig.ui.party_name(rig.wsc, 1), U"Maximili");
  rig.session.player_names.names[2] = "Bo";
  EXPECT_EQ(rig.ui.party_name(rig.wsc, 2), U"Bo");
  rig.wsc.ram[ram::kParty + 1] = 0xFF;
  EXPECT_EQ(rig.ui.party_name(rig.wsc, 0), U"");
  EXPECT_EQ(rig.ui.party_name(rig.wsc, 7), U"");
  EXPECT_EQ(rig.ui.party_name(rig.wsc, -1), U"");

  struct TargetCase {
    int groups, state, member, cursor, expected;
  };
  // Cursor 2 picks group 2 of three, but with two groups it is past the last one and gives -1.
  // Menu state 1 gives -1 even with a cursor in range.
  for (const TargetCase& c : std::vector<TargetCase>{
           {3, 2, 0, 2, 2}, {2, 2, 0, 2, -1}, {3, 1, 0, 1, -1}, {3, 2, 9, 1, 1}, {5, 2, 0, 2, 2}}) {
    BattleRig r;
    r.commanding(c.state);
    r.wsc.ram[ram::kGroups] = static_cast<std::uint8_t>(c.groups);
    r.wsc.ram[ram::kMember] = static_cast<std::uint8_t>(c.member);
    // Cursors are kept one byte per member. Member 9 is read as member 3, so its cursor has to be
    // written there for the lookup to give 1.
    r.wsc.ram[ram::kTargetCursor + std::min(c.member, 3)] = static_cast<std::uint8_t>(c.cursor);
    EXPECT_EQ(r.ui.enemy_target(r.wsc), c.expected) << c.groups << " groups, cursor " << c.cursor;
  }

  struct LiveCase {
    const char* name;
    bool round, strategy;
    int over, marks;
    bool expected;
  };
  // The palette is live while a round runs with the auto-target menu closed, bit 0x04 of the first
  // byte clear and bit 0x02 of the second clear. In the last case 0x03 and 0x09 set other bits but
  // neither of those.
  for (const LiveCase& c : std::vector<LiveCase>{{"round", true, false, 0, 0, true},
                                                 {"command input", false, false, 0, 0, false},
                                                 {"auto-target menu", true, true, 0, 0, false},
                                                 {"battle over", true, false, 0x04, 0, false},
                                                 {"end mark", true, false, 0, 0x02, false},
                                                 {"other bits", true, false, 0x03, 0x09, true}}) {
    BattleRig r;
    r.commanding();
    if (c.round) r.emit(Event::battle_round_start);
    if (c.strategy) r.emit(Event::auto_target_menu, 1);
    r.wsc.ram[ram::kBattleOver] = static_cast<std::uint8_t>(c.over);
    r.wsc.ram[ram::kEndMarks] = static_cast<std::uint8_t>(c.marks);
    EXPECT_EQ(r.ui.live_palette(r.wsc), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace tamrok::test
