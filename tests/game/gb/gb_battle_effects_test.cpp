// The Game Boy battle effects: the effect tables and sheets read back or refused, the effect an
// animation starts, and the battlefield picture the portraits and the effect frame compose.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/gb/gb_battle_effects.h"
#include "gb_swap_world.h"
#include "gfx_swap_test_support.h"

namespace tamrok::game {
namespace {

using Bytes = GfxSwap::Bytes;

Bytes bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

// A sheet whose frame k holds value 1 + k % 4 at its top-left pixel, the rest transparent.
Bytes effect_sheet(int width, int height) {
  // Frames are 224 × 64 and lie eight to a band, so a proper sheet is 1792 wide.
  return test::indexed_png(width, height, [](int x, int y) {
    if (x % 224 != 0 || y % 64 != 0) return 0;
    // Frame 9 starts at (224, 64) and so gets 1 + 9 % 4 = 2. Neighbouring frames differ, which
    // shows up a frame cut from the wrong place.
    return 1 + (x / 224 + 8 * (y / 64)) % 4;
  });
}

// Holds the files in memory and counts what is asked for, so a test can tell how often a sheet was
// read.
struct EffectFiles {
  std::map<std::string, Bytes> files;
  std::map<std::string, int> reads;

  EffectFiles(const std::string& actions, const std::string& rows) {
    if (!actions.empty()) files["gb/effect_actions.csv"] = bytes("action,effect,flags\n" + actions);
    if (!rows.empty()) {
      files["gb/effect_rows.csv"] =
          bytes("effect,frame,first,last,dx,dy,fill,c0,c1,c2,c3\n" + rows);
    }
  }
  GfxSwap::Reader reader() {
    // The reader keeps a pointer to this object, which therefore has to outlive it. An absent name
    // is counted too and gives empty bytes.
    return [this](const std::string& name) {
      ++reads[name];
      const auto at = files.find(name);
      return at != files.end() ? at->second : Bytes{};
    };
  }
};

const char* const kRow1 = "1,0,0,63,0,0,-1,0,1,2,3\n";

TEST(GbBattleEffectLoading, RefusesWhatTheSheetsAndTablesCannotHold) {
  struct Case {
    const char* what;
    std::string actions;
    std::string rows;
    int sheet_width;
    int sheet_height;
    std::string message;
  };
  // The sheet's room is counted in whole bands: 63 lines hold no band and so 0 frames, 64 lines
  // hold frames 0 to 7. A wrong width is laid to the sheet itself, too few frames to the row that
  // asks for more.
  const std::vector<Case> cases = {
      {"action above 255", "256,1,128\n", kRow1, 1792, 64, "gb/effect_actions.csv: line 2: effect action out of range"},
      {"negative action", "-1,1,128\n", kRow1, 1792, 64, "gb/effect_actions.csv: line 2: effect action out of range"},
      {"frame 2048", "5,1,128\n", "1,2048,0,0,0,0,-1,0,1,2,3\n", 1792, 64,
       "gb/effect_rows.csv: line 2: effect frame/row out of range"},
      {"last line 64", "5,1,128\n", "1,0,0,64,0,0,-1,0,1,2,3\n", 1792, 64,
       "gb/effect_rows.csv: line 2: effect frame/row out of range"},
      {"first after last", "5,1,128\n", "1,0,9,8,0,0,-1,0,1,2,3\n", 1792, 64,
       "gb/effect_rows.csv: line 2: effect frame/row out of range"},
      {"effect 0", "5,1,128\n", "0,0,0,0,0,0,-1,0,1,2,3\n", 1792, 64,
       "gb/effect_rows.csv: line 2: effect frame/row out of range"},
      {"effect 256", "5,1,128\n", "256,0,0,0,0,0,-1,0,1,2,3\n", 1792, 64,
       "gb/effect_rows.csv: line 2: effect frame/row out of range"},
      {"a cell that is no number", "5,1,128\n", "1,x,0,0,0,0,-1,0,1,2,3\n", 1792, 64,
       "gb/effect_rows.csv: line 2: invalid GB effect resource: not a number: \"x\""},
      {"a number past 32 bits", "5,1,99999999999\n", kRow1, 1792, 64,
       "gb/effect_actions.csv: line 2: invalid GB effect resource: number out of range: \"99999999999\""},
      {"a sheet one line short", "5,1,128\n", kRow1, 1792, 63,
       "gb/effect_rows.csv: line 2: effect atlas dimensions: gb/effect_1.png holds 0 frames"},
      {"a narrow sheet", "5,1,128\n", kRow1, 1791, 64, "gb/effect_1.png: effect atlas dimensions"},
      {"a wide sheet", "5,1,128\n", kRow1, 1793, 64, "gb/effect_1.png: effect atlas dimensions"},
      {"frame 8 on one band", "5,1,128\n", "1,8,0,0,0,0,-1,0,1,2,3\n", 1792, 64,
       "gb/effect_rows.csv: line 2: effect atlas dimensions: gb/effect_1.png holds 8 frames"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EffectFiles files(c.actions, c.rows);
    files.files["gb/effect_1.png"] = effect_sheet(c.sheet_width, c.sheet_height);
    GfxSwap swap;
    // An effect from before the load, so that the check for an empty map below proves something
    // was removed.
    swap.battle_effects[9].frames.resize(1);
    std::string error;
    EXPECT_FALSE(swap.load_battle_effects(files.reader(), &error));
    EXPECT_EQ(error, c.message);
    EXPECT_TRUE(swap.battle_effects.empty()) << "the effects are emptied";
  }
}

TEST(GbBattleEffectLoading, AbsentTablesChangeNothingAndSayNothing) {
  // Either table missing is enough, so each is left out in turn while the other is good.
  for (const auto& [actions, rows] : {std::pair<std::string, std::string>{"", kRow1},
                                      std::pair<std::string, std::string>{"5,1,128\n", ""}}) {
    EffectFiles files(actions, rows);
    GfxSwap swap;
    swap.battle_effects[9].frames.resize(2);
    swap.action_effect[5] = 9;
    swap.action_flags[5] = 0x80;
    // The old text shows that the load clears the error even though it has nothing to report.
    std::string error = "stale";
    EXPECT_FALSE(swap.load_battle_effects(files.reader(), &error));
    EXPECT_EQ(error, "");
    EXPECT_EQ(swap.battle_effects.at(9).frames.size(), 2u);
    EXPECT_EQ(swap.action_effect[5], 9);
    EXPECT_EQ(swap.action_flags[5], 0x80);
  }
}

// The background load says nothing when the tables are absent (a mod's lone gb/title.png), and
// otherwise names the file's origin, the file, its line and the reason, once.
TEST(GbBattleEffectLoading, TheBackgroundLoadNamesTheOriginFileAndLine) {
  const struct {
    const char* what;
    std::string rows;
    std::string said;
  } cases[] = {
      {"no tables", "", ""},
      {"a bad row", "1,x,0,0,0,0,-1,0,1,2,3\n",
       "tamrok: GB battle effects: mods/m: gb/effect_rows.csv: line 2: invalid GB effect resource: "
       "not a number: \"x\"\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // With no rows the actions are withheld as well, so the first case has neither table.
    EffectFiles files(c.rows.empty() ? "" : "5,1,128\n", c.rows);
    GfxSwap swap;
    // Capturing starts before the preload, since the message may come at any time from then on,
    // and is read only after the wait.
    testing::internal::CaptureStderr();
    // The second map gives each file's origin, which the message puts before the file name.
    swap.preload_battle_effects(files.files, {{"gb/effect_actions.csv", "data/gb.tmz"},
                                              {"gb/effect_rows.csv", "mods/m"}});
    swap.wait_battle_effects();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said);
  }
}

// A row with another number of cells than its table's is skipped, as before, but no longer
// without a word: one warning per table, with the count and the first, named by its origin.
TEST(GbBattleEffectLoading, RowsOfAnotherShapeAreSkippedAndTold) {
  EffectFiles files("5,1,128\n6,1\n",
                    std::string(kRow1) + "1,1,0,63,0,0,-1,0,1,2\n1,0,0,63,0,0,-1,0,1,2,3,4\n");
  files.files["gb/effect_1.png"] = effect_sheet(1792, 64);
  GfxSwap swap;
  std::string error;
  std::vector<std::string> warnings;
  // Skipped rows go to the warnings and not to the error, and the load still succeeds.
  ASSERT_TRUE(swap.load_battle_effects(files.reader(), &error, &warnings)) << error;
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "gb/effect_actions.csv: line 3 has 2 cells, not 3 (skipped)",
                          "gb/effect_rows.csv: 2 rows without 11 cells skipped (the first: line 3 "
                          "has 10 cells, not 11)"}));
  EXPECT_EQ(swap.battle_effects.at(1).frames.size(), 1u) << "the skipped rows add no frame";
  EXPECT_EQ(swap.action_effect[6], 0);

