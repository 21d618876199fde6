// The Game Boy music player on a synthetic cartridge: the handheld driver's tables (SoundImage)
// with the Game Boy test driver's program at 0x320000, the handheld driver translated. It
// checks what the player makes the Game Boy driver do (songs, loops, effects, jingles), the
// slot masks it reports, the mixing and the images it accepts.

#include "app/music/gb/gb_music.h"

#include <gtest/gtest.h>

#include <vector>

#include "emu/gb/gb_driver_program.h"
#include "game/routines/story/sound_fixture.h"
#include "game/runtime/hooks.h"

namespace tamrok::app {
namespace {

using game::hooks::AudioContext;
using game::hooks::Event;
using test::sound::record;
using test::sound::SoundImage;

// Header address of song 1's track. The cue headers built in start_player run from 0x1110 to
// 0x11C0, so the two ranges stay apart.
constexpr std::uint16_t kSong = 0x1000;
constexpr std::uint16_t kCurrentSong = 0xFFE1;  // Game Boy: the song the driver plays

// A test normally calls start_player first, then alternates tick(), which advances the handheld
// driver, with frame(), which lets the player react to the slots' new state. Several tests leave
// out one of the two calls on purpose to catch a state in between.
class GbMusicTest : public test::sound::SoundFixture {
 protected:
  // The cartridge: song 1 on slot 4, the Game Boy program at 0x320000; with `cues`, the
  // handheld cues 135-137 too (four 12-frame notes on slots 0-3 each, tracks 1-12), which
  // the player appends for the Game Boy driver.
  void start_player(bool cues = false) {
    SoundImage s;
    s.track(0, 4, 0x00, kSong, {0x00, 0x00, 0x0C, 0x00}, {0x40, 0x30, 0x40, 0x30, 0xFF, 0x00})
        .music(1, 0, 1);
    // Without `cues` the condition fails at once, so the image holds song 1 alone and the player
    // finds no cue data.
    for (int cue = 135; cue <= 137 && cues; ++cue) {
      // Four tracks per cue, after the song's track 0: cue 135 begins at track 1, cue 136 at 5 and
      // cue 137 at 9.
      const int first = 1 + (cue - 135) * 4;
      for (int lane = 0; lane < 4; ++lane) {
        const auto header = static_cast<std::uint16_t>(0x1100 + 0x10 * (first + lane));
        s.track(first + lane, lane, static_cast<std::uint8_t>(lane), header,
                {0x00, 0x00, 0x0F, 0x00}, {static_cast<std::uint8_t>(0x30 + lane), 12, 0xFF, 0x00});
      }
      s.music(cue, static_cast<std::uint16_t>(first), 4);
    }
    // The program has to be in the image before start(s) builds the rig, because load() reads the
    // rig's ROM. attach() comes last since it needs the rig's session.
    s.image().put(GbMusic::kProgramOffset, test::checksummed_driver_program());
    start(s);
    // A failed ASSERT returns from this helper alone: attach() is skipped, but the calling test
    // carries on.
    ASSERT_TRUE(player.load(rig_->wsc().rom));
    player.attach(rig_->session());
  }
  // Raises the dispatch event directly instead of going through play_effect. `a` is the effect
  // number and `c` a slot mask, so 0x07 means slots 0-2.
  void dispatch(int a, int b, int c) {
    auto m = machine();
    game::hooks::emit(Event::sound_dispatch, m, {a, b, c});
  }
  // Opens an audio scope of the given kind. Kind 0 closes it, after which dispatched effects count
  // as having no context.
  void context(int kind, int index) {
    auto m = machine();
    game::hooks::emit(Event::audio_context, m, {kind, index, 0});
  }
  // Runs the player over one silent block of 636 samples. The mixed block is thrown away, as
  // callers look at the player's and the driver's state instead.
  void frame() {
    std::vector<std::int16_t> main(636, 0);
    player.frame(rig_->wsc(), main, 1.0f);
  }
  // Reads Game Boy memory through the host, so it may be used only while a program is loaded:
  // sound_host() is null otherwise.
  std::uint8_t gb(std::uint16_t address) { return player.sound_host()->read(address); }

