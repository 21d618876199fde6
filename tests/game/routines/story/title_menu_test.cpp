// The title menu run natively on the title's fixture with scripted keys: its time-outs, the
// reveal cut short by A, the cursor's start, wrap and key repeat, and the entry count from Value 2
// with the counts the menu is not built for; the table bases the reveal keeps; the palette
// pulse's cycle.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/story/title.h"
#include "game/routines/story/title_world.h"
#include "game/routines/town/save_load/routines.h"
#include "game/runtime/hooks.h"

namespace tamrok::test {
namespace {

using game::hooks::Args;
using game::hooks::Event;
using title_world::TitleRig;

constexpr std::uint16_t kA = emu::Wsc::kKeyA;
constexpr std::uint16_t kUp = emu::Wsc::kKeyX1;
constexpr std::uint16_t kDown = emu::Wsc::kKeyX3;
constexpr int kNoSubscriber = -1;

std::string describe(const std::vector<Args>& events) {
  std::string s;
  for (const Args& a : events) {
    s += "{" + std::to_string(a.a) + "," + std::to_string(a.b) + "," + std::to_string(a.c) + "}";
  }
  return s;
}

struct MenuCase {
  const char* what;
  std::uint16_t visited;                 // word 0xC81C
  bool saved;                            // a saved game in the battery RAM
  int entries;                           // Value 2's answer
  int reveal_a_at;                       // frame of a new A in the reveal (0: none)
  std::vector<std::uint16_t> press_key;  // on the press-a-key screen
  std::vector<std::uint16_t> menu;       // in the menu
  std::uint16_t hold;                    // held in the menu from its 20th frame
  std::uint16_t ax;
  int frames;  // -1: not counted
  const char* events;
};

// Plays a case's keys: each press held one frame and released the next, from a few frames
// after the screen's Event 37 (the menu reads no keys during its fade-in).
struct Player {
  const MenuCase& k;
  int phase = 0;  // 0 set-up and reveal, 1 press-a-key screen, 2 menu
  int since = 0;
  game::hooks::Subscription subscription;

  Player(TitleRig& r, const MenuCase& c) : k(c) {
    subscription = r.rig.session().registry.subscribe(Event::title_menu_scene,
                                                      [this](game::Machine&, const Args& a) {
                                                        if (a.b == 1) {
                                                          phase = 1;
                                                        } else if (a.a != 0) {
                                                          phase = 2;
                                                        }
                                                        since = 0;
                                                      });
  }