  // The same files through the background load: there each warning goes to the error stream behind
  // its own table's origin.
  testing::internal::CaptureStderr();
  swap.preload_battle_effects(
      files.files, {{"gb/effect_actions.csv", "data/gb.tmz"}, {"gb/effect_rows.csv", "mods/m"}});
  swap.wait_battle_effects();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "tamrok: GB battle effects: data/gb.tmz: gb/effect_actions.csv: line 3 has 2 cells, "
            "not 3 (skipped)\n"
            "tamrok: GB battle effects: mods/m: gb/effect_rows.csv: 2 rows without 11 cells "
            "skipped (the first: line 3 has 10 cells, not 11)\n");
}

TEST(GbBattleEffectLoading, AFarFrameIsRefusedFromTheSheetHeaderBeforeItIsGrown) {
  // Frame 2,047 against a 64-line sheet: refused while the rows are read, so the sheet is only
  // ever looked at for its header and never decoded.
  EffectFiles files("5,1,128\n", "1,2047,0,0,0,0,-1,0,1,2,3\n");
  files.files["gb/effect_1.png"] = effect_sheet(1792, 64);
  GfxSwap swap;
  std::string error;
  EXPECT_FALSE(swap.load_battle_effects(files.reader(), &error));
  EXPECT_EQ(error, "gb/effect_rows.csv: line 2: effect atlas dimensions: gb/effect_1.png holds 8 "
                   "frames");
  // One read is enough for the header check; fetching the sheet again to decode it would make this
  // 2.
  EXPECT_EQ(files.reads["gb/effect_1.png"], 1);
}

