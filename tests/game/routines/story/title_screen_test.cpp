// The opening, the intro's scenes and the title screen run natively on the synthetic field: the
// opening's fixed length, the field frames and view moves of the scenes, the walkers' poses, the
// panels' climb, and the title screen's end, skipped at each of its steps or played through.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/story/intro_world.h"
#include "game/runtime/hooks.h"

namespace tamrok::test {
namespace {

using game::hooks::Args;
using game::hooks::Event;
using intro_world::IntroRig;

constexpr std::uint16_t kA = emu::Wsc::kKeyA;

// Reads back what the rig's recorder kept, so it is meant for after the call has returned; the
// arguments keep the order in which the events were recorded.
std::vector<Args> scene_events(const IntroRig& r) {
  std::vector<Args> out;
  for (const auto& e : r.hooks.events(Event::intro_scene)) out.push_back(e.args);
  return out;
}

// Turns the events into text for failure messages: a scene start followed by the end gives "{1, 0,
// 0} {0, 0, 0} ".
std::string describe(const std::vector<Args>& events) {
  std::string s;
  for (const Args& a : events) {
    s += "{" + std::to_string(a.a) + ", " + std::to_string(a.b) + ", " + std::to_string(a.c) + "} ";
  }
  return s;
}

TEST(Opening, Plays251FramesWhateverKeysAreHeld) {
  // The list needs one element type, so the zero and the Start constant are spelled as 16-bit
  // values to match kA.
  for (const std::uint16_t keys : {std::uint16_t{0}, kA, std::uint16_t{emu::Wsc::kKeyStart}}) {
    IntroRig r;
    r.rig.script_keys({{0, keys}});
    // Starts from a non-zero value, so that the zero expected below shows the routine cleared it.
    r.rig.set_ram8(0xC820, 0x21);
    // The budget of 260 leaves nine frames over the expected 251, so an opening that waits for a
    // key fails here instead of running on.
    ASSERT_TRUE(r.call_far(0xC000, 0x3D92, 260)) << keys;
    EXPECT_EQ(r.frames(), 251) << keys;
    EXPECT_EQ(r.rig.cpu().sp, intro_world::kEntrySp) << "the far return taken";
    EXPECT_EQ(r.rig.ram8(0xC820), 0) << "no music wanted";
    EXPECT_EQ(r.rig.wsc().in8(0x00), 0x01) << "screen 1 on";
    const auto events = scene_events(r);
    ASSERT_EQ(events.size(), 2u) << describe(events);
    EXPECT_EQ(events[0].a, 2);
    EXPECT_EQ(events[1].a, 0);
  }
}

// What each intro frame saw: the field upload switch, the player's pose, RAM words.
struct FrameLog {
  std::vector<std::uint8_t> field;    // RAM 0xC813 at each keypad read
  std::vector<std::uint8_t> pose;     // RAM 0xD521
  std::vector<std::uint16_t> scene;   // word 0xC81A
  std::vector<std::uint8_t> walkers;  // progress counter 14
  game::hooks::Subscription subscription;

