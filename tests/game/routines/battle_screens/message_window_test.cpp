// The battle message word list and window: the appends' bounds in each mode, the window frame by
// frame (frame, rows, scroll, Event 15 per popup and per joined popup), the pacing of a line in
// frames, and the four routines against their stand-ins.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/hook_recorder.h"
#include "game/routines/battle_screens/battle_screens_cases.h"
#include "game/routines/battle_screens/battle_screens_internal.h"
#include "game/routines/battle_screens/routines.h"
#include "game/runtime/computed.h"
#include "game/runtime/session.h"
#include "game/text/reads/battle_message.h"

namespace tamrok::test::screens {
namespace {

using game::hooks::Event;
using Kind = HookRecorder::Kind;

// Start of the message word list. The next buffer used here, the previous line's, starts at
// 0xD596, 60 bytes on, so 29 words and their two-byte end mark fill the space exactly.
constexpr std::uint16_t kList = 0xD55A;
constexpr std::uint16_t kSource = 0x3000;
constexpr std::uint16_t kKeyA = 0x0004;

// Gives n words that rise by two, so a dropped, repeated or swapped word shows in a comparison:
// counting(3) is 0x10, 0x12, 0x14. The words stay even as long as first is even.
Words counting(int n, std::uint16_t first = 0x10) {
  Words out;
  for (int i = 0; i < n; ++i) out.push_back(static_cast<std::uint16_t>(first + 2 * i));
  return out;
}

// Stores the words low byte first, as the 16-bit reads expect. With end false, nothing is written
// after the last word, so whatever was in memory there still follows the list; the cases with
// unended lists depend on that.
void put_words(emu::Wsc& wsc, std::uint16_t at, const Words& words, bool end = true) {
  for (std::size_t i = 0; i < words.size(); ++i) {
    wsc.ram[at + 2 * i] = static_cast<std::uint8_t>(words[i]);
    wsc.ram[at + 2 * i + 1] = static_cast<std::uint8_t>(words[i] >> 8);
  }
  if (end) {
    wsc.ram[at + 2 * words.size()] = 0xFF;
    wsc.ram[at + 2 * words.size() + 1] = 0xFF;
  }
}

// --- Appending ---

struct Append {
  // The whole word is compared, not its low byte: 0x00FF appends to the list, while other values
  // such as 0, 0x1234 or 0x01FF start it anew.
  std::uint16_t bx;
  // Upper limit on the words copied from the source. An end mark in the source stops the copy
  // sooner, so 255 here means "up to the end mark".
  std::uint16_t ax;
  Words source;  // an end mark after them
};

struct AppendCase {
  std::string what;
  int text_mode;    // 1: original-text mode
  bool text_table;  // the machine has one
  // Written without an end mark, so an append that searches for the end meets none inside these
  // words.
  Words list_before;
  std::vector<Append> appends;
  Words expected;
  // Address of the word after the last expected one: for seven words, 0xD55A + 14 = 0xD568.
  std::uint16_t end_mark;
};

TEST(MessageWordList, AppendsKeepTheirBoundsInEachMode) {
  const Words thirty = counting(30);
  const Words forty = counting(40);
  // The bound when the text mode is 0 and there is a text table. The end mark then lands at 0xD55A
  // + 2 * 25 = 0xD58C.
  const Words twenty_five(thirty.begin(), thirty.begin() + 25);
  // The bound in original-text mode, or when there is no text table. The end mark lands at 0xD55A
  // + 2 * 29 = 0xD594, the last word before the previous-line buffer.
  const Words twenty_nine(forty.begin(), forty.begin() + 29);
  const std::vector<AppendCase> cases = {
      {"3 then 4 words",
       0,
       true,
       {},
       {{0, 255, counting(3)}, {0xFF, 255, counting(4, 0x40)}},
       {0x10, 0x12, 0x14, 0x40, 0x42, 0x44, 0x46},
       kList + 14},
      {"30 words with a text table: 25", 0, true, {}, {{0, 255, thirty}}, twenty_five, 0xD58C},
      {"a further append only rewrites the end mark",
       0,
       true,
       {},
       {{0, 255, thirty}, {0xFF, 255, counting(3, 0x80)}},
       twenty_five,
       0xD58C},
      {"AX = 0 starts an empty list", 0, true, counting(5), {{0x1234, 0, counting(3)}}, {}, kList},
      {"AX = 2 copies two", 0, true, {}, {{0, 2, counting(3)}}, counting(2), kList + 4},
      {"0xFFFF inside the source ends the copy",
       0,
       true,
       {},
       {{0, 255, {0x20, 0x22, 0xFFFF, 0x24}}},
       {0x20, 0x22},
       kList + 4},
      {"40 words in original-text mode: 29", 1, true, {}, {{0, 255, forty}}, twenty_nine, 0xD594},
      {"40 words without a text table: 29", 0, false, {}, {{0, 255, forty}}, twenty_nine, 0xD594},
      {"an append past 25 unended words starts at 0xD58C",
       1,
       true,
       counting(27, 0x100),
       {{0xFF, 255, counting(2, 0x60)}},
       [] {
         Words w = counting(25, 0x100);
         w.push_back(0x60);
         w.push_back(0x62);
         return w;
       }(),
       0xD590},
  };
  // A fresh rig per case keeps one case's memory out of the next; within a case the appends share
  // it, so the second one continues the list the first one left.
  for (const AppendCase& k : cases) {
    SCOPED_TRACE(k.what);
    WindowRig r;
    emu::Wsc& wsc = r.wsc();
    put_words(wsc, kList, k.list_before, false);
    // Leftover words make a start from scratch prove that it overwrites the list: without them, a
    // routine that wrongly appended could look right on zeroed memory.
    if (k.list_before.empty()) put_words(wsc, kList, {0x0FFE, 0x0FFC}, false);  // old words
    for (const Append& a : k.appends) {
      // The machine is made anew for each append, so the text mode and the missing table have to
      // be set again here and not once per case.
      game::Machine m = r.rig.machine();
      m.text_mode = static_cast<std::uint8_t>(k.text_mode);
      if (!k.text_table) m.text = nullptr;
      put_words(wsc, kSource, a.source);
      wsc.cpu.ax = a.ax;
      wsc.cpu.bx = a.bx;
      wsc.cpu.si = kSource;
      // Taken after the inputs are set and before the call, since AX, BX and SI must come back
      // unchanged even though the copy works through the source.
      const emu::V30MZRegisters before = wsc.cpu.registers();
      game::append_word_queue_core(m);
      EXPECT_EQ(wsc.cpu.ax, before.ax);
      EXPECT_EQ(wsc.cpu.bx, before.bx);
      EXPECT_EQ(wsc.cpu.si, before.si);
    }
    EXPECT_EQ(words_at(wsc, kList), k.expected);
    EXPECT_EQ(w::ram16(wsc, k.end_mark), 0xFFFF) << "the end mark at 0x" << std::hex << k.end_mark;
    // Memory here starts as zero, so a nonzero word would mean that a list or its end mark ran two
    // bytes past 0xD594.
    EXPECT_EQ(w::ram16(wsc, 0xD596), 0) << "the previous-line buffer is never reached";
  }
}

TEST(MessageWordList, EachAppendIsShownToTheTextWatchFirst) {
  WindowRig r;
  // Static, so that the lambda can use it without a capture. It outlives the test body, hence the
  // clear before use in case the test is run more than once.
  static std::vector<std::string> seen;
  seen.clear();
  r.session().machine_hooks.text_watch = [](game::Machine& m, const char* routine) {
    seen.push_back(std::string(routine) + " list " + std::to_string(m.rd16(0, kList)));
  };
  put_words(r.wsc(), kSource, {0x22});
  // The old first word, 0x44, is 68 in decimal. The watch must report that value, which proves it
  // runs before 0x22 replaces it.
  put_words(r.wsc(), kList, {0x44});
  r.wsc().cpu.ax = 1;
  r.wsc().cpu.bx = 0;
  r.wsc().cpu.si = kSource;
  game::Machine m = r.rig.machine();
  game::append_word_queue_core(m);
  EXPECT_EQ(seen, std::vector<std::string>{"append_word_queue list 68"});
  EXPECT_EQ(words_at(r.wsc(), kList), Words{0x22});
}

// --- The window ---

std::uint16_t cell(const emu::Wsc& wsc, int row, int column) {
  // A row is 64 bytes, 32 cells of two bytes. Row 11, column 4 is 0x1000 + 0x2C0 + 8 = 0x12C8.
  return w::ram16(wsc, static_cast<std::uint16_t>(0x1000 + 64 * row + 2 * column));
}

// Reads from column 4, where the window's text begins; column 1, used for the frame checks, is
// outside this range.
Words row_tiles(const emu::Wsc& wsc, int row, int count) {
  Words out;
  for (int i = 0; i < count; ++i) out.push_back(cell(wsc, row, 4 + i));
  return out;
}

Words tiles_of(const Words& line) {
  Words out;
  for (const std::uint16_t word : line)
    out.push_back(static_cast<std::uint16_t>(0x1F00 + glyph(word)));
  return out;
}

// The counter at 0xD60E picks the layout: 0 draws the frame and types on row 11, 1 types on row 12
// with no new frame, and 2 draws the frame again, moves the previous line up to row 11 and types
// on row 12. Speed 0 at 0xD0E6 keeps the typing short.
TEST(MessageWindow, ThreeLinesFrameByFrame) {
  WindowRig r;
  emu::Wsc& wsc = r.wsc();
  HookRecorder hooks(r.session(), false);
  wsc.ram[0xD0E6] = 0;
  wsc.ram[0xD60E] = 0;
  const Words lines[] = {{0x10, 0x12, 0x14}, {0x20, 0x22}, {0x30, 0x32, 0x34, 0x36}};

  put_words(wsc, kList, lines[0]);
  // ES and SI are set once for the three popups. The event check at the end expects the list's
  // address each time, so the calls must leave SI as it was.
  wsc.cpu.es = 0;
  wsc.cpu.si = kList;
  ASSERT_TRUE(r.call_far(0xCA6E));
  EXPECT_NE(cell(wsc, 10, 1), 0) << "the frame is drawn";
  EXPECT_EQ(row_tiles(wsc, 11, 3), tiles_of(lines[0]));
  // The longest line has four words and ends at column 7, so column 20 still holds the plain
  // inside of the window.
  const std::uint16_t fill = cell(wsc, 12, 20);  // the window's inside, never typed on
  EXPECT_EQ(row_tiles(wsc, 12, 3), Words(3, fill)) << "the second row is empty";

  // Overwrites the low byte of column 1 in rows 10 to 13. If the marker is still there after a
  // popup, no frame was drawn; if it is gone, one was.
  for (int row = 10; row < 14; ++row) wsc.ram[0x1000 + 64 * row + 2] = 0x77;  // frame marker
  put_words(wsc, kList, lines[1]);
  ASSERT_TRUE(r.call_far(0xCA6E));
  EXPECT_EQ(wsc.ram[0x1000 + 64 * 10 + 2], 0x77) << "no frame for the second line";
  EXPECT_EQ(row_tiles(wsc, 11, 3), tiles_of(lines[0])) << "the first line stays";
  EXPECT_EQ(row_tiles(wsc, 12, 2), tiles_of(lines[1]));
  // The second line has to be kept here, because the list itself is overwritten with the third
  // line before the scroll needs the second one.
  EXPECT_EQ(words_at(wsc, 0xD596), lines[1]);

  // The third: the frame again, the second line moved up before the first character is typed.
  put_words(wsc, kList, lines[2]);
  const int start = r.vblanks();
  // Started without waiting for its return, so that the screen can be looked at after one vertical
  // blank, while the line is still being typed.
  r.start_far(0xCA6E);
  ASSERT_TRUE(r.rig.run_until([&] { return r.vblanks() > start; }, 10, "the first frame"));
  EXPECT_NE(wsc.ram[0x1000 + 64 * 10 + 2], 0x77) << "the frame is drawn again";
  // The first line had three words and the second has two, so the third cell must be back to the
  // fill. A copy without clearing the row would leave the first line's last tile there.
  EXPECT_EQ(row_tiles(wsc, 11, 3), (Words{tiles_of(lines[1])[0], tiles_of(lines[1])[1], fill}))
      << "the second line moved up at once, over a cleared row";
  EXPECT_EQ(row_tiles(wsc, 12, 2), (Words{tiles_of(lines[2])[0], fill})) << "one character typed";
  ASSERT_TRUE(r.rig.run_until([&] { return r.returned(); }, 100, "the third line"));
  EXPECT_EQ(row_tiles(wsc, 12, 4), tiles_of(lines[2]));
  EXPECT_EQ(wsc.ram[0xD60E], 3);

  const auto popups = hooks.events(Event::status_popup);
  ASSERT_EQ(popups.size(), 3u);
  // The third argument is the counter before its increment, so it runs 0, 1, 2 while memory ends
  // at 3.
  for (int i = 0; i < 3; ++i) {
    const game::hooks::Args& a = popups[i].args;
    EXPECT_EQ((std::vector<int>{a.a, a.b, a.c}), (std::vector<int>{0, kList, i})) << "popup " << i;
  }
}

// A message of two popups joined into one sentence, as the battle's messages open them: the
// target member's name and a key, then a second key.
void joined_two_lines(game::Machine& m) {
  namespace steps = game::battle_screens;
  // The steps below change registers freely. The caller's values go back just before the return;
  // when a popup reports false, the routine leaves at once with neither the restore nor the
  // return.
  const emu::V30MZRegisters around = *m.regs;
  {
    // Both popups open within this object's lifetime, which is what makes them count as one event.
    // The inner block ends that lifetime before the registers are restored.
    const game::JoinedBattlePopup joined(m, "show_target_description_message");
    game::build_target_status_icons_core(m);
    steps::start_line_buffer(m, game::kTargetWords);
    steps::append_line(m, game::text_keys::show_target_description_message_1);
    if (!steps::open_message_popup(m)) return;
    steps::start_line(m, game::text_keys::show_target_description_message_2);
    if (!steps::open_message_popup(m)) return;
  }
  *m.regs = around;
  game::computed::near_return(m);
}

TEST(MessageWindow, AJoinedTwoLinePopupReportsOnceAndShowsBoth) {
  WindowRig r({game::Routine{"joined_two_lines", 0x36E800, 0, joined_two_lines, 1, 1, 1, 0, 0}});
  emu::Wsc& wsc = r.wsc();
  HookRecorder hooks(r.session(), false);
  wsc.ram[0xD0E6] = 0;
  wsc.ram[game::kActionTarget] = 2;
  put_member_name(wsc, 2, {0x61, 0x62});
  ASSERT_TRUE(r.call_near(0x36E800));

  EXPECT_EQ(hooks.count(Event::status_popup), 1);
  // The name's bytes become words of twice their value: 0x61 gives 0xC2 and 0x62 gives 0xC4. The
  // key's word follows them on the same line.
  const Words first = {0xC2, 0xC4, w::key_word(game::text_keys::show_target_description_message_1)};
  EXPECT_EQ(row_tiles(wsc, 11, 3), tiles_of(first));
  EXPECT_EQ(row_tiles(wsc, 12, 1),
            tiles_of({w::key_word(game::text_keys::show_target_description_message_2)}));
  // Joining affects the report and not the window: the counter still rises once per popup, which
  // is why the second text is on row 12.
  EXPECT_EQ(wsc.ram[0xD60E], 2);
}

// A line naming the target member by its host name, then a joined popup's line: the first moves
// up to the window's top row while the joined popup is open.
void host_name_line_then_joined_line(game::Machine& m) {
  namespace steps = game::battle_screens;
  const emu::V30MZRegisters around = *m.regs;
  game::build_target_status_icons_core(m);
  steps::start_line_buffer(m, game::kTargetWords);
  steps::append_line(m, game::text_keys::show_target_description_message_1);
  if (!steps::open_message_popup(m)) return;
  {
    // Opened after the name's line is already on screen, so that the scroll of that line, and not
    // its typing, takes place during the joined popup.
    const game::JoinedBattlePopup joined(m, "show_target_description_message");
    steps::start_line(m, game::text_keys::show_target_description_message_2);
    if (!steps::open_message_popup(m)) return;
  }
  *m.regs = around;
  game::computed::near_return(m);
}

TEST(MessageWindow, AHostNameMovedUpDuringAJoinedPopupStaysTheHostsToDraw) {
  WindowRig r({game::Routine{"host_name_line_then_joined_line", 0x36E800, 0,
                             host_name_line_then_joined_line, 1, 1, 1, 0, 0}});
  emu::Wsc& wsc = r.wsc();
  wsc.ram[0xD0E6] = 0;
  // From 1, the first popup types on row 12 and leaves the counter at 2, so the second popup
  // scrolls the name up to row 11.
  wsc.ram[0xD60E] = 1;  // a line already shown: the name's line goes to the second row
  wsc.ram[game::kActionTarget] = 2;
  put_member_name(wsc, 2, {0x61, 0x62});
  game::Session& session = r.session();
  session.player_names.in_use = 1;
  // Index 2 matches the action target set above. The member also has a name in game characters, so
  // drawing that one instead would show in the checks below.
  session.player_names.names[2] = "Rin";
  ASSERT_TRUE(r.call_near(0x36E800));

  // The name's cells carry the host's lettering (the cell word 0x1FE0 that its pixels belong
  // to), not the glyph-table entry the word 0xFFF2 would name as a game character.
  const std::uint16_t first = static_cast<std::uint16_t>(0x1000 + 64 * 11 + 2 * 4);
  EXPECT_EQ(cell(wsc, 11, 4), 0x1FE0) << "the host name's first cell on the top row";
  // The pixels are looked up by the cell's address, so finding them at row 11 shows that the
  // lettering moved along with the cell word and did not stay behind on row 12.
  const auto drawn = wsc.cell_pixels.find(first);
  ASSERT_NE(drawn, wsc.cell_pixels.end()) << "no host lettering in the name's first cell";
  EXPECT_EQ(drawn->second.entry, 0x1FE0);
  EXPECT_EQ(row_tiles(wsc, 12, 1),
            tiles_of({w::key_word(game::text_keys::show_target_description_message_2)}))
      << "the joined popup's line typed below it";
}

// --- Pacing ---

// Types the line at 0000:D55A with a pacing count, as the template step asks.
void paced_wait(game::Machine& m) {
  // The count is read from 0x3E10 because a routine run by the rig gets its input through the
  // machine; the test stores it there, low byte first.
  game::status_popup_wait_core(m, m.rd16(0, 0x3E10));
  game::computed::far_return(m);
}

struct PacingCase {
  std::string what;
  std::uint8_t speed;
  // 0 gives one delay fewer than the line has words. Any other p used here gives p - 1 delays
  // whatever the length: 10 on four words makes 9, 2 makes 1, and 1 makes none.
  std::uint16_t pacing;
  Words line;
  std::vector<KeyStep> keys;
  // Delays plus the hold at the end. A pass takes two frames, so at speed 4 a delay of five passes
  // is 10 frames, and four words take 3 * 10 + 12 = 42. Holding A cuts a delay to one pass but
  // leaves the hold at 12, giving 3 * 2 + 12 = 18.
  int frames;
};

TEST(MessageWindow, PacingInFrames) {
  const Words four = {0x10, 0x12, 0x14, 0x16};
  const std::vector<PacingCase> cases = {
      {"speed 4: 3 delays of 5 passes, hold 12", 4, 0, four, {}, 3 * 10 + 12},
      {"speed 0: 3 delays of 1 pass, hold 4", 0, 0, four, {}, 3 * 2 + 4},
      {"A held: one pass a delay, the hold whole", 4, 0, four, {{0, kKeyA}}, 3 * 2 + 12},
      {"one word: no delay", 4, 0, {0x10}, {}, 12},
      {"p = 1: no delays at all", 4, 1, four, {}, 12},
      {"p = 10 on four words: 3 + 6 delays", 4, 10, four, {}, 9 * 10 + 12},
      {"p = 2 on four words: 1 delay", 4, 2, four, {}, 10 + 12},
      {"an empty line: the hold only", 4, 0, {}, {}, 12},
  };
  for (const PacingCase& k : cases) {
    SCOPED_TRACE(k.what);
    WindowRig r({game::Routine{"paced_wait", 0x34E000, 0, paced_wait, 1, 0, 1, 0, 0}});
    emu::Wsc& wsc = r.wsc();
    wsc.ram[0xD0E6] = k.speed;
    w::empty_battle(wsc, 0, 4);
    put_words(wsc, kList, k.line);
    wsc.ram[0x3E10] = static_cast<std::uint8_t>(k.pacing);
    wsc.ram[0x3E11] = static_cast<std::uint8_t>(k.pacing >> 8);
    // Clears columns 4 to 11 of row 12, since the comparison below pads short lines with 0 up to
    // five cells.
    for (int c = 0; c < 8; ++c) wsc.ram[0x1000 + 64 * 12 + 8 + 2 * c] = 0;
    wsc.cpu.es = 0;
    wsc.cpu.si = kList;
    wsc.cpu.ds = 0x9000;
    // Row in the high byte, column in the low byte: row 12, column 4, the cell where row_tiles
    // starts to read.
    wsc.cpu.bx = 0x0C04;
    wsc.cpu.cx = 0;
    r.rig.script_keys(k.keys);
    // Read just before the call, so that frames spent setting up the rig stay out of the count.
    const int start = r.vblanks();
    ASSERT_TRUE(r.call_far(0xE000));
    EXPECT_EQ(r.vblanks() - start, k.frames);
    EXPECT_EQ(row_tiles(wsc, 12, 5), [&] {
      Words t = tiles_of(k.line);
      t.resize(5, 0);
      return t;
    }());
    // DX comes back as the number of words typed and DI as the address of the end mark: for four
    // words, 4 and 0xD55A + 8 = 0xD562. An empty line leaves DI at the list's start.
    EXPECT_EQ(wsc.cpu.dx, k.line.size());
    EXPECT_EQ(wsc.cpu.cx, 0);
    EXPECT_EQ(wsc.cpu.di, kList + 2 * k.line.size());
  }
}

// --- Against the stand-ins ---

TEST(MessageWindowAgainstRom, AppendWordQueue) {
  struct Case {
    std::string what;
    Words list;
    std::uint16_t bx, ax;
    Words source;
  };
  const std::vector<Case> cases = {
      {"start anew", counting(4), 0x0000, 255, counting(3, 0x50)},
      {"append", counting(4), 0x00FF, 255, counting(4, 0x50)},
      {"BX = 0x01FF starts anew", counting(4), 0x01FF, 255, counting(4, 0x50)},
      {"append onto 24 words", counting(24), 0x00FF, 255, counting(4, 0x50)},
      {"append onto 25 unended words", counting(27), 0x00FF, 255, counting(4, 0x50)},
      {"30 words", {}, 0x0000, 255, counting(30, 0x50)},
      {"AX = 0", counting(2), 0x00FF, 0, counting(3, 0x50)},
      {"0xFFFF in the source", {}, 0x0000, 255, {0x70, 0xFFFF, 0x72}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    DiffCase c = screens_case(0x34CA20, {}, [k](emu::Wsc& wsc) {
      // Lists of 25 words or more go in without an end mark, to reach the case where the search
      // gives up at the bound. An empty list still gets its mark, at the very first word.
      put_words(wsc, kList, k.list, k.list.size() < 25);
      put_words(wsc, kSource, k.source);
      wsc.cpu.bx = k.bx;
      wsc.cpu.ax = k.ax;
      wsc.cpu.si = kSource;
    });
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(MessageWindowAgainstRom, DrawStatusIcons) {
  struct Case {
    std::string what;
    Words line;
    // Row and column of the first cell, high and low byte. 0x05FE starts at column 254 of row 5,
    // so the third of its four words falls past column 255.
    std::uint16_t bx;
    std::uint8_t screen;
    std::uint8_t colour_flag;
  };
  const std::vector<Case> cases = {
      {"five words on screen 0", counting(5, 0x100), 0x0B04, 0, 0},
      {"menu colours", counting(3, 0x20), 0x0306, 1, 1},
      {"the column wraps at 256", counting(4), 0x05FE, 0, 0},
      {"one word", {0x1FE}, 0x0C04, 0, 0},
      {"only the end mark", {}, 0x0C04, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    DiffCase c = screens_case(0x34CB44, {}, [k](emu::Wsc& wsc) {
      put_words(wsc, 0x3000, k.line);
      wsc.ram[0xDD77] = k.colour_flag;
      wsc.cpu.es = 0;
      wsc.cpu.si = 0x3000;
      wsc.cpu.bx = k.bx;
      // The screen is in the low byte. The 0x55 above it is there to show up any use of the whole
      // of CX as the screen number.
      wsc.cpu.cx = static_cast<std::uint16_t>(0x5500 | k.screen);
      wsc.cpu.ds = 0x9000;
    });
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(MessageWindowAgainstRom, RandomListsAndLines) {
  const auto draw = [](Draw& d, emu::Wsc& wsc) {
    // Random registers come first; the ones the routine takes as input are then overwritten below,
    // so the order matters.
    d.registers(wsc);
    Words list = counting(d.in(0, 30), d.word(0, 0xFF) & 0xFFFE);
    // One list in four goes without an end mark, so the search also runs into whatever follows the
    // words.
    put_words(wsc, kList, list, d.chance(3, 4));
    Words source = counting(d.in(0, 30), 0x40);
    // An end mark at a random place in the source, possibly the first, makes the copy stop early.
    if (d.chance(1, 3)) source.insert(source.begin() + d.in(0, source.size()), 0xFFFF);
    put_words(wsc, kSource, source);
    wsc.cpu.ax = d.one_of<std::uint16_t>({0, 1, 255, d.word()});
    // 0xFF appends and 0x1FF differs from it in the high byte alone; a purely random word would
    // hardly ever hit either.
    wsc.cpu.bx = d.one_of<std::uint16_t>({0, 0xFF, 0x1FF, d.word()});
    wsc.cpu.si = kSource;
  };
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(screens_case(0x34CA20, {}, {}), 200, draw);

  const auto draw_line = [](Draw& d, emu::Wsc& wsc) {
    d.registers(wsc);
    Words line;
    // The count is drawn once, when the loop starts. The mask clears bit 0, so the words are even
    // and at most 0x1FE.
    for (std::uint32_t i = d.in(0, 24); i > 0; --i) line.push_back(d.word(0, 0x1FF) & 0x1FE);
    put_words(wsc, 0x3000, line);
    wsc.ram[0xDD77] = d.one_of<std::uint8_t>({0, 1, 0x80});
    wsc.cpu.es = 0;
    wsc.cpu.si = 0x3000;
    // Keeps the random high byte of CX and limits the screen to 0 or 1.
    wsc.cpu.cx = static_cast<std::uint16_t>((wsc.cpu.cx & 0xFF00) | d.byte(0, 1));
    // Rows stay within 0 to 17, while the column may be any byte, so lines that wrap past column
    // 255 come up as well.
    wsc.cpu.bx = static_cast<std::uint16_t>(d.byte(0, 17) << 8 | d.byte());
    wsc.cpu.ds = 0x9000;
  };
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(screens_case(0x34CB44, {}, {}), 200, draw_line);
}

TEST(MessageWindowAgainstRom, StatusPopupWait) {
  struct Case {
    std::string what;
    Words line;
    std::uint8_t speed;
    std::vector<KeyStep> keys;
  };
  const std::vector<Case> cases = {
      {"three words at speed 1", counting(3), 1, {}},
      {"A from frame 3", counting(4), 2, {{3, kKeyA}}},
      {"one word", {0x40}, 1, {}},
      {"only the end mark", {}, 0, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    DiffCase c = popup_case(0x34CB98, {}, [k](emu::Wsc& wsc) {
      put_words(wsc, kList, k.line);
      wsc.ram[0xD0E6] = k.speed;
      wsc.cpu.es = 0;
      wsc.cpu.si = kList;
      wsc.cpu.bx = 0x0C04;
      wsc.cpu.cx = 0;
      wsc.cpu.ds = 0x9000;
    });
    // Keys are set on the case itself because they arrive over time, by frame, whereas the setup
    // above runs once before the routine starts.
    c.keys = k.keys;
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(MessageWindowAgainstRom, OpenStatusPopup) {
  struct Case {
    std::string what;
    // The counter before the popup. It is one byte, so 0xFF becomes 0 after the increment, while
    // the event still reports 0xFF.
    std::uint8_t counter;
    std::uint16_t si;
  };
  const std::vector<Case> cases = {
      {"the first line", 0, kList},    {"the second line", 1, kList},
      {"the third line", 2, kList},    {"a counter of 0xFF wraps to 0", 0xFF, kList},
      {"a line elsewhere", 1, 0x3000},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // The two further addresses are the drawing and the typing routines compared on their own
    // above; opening a popup uses both.
    DiffCase c = popup_case(0x34CA6E, {0x34CB44, 0x34CB98}, [k](emu::Wsc& wsc) {
      put_words(wsc, k.si, counting(3, 0x60));
      // A previous line distinct from the new one (0x90, 0x92 against 0x60 onwards), so that a
      // scroll has something recognisable to move up.
      put_words(wsc, 0xD596, counting(2, 0x90));
      wsc.ram[0xD60E] = k.counter;
      wsc.cpu.es = 0;
      wsc.cpu.si = k.si;
    });
    c.hooks = {{Kind::event, static_cast<int>(Event::status_popup), {0, k.si, k.counter}}};
    // The increment keeps CF, which the typing leaves as it happens to.
    c.undefined_flags = emu::V30MZ::kCF;
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

}  // namespace
}  // namespace tamrok::test::screens