// All effects together hold at most 32,768 frames: sixteen effects of 2,048 frames fill the cap,
// and a seventeenth effect's one frame is refused while the rows are read, before any frame is
// made or any sheet decoded (the sheets, absent here, give each effect 2,048 frames of room).
TEST(GbBattleEffectLoading, OneFramePastTheCapOfAllEffectsIsRefusedBeforeAnyIsMade) {
  std::string rows;
  for (int effect = 1; effect <= 16; ++effect) {
    // The highest frame number sets the count, so one row for frame 2,047 stands for 2,048 frames.
    rows += std::to_string(effect) + ",2047,0,0,0,0,-1,0,1,2,3\n";
  }
  EffectFiles files("5,1,128\n", rows + "17,0,0,0,0,0,-1,0,1,2,3\n");
  GfxSwap swap;
  std::string error;
  EXPECT_FALSE(swap.load_battle_effects(files.reader(), &error));
  EXPECT_EQ(error, "gb/effect_rows.csv: line 18: effect frame/row out of range")
      << "32,769 frames were taken";
  EXPECT_TRUE(swap.battle_effects.empty());
}

TEST(GbBattleEffectLoading, OneBandServesEightFramesAndRowsKeepTheirValues) {
  // The first actions row starts with the word "action" and does not stop the load, unlike a word
  // in a later cell. The last effect row has three cells and is skipped for its shape.
  EffectFiles files("action,1,1\n5,1,128\n5,2,192\n6,-3,7 trailing\n",
                    "1,0,0,1,-2,3,-1,4,5,6,263\n"
                    "1,7,63,63,0,0,2,0,0,0,0\n"
                    "2,0,10,12,1,1,-1,0,0,0,0\n"
                    "a,short,row\n");
  files.files["gb/effect_1.png"] = effect_sheet(1792, 64);
  // Two bands have room for sixteen frames, but only one is made below: the rows decide the
  // number, and the sheet only limits it.
  files.files["gb/effect_2.png"] = effect_sheet(1792, 128);
  GfxSwap swap;
  std::string error;
  ASSERT_TRUE(swap.load_battle_effects(files.reader(), &error)) << error;
  EXPECT_EQ(swap.action_effect[5], 2) << "a later row for the action wins";
  EXPECT_EQ(swap.action_flags[5], 192);
  EXPECT_EQ(swap.action_effect[6], -3);
  EXPECT_EQ(swap.action_flags[6], 7) << "what follows a number is ignored";
  ASSERT_EQ(swap.battle_effects.size(), 2u);
  const auto& frames = swap.battle_effects.at(1).frames;
  // Frame 7 is the highest named, so frames 0 to 7 exist, though the rows name just 0 and 7.
  ASSERT_EQ(frames.size(), 8u);
  // Record 1 is the last line of the range 0 to 1, so this also shows that the range includes its
  // end. The grey 263 keeps its low 8 bits, 263 - 256 = 7.
  const GbEffectRow& r = frames[0].rows[1];
  EXPECT_EQ(std::vector<int>({r.dx, r.dy, r.fill, r.c[0], r.c[1], r.c[2], r.c[3]}),
            std::vector<int>({-2, 3, -1, 4, 5, 6, 7}))
      << "the low 8 bits of each grey";
  EXPECT_EQ(frames[0].rows[2].fill, 0) << "a line no row names stays all zero";
  EXPECT_EQ(frames[3].rows[0].fill, 0) << "a frame no row names stays all zero";
  EXPECT_EQ(frames[7].rows[63].fill, 2);
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(frames[static_cast<std::size_t>(k)].pixels[0], 1 + k % 4) << "frame " << k;
    EXPECT_EQ(frames[static_cast<std::size_t>(k)].pixels[1], 0) << "frame " << k;
  }
  EXPECT_EQ(swap.battle_effects.at(2).frames.size(), 1u);
}

