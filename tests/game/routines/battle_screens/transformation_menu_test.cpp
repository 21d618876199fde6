// The meat menu after a won battle, run by key script on the battle world: the ways out of the
// question and the member choice, the refusal of a member who cannot eat, the events and sounds
// the host sees on each way, and what eating leaves (the member rebuilt, the history entry, the
// actor's HP, the effect's phase) or, for a pair that changes nothing, does not.

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/hook_recorder.h"
#include "game/routines/battle_screens/transformation_menu_cases.h"
#include "game/routines/battle_screens/routines.h"
#include "game/text/text_keys.h"

namespace tamrok::test::screens::meat_menu {
namespace {

struct MenuRig {
  // The menu, and the library's tile, palette and map copies the pictures use.
  WindowRig window{
      {w::row_at(kRunMenu), w::row_at(0x36419F), w::row_at(0x34028E), w::row_at(0x340582),
       w::row_at(0x34078A)},
      menu_rom()};
  HookRecorder recorder{window.session()};
  // The words of each popup the host is told of, as they stand when it opens.
  std::vector<std::vector<std::uint16_t>> popups;
  game::hooks::Subscription told = window.session().registry.subscribe(
      game::hooks::Event::status_popup, [this](game::Machine& m, const game::hooks::Args& a) {
        std::vector<std::uint16_t> words;
        for (int i = 0; i < 40; ++i) {
          const std::uint16_t word =
              m.rd16(static_cast<std::uint16_t>(a.a), static_cast<std::uint16_t>(a.b + 2 * i));
          if (word == 0xFFFF) break;
          words.push_back(word);
        }
        popups.push_back(words);
      });

  MenuRig() {
    emu::Wsc& s = window.wsc();
    load_menu_lines(s);
    s.ram[0xD0E6] = 1;
    s.ram[0xD719] = kMeat;
    s.ram[0xD0E7] = 0;  // no preview
    for (int k = 0; k < 4; ++k) w::put_actor(s, k, {.status = 0, .hp = 50, .max_hp = 99});
  }
  emu::Wsc& wsc() { return window.wsc(); }