  std::uint16_t keys() const {
    if (phase == 0) return k.reveal_a_at != 0 && since == k.reveal_a_at ? kA : 0;
    if (phase == 2 && k.hold != 0) return since >= 20 ? k.hold : 0;
    const auto& list = phase == 1 ? k.press_key : k.menu;
    const int i = since - (phase == 1 ? 3 : 20);
    if (i < 0 || i % 2 != 0 || i / 2 >= static_cast<int>(list.size())) return 0;
    return list[static_cast<std::size_t>(i / 2)];
  }
};

TEST(TitleMenu, Scenarios) {
  // Frames: the set-up's wait, then the reveal (514), the press-a-key screen's wait and its
  // 2,250 frames; or the menu's wait, its 16-frame fade-in on a later visit and 5,100 frames.
  const MenuCase cases[] = {
      {"first visit, no key", 0, false, 3, 0, {}, {}, 0, 0, 1 + 514 + 1 + 2250, "{0,1,0}{0,0,0}"},
      {"later visit, no key", 1, false, 3, 0, {}, {}, 0, 0, 1 + 1 + 16 + 5100, "{3,0,0}{0,0,0}"},
      {"A in the reveal, then the first entry",
       0,
       false,
       3,
       150,
       {kA},
       {kA},
       0,
       1,
       -1,
       "{0,1,0}{3,0,0}"},
      {"reveal played out, a key, the second entry",
       0,
       false,
       3,
       0,
       {kUp},
       {kDown, kA},
       0,
       2,
       -1,
       "{0,1,0}{3,0,0}"},
      {"saved game starts on entry 2", 1, true, 3, 0, {}, {kA}, 0, 2, -1, "{3,0,0}"},
      {"up from the first wraps to the last", 1, false, 3, 0, {}, {kUp, kA}, 0, 3, -1, "{3,0,0}"},
      {"down from the last wraps to the first",
       1,
       true,
       3,
       0,
       {},
       {kDown, kDown, kA},
       0,
       1,
       -1,
       "{3,0,0}"},
      {"two entries: up wraps to 2", 1, false, 2, 0, {}, {kUp, kA}, 0, 2, -1, "{2,0,0}"},
      {"two entries: never 3", 1, true, 2, 0, {}, {kDown, kA}, 0, 1, -1, "{2,0,0}"},
      {"no subscriber: three entries",
       1,
       false,
       kNoSubscriber,
       0,
       {},
       {kUp, kA},
       0,
       3,
       -1,
       "{3,0,0}"},
      {"count 0 acts as 1", 1, false, 0, 0, {}, {kUp, kDown, kA}, 0, 1, -1, "{1,0,0}"},
      {"count 9 acts as 3", 1, false, 9, 0, {}, {kUp, kA}, 0, 3, -1, "{3,0,0}"},
  };
  for (const MenuCase& k : cases) {
    SCOPED_TRACE(k.what);
    TitleRig r;
    r.rig.set_ram16(0xC81C, k.visited);
    if (k.saved) {
      game::Machine m = r.rig.machine();
      m.regs->ax = 0;
      game::write_save_slot_core(m);
    }
    game::hooks::Subscription count;
    if (k.entries != kNoSubscriber) {
      count = r.rig.session().registry.subscribe(
          game::hooks::Value::title_menu_entries,
          [&k](game::Machine&, int, const Args&) { return k.entries; });
    }
    Player player(r, k);
    ASSERT_TRUE(r.call_far(0xC000, 0x4A60, 8000, [&] {
      r.rig.wsc().keys = player.keys();
      ++player.since;
    }));
    EXPECT_EQ(r.rig.cpu().ax, k.ax);
    if (k.frames >= 0) EXPECT_EQ(r.frames(), k.frames);
    EXPECT_EQ(describe(r.args_of(Event::title_menu_scene)), k.events);
    EXPECT_EQ(r.rig.cpu().sp, title_world::kEntrySp) << "the far return taken";
    EXPECT_EQ(r.rig.wsc().in8(0xB2), 0x40) << "only VBlank enabled";
    if (k.visited == 0) {
      EXPECT_EQ(r.rig.ram16(0x0090), 0x4EA0) << "vector 0x24 keeps the line handler";
      EXPECT_EQ(r.rig.ram16(0x0092), 0xC000);
    }
    const int entries = k.entries == kNoSubscriber ? 3 : std::clamp(k.entries, 1, 3);
    EXPECT_EQ(r.rig.ram16(0xC81A), entries);
  }
}

// Holding down moves the cursor at every key repeat; only the frames between count toward the
// time-out, so it comes exactly one frame later for each move.
TEST(TitleMenu, KeyRepeatsMoveWithoutCountingTowardTheTimeOut) {
  const MenuCase k{"down held", 1, false, 3, 0, {}, {}, kDown, 0, -1, "{3,0,0}{0,0,0}"};
  TitleRig r;
  r.rig.set_ram16(0xC81C, 1);
  Player player(r, k);
  int moves = 0;
  std::uint16_t cursor = 0;
  ASSERT_TRUE(r.call_far(0xC000, 0x4A60, 8000, [&] {
    if (r.rig.ram16(0xC818) != cursor) ++moves;
    cursor = r.rig.ram16(0xC818);
    r.rig.wsc().keys = player.keys();
    ++player.since;
  }));
  EXPECT_EQ(r.rig.cpu().ax, 0);
  EXPECT_GT(moves, 2) << "the first press and its repeats";
  EXPECT_EQ(r.frames(), 1 + 1 + 16 + 5100 + moves);
  EXPECT_EQ(describe(r.args_of(Event::title_menu_scene)), k.events);
}

// A count the menu is not built for draws what the nearest count draws: the RAM from screen 2 on
// is as with that count when the menu is shown; and two entries draw two rows.
TEST(TitleMenu, CountsOutsideOneToThreeDrawAsTheNearest) {
  const auto screen_after_menu = [](int entries) {
    TitleRig r;
    r.rig.set_ram16(0xC81C, 1);
    std::vector<std::uint8_t> ram;
    auto count = r.rig.session().registry.subscribe(
        game::hooks::Value::title_menu_entries,
        [entries](game::Machine&, int, const Args&) { return entries; });
    auto shown = r.rig.session().registry.subscribe(
        Event::title_menu_scene, [&ram](game::Machine& m, const Args& a) {
          if (a.a == 0) return;
          for (std::uint32_t at = 0x1800; at < 0x10000; ++at) {
            ram.push_back(m.rd8(0, static_cast<std::uint16_t>(at)));
          }
        });
    EXPECT_TRUE(r.call_far(0xC000, 0x4A60, 40, [&r] { r.rig.wsc().keys = kA; }));
    return ram;
  };
  for (const auto& [asked, drawn] : {std::pair{0, 1}, std::pair{9, 3}, std::pair{-5, 1}}) {
    SCOPED_TRACE(asked);
    const std::vector<std::uint8_t> seen = screen_after_menu(asked);
    const std::vector<std::uint8_t> expected = screen_after_menu(drawn);
    ASSERT_EQ(seen.size(), expected.size());
    EXPECT_TRUE(seen == expected);
  }
  // Each menu row is 26 cells from column 12 of screen 2, row 12 on: with two entries the third
  // row's place (row 14, columns 12-31) keeps the blank cell 0x01FF; with three it does not.
  const auto third_row_blank = [](const std::vector<std::uint8_t>& ram) {
    for (int column = 12; column < 32; ++column) {
      const std::size_t at = 14 * 64 + 2 * static_cast<std::size_t>(column);  // from 0x1800
      if ((ram[at] | ram[at + 1] << 8) != 0x01FF) return false;
    }
    return true;
  };
  EXPECT_TRUE(third_row_blank(screen_after_menu(2)));
  EXPECT_FALSE(third_row_blank(screen_after_menu(3)));
}

// The title's display set-up leaves the sprite table and screen map bases (ports 0x04 and 0x07) as
// it finds them, until the press-a-key screen sets its own: Start+A+B in the reveal restarts the
// game with the caller's bases still in place.
TEST(TitleMenu, TheRevealKeepsTheTableBasesItFinds) {
  TitleRig r;
  r.rig.set_ram16(0xC81C, 0);
  r.rig.wsc().out8(0x04, 0x05);
  r.rig.wsc().out8(0x07, 0x46);
  r.rig.script_keys({{0, static_cast<std::uint16_t>(emu::Wsc::kKeyStart | kA | emu::Wsc::kKeyB)}});
  const std::uint8_t caller[] = {0x9A, 0x60, 0x4A, 0x00, 0xC0, 0xFA, 0xF4, 0xEB, 0xFD};
  for (std::size_t i = 0; i < sizeof caller; ++i) {
    r.rig.set_ram8(static_cast<std::uint16_t>(TitleRig::kCaller + i), caller[i]);
  }
  r.rig.cpu().cs = 0;
  r.rig.cpu().ip = TitleRig::kCaller;
  ASSERT_TRUE(
      r.rig.run_ticks_until([&] { return r.rig.cpu().cs == 0x4000 && r.rig.cpu().ip == 0x0EE0; },
                            2'000'000, "the restart at the main routine"));
  EXPECT_EQ(r.rig.wsc().in8(0x04), 0x05) << "the sprite table base the title found";
  EXPECT_EQ(r.rig.wsc().in8(0x07), 0x46) << "the screen map bases the title found";
  EXPECT_EQ(r.rig.wsc().in8(0x00), 0x00) << "the reveal's first key read, display still off";
}

TEST(TitleMenu, PalettePulseRisesAndFallsInStepsOfFour) {
  TitleRig r;
  game::Machine m = r.rig.machine();
  for (std::uint16_t i = 0; i < 16; ++i) {
    r.rig.set_ram16(static_cast<std::uint16_t>(0xC7A0 + 2 * i),
                    static_cast<std::uint16_t>(0x0F00 | i << 4 | (15 - i)));
    r.rig.set_ram16(static_cast<std::uint16_t>(0xC5A0 + 2 * i), 0xF000);
  }
  m.regs->cx = 0x0100;
  struct Mark {
    int calls;
    std::uint16_t cx;
    std::uint16_t colour3;  // working palette 13, colour 3
  };
  // Colour 3's target is 0x0F3C: each channel climbs one step every fourth call, toward its own
  // target, then all fall to black.
  const Mark marks[] = {
      {1, 0x0101, 0x0111},  {4, 0x0104, 0x0111},  {5, 0x0105, 0x0222},   {48, 0x0130, 0x0C3C},
      {64, 0xFF40, 0x0F3C}, {65, 0xFF3F, 0x0E2B}, {128, 0x0100, 0x0000}, {129, 0x0101, 0x0111},
  };
  int calls = 0;
  for (const Mark& mark : marks) {
    while (calls < mark.calls) {
      game::advance_title_palette_pulse_core(m);
      ++calls;
    }
    EXPECT_EQ(m.regs->cx, mark.cx) << "after " << calls << " calls";
    EXPECT_EQ(r.rig.ram16(0xC5A6), mark.colour3) << "after " << calls << " calls";
  }
}

}  // namespace
}  // namespace tamrok::test