TEST(GbBattleEffectLoading, ADamagedSheetKeepsTheEffectsBeforeIt) {
  EffectFiles files("5,1,128\n", "1,0,0,0,0,0,-1,0,1,2,3\n2,1,0,0,0,0,-1,0,1,2,3\n");
  files.files["gb/effect_1.png"] = effect_sheet(1792, 64);
  Bytes damaged = effect_sheet(1792, 64);
  // The cut leaves the start of the file, so the size read from the header still passes while the
  // rows are taken, and the fault appears only when the pixels are decoded.
  damaged.resize(damaged.size() / 2);
  files.files["gb/effect_2.png"] = damaged;
  GfxSwap swap;
  std::string error;
  EXPECT_FALSE(swap.load_battle_effects(files.reader(), &error));
  EXPECT_FALSE(error.empty());
  EXPECT_NE(error, "effect atlas dimensions");
  // This differs from a fault in a table, which empties the effects: here the tables were already
  // taken in full.
  ASSERT_EQ(swap.battle_effects.size(), 2u);
  EXPECT_EQ(swap.battle_effects.at(1).frames[0].pixels[0], 1) << "decoded before the damage";
  EXPECT_EQ(swap.battle_effects.at(2).frames.size(), 2u) << "its rows stay";
  EXPECT_EQ(swap.battle_effects.at(2).frames[1].pixels[0], 0) << "with an empty sprite layer";
  EXPECT_EQ(swap.action_effect[5], 1);
}

