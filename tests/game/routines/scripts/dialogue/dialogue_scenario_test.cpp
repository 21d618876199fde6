// Scripts shown through the window on a synthetic field with every translated routine installed:
// the empty script, line breaks and the scroll, typing speed and the A key, nested scripts, a
// translated run, and the guards against faulty translated scripts (a self-jump, a run without
// its end, a jump inside a run, endless nesting, a line that never breaks).

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/debug_log.h"
#include "game/rig/hook_recorder.h"
#include "game/routines/field/field_loading/field_world.h"
#include "game/routines/registry.h"
#include "game/runtime/hooks.h"
#include "support/temp_home.h"

namespace tamrok::test {
namespace {

using game::hooks::Event;

// The scripts call this stub far, at 0x5000:0xF000, so it makes the near call to the dialogue's
// entry itself and leaves through retf.
constexpr std::uint16_t kTrampoline = 0xF000;  // call show_field_dialogue; retf
constexpr std::uint16_t kNester = 0xF010;      // a field event that interprets script 3

// The bytes go into the cartridge as they stand, so a script that should end by itself must carry
// its own 0x00.
struct Script {
  std::uint16_t index;
  std::vector<std::uint8_t> bytes;
};

// Lays the scripts out from 0xC000 in list order and points each one's index entry at it. The
// first in the list lands at 0xC000 whatever its index, and the tests with translated text rely on
// that when they key a run by 0x35C000.
CartridgeImage dialogue_image(const std::vector<Script>& scripts) {
  CartridgeImage image = field_world::image();
  // Near call displacements count from the next instruction and wrap at 16 bits: 0xF003 + 0x553C =
  // 0x1453F, which is 0x453F. Moving either stub means working out its displacement again.
  image.put(0x350000 + kTrampoline, {0xE8, 0x3C, 0x55, 0xCB});  // call 0x453F; retf
  // mov al, 3; call 0x4568; ret
  image.put(0x350000 + kNester, {0xB0, 0x03, 0xE8, 0x53, 0x55, 0xC3});
  // Script bytes 0x01 0x07 0x00 reach the nester through this entry. The 0x00 there is an operand,
  // not the end mark, so the script reads on after it.
  image.put16(0x358147 + 2 * 7, kNester);
  std::uint16_t at = 0xC000;
  for (const Script& s : scripts) {
    image.put16(0x357B62 + 2 * s.index, at);
    image.put(0x350000u + at, s.bytes);
    // A four-byte script at 0xC000 puts the next one at 0xC014. All scripts together must end
    // below the stubs at 0xF000; the longest here, 4,096 two-byte commands with a glyph and the
    // end mark, stops at 0xE002.
    at = static_cast<std::uint16_t>(at + s.bytes.size() + 16);
  }
  return image;
}

using Scripts = std::vector<Script>;

// One world per script set. The member order matters: the recorder is built from the world's
// session, and the subscription is destroyed before the buffer and the world it uses. Its callback
// holds `this`, so the object must stay where it was built.
struct Dialogue {
  field_world::World w;
  HookRecorder hooks{w.rig.session(), false};
  std::vector<std::uint8_t> window;  // screen map 2 as the latest key wait began
  game::hooks::Subscription capture;
  explicit Dialogue(const std::vector<Script>& scripts, std::uint8_t speed = 10)
      : Dialogue(dialogue_image(scripts), speed) {}
  explicit Dialogue(const CartridgeImage& image, std::uint8_t speed = 10) : w(image) {
    capture = w.rig.session().registry.subscribe(
        Event::field_dialogue, [this](game::Machine&, const game::hooks::Args& a) {
          // Kind 3 with 1 marks the start of a key wait, while the text is still on screen.
          // Copying here lets the tests look at cells after the window has closed; a later wait
          // replaces the copy.
          if (a.a == 3 && a.b == 1) {
            window.assign(w.rig.wsc().ram.begin() + 0x2000, w.rig.wsc().ram.begin() + 0x2800);
          }
        });
    w.rig.install(game::all_routines());
    w.rig.set_ram8(0xD0E6, speed);
    w.rig.set_ram8(0xC82A, 0);
    // Clears the first byte of the four 31-byte member records, at 0xD000, 0xD01F, 0xD03E and
    // 0xD05D.
    for (int m = 0; m < 4; ++m) w.rig.set_ram8(static_cast<std::uint16_t>(0xD000 + 31 * m), 0);
  }
  // Script `index` from show_field_dialogue, A pressed for a frame at each of `a_at` (frames
  // from now).
  ::testing::AssertionResult show(std::uint8_t index, std::vector<std::uint64_t> a_at,
                                  int frames = 600) {
    // Scripted keys use absolute frame numbers, so the offsets are added to the current counter:
    // an offset of 30 presses A at now + 30 and releases it at now + 31.
    const std::uint64_t now = w.rig.wsc().frame_counter;
    std::vector<KeyStep> keys;
    for (const std::uint64_t at : a_at) {
      keys.push_back({now + at, emu::Wsc::kKeyA});
      keys.push_back({now + at + 1, 0});
    }
    w.rig.script_keys(keys);
    w.rig.cpu().ax = index;
    return w.call(0x5000, kTrampoline, frames);
  }
  // Counts recorded dialogue events of kind `a`; a negative `b` accepts any second argument, so
  // count(2) takes glyphs and control bytes together while count(2, 0x0D) takes line breaks alone.
  int count(int a, int b = -1) const {
    int n = 0;
    for (const auto& e : hooks.events(Event::field_dialogue)) {
      n += e.args.a == a && (b < 0 || e.args.b == b);
    }
    return n;
  }
  // A cell of the window as the latest key wait began.
  std::uint16_t cell(int row, int column) const {
    // 0xFFFF means that no key wait has begun, so there is no copy to read. Otherwise a row is 64
    // bytes of little-endian words: row 14, column 3 is at 14 * 64 + 6 = 0x386.
    if (window.empty()) return 0xFFFF;
    const std::size_t at = static_cast<std::size_t>(row * 64 + column * 2);
    return static_cast<std::uint16_t>(window[at] | window[at + 1] << 8);
  }
};

// The log's warnings while `body` runs.
std::string warnings_of(const std::function<void()>& body) {
  // The file's name is asked for while the log is running, and the log is stopped before the file
  // is read. The whole text comes back, so callers search it for a phrase. An ASSERT inside `body`
  // leaves only that lambda, not the test.
  const TempDir dir;  // its own folder: test programs run side by side never share a log
  debug_log::start(dir.path(), "test");
  body();
  const std::string file = debug_log::current_file();
  debug_log::stop();
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(FieldDialogue, AnEmptyScriptShowsTheWindowAndWaitsForA) {
  Dialogue d(Scripts{{1, {0x00}}});
  // Replaces the depth of 0 set by the constructor, so the check below tells a restored depth from
  // one that was merely cleared.
  d.w.rig.set_ram8(0xC82A, 2);
  ASSERT_TRUE(d.show(1, {30}));
  EXPECT_EQ(d.w.rig.ram8(0xC82A), 2) << "depth";
  const auto events = d.hooks.events(Event::field_dialogue);
  ASSERT_EQ(events.size(), 4u) << d.hooks.describe();
  EXPECT_EQ(events[0].args.a, 1) << "window";
  EXPECT_EQ(events[1].args.a, 3);
  EXPECT_EQ(events[1].args.b, 1);
  EXPECT_EQ(events[2].args.a, 3);
  EXPECT_EQ(events[2].args.b, 0);
  EXPECT_GE(events[2].frame, events[0].frame + 30) << "only A ends the wait";
  EXPECT_EQ(events[3].args.a, 0) << "closed";
  EXPECT_EQ(d.w.rig.ram8(0xD52B), 0);
}

// The first two breaks go to column 3 of rows 15 and 16. The third comes on the last row, so it
// scrolls and starts at column 1, offset 0x402; one glyph later the cursor is 0x404.
TEST(FieldDialogue, ThreeLineBreaksScrollTheWindow) {
  Dialogue d(Scripts{{1, {0x21, 0x0D, 0x22, 0x0D, 0x23, 0x0D, 0x24, 0x00}}});
  ASSERT_TRUE(d.show(1, {40}));
  EXPECT_EQ(d.w.rig.ram16(0xDD28), 0x0404) << "after the scroll: row 16, column 1, one glyph";
  EXPECT_EQ(d.cell(14, 3), 0x1F02) << "row 15 moved up";
  EXPECT_EQ(d.cell(15, 3), 0x1F03) << "row 16 moved up";
  EXPECT_EQ(d.cell(16, 1), 0x1F04) << "the new line starts at column 1";
  // Column 3 of row 16 held the third glyph before the scroll, so a row that was moved up but not
  // cleared would still show 0x1F03 here.
  EXPECT_EQ(d.cell(16, 3), 0x1FD9) << "blanked";
  EXPECT_EQ(d.count(2, 0x0D), 3);
}

TEST(FieldDialogue, SpeedDecidesTheFramesAndASetsFastText) {
  struct Case {
    const char* what;
    std::uint8_t speed;
    std::vector<std::uint64_t> a_at;
    int frames_typing;
  };
  // Two glyphs at speed 4 take 2 * 5 * 2 = 20 frames. In the other cases the first glyph turns
  // fast text on and the second costs nothing. The press at 100 comes well after typing, so it
  // ends the key wait and does not shorten a delay.
  const Case cases[] = {
      {"speed 4: five passes of two frames a glyph", 4, {100}, 20},
      {"speed 10: one pass, then fast", 10, {100}, 2},
      {"speed 4, A at the first key read: one frame, then fast", 4, {1, 100}, 1},
  };
  for (const Case& c : cases) {
    Dialogue d(Scripts{{1, {0x21, 0x22, 0x00}}}, c.speed);
    ASSERT_TRUE(d.show(1, c.a_at)) << c.what;
    int frames = 0;
    bool waiting = false;
    for (const auto& r : d.hooks.records()) {
      // Set before the count below, so frames spent in the key wait are left out of the typing
      // time.
      if (r.number == static_cast<int>(Event::field_dialogue) && r.args.a == 3) waiting = true;
      if (!waiting && r.number == static_cast<int>(Event::frame_wait) && r.args.a == 2) ++frames;
    }
    EXPECT_EQ(frames, c.frames_typing) << c.what;
    EXPECT_EQ(d.cell(14, 3), 0x1F01) << c.what;
    EXPECT_EQ(d.cell(14, 4), 0x1F02) << c.what;
    EXPECT_EQ(d.w.rig.ram8(0xC82B), 0) << c.what << ": the key wait cleared fast text";
  }
}

TEST(FieldDialogue, TheKeyWaitPromptAlternatesEvery32Frames) {
  Dialogue d(Scripts{{1, {0x00}}});
  d.w.rig.script_keys({});
  d.w.rig.cpu().ax = 1;
  bool seen_f3 = false, seen_f7 = false;
  // With no frames allowed and no A scripted the call cannot finish; it leaves the dialogue under
  // way for the loop to step. Seventy frames exceed two 32-frame halves, so both tiles must turn
  // up whatever the counter's phase.
  ASSERT_FALSE(d.w.call(0x5000, kTrampoline, 0));
  for (int i = 0; i < 70; ++i) {
    d.w.rig.run_frames(1);
    bool f3 = false, f7 = false;
    for (std::uint16_t at = 0xC000; at < 0xC200; at += 2) {
      f3 |= d.w.rig.ram16(at) == 0x2FF3;
      f7 |= d.w.rig.ram16(at) == 0x2FF7;
    }
    seen_f3 |= f3;
    // The second tile counts only in a frame without the first, which proves that they alternate;
    // two tiles shown together throughout would fail.
    seen_f7 |= f7 && !f3;
  }
  EXPECT_TRUE(seen_f3 && seen_f7) << "both prompt tiles shown";
}

TEST(FieldDialogue, ANestedScriptRunsThroughAFieldEvent) {
  // Script 1 types 0x21 at column 3, event 7 runs script 3, whose 0x23 lands on the same cell, and
  // 0x22 then follows at column 4.
  Dialogue d(Scripts{{1, {0x21, 0x01, 0x07, 0x00, 0x22, 0x00}}, {3, {0x23, 0x00}}});
  ASSERT_TRUE(d.show(1, {50}));
  EXPECT_EQ(d.cell(14, 3), 0x1F03) << "the nested script restarts the cursor";
  EXPECT_EQ(d.cell(14, 4), 0x1F02) << "the outer script continues after it";
  EXPECT_EQ(d.w.rig.ram8(0xC82A), 0);
}

TEST(FieldDialogue, NameModeEmitsEvent29BeforeEachCharacter) {
  Dialogue d(Scripts{{1, {0x19, 0x07, 0x00}}});
  d.w.rig.set_ram8(0xD0E3, 2);
  // Member 2's name, at 0xD03F. The two trailing 0xD9 are dropped, but 0xFF is not trimmed and
  // takes up a cell. Name bytes are tile numbers already: 0x30 gives 0x1F30, where the same byte
  // in a script gives 0x1F10.
  const std::uint8_t name[4] = {0x30, 0xFF, 0xD9, 0xD9};
  for (int i = 0; i < 4; ++i) d.w.rig.set_ram8(static_cast<std::uint16_t>(0xD000 + 62 + 1 + i), name[i]);
  ASSERT_TRUE(d.show(1, {50}));
  const auto events = d.hooks.events(Event::field_dialogue);
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events[1].args.a, 4);
  EXPECT_EQ(events[1].args.b, 2);
  EXPECT_EQ(events[1].args.c, 0);
  EXPECT_EQ(events[2].args.a, 2) << "then the glyph";
  EXPECT_EQ(d.count(4), 2) << "two characters: trailing blanks dropped";
  EXPECT_EQ(d.cell(14, 3), 0x1F30);
  EXPECT_EQ(d.cell(14, 4), 0x1FD9) << "0xFF drawn as the blank";
}

TEST(FieldDialogue, ACalloutOfTheKeyWaitFromASubscriberRunsNatively) {
  Dialogue d(Scripts{{1, {0x21, 0x22, 0x00}}});
  int called = 0;
  auto sub = d.w.rig.session().registry.subscribe(
      Event::field_dialogue, [&](game::Machine& m, const game::hooks::Args& a) {
        // The post-increment lets only the first glyph start the extra wait. A at 40 ends that
        // wait inside the callback, and A at 80 ends the dialogue's own; the cells checked below
        // come from the later copy.
        if (a.a == 2 && a.b == 0 && called++ == 0) m.call_far(0x5000, 0x49B1);
      });
  ASSERT_TRUE(d.show(1, {40, 80}, 300));
  EXPECT_EQ(d.count(3, 1), 2) << "the subscriber's wait and the closing one";
  EXPECT_EQ(d.cell(14, 3), 0x1F01);
  EXPECT_EQ(d.cell(14, 4), 0x1F02) << "typing resumed";
}

TEST(FieldDialogue, ATranslatedRunIsReadFromTheBlobAndReadingReturnsToRom) {
  Dialogue d(Scripts{{1, {0x21, 0x22, 0x23, 0x00}}});
  game::TextTable& t = d.w.rig.session().text_table;
  t.blob = {0x30, 0x31, 0x00, 0x02, 0xC0};  // two glyphs, the end mark, back at 0xC002
  // The run replaces the cartridge's text from script 1's first byte. Blob offset 2 is registered
  // as the run's end, so its 0x00 does not end the script: the word after it, 0xC002, sends
  // reading back to the 0x23.
  t.dialogue_starts[0x35C000] = 0;
  t.dialogue_ends[2] = 0;
  ASSERT_TRUE(d.show(1, {40}));
  EXPECT_EQ(d.cell(14, 3), 0x1F10);
  EXPECT_EQ(d.cell(14, 4), 0x1F11);
  EXPECT_EQ(d.cell(14, 5), 0x1F03) << "the cartridge's text after the run";
}

TEST(FieldDialogue, FaultyScriptsEndWithAWarning) {
  struct Case {
    const char* what;
    std::vector<Script> scripts;
    std::vector<std::uint8_t> blob;
    const char* warning;
    std::uint16_t cell_14_3;  // 0: no glyph typed
  };
  // The self-jump and the nesting never type a glyph. The run without its end types both of its
  // glyphs first, and the jump inside a run is still followed, so script 5's 0x24 appears as
  // 0x1F04.
  const Case cases[] = {
      {"a self-jump", {{1, {0x12, 0x00, 0x01}}}, {}, "4,096 control bytes", 0},
      {"a run without its end", {{1, {0x21, 0x00}}}, {0x30, 0x31}, "past the end", 0x1F10},
      {"a jump inside a run", {{1, {0x21, 0x00}}, {5, {0x24, 0x00}}}, {0x12, 0x00, 0x05},
       "a jump inside translated text", 0x1F04},
      {"endless nesting", {{1, {0x01, 0x07, 0x00, 0x00}}, {3, {0x01, 0x07, 0x00, 0x00}}}, {},
       "already open", 0},
  };
  // An empty script shows what the first text cell holds when nothing is typed, so the cases need
  // no fixed value for it.
  Dialogue empty(Scripts{{1, {0x00}}});
  ASSERT_TRUE(empty.show(1, {30}));
  const std::uint16_t no_glyph = empty.cell(14, 3);
  for (const Case& c : cases) {
    Dialogue d(c.scripts);
    if (!c.blob.empty()) {
      d.w.rig.session().text_table.blob = c.blob;
      d.w.rig.session().text_table.dialogue_starts[0x35C000] = 0;
    }
    // The limit of 100 frames is part of the test: the guard has to end the script soon enough for
    // A at 30 to close the window.
    const std::string log = warnings_of([&] { ASSERT_TRUE(d.show(1, {30}, 100)) << c.what; });
    EXPECT_NE(log.find(c.warning), std::string::npos) << c.what << "\n" << log;
    EXPECT_EQ(d.w.rig.ram8(0xC82A), 0) << c.what << ": depth";
    EXPECT_EQ(d.cell(14, 3), c.cell_14_3 == 0 ? no_glyph : c.cell_14_3) << c.what;
  }
}

// The guards' bounds themselves: a script may run 4,095 control bytes and still type the glyph
// that follows, and the 4,096th ends it; ten frames nest (the window's and nine nested scripts),
// the eleventh is refused. The control bytes are command 0xF0, sent to a bare RET.
TEST(FieldDialogue, TheGuardsHoldAtTheirBounds) {
  constexpr std::uint16_t kBareReturn = 0xF020;
  const auto controls = [&](int count) {
    std::vector<std::uint8_t> script;
    // Each command is two bytes but counts once towards the limit. The high nibble of 0xF0 picks
    // entry 0x0F of the command table, which is pointed at the bare RET below.
    for (int i = 0; i < count; ++i) script.insert(script.end(), {0x11, 0xF0});
    script.insert(script.end(), {0x21, 0x00});
    CartridgeImage image = dialogue_image(Scripts{{1, script}});
    image.put16(0x354836 + 2 * 0x0F, kBareReturn);
    image.put(0x350000 + kBareReturn, {0xC3});
    return image;
  };
  Dialogue empty(Scripts{{1, {0x00}}});
  ASSERT_TRUE(empty.show(1, {30}));
  const std::uint16_t no_glyph = empty.cell(14, 3);
  struct Case {
    int controls;
    bool ends;
  };
  for (const Case c : {Case{4095, false}, Case{4096, true}}) {
    Dialogue d(controls(c.controls));
    const std::string log = warnings_of([&] { ASSERT_TRUE(d.show(1, {30}, 100)) << c.controls; });
    EXPECT_EQ(log.find("4,096 control bytes") != std::string::npos, c.ends)
        << c.controls << " control bytes\n" << log;
    EXPECT_EQ(d.cell(14, 3), c.ends ? no_glyph : 0x1F01)
        << c.controls << " control bytes: the glyph after them";
    EXPECT_EQ(d.w.rig.ram8(0xC82A), 0) << c.controls << " control bytes: depth";
  }

  // Script 3 types a glyph (each nested script from the window's first cell) and nests itself:
  // it runs at depths 2 to 10, nine glyphs.
  Dialogue d(Scripts{{1, {0x01, 0x07, 0x00, 0x00}}, {3, {0x22, 0x01, 0x07, 0x00, 0x00}}});
  const std::string log = warnings_of([&] { ASSERT_TRUE(d.show(1, {60}, 200)); });
  EXPECT_EQ(d.count(2), 9) << "glyphs typed, one per nested script";
  EXPECT_EQ(d.cell(14, 3), 0x1F02) << "the nested scripts' glyph";
  EXPECT_NE(log.find("skipped: 10 scripts already open"), std::string::npos) << log;
  // The first and last matches are the same one, so the refusal was logged once and the nine
  // nested scripts unwound without trying again.
  EXPECT_EQ(log.find("already open"), log.rfind("already open")) << "refused once\n" << log;
  EXPECT_EQ(d.w.rig.ram8(0xC82A), 0) << "depth";
}

// Against a two-glyph line shown over the same frames (speed 10: one typing pass, then fast): a
// 600-glyph line may change screen map 2 only, with one warning.
TEST(FieldDialogue, ALineThatNeverBreaksStaysInScreenMap2) {
  // Returns all of RAM after the window has closed, with the log and the window's copy through the
  // pointers. The ASSERT sits in the inner lambda because it needs a function that returns void.
  const auto run = [](std::size_t glyphs, std::string* log, std::vector<std::uint8_t>* window) {
    std::vector<std::uint8_t> line(glyphs, 0x21);
    line.push_back(0x00);
    Dialogue d(Scripts{{1, line}});
    std::vector<std::uint8_t> ram;
    *log = warnings_of([&] { ASSERT_TRUE(d.show(1, {30})) << glyphs << " glyphs"; });
    ram.assign(d.w.rig.wsc().ram.begin(), d.w.rig.wsc().ram.end());
    *window = d.window;
    return ram;
  };
  std::string short_log, long_log;
  std::vector<std::uint8_t> short_window, long_window;
  const std::vector<std::uint8_t> short_line = run(2, &short_log, &short_window);
  // From offset 0x386 to the map's end at 0x800 there is room for 573 glyphs, so the last 27 of
  // the 600 fall past it.
  const std::vector<std::uint8_t> long_line = run(600, &long_log, &long_window);
  ASSERT_EQ(short_line.size(), long_line.size());
  // std::equal takes no end for the second range, so the size check above has to come first.
  const auto same = [&](std::size_t from, std::size_t to) {
    return std::equal(short_line.begin() + from, short_line.begin() + to, long_line.begin() + from);
  };
  EXPECT_TRUE(same(0x2800, 0xC000)) << "screen map 3, tiles and palettes";
  EXPECT_TRUE(same(0xD000, 0xD439)) << "game state";
  ASSERT_EQ(long_window.size(), 0x800u);
  EXPECT_EQ(long_window[0x7FE] | long_window[0x7FF] << 8, 0x1F01)
      << "the line was typed to the end of screen map 2";
  // Counts every occurrence, since 27 glyphs past the map's end must still give a single warning.
  std::size_t warnings = 0;
  for (std::size_t at = long_log.find("past the dialogue's screen map"); at != std::string::npos;
       at = long_log.find("past the dialogue's screen map", at + 1)) {
    ++warnings;
  }
  EXPECT_EQ(warnings, 1u) << long_log;
  EXPECT_EQ(short_log.find("past the dialogue's screen map"), std::string::npos) << short_log;
}

// A pause of 0 is 256 field frames, of 1 one frame; the window's removal and reopening inside a
// script: the text goes on in the new window.
TEST(FieldDialogue, PausesAndTheWindowInsideAScript) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> script;
    int frames;  // field frames after the first glyph, before the key wait
  };
  // After 0x15 0x14 the second glyph takes one pass of two frames; had fast text stayed on it
  // would take none.
  const Case cases[] = {
      {"0x16 0x00: 256 frames", {0x21, 0x16, 0x00, 0x00}, 256},
      {"0x16 0x01: one frame", {0x21, 0x16, 0x01, 0x00}, 1},
      {"0x15 0x14: reopened, fast text cleared: one pass", {0x21, 0x15, 0x14, 0x22, 0x00}, 2},
  };
  for (const Case& c : cases) {
    Dialogue d(Scripts{{1, c.script}});
    // A at 300 falls after the longest pause, 256 frames plus the first glyph's two, so no press
    // is used up before the key wait.
    ASSERT_TRUE(d.show(1, {300}, 700)) << c.what;
    int frames = 0;
    bool typed = false, waiting = false;
    std::vector<int> window;  // Event 29's kinds 0 and 1, in order
    for (const auto& r : d.hooks.records()) {
      if (r.number != static_cast<int>(Event::field_dialogue)) {
        // Counting starts at the first glyph's event, which comes after that glyph's own typing
        // delay; the one-frame pause therefore gives 1 and not 3.
        frames += typed && !waiting && r.number == static_cast<int>(Event::frame_wait) &&
                  r.args.a == 2;
        continue;
      }
      typed |= r.args.a == 2;
      waiting |= r.args.a == 3;
      if (r.args.a <= 1) window.push_back(r.args.a);
    }
    EXPECT_EQ(frames, c.frames) << c.what;
    if (c.script[1] == 0x15) {
      EXPECT_EQ(window, (std::vector<int>{1, 0, 1, 0})) << c.what;
      EXPECT_EQ(d.cell(14, 3), 0x1F02) << c.what << ": the new window's first glyph";
    } else {
      EXPECT_EQ(window, (std::vector<int>{1, 0})) << c.what;
      EXPECT_EQ(d.cell(14, 3), 0x1F01) << c.what;
    }
  }
}

}  // namespace
}  // namespace tamrok::test