  explicit FrameLog(IntroRig& r) {
    subscription = r.rig.session().registry.subscribe(
        Event::frame_wait, [this](game::Machine& m, const Args& a) {
          // Waits with another first argument are left out. The tests below count entries and
          // index back from the end of the log, so an extra entry would shift every position they
          // check.
          if (a.a != 1) return;
          field.push_back(m.rd8(0, 0xC813));
          pose.push_back(m.rd8(0, 0xD521));
          scene.push_back(m.rd16(0, 0xC81A));
          // The counter is the high four bits of the byte: 0x2F would be logged as 2.
          walkers.push_back(static_cast<std::uint8_t>(m.rd8(0, 0xD0AD) >> 4));
        });
  }
  // Counts the logged frames that had the upload switch on; a frame logged with the switch at 0
  // adds nothing.
  int presented() const {
    int n = 0;
    for (const std::uint8_t f : field) n += f != 0;
    return n;
  }
};

// The view and the player's cell when the scene's field has been set up (Event 33 {4}).
struct FieldStart {
  std::uint16_t view_x = 0, view_y = 0;
  std::uint8_t x = 0, y = 0;
  game::hooks::Subscription subscription;
  // Must be constructed before the scene is called, or the event is missed and the fields stay 0.
  // A second field set-up would overwrite the first, so it suits runs of a single scene. The
  // callback holds this object's address, which must not change while subscribed.
  explicit FieldStart(IntroRig& r) {
    subscription = r.rig.session().registry.subscribe(Event::intro_scene,
                                                      [this](game::Machine& m, const Args& a) {
                                                        if (a.a != 4) return;
                                                        view_x = m.rd16(0, 0xD59D);
                                                        view_y = m.rd16(0, 0xD59F);
                                                        x = m.rd8(0, 0xD0DD);
                                                        y = m.rd8(0, 0xD0DE);
                                                      });
  }
};

TEST(IntroScenes, FirstSceneClimbsNorthOverItsFieldFrames) {
  IntroRig r;
  FrameLog log(r);
  FieldStart start(r);
  ASSERT_TRUE(r.call_near(0x3E6E, 700));
  EXPECT_EQ(log.presented(), 160);
  EXPECT_EQ(start.y, 0x1B);
  // The 160 field frames move the view 160 pixels, one a frame, and 160 / 16 gives the 10 rows:
  // from 0x1B (27) to 17.
  EXPECT_EQ(r.rig.ram8(0xD0DE), 0x1B - 10) << "a row drawn ahead every 16 pixels";
  // The subtraction is done in int; the cast brings it back to 16 bits, so a view that starts
  // below 160 compares as the wrapped word held in RAM.
  EXPECT_EQ(r.rig.ram16(0xD59F), static_cast<std::uint16_t>(start.view_y - 160));
  EXPECT_EQ(r.rig.ram8(0xD0DC), 0xC9);
  EXPECT_EQ(r.rig.ram8(0xD005), 0xAD);
  const auto events = scene_events(r);
  ASSERT_EQ(events.size(), 3u) << describe(events);
  EXPECT_EQ(events[0].a, 1);
  EXPECT_EQ(events[1].a, 3);
  EXPECT_EQ(events[2].a, 4);
}

TEST(IntroScenes, ThirdSceneMovesEastOnEveryFourthCount) {
  IntroRig r;
  FrameLog log(r);
  FieldStart start(r);
  ASSERT_TRUE(r.call_near(0x418F, 700));
  EXPECT_EQ(log.presented(), 128 + 107 + 32) << "the climb east, the still view, the brightening";
  EXPECT_EQ(start.x, 0x11);
  // 8 columns of 64 counts make 512 counts; moving a pixel on every fourth one gives the 128
  // pixels checked on the next line, 16 to a column.
  EXPECT_EQ(r.rig.ram8(0xD0DD), 0x11 + 8) << "a column drawn ahead every 64 counts";
  EXPECT_EQ(r.rig.ram16(0xD59D), static_cast<std::uint16_t>(start.view_x + 128));
  EXPECT_EQ(r.rig.ram16(0xD522), 0x00E0);
  EXPECT_EQ(r.rig.ram16(0xD524), 0x00A0);
}

TEST(IntroScenes, SecondSceneWalkersTakePosesByTheCount) {
  IntroRig r;
  FrameLog log(r);
  ASSERT_TRUE(r.call_near(0x3F63, 900));
  // The walkers' 160 frames precede the 32 of the brightening.
  std::vector<std::uint8_t> expected;
  // Appends the poses for a count running from `frames` down to 1: 11 where bit `shift` of the
  // count is set, 9 where it is clear. With 96 and shift 4, count 96 gives 9, 95 to 80 give 11, 79
  // to 64 give 9, and so on in blocks of 16.
  const auto walk = [&expected](int frames, unsigned shift) {
    for (int cx = frames; cx >= 1; --cx) expected.push_back(9 | ((cx >> shift) & 1) * 2);
  };
  walk(32, 5);
  walk(96, 4);
  walk(32, 5);
  // Guards the unsigned subtraction below, which would wrap to a huge index if fewer than 192
  // frames had been logged.
  ASSERT_GE(log.pose.size(), 192u);
  const std::size_t first = log.pose.size() - 192;
  // Counting back from the end skips whatever the scene logs before the walk: 192 entries back is
  // the first walking frame, and dropping the last 32 leaves 160 poses.
  const std::vector<std::uint8_t> seen(log.pose.begin() + first, log.pose.end() - 32);
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(seen[0], 11) << "CX = 32 has bit 5 set";
  EXPECT_EQ(std::vector<std::uint8_t>(seen.begin() + 32, seen.begin() + 34),
            (std::vector<std::uint8_t>{9, 11}))
      << "CX = 96 gives pose 9 for one frame, then 11 from 95";
  // Counter 14 is 1 during the first walk of 32 frames and has become 2 by the first frame of the
  // second walk.
  EXPECT_EQ(log.walkers[first], 1);
  EXPECT_EQ(log.walkers[first + 32], 2);
  EXPECT_EQ(r.rig.ram8(0xD0AD) >> 4, 0) << "progress counter 14 back to 0";
  EXPECT_EQ(r.rig.ram8(0xD0DE), 0x27 + 4) << "four forced steps the way the player faces (facing "
                                             "2 is a step down in the fixture's table)";
}

TEST(IntroScenes, PanelsClimbThroughThreePicturesThenBrighten) {
  IntroRig r;
  FrameLog log(r);
  ASSERT_TRUE(r.call_near(0x474A, 1000));
  // Three pictures of 288 frames make 864, and the brightening adds 64. The exact size also keeps
  // the loop below inside the log.
  ASSERT_EQ(log.scene.size(), 864u + 64u);
  int per_scene[3] = {};
  for (std::size_t i = 0; i < 864; ++i) {
    // The logged word indexes `per_scene`, which has three elements, so the test has to stop here
    // on a larger value.
    ASSERT_LE(log.scene[i], 2) << "frame " << i;
    ++per_scene[log.scene[i]];
  }
  EXPECT_EQ(per_scene[2], 288);
  EXPECT_EQ(per_scene[1], 288);
  EXPECT_EQ(per_scene[0], 288);
  EXPECT_EQ(r.rig.ram16(0xC81A), 0);
  // The port holds the low byte of the scroll: -432 + 512 = 80, so 0x50 is expected.
  EXPECT_EQ(r.rig.wsc().in8(0x11), static_cast<std::uint8_t>(-432)) << "8 pixels a row, 54 rows";
  const auto events = scene_events(r);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].a, 5);
}