TEST(GbBattleEffectLoading, TheBackgroundDecodingIsWaitedFor) {
  EffectFiles files("5,1,128\n", kRow1);
  files.files["gb/effect_1.png"] = effect_sheet(1792, 64);
  // A file the effects do not use must neither stop the load nor add an effect.
  files.files["gb/title.png"] = bytes("not an effect");
  GfxSwap swap;
  swap.preload_battle_effects(files.files);
  // The effects are filled in the background, so they may be looked at only after this wait.
  swap.wait_battle_effects();
  ASSERT_EQ(swap.battle_effects.count(1), 1u);
  EXPECT_EQ(swap.action_effect[5], 1);
}

// ---- On a machine: starting an effect and composing the battlefield.

class GbBattleEffects : public GbSwapWorld {
 protected:
  static constexpr std::uint32_t kLanding17 = 0x370160;  // action 17's landing animation
  static constexpr std::uint32_t kSpread57 = 0x370360;   // 57 frames; action 32's landing
  static constexpr std::uint32_t kLeadIn = 0x370DC0;
  static constexpr std::uint32_t kUnlisted = 0x300000;  // no pair, no duration

  GbBattleEffects() {
    // Together with the painted flag below, this is what a battle needs before its picture is
    // composed; without a painted battlefield the picture stays empty.
    swap_.in_battle = true;
    swap_.battlefield_painted = true;
    // Frame k of effect 1 fills every line with grey k + 1.
    GbBattleEffect& effect = swap_.battle_effects[1];
    effect.frames.resize(2);
    // Greys run from 0, white, to 3, black, so frame 0 shows as 0xAAA and frame 1 as 0x555.
    for (int k = 0; k < 2; ++k) {
      for (GbEffectRow& r : effect.frames[static_cast<std::size_t>(k)].rows) r.fill = k + 1;
    }
    // Actions 17 and 32 have a landing animation of their own, action 1 has none, so both ways of
    // starting an effect can be tried.
    for (const int action : {1, 17, 32}) {
      swap_.action_effect[static_cast<std::size_t>(action)] = 1;
      swap_.action_flags[static_cast<std::size_t>(action)] = 0x80;
    }
    target(4, 0);
  }
  // Sets who is acting and which slot is aimed at, where the effect code reads them from RAM.
  // Actor 4 can start an effect; 0 and 3, party members, cannot.
  void target(int actor, int slot) {
    wsc_.ram[0xDBFF] = static_cast<std::uint8_t>(actor);
    wsc_.ram[0xDC00] = static_cast<std::uint8_t>(slot);
  }
  // Calls the start directly with the arguments the animation event carries: the animation, a 0,
  // then the action. No event has to be emitted.
  void begin(std::uint32_t rom, int action) {
    Machine m = machine();
    swap_.begin_battle_effect(m, {static_cast<std::int32_t>(rom), 0, action});
  }
  // Puts the effect state back to where a new action finds it. Without it an effect begun earlier
  // would carry over into the next case.
  void announce() {
    swap_.effect_playing = false;
    swap_.effect_number = 0;
  }
  std::uint16_t at(int x, int line) const {
    return wsc_.scene_picture[static_cast<std::size_t>(224 * line + x)];
  }
  // A portrait of one 8 × 8 tile of value `v` at cell (x, y).
  void portrait(int s, int x, int y, int v, bool hidden = false) {
    GfxSwap::PortraitSlot& p = swap_.portraits[static_cast<std::size_t>(s)];
    p.active = true;
    p.hidden = hidden;
    p.x = x;
    p.y = y;
    p.width = 1;
    p.height = 1;
    // Two pixels share a byte, so 32 bytes make a tile, and value 4 is stored as 0x44.
    p.tiles.assign(32, static_cast<std::uint8_t>(v << 4 | v));
  }
};