  // GoogleTest builds a new fixture object for each test, so no song, cue or backlog carries over.
  GbMusic player;
};

TEST_F(GbMusicTest, ASongWaitsForItsSlotThenStartsWithItsLoopAndTicks) {
  start_player();
  ASSERT_FALSE(player.effects_appended()) << "the image has no handheld effects 146-148, 42";
  request_music(1);
  ASSERT_EQ(ram16(record(4)), 0) << "slot 4 is set up but not yet sounding";
  // This frame runs before the first tick on purpose: the first word of slot 4's record is still
  // zero, so the player may only note the song as starting.
  frame();
  EXPECT_TRUE(player.music.starting);
  EXPECT_NE(gb(kCurrentSong), 1) << "nothing started while the slot waits";
  tick();
  ASSERT_NE(ram16(record(4)), 0);
  frame();
  EXPECT_TRUE(player.music.follows_song());
  EXPECT_EQ(gb(player.sound_host()->driver.music_request_addr), 1);
  EXPECT_EQ(gb(kCurrentSong), 1) << "the driver took Game Boy song 1";
  // Song 1's map repeats every 2400 Game Boy ticks: game tick 17 gives 14 and game tick 2417 gives
  // 2414.
  EXPECT_EQ(player.sound_host()->loop_length(), 2400);
  EXPECT_EQ(player.sound_host()->tick_count(), 2) << "the map's ticks for the first game tick";
  EXPECT_EQ(player.music.gb_ticks, 2);
  EXPECT_TRUE(player.follows_song());
}

TEST_F(GbMusicTest, WithoutCueDataACueOverASongLeavesTheSongGoingOnItsOwnTicks) {
  start_player();
  ASSERT_FALSE(player.has_cues);
  request_music(1);
  tick();
  frame();
  ASSERT_TRUE(player.music.follows_song());
  // A second tick moves the song past its start, so that `before` is a running position that the
  // restored song has to exceed.
  tick();
  frame();
  const int before = player.music.gb_ticks;
  dispatch(118, 1, 0x07);  // cue 136 from the effect table on slots 0-2
  ASSERT_EQ(player.pending_requests().back().follow, 136);
  tick();
  frame();
  EXPECT_FALSE(player.cue_active) << "no jingle sounds, so the song comes back at once";
  EXPECT_TRUE(player.music.follows_song());
  EXPECT_GT(player.music.gb_ticks, before) << "the restored song still advanced";
  EXPECT_EQ(gb(kCurrentSong), 1);
  // 0xFFE3 is non-zero while a jingle holds the song suspended, as the next test shows, so zero
  // here means that none was started.
  EXPECT_EQ(gb(0xFFE3), 0);
}

TEST_F(GbMusicTest, ACueOverASongPlaysAsAJingleWhileTheSongKeepsTimeAndThenResumes) {
  start_player(true);
  ASSERT_TRUE(player.has_cues);
  request_music(1);
  tick();
  frame();
  tick();
  frame();
  ASSERT_EQ(gb(kCurrentSong), 1);
  // Goes through the handheld driver, so the cue's slots really are set up and sound after the
  // next tick. That needs the cue tracks from start_player(true).
  play_effect(118);  // cue 136 from the effect table, on slots 0-3
  frame();
  EXPECT_TRUE(player.cue_active);
  EXPECT_TRUE(player.music.starting) << "the cue's slots are set up, not yet sounding";
  EXPECT_EQ(gb(0xFFE3), 0);
  tick();
  frame();
  ASSERT_TRUE(player.music.follows_song()) << "the cue sounds";
  EXPECT_EQ(player.wsc_music_slots(rig_->wsc()), 0x07) << "the slots of voices 1-3: 1, 0, 2";
  EXPECT_NE(gb(0xFFE3), 0) << "the jingle suspended the Game Boy song";
  EXPECT_EQ(gb(0xCEC1), 1) << "the suspended song";
  const int before = player.saved.ticks;
  // The cue must still sound throughout these five ticks, or the song would be restored and
  // `saved` would no longer be the running count. Its notes last 12 frames.
  for (int i = 0; i < 5; ++i) {
    tick();
    frame();
  }
  EXPECT_EQ(player.saved.ticks, before + 5) << "the suspended song keeps time";
  EXPECT_EQ(player.saved.gb_ticks, gb_song_map(1)->gb_ticks_by(player.saved.ticks));
  // The bound of 30 makes a cue that never ends fail the expectation below instead of hanging the
  // test.
  for (int i = 0; i < 30 && player.cue_active; ++i) {
    tick();
    frame();
  }
  EXPECT_FALSE(player.cue_active) << "the cue's slots went idle";
  EXPECT_TRUE(player.music.follows_song()) << "the song is followed again";
  EXPECT_EQ(player.wsc_music_slots(rig_->wsc()), 0);
  EXPECT_EQ(gb(0xFFE3), 0);
  EXPECT_EQ(gb(kCurrentSong), 1) << "the Game Boy song resumed";
}

TEST_F(GbMusicTest, AnEffectScopePlaysOneGameBoyEffectAndTagsEveryHandheldSoundOfIt) {
  start_player();
  EXPECT_EQ(player.mapped_wsc_slots(rig_->wsc()), 0) << "before any Game Boy effect";
  // The word at offset 3 of a slot's record tells which track the slot plays. Distinct values are
  // set before the dispatches, so that a later change can be recognised per slot.
  rig_->set_ram16(record(0) + 3, 0x2222);
  rig_->set_ram16(record(1) + 3, 0x3333);
  // With item_use, effect 93 maps to Game Boy effect 17. Both dispatches inside the scope get that
  // number and one shared tag, but only the first may play it.
  context(static_cast<int>(AudioContext::item_use), -1);
  dispatch(93, 1, 0x01);
  dispatch(93, 1, 0x02);
  context(0, 0);
  dispatch(42, 1, 0x04);  // no effect data, no context: nothing
  const auto& log = player.pending_requests();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].gb_effect, 17);
  EXPECT_TRUE(log[0].play_effect);
  EXPECT_EQ(log[1].gb_effect, 17);
  EXPECT_FALSE(log[1].play_effect) << "the scope already played its effect";
  EXPECT_EQ(log[1].tag, log[0].tag);
  EXPECT_NE(log[0].tag, 0u);
  EXPECT_EQ(log[2].gb_effect, 0);
  EXPECT_FALSE(log[2].play_effect);
  EXPECT_EQ(log[2].tag, 0u);