// Where the player skips: held from the first frame, or pressed when the title screen's n-th
// scene start (Event 33 {1}) or the panels (Event 33 {5}) begin, or in scene 2's forced steps,
// where the held keys in RAM are tested after each step.
struct SkipPoint {
  const char* what;
  // The title screen sends one start event before scene 1 sends its own, so scene n is start n +
  // 1: scene 1 is 2, and the closing scene, after five scenes, is 7.
  int scene_start;  // 0: from the first frame; -5: at the panels; -4: in the forced steps
  bool music_fades;
};

// One run of the title screen with its skip armed. The callbacks keep this object's address and
// the SkipPoint pointer, so neither may move or go away before the run ends.
struct TitleRun {
  IntroRig r;
  game::hooks::Subscription trigger;
  int starts = 0, field_setups = 0;
  bool stepping = false;

  explicit TitleRun(const SkipPoint* skip) {
    // Has to come before the call: expect_title_screen_end checks these marks to see that the
    // registers survived.
    intro_world::mark_registers(r.rig.cpu());
    r.rig.set_ram8(0x0624, 0x55);  // the sound driver's fade mode, to see a fade asked for
    // Without a skip point no key is scripted and nothing is subscribed, so the intro plays to its
    // end.
    if (skip == nullptr) return;
    if (skip->scene_start == 0) r.rig.script_keys({{0, kA}});
    trigger = r.rig.session().registry.subscribe(
        Event::intro_scene, [this, skip](game::Machine&, const Args& a) {
          // The counters go up before the comparison, so the event being handled is included. The
          // negative codes can't match `starts`, and neither can 0, since a start event has
          // already raised it to at least 1.
          starts += a.a == 1;
          field_setups += a.a == 4;
          if ((a.a == 1 && starts == skip->scene_start) || (a.a == 5 && skip->scene_start == -5)) {
            r.rig.wsc().keys = kA;
          }
          // The second field set-up is scene 2's. The flag holds until the third, so the key
          // reaches the steps that follow the set-up and not those of an earlier scene.
          stepping = skip->scene_start == -4 && field_setups == 2;
        });
    if (skip->scene_start == -4) {
      step_trigger = r.rig.session().registry.subscribe(
          Event::frame_wait, [this](game::Machine& m, const Args& a) {
            // Written to the held-key word in RAM and not to the keypad, because that word is what
            // the forced steps test.
            if (stepping && a.a == 2) m.wr16(0, 0xC800, kA);  // a field frame of a forced step
          });
    }
  }
  game::hooks::Subscription step_trigger;
};