TEST_F(GbBattleEffects, AnEffectStartsOnlyWhereTheActionLands) {
  struct Step {
    std::uint32_t rom;
    int action;
    int actor;
    std::int32_t number;  // effect_number after it
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
  };
  // The steps of a case follow one another on the same state, so a case can show an effect that
  // waits for the second animation, or one that the second animation ends.
  const std::vector<Case> cases = {
      {"landing pair: not on another animation, then on its own",
       {{kSpread57, 17, 4, 0}, {kLanding17, 17, 4, 1}}},
      {"a later animation of the action ends it", {{kLanding17, 17, 4, 1}, {kSpread57, 17, 4, 0}}},
      {"no pair: not on a lead-in, then on the next", {{kLeadIn, 1, 4, 0}, {kUnlisted, 1, 4, 1}}},
      {"a party member never", {{kLanding17, 17, 3, 0}, {kLanding17, 17, 0, 0}}},
      {"an action without the effect flag", {{kUnlisted, 3, 4, 0}}},
      {"an action whose effect was not loaded", {{kUnlisted, 4, 4, 0}}},
      {"an item out of range", {{kLanding17, 256, 4, 0}, {kLanding17, -1, 4, 0}}},
  };
  // Actions 3 and 4 each lack one thing: 3 has a loaded effect but no flag, 4 has the flag but
  // names effect 7, which does not exist.
  swap_.action_effect[3] = 1;  // flags 0
  swap_.action_effect[4] = 7;
  swap_.action_flags[4] = 0x80;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Reset once per case and not per step, or the effect could not be seen ending between steps.
    announce();
    for (const Step& s : c.steps) {
      target(s.actor, 0);
      begin(s.rom, s.action);
      EXPECT_EQ(swap_.effect_number, s.number) << std::hex << s.rom << std::dec << " " << s.action;
    }
  }
}

TEST_F(GbBattleEffects, TheFramesAreSpreadOverTheAnimation) {
  struct Case {
    std::uint32_t rom;
    int action;
    std::vector<std::pair<int, std::uint16_t>> shown;  // frames after the start, line 40's grey
  };
  // Two effect frames share 57 animation frames: 28 × 2 = 56 is still short of 57, and 29 × 2 = 58
  // is past it, so the change comes at 29. Without a known length each effect frame lasts one
  // frame. Past the end the last one stays.
  const std::vector<Case> cases = {
      {kSpread57, 32, {{0, 0xAAA}, {28, 0xAAA}, {29, 0x555}, {56, 0x555}, {500, 0x555}}},
      {kUnlisted, 1, {{0, 0xAAA}, {1, 0x555}, {2, 0x555}}},
  };
  for (const Case& c : cases) {
    announce();
    // Starting from 1000 rather than 0 shows that the time is counted from the start of the
    // effect.
    wsc_.frame_counter = 1000;
    begin(c.rom, c.action);
    ASSERT_EQ(swap_.effect_number, 1);
    for (const auto& [after, grey] : c.shown) {
      wsc_.frame_counter = 1000 + static_cast<std::uint64_t>(after);
      swap_.shadow_battlefield(wsc_);
      EXPECT_EQ(at(100, 40), grey) << std::hex << c.rom << std::dec << " + " << after;
    }
  }
}

// The tables read off the Game Boy edition's battles: each of the 109 actions with a landing
// animation has that animation's length to spread its effect over, and the 71 lengths, 16 of
// them lead-ins', add up to the frames the battles were timed at, so a slip in any one shows.
TEST(GbBattleTables, EveryLandingHasItsLengthAndTheLengthsKeepTheirTiming) {
  int landings = 0;
  // One step past either end of the actions, so that numbers outside the table are asked for as
  // well.
  for (int action = -1; action <= 256; ++action) {
    const std::uint32_t rom = gb::landing_animation(action);
    if (rom == 0) continue;
    ++landings;
    EXPECT_GT(gb::animation_duration(rom), 0) << "action " << action << ", animation " << std::hex
                                              << rom;
  }
  EXPECT_EQ(landings, 109);
  int lengths = 0, lead_ins = 0, frames = 0;
  // Every address in the range is tried, so an entry at an unexpected address changes the totals
  // too.
  for (std::uint32_t rom = 0x370000; rom < 0x37A000; ++rom) {
    const int length = gb::animation_duration(rom);
    // Comes before the skip below, or a lead-in without a length would be passed over unnoticed.
    if (gb::lead_in_animation(rom)) {
      ++lead_ins;
      EXPECT_GT(length, 0) << "lead-in " << std::hex << rom;
    }
    if (length == 0) continue;
    ++lengths;
    frames += length;
  }
  EXPECT_EQ(lengths, 71);
  EXPECT_EQ(lead_ins, 16);
  EXPECT_EQ(frames, 6858);
}