  // A non-zero first word marks a slot as sounding. Both conditions, sounding and still on the
  // tagged track, are needed for a slot to appear in the mask.
  rig_->set_ram16(record(0), 0x1234);  // both slots sounding
  rig_->set_ram16(record(1), 0x1234);
  frame();
  EXPECT_EQ(player.mapped_wsc_slots(rig_->wsc()), 0x03);
  // No frame runs between this write and the check, so the mask has to be worked out from the slot
  // records at the time of the call.
  rig_->set_ram16(record(1) + 3, 0x4444);
  EXPECT_EQ(player.mapped_wsc_slots(rig_->wsc()), 0x01) << "slot 1 now plays another track";
  player.reset();
  EXPECT_EQ(player.mapped_wsc_slots(rig_->wsc()), 0);
}

TEST_F(GbMusicTest, ADriverCallThatSpendsItsBudgetDropsTheHost) {
  SoundImage s;
  std::vector<std::uint8_t> program = test::checksummed_driver_program();
  // The play entry jumps to a JR -2 at 0x7F00: the call never returns.
  program[0x1C004] = 0x00;
  // Low byte first, the jump's operand becomes 0x7F00. File offset 0x1C000 is bank 7, seen at
  // 0x4000, so 0x7F00 lies at 0x1C000 + 0x3F00 = 0x1FF00, where the loop is written.
  program[0x1C005] = 0x7F;
  program[0x1FF00] = 0x18;
  program[0x1FF01] = 0xFE;
  s.image().put(GbMusic::kProgramOffset, program);
  start(s);
  // The load still succeeds: the patched bytes lie outside the header that the checksum covers,
  // and the play entry is still a jump into the bank window. The endless loop shows up only when a
  // frame calls it.
  ASSERT_TRUE(player.load(rig_->wsc().rom));
  frame();
  EXPECT_FALSE(player.loaded());
  EXPECT_EQ(player.sound_host(), nullptr);
  // Non-zero samples make any change to the block visible, whether by mixing or by clearing.
  std::vector<std::int16_t> main(636, 1000);
  player.frame(rig_->wsc(), main, 1.0f);
  EXPECT_EQ(main, std::vector<std::int16_t>(636, 1000)) << "nothing is mixed any more";
}