void expect_title_screen_end(TitleRun& t, bool music_fades) {
  intro_world::expect_marked_registers(t.r.rig.cpu());  // SP: entry + 4, the far return
  EXPECT_EQ(t.r.rig.cpu().es, 0);
  int lit = 0;
  // 0x200 bytes are 16 palettes of 16 two-byte colours; a single non-zero byte fails the check.
  for (std::uint16_t at = 0xC400; at < 0xC600; ++at) lit += t.r.rig.ram8(at) != 0;
  EXPECT_EQ(lit, 0) << "the working palettes black";
  EXPECT_EQ(t.r.rig.ram8(0xC813), 0) << "no field upload";
  // Checked both ways: when no fade is expected, a 2 here is a failure, while the preset 0x55
  // passes.
  EXPECT_EQ(t.r.rig.ram8(0x0624) == 2, music_fades) << "fade mode " << int(t.r.rig.ram8(0x0624));
  const auto events = scene_events(t.r);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front().a, 1);
  EXPECT_EQ(events.back().a, 0) << describe(events);
  // Together with the check of the last event, a count of one proves that the end is not also
  // announced earlier.
  int ends = 0;
  for (const Args& a : events) ends += a.a == 0;
  EXPECT_EQ(ends, 1);
}

TEST(TitleScreen, SkippedAtEachStepFadesToBlackAndReturns) {
  const SkipPoint skips[] = {
      {"A held from the first frame of scene 1", 0, true},
      {"scene 1", 2, true},
      {"scene 2", 3, true},
      {"scene 2's forced steps", -4, true},
      {"scene 3", 4, true},
      {"scene 4", 5, true},
      {"scene 5", 6, true},
      {"the panels: the music keeps playing", -5, false},
      {"the closing scene, which fades the music itself", 7, true},
  };
  for (const SkipPoint& skip : skips) {
    SCOPED_TRACE(skip.what);
    TitleRun t(&skip);
    ASSERT_TRUE(t.r.call_far(0xC000, 0x3CC0, 4000));
    EXPECT_EQ(t.r.rig.ram8(IntroRig::kSkips), 0) << "the native's closing sequence, not the ROM's";
    expect_title_screen_end(t, skip.music_fades);
    if (skip.scene_start == -4) {
      // The key is set during the first step and tested after it, so the player has moved one cell
      // and not the four of the full scene.
      EXPECT_EQ(t.r.rig.ram8(0xD0DE), 0x27 + 1) << "one forced step, then the skip";
    }
  }
}

TEST(TitleScreen, WholeIntroTellsTheHostEachPart) {
  TitleRun t(nullptr);
  ASSERT_TRUE(t.r.call_far(0xC000, 0x3CC0, 4000));
  expect_title_screen_end(t, true);
  // The third number of a {3, ...} entry is the caption's length in frames: four steps a cell, two
  // frames a step, so 14 cells give 112 and one cell gives 8. The first {1, 0, 0} is the title
  // screen's own, before scene 1's.
  const std::vector<std::vector<int>> expected = {
      {1, 0, 0}, {1, 0, 0},  {3, 1, 112}, {4, 0, 0},  // scene 1
      {1, 0, 0}, {3, 2, 16}, {4, 0, 0},               // scene 2
      {1, 0, 0}, {3, 3, 8},  {4, 0, 0},               // scene 3
      {1, 0, 0}, {3, 4, 8},  {3, 5, 16},  {4, 0, 0},  // scene 4
      {1, 0, 0}, {3, 6, 8},  {3, 7, 8},   {5, 0, 0}, {1, 0, 0}, {3, 8, 16}, {0, 0, 0}};
  std::vector<std::vector<int>> seen;
  for (const Args& a : scene_events(t.r)) seen.push_back({a.a, a.b, a.c});
  EXPECT_EQ(seen, expected) << describe(scene_events(t.r));
  // The closing scene reports its music fade through an event of its own, first with 1 and then
  // with 0.
  const auto fade = t.r.hooks.events(Event::intro_closing_scene);
  ASSERT_EQ(fade.size(), 2u);
  EXPECT_EQ(fade[0].args.a, 1);
  EXPECT_EQ(fade[1].args.a, 0);
  EXPECT_EQ(t.r.rig.ram16(0xC81A), 0);
  const auto music = t.r.hooks.events(Event::music_requested);
  ASSERT_FALSE(music.empty());
  EXPECT_EQ(music.front().args.a, 0x92) << "the intro's music first";
}

}  // namespace
}  // namespace tamrok::test