TEST_F(GbBattleEffects, TheBattlefieldIsThePortraitsOnWhite) {
  portrait(0, 2, 1, 4);
  portrait(1, 10, 0, 3);        // screen lines 0-7: only 4-7 lie on the battlefield
  portrait(2, 20, 1, 2, true);  // hidden
  swap_.shadow_battlefield(wsc_);
  ASSERT_EQ(wsc_.scene_picture.size(), 224u * 80u);
  EXPECT_EQ(at(16, 4), 0x000);
  // The portrait's last pixel; the two checks after it are the first column to its right and the
  // first line below it.
  EXPECT_EQ(at(23, 11), 0x000);
  EXPECT_EQ(at(24, 11), 0xFFF);
  EXPECT_EQ(at(16, 12), 0xFFF);
  EXPECT_EQ(at(80, 0), 0x555);
  EXPECT_EQ(at(80, 3), 0x555);
  EXPECT_EQ(at(80, 4), 0xFFF);
  EXPECT_EQ(at(160, 4), 0xFFF) << "a hidden portrait is left out";

  // An unpainted battlefield clears the picture composed above rather than leaving the old one in
  // place.
  swap_.battlefield_painted = false;
  swap_.shadow_battlefield(wsc_);
  EXPECT_TRUE(wsc_.scene_picture.empty()) << "no portrait painted: the game's own picture";
}

TEST_F(GbBattleEffects, RowRecordsMoveAndRecolourTheLines) {
  portrait(0, 2, 1, 4);  // black at lines 4-11, columns 16-23
  swap_.battle_effects[1].frames.resize(1);
  GbEffectFrame& f = swap_.battle_effects[1].frames[0];
  // A record that changes nothing: no shift, no fill, and each grey mapped to itself.
  const auto identity = [] { return GbEffectRow{0, 0, -1, {0, 1, 2, 3}}; };
  for (GbEffectRow& r : f.rows) r = identity();
  f.rows[0] = {0, 0, 3, {}};                // lines 0 and 1
  f.rows[1] = {0, 0, 1, {}};                // line 2 (line 3 takes record 2)
  // Column x shows column x + 8, so the black of 16 to 23 appears at 8 to 15. The first grey is 1,
  // so white turns light grey, also in the last eight columns, whose source lies past the right
  // edge.
  f.rows[4] = {8, 0, -1, {1, 1, 2, 3}};     // lines 5 and 6: shifted left by 8
  f.rows[8] = {0, -100, -1, {2, 0, 0, 0}};  // line 10: its source above the picture
  f.rows[9] = {0, -4, -1, {0, 1, 2, 2}};    // line 12 takes line 8, black as dark grey
  f.rows[62] = {0, 0, 1, {}};               // line 78
  f.rows[63] = {0, 0, 2, {}};               // line 79
  announce();
  // Starting the effect also composes the picture, so the checks below need no further call.
  begin(kUnlisted, 1);
  struct Expect {
    int x;
    int line;
    std::uint16_t word;
  };
  const std::vector<Expect> expected = {
      {0, 0, 0x000},   {223, 1, 0x000},  {0, 2, 0xAAA},    {50, 3, 0xFFF},  {16, 4, 0x000},
      {8, 5, 0x000},   {15, 5, 0x000},   {16, 5, 0xAAA},   {0, 5, 0xAAA},   {223, 5, 0xAAA},
      {215, 5, 0xAAA}, {0, 10, 0x555},   {16, 10, 0x555},  {16, 12, 0x555}, {24, 12, 0xFFF},
      {16, 7, 0x000},  {100, 78, 0xAAA}, {100, 79, 0x555},
  };
  for (const Expect& e : expected) {
    EXPECT_EQ(at(e.x, e.line), e.word) << "column " << e.x << " line " << e.line;
  }

  // The second picture takes the battlefield's lines as they are.
  wsc_.set_second(true);
  for (int line = 0; line < 144; ++line) wsc_.render_line(line);
  const std::vector<std::uint32_t> shown =
      wsc_.framebuffer_rgb(emu::kColorPlain, true, false, false);
  EXPECT_EQ(shown[224 * 5 + 8], 0x000000u) << "the portrait moved eight columns left";
  EXPECT_EQ(shown[224 * 5 + 16], 0xAAAAAAu);
  EXPECT_EQ(shown[224 * 4 + 16], 0x000000u);
}