TEST(GbMusicLoad, AcceptsTheProgramAloneOrInTheCartridgeByShapeOrVerdict) {
  const std::vector<std::uint8_t> good = test::checksummed_driver_program();
  std::vector<std::uint8_t> bad_sum = good;
  // 0x14D holds the cartridge header's checksum, so raising it by one breaks the sum and leaves
  // the code intact.
  ++bad_sum[0x14D];
  std::vector<std::uint8_t> no_jump = good;
  no_jump[0x1C003] = 0xCD;  // CALL, not JP
  std::vector<std::uint8_t> outside = good;
  outside[0x1C002] = 0x80;  // init at 0x80xx, past the bank window
  // Places a program in a 4 MiB image filled with 0xFF, at the offset where load() looks for it in
  // a cartridge.
  const auto in_cartridge = [](const std::vector<std::uint8_t>& program) {
    std::vector<std::uint8_t> image(0x400000, 0xFF);
    std::copy(program.begin(), program.end(), image.begin() + GbMusic::kProgramOffset);
    return image;
  };
  // `supported` is the verdict handed to load(). It makes up for a wrong checksum, but not for an
  // image that ends before the program does: 0x33FFFF bytes is one short of 0x320000 + 0x20000.
  struct Case {
    const char* what;
    std::vector<std::uint8_t> image;
    bool supported;
    bool loads;
  };
  const Case cases[] = {
      {"the program alone", good, false, true},
      {"a wrong header checksum", bad_sum, false, false},
      {"no jump at the play entry", no_jump, false, false},
      {"an entry outside 0x4000-0x7FFF", outside, false, false},
      {"a program one byte short", std::vector<std::uint8_t>(good.begin(), good.end() - 1), false,
       false},
      {"in a cartridge", in_cartridge(good), false, true},
      {"in a cartridge with a wrong checksum", in_cartridge(bad_sum), false, false},
      {"the supported cartridge by its digest", in_cartridge(bad_sum), true, true},
      {"a cartridge too short for the program", std::vector<std::uint8_t>(0x33FFFF, 0), true,
       false},
  };
  // A new player per case keeps an earlier successful load from hiding a refusal. The return
  // value, loaded() and the host pointer must all agree.
  for (const Case& c : cases) {
    GbMusic player;
    EXPECT_EQ(player.load(c.image, c.supported), c.loads) << c.what;
    EXPECT_EQ(player.loaded(), c.loads) << c.what;
    EXPECT_EQ(player.sound_host() != nullptr, c.loads) << c.what;
  }
}