  // Presses each key of `presses` for one frame with three frames of release after it, from frame
  // 200 on (past the meat's popup, while the menu waits for A), and runs the menu to its return.
  ::testing::AssertionResult run(const std::vector<std::uint16_t>& presses) {
    std::vector<KeyStep> steps = {{0, 0}};
    for (std::size_t i = 0; i < presses.size(); ++i) {
      steps.push_back({200 + 4 * i, presses[i]});
      steps.push_back({201 + 4 * i, 0});
    }
    window.rig.script_keys(steps);
    // The menu leaves DS where its last text was, so its return is seen at the driver's closing
    // jump rather than by the driver's flag.
    window.start_near(kRunMenu);
    constexpr auto kClosingJump = static_cast<std::uint16_t>((w::kDriver & 0xFFFF) + 9);
    emu::Wsc& s = wsc();
    return window.rig.run_until([&s] { return s.cpu.cs == 0x6000 && s.cpu.ip == kClosingJump; },
                                static_cast<int>(800 + 4 * presses.size()), "the menu's return");
  }
  std::vector<int> events() const {
    std::vector<int> a;
    for (const auto& r : recorder.events(game::hooks::Event::transformation_menu)) {
      a.push_back(r.args.a);
    }
    return a;
  }
  std::vector<int> sounds() const {
    std::vector<int> ids;
    for (const auto& r : recorder.events(game::hooks::Event::sound_dispatch)) {
      ids.push_back(r.args.a);
    }
    return ids;
  }
};

struct ScriptCase {
  std::string what;
  std::uint8_t host_screen;  // the session's battle-screen flag
  std::vector<std::uint16_t> presses;
  std::vector<int> events;
  std::vector<int> sounds;
  std::uint8_t level, line;  // 0xD712 and 0xD714 after
};

TEST(TransformationMenu, WaysOutByKeyScript) {
  const std::vector<ScriptCase> cases = {
      {"leave at once", 0, {kA, kX1, kA}, {1, 2, 0}, {0x93, 0x92, 0x93}, 0, 1},
      {"B at the question with the host screen leaves", 1, {kA, kB}, {1, 2, 0}, {0x93, 0x94}, 0, 1},
      {"B at the question without the host screen does nothing",
       0,
       {kA, kB, kX1, kA},
       {1, 2, 0},
       {0x93, 0x92, 0x93},
       0,
       1},
      {"B in the member choice goes back with the cursor on eat",
       0,
       {kA, kA, kB, kX1, kA},
       {1, 2, 3, 2, 0},
       {0x93, 0x93, 0x93, 0x94, 0x92, 0x93},
       0,
       1},
      {"a member who cannot eat is refused",
       0,
       {kA, kA, kA, kB, kX1, kA},
       {1, 2, 3, 5, 2, 0},
       {0x93, 0x93, 0x93, 0x93, 0x2A, 0x94, 0x92, 0x93},
       0,
       1},
  };
  for (const ScriptCase& k : cases) {
    SCOPED_TRACE(k.what);
    MenuRig r;
    r.window.session().host_battle_screen = k.host_screen;
    const std::vector<std::uint8_t> members(r.wsc().ram.begin() + 0xD000,
                                            r.wsc().ram.begin() + 0xD000 + 4 * 31);
    ASSERT_TRUE(r.run(k.presses));
    EXPECT_EQ(r.events(), k.events);
    EXPECT_EQ(r.sounds(), k.sounds);
    EXPECT_EQ(r.wsc().ram[0xD712], k.level);
    EXPECT_EQ(r.wsc().ram[0xD714], k.line);
    EXPECT_TRUE(std::equal(members.begin(), members.end(), r.wsc().ram.begin() + 0xD000))
        << "the member records are left as they were";
    for (int sprite = 0; sprite < 8; ++sprite) {
      EXPECT_EQ(r.wsc().ram[0xC002 + 4 * sprite], 0x90) << "sprite " << sprite << " hidden";
    }
  }
}

// A script that eats with member 0 and then presses A every ten frames until the menu returns.
std::vector<std::uint16_t> eat_presses() {
  std::vector<std::uint16_t> presses = {kA, kA, kA};
  presses.resize(3 + 400, 0);
  for (std::size_t i = 3; i < presses.size(); i += 3) presses[i] = kA;
  return presses;
}

// Every member as monster `type`, able to eat.
void eaters(emu::Wsc& s, std::uint8_t type) {
  for (int m = 0; m < 4; ++m) {
    w::put_actor(s, m, {.status = 0, .hp = 50, .max_hp = 99});
    s.ram[game::battle_actor_record(m) + 31] = type;
    s.ram[0xD000 + 31 * m + 5] = type;
    s.ram[0xD000 + 31 * m + 10] = 0x40;
  }
}

std::uint16_t screen0_cell(MenuRig& r, int row, int column) {
  return r.window.rig.ram16(static_cast<std::uint16_t>(0x1000 + 64 * row + 2 * column));
}

// The screen for a member who can eat with the preview on: both monsters' stats, the new one's
// HP and first eight of its twelve gear items (the current stats after them kept), the two
// pictures side by side, the two windows and the new monster's name.
TEST(TransformationMenu, PreviewShowsBothMonstersSideBySide) {
  MenuRig r;
  emu::Wsc& s = r.wsc();
  eaters(s, kEater);
  s.ram[0xD0E7] = 0x08;
  s.ram[0xD713] = 0;
  s.cpu.ax = 0x0000;  // mode 0
  r.window.start_near(0x36419F);
  constexpr auto kClosingJump = static_cast<std::uint16_t>((w::kDriver & 0xFFFF) + 9);
  ASSERT_TRUE(r.window.rig.run_until(
      [&s] { return s.cpu.cs == 0x6000 && s.cpu.ip == kClosingJump; }, 200, "the screen's return"));
  EXPECT_EQ(s.ram[0xD716], kEater);
  EXPECT_EQ(s.ram[0xD715], kBecomes);
  EXPECT_EQ(s.ram[0xEC82], 0);
  const auto bytes = [&s](std::uint16_t at, std::size_t n) {
    return std::vector<std::uint8_t>(s.ram.begin() + at, s.ram.begin() + at + n);
  };
  EXPECT_EQ(bytes(0xDCE8, 4), (std::vector<std::uint8_t>{61, 62, 63, 64})) << "current stats";
  EXPECT_EQ(bytes(0xDCD9, 4), (std::vector<std::uint8_t>{62, 63, 64, 65})) << "future stats";
  EXPECT_EQ(s.ram[0xDCDD], 12) << "gear count";
  EXPECT_EQ(r.window.rig.ram16(0xDCDE), 0x0100 + kBecomes) << "HP";
  EXPECT_EQ(bytes(0xDCE0, 8), (std::vector<std::uint8_t>{3, 4, 5, 6, 7, 8, 9, 10}));
  // The comparison view on screen 1: the current picture (one palette) at row 1, column 3, the
  // future one (six wide) at column 20.
  game::Machine m = r.window.rig.machine();
  const auto first_word = [&m](int c) {
    const std::uint16_t map = picture_map(c);
    return static_cast<std::uint16_t>(m.rd8(0xE000, map) |
                                      m.rd8(0xE000, static_cast<std::uint16_t>(map + 1)) << 8);
  };
  EXPECT_EQ(r.window.rig.ram16(0x1800 + 64 + 2 * 3),
            static_cast<std::uint16_t>(first_word(kEaterPicture.number) + 0x0B28));
  EXPECT_EQ(r.window.rig.ram16(0x1800 + 64 + 2 * 20),
            static_cast<std::uint16_t>(first_word(kBecomesPicture.number) + 0x0900));
  // The two 10 x 14 windows at columns 1 and 19.
  for (const int column : {1, 19}) {
    EXPECT_EQ(screen0_cell(r, 0, column), 0x1FD5) << "column " << column;
    EXPECT_EQ(screen0_cell(r, 13, column + 9), 0x1FDD) << "column " << column;
  }
  EXPECT_EQ(words_at(s, 0xD62F), (std::vector<std::uint16_t>{2 * kBecomes})) << "the new name";
}

// With the preview on, the whole menu runs to its end: a member eats and is rebuilt.
TEST(TransformationMenu, EatingWithThePreviewOn) {
  MenuRig r;
  emu::Wsc& s = r.wsc();
  eaters(s, kEater);
  s.ram[0xD0E7] = 0x08;
  ASSERT_TRUE(r.run(eat_presses()));
  EXPECT_EQ(r.events(), (std::vector<int>{1, 2, 3, 4, 0}));
  EXPECT_EQ(s.ram[0xD005], kBecomes);
  EXPECT_EQ(s.ram[0xDCE8], 61) << "the current strength, past the eight gear bytes";
  EXPECT_FALSE(r.window.session().native_declined);
}

// The meat's prompt: its name's words, then the two lines; a name that starts with the blank
// gives no words of its own.
TEST(TransformationMenu, PromptNamesTheMeat) {
  const std::vector<std::uint16_t> lines = {w::key_word(keys::show_transformation_item_prompt_1),
                                            w::key_word(keys::show_transformation_item_prompt_2)};
  for (const std::uint8_t meat : {kMeat, kBlankNamedMeat}) {
    SCOPED_TRACE("meat " + std::to_string(meat));
    MenuRig r;
    r.wsc().ram[0xD719] = meat;
    ASSERT_TRUE(r.run({kA, kX1, kA}));
    std::vector<std::uint16_t> expected = lines;
    if (meat == kMeat) expected.insert(expected.begin(), {0x62, 0x64});
    ASSERT_FALSE(r.popups.empty());
    EXPECT_EQ(r.popups.front(), expected);
    EXPECT_EQ(r.window.rig.ram16(0xD60F), meat == kMeat ? 0x0062 : 0xFFFF);
  }
}

// The question's two lines (the world's texts: glyph 0x10 or 0x11, then 0x30) stand in its
// window (columns 11-18 of rows 9-12) one under the other from row 10, column 13, and the row
// below the window keeps its cells, as the member choice opens.
TEST(TransformationMenu, TheQuestionsLinesStandInItsWindow) {
  MenuRig r;
  std::vector<std::vector<std::uint16_t>> rows;  // screen 0's rows 10-13, columns 12-15
  const auto opened = r.window.session().registry.subscribe(
      game::hooks::Event::transformation_menu, [&](game::Machine& m, const game::hooks::Args& a) {
        if (a.a != 3 || !rows.empty()) return;
        for (int row = 10; row <= 13; ++row) {
          rows.emplace_back();
          for (int column = 12; column <= 15; ++column) {
            rows.back().push_back(
                m.rd16(0, static_cast<std::uint16_t>(0x1000 + 64 * row + 2 * column)));
          }
        }
      });
  ASSERT_TRUE(r.run({kA, kA, kB, kX1, kA}));
  const std::vector<std::vector<std::uint16_t>> expected = {
      {0x1FD9, 0x1F10, 0x1F30, 0x1FD9},
      {0x1FD9, 0x1F11, 0x1F30, 0x1FD9},
      {0x1FDC, 0x1FDC, 0x1FDC, 0x1FDC},
      {0x1FEC, 0x1FEC, 0x1FEC, 0x1FEC}};
  EXPECT_EQ(rows, expected);
}

TEST(TransformationMenu, LeftAndRightSkipMembersWhoCannotAct) {
  struct StepCase {
    std::vector<std::uint8_t> statuses;
    std::vector<std::uint16_t> moves;
    std::uint8_t member;  // 0xD713 after
  };
  const std::vector<StepCase> cases = {
      {{0x00, 0x01, 0x02, 0x00}, {kX2}, 3},           {{0x00, 0x01, 0x02, 0x00}, {kX2, kX2}, 0},
      {{0x00, 0x01, 0x02, 0x00}, {kX4}, 3},           {{0x01, 0x00, 0x00, 0x02}, {kX4}, 2},
      {{0x01, 0x00, 0x00, 0x02}, {kX4, kX4, kX4}, 2},
  };
  for (const StepCase& k : cases) {
    SCOPED_TRACE("moves " + std::to_string(k.moves.size()) + " to " + std::to_string(k.member));
    MenuRig r;
    for (int m = 0; m < 4; ++m) {
      w::put_actor(r.wsc(), m, {.status = k.statuses[static_cast<std::size_t>(m)], .hp = 50});
    }
    std::vector<std::uint16_t> presses = {kA, kA};
    presses.insert(presses.end(), k.moves.begin(), k.moves.end());
    presses.insert(presses.end(), {kB, kX1, kA});
    ASSERT_TRUE(r.run(presses));
    EXPECT_EQ(r.wsc().ram[0xD713], k.member);
  }
}

TEST(TransformationMenu, NoMemberWhoCanActLeavesTheCursorAtFour) {
  MenuRig r;
  for (int m = 0; m < 4; ++m) w::put_actor(r.wsc(), m, {.status = 0x02, .hp = 50});
  ASSERT_TRUE(r.run({kA, kX1, kA}));
  EXPECT_EQ(r.wsc().ram[0xD713], 4);
}

TEST(TransformationMenu, EatingRebuildsTheMemberOrTellsNoEffect) {
  struct EatCase {
    std::string what;
    std::uint8_t eater;
    bool changes;
  };
  const std::vector<EatCase> cases = {
      {"eater 60 with meat 42 becomes 61", kEater, true},
      {"a pair without a result changes nothing", kNoPair, false},
  };
  for (const EatCase& k : cases) {
    SCOPED_TRACE(k.what);
    MenuRig r;
    emu::Wsc& s = r.wsc();
    for (int m = 0; m < 4; ++m) {
      w::put_actor(s, m, {.status = 0, .hp = 50, .max_hp = 99});
      s.ram[game::battle_actor_record(m) + 31] = k.eater;
      s.ram[0xD000 + 31 * m + 5] = k.eater;
      s.ram[0xD000 + 31 * m + 10] = 0x40;  // can eat
    }
    s.ram[kProgressBlock + 2] = 5;  // the history's next slot
    s.ram[kProgressBlock + 3] = 0;
    s.ram[0xDD73] = 0x77;
    const std::vector<std::uint8_t> member(s.ram.begin() + 0xD000, s.ram.begin() + 0xD000 + 31);
    // The effect's phase and the eater's race when the effect's opening plays its sound.
    std::vector<std::pair<int, int>> at_opening;
    const game::hooks::Subscription heard = r.window.session().registry.subscribe(
        game::hooks::Event::sound_dispatch,
        [&at_opening](game::Machine& m, const game::hooks::Args& a) {
          if (a.a == kEffectSound) at_opening.emplace_back(m.rd8(0, 0xDD73), m.rd8(0, 0xD005));
        });
    ASSERT_TRUE(r.run(eat_presses()));
    EXPECT_EQ(r.events(), (std::vector<int>{1, 2, 3, 4, 0}));
    EXPECT_EQ(s.ram[0xEC82], k.changes ? 0 : 1);
    if (k.changes) {
      EXPECT_EQ(s.ram[0xD005], kBecomes) << "the member's race";
      EXPECT_EQ(s.ram[0xD000 + 11], kBecomes + 1) << "strength from the new monster";
      EXPECT_EQ(s.ram[0xD000 + 15], 3) << "the new monster's first gear item";
      EXPECT_EQ(s.ram[kProgressBlock + 4 + 5], kBecomes) << "history: the new type";
      EXPECT_EQ(s.ram[kProgressBlock + 4 + 100 + 5], kMeat) << "history: the meat";
      EXPECT_EQ(r.window.rig.ram16(game::battle_actor_record(0) + 3), 0x0100 + kBecomes);
      EXPECT_EQ(r.window.rig.ram16(game::battle_actor_record(1) + 3), 50) << "only the eater";
      EXPECT_EQ(s.ram[0xDD73], 0xFF) << "the effect's second phase";
      EXPECT_EQ(s.ram[0xDB79], 0);
      EXPECT_EQ(s.ram[0xDBFE], 0);
      EXPECT_EQ(at_opening, (std::vector<std::pair<int, int>>{{0, kEater}}))
          << "phase 0 while the member is still the eater";
      ASSERT_FALSE(r.popups.empty());
      const std::vector<std::uint16_t> tail = {
          w::key_word(keys::show_transformation_result_message_1), 2 * kBecomes,
          w::key_word(keys::show_transformation_result_message_2)};
      const std::vector<std::uint16_t>& result = r.popups.back();
      ASSERT_GT(result.size(), tail.size());
      EXPECT_TRUE(std::equal(tail.begin(), tail.end(), result.end() - 3))
          << "the member's name, the first line, the new monster's name, the second line";
    } else {
      EXPECT_TRUE(std::equal(member.begin(), member.end(), s.ram.begin() + 0xD000));
      EXPECT_EQ(s.ram[kProgressBlock + 4 + 5], 0) << "no history entry";
      EXPECT_EQ(r.window.rig.ram16(game::battle_actor_record(0) + 3), 50);
      EXPECT_EQ(s.ram[0xDD73], 0x77) << "no effect played";
      EXPECT_TRUE(at_opening.empty());
      ASSERT_FALSE(r.popups.empty());
      EXPECT_EQ(r.popups.back(), (std::vector<std::uint16_t>{w::key_word(keys::show_no_effect_message_1)}))
          << "the no-effect notice";
    }
  }
}

// The screen for a member who can eat, preview off, against its stand-in (or the game's code with
// TAMROK_TEST_ROM): the lookup's result or the member's own type, and the no-change flag.
TEST(TransformationMenuAgainstRom, MemberWhoCanEatWithoutThePreview) {
  struct DrawCase {
    std::string what;
    std::uint8_t member, eater;
  };
  const std::vector<DrawCase> cases = {
      {"a pair with a result", 0, kEater},
      {"a pair without one", 2, kNoPair},
      {"the result is the eater's own type", 3, kBecomes},
      {"member 1, an unknown type", 1, 0xFE},
  };
  for (const DrawCase& k : cases) {
    SCOPED_TRACE(k.what);
    DiffCase c = registered_case(0x36419F);
    c.rom = case_cartridge(menu_rom());
    for (const std::uint32_t callee : {0x3411A0, 0x3664EF, 0x340009, 0x34005C, 0x340369}) {
      c.callees.push_back(registered_row(callee));
    }
    c.setup = [k](emu::Wsc& wsc) {
      common_state(wsc);
      load_menu_lines(wsc);  // without them the native declines and nothing of it is compared
      vblank_interrupt(wsc);
      wsc.cpu.flags = static_cast<std::uint16_t>(wsc.cpu.flags | emu::V30MZ::kIF);
      wsc.ram[0xD719] = kMeat;
      wsc.ram[0xD713] = k.member;
      wsc.ram[0xD0E7] = 0xF7;  // every option but the preview
      wsc.ram[0xEC82] = 0x55;
      wsc.ram[0xDD75] = 1;
      wsc.ram[game::battle_actor_record(k.member) + 31] = k.eater;
      wsc.cpu.ax = 0x1200;  // mode 0
    };
    c.frame_waits = true;
    c.interrupts_at_frames = true;
    c.frame_budget = 60;
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

}  // namespace
}  // namespace tamrok::test::screens::meat_menu