TEST_F(GbBattleEffects, TheSpriteLayerLandsOnItsPortraits) {
  // The portraits have value 0 and leave no mark themselves, so any black comes from the sprite
  // layer. The third is hidden, yet its place can still be aimed at.
  for (int s = 0; s < 3; ++s) portrait(s, 2 + 10 * s, 1, 0, s == 2);
  swap_.battle_effects[1].frames.resize(1);
  GbEffectFrame& f = swap_.battle_effects[1].frames[0];
  // Fills every line with white, which wipes the portraits but not the sprite layer, since that is
  // laid on afterwards.
  for (GbEffectRow& r : f.rows) r.fill = 0;
  f.pixels[32 * 224 + 112] = 4;  // the layer's centre
  f.pixels[0] = 4;               // its top-left corner lies off the battlefield
  struct Case {
    std::int32_t flags;
    int slot;  // RAM 0xDC00
    std::array<bool, 3> drawn;
  };
  // Flag 0x40 puts the layer on all three portraits. Without it the slot byte picks one, and a
  // slot that is no portrait, such as 5, falls back to the first.
  const std::vector<Case> cases = {
      {0xC0, 0, {true, true, true}},   {0x80, 1, {false, true, false}},
      {0x80, 2, {false, false, true}}, {0x80, 0, {true, false, false}},
      {0x80, 5, {true, false, false}},
  };
  for (const Case& c : cases) {
    // The flags and the target are set before the start, and announce clears the last effect, so
    // each case is composed from its own values.
    swap_.action_flags[1] = c.flags;
    announce();
    target(4, c.slot);
    begin(kUnlisted, 1);
    for (int s = 0; s < 3; ++s) {
      // Centred on column 8x + 4w and line 8y + 4h.
      EXPECT_EQ(at(8 * (2 + 10 * s) + 4, 12), c.drawn[static_cast<std::size_t>(s)] ? 0x000 : 0xFFF)
          << "flags " << c.flags << " slot byte " << c.slot << " portrait " << s;
    }
  }
}

TEST_F(GbBattleEffects, TheEventsStartAndEndTheEffect) {
  // From here the effect is driven by events, as in play, and not by the direct calls of the tests
  // above.
  swap_.set_enabled(wsc_, true);
  swap_.in_battle = true;
  Machine m = machine();
  hooks::emit(hooks::Event::battle_start, m);
  swap_.battlefield_painted = true;
  hooks::emit(hooks::Event::battle_action_announced, m);
  // Action 17 with its own landing animation, so the effect starts on this very event and needs no
  // lead-in.
  hooks::emit(hooks::Event::battle_animation_start, m,
              {static_cast<std::int32_t>(kLanding17), 0, 17});
  EXPECT_EQ(swap_.effect_number, 1);
  EXPECT_EQ(at(0, 0), 0xAAA) << "the effect's first frame is shown at once";
  swap_.frame(wsc_);
  EXPECT_EQ(at(0, 0), 0xAAA);
  // The end event clears the effect's number; the picture without it is checked only after the
  // next frame call has composed it again.
  hooks::emit(hooks::Event::battle_animation_end, m, {static_cast<std::int32_t>(kLanding17)});
  EXPECT_EQ(swap_.effect_number, 0);
  swap_.frame(wsc_);
  EXPECT_EQ(at(0, 0), 0xFFF) << "the battlefield without the effect";
}

}  // namespace
}  // namespace tamrok::game