TEST(GbMusicEffects, TheFirstMatchingRuleChoosesTheGameBoyEffect) {
  struct Case {
    int effect;
    AudioContext kind;
    std::uint8_t table_byte;
    bool has_effects;
    int expected;
  };
  using K = AudioContext;
  // Several rows set two rules against each other. Effect 148 gives 39 despite table byte 5, so
  // the appended effects come before the battle table, and effect 161 gives 23 despite the same
  // byte. Without the appended effects, 146 and 42 fall through to 0.
  const Case cases[] = {
      {146, K::none, 0, true, 37},
      {148, K::battle_action, 0x05, true, 39},
      {146, K::none, 0, false, 0},
      {42, K::item_use, 0, true, 40},
      {42, K::none, 0, false, 0},
      {23, K::none, 0, false, 23},
      {161, K::battle_action, 0x05, false, 23},
      {7, K::battle_action, 0x85, false, 5},  // the table byte's low 7 bits
      {7, K::battle_action, 0x25, false, 0},  // 37: past the Game Boy effects
      {7, K::battle_action, 0x80, false, 0},
      {93, K::item_use, 0, false, 17},
      {17, K::item_use, 0, false, 17},
      {18, K::item_use, 0, false, 0},
      {102, K::destination_warp, 0, false, 21},
      {9, K::enemy_group_removal, 0, true, 41},
      {9, K::enemy_group_removal, 0, false, 0},
      {5, K::battle_entry, 0, false, 5},
      {6, K::battle_entry, 0, false, 0},
      {24, K::cell_entry, 0, false, 24},
      {93, K::none, 0, true, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(gb_effect_for(c.effect, c.kind, c.table_byte, c.has_effects), c.expected)
        << "effect " << c.effect << " in context " << static_cast<int>(c.kind);
  }
}

TEST(GbMusicMix, SamplesSaturateAndTheBacklogIsCutBack) {
  struct Case {
    const char* what;
    std::int16_t main;
    std::int16_t gb;
    std::int16_t mixed;
  };
  const Case cases[] = {
      {"30000 plus 0.4 x 25000 saturates", 30000, 25000, 32767},
      {"and downwards", -30000, -25000, -32768},
      {"0.4 x 101 = 40.4 truncates", 100, 101, 140},
      {"towards zero", -100, -101, -140},
  };
  for (const Case& c : cases) {
    std::vector<std::int16_t> backlog;
    std::vector<std::int16_t> block{c.main};
    // Two samples are produced for a block of one: the first is mixed and removed, and the 7 must
    // stay queued for the next block.
    const std::vector<std::int16_t> produced{c.gb, 7};
    gb_mix_backlog(block, backlog, produced);
    EXPECT_EQ(block[0], c.mixed) << c.what;
    EXPECT_EQ(backlog, std::vector<std::int16_t>{7}) << c.what << ": the mixed sample leaves";
  }

  // An empty block mixes nothing; a backlog past 1,332 keeps its newest 1,270.
  std::vector<std::int16_t> backlog(GbMusic::kBacklogStart, 0);
  std::vector<std::int16_t> produced(64);
  // Numbering the samples from 1 sets them apart from the zeros queued before them, so the checks
  // below can tell which end was cut.
  for (std::size_t i = 0; i < produced.size(); ++i) produced[i] = static_cast<std::int16_t>(i + 1);
  gb_mix_backlog({}, backlog, produced);
  ASSERT_EQ(backlog.size(), 1332u) << "1,268 + 64: not yet past the limit";
  // The 1,333rd sample passes the limit, so the oldest 63 zeros go. The 65 numbered samples stay
  // at the end, with sample 1 at index 1270 - 65 = 1205.
  gb_mix_backlog({}, backlog, std::vector<std::int16_t>{65});
  ASSERT_EQ(backlog.size(), 1270u);
  EXPECT_EQ(backlog.back(), 65);
  EXPECT_EQ(backlog[1270 - 65], 1);
}

}  // namespace
}  // namespace tamrok::app
