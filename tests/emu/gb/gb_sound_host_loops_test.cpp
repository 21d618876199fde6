// Host loops, jingles that suspend and resume the music, and stopping the music.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "emu/gb/gb_sound_host.h"
#include "gb_driver_program.h"

namespace tamrok::test {
namespace {

using emu::GbSoundHost;

// Checks that driver state can be captured, put aside and brought back without disturbing what is
// sounding. Most checks compare a host with a reference that plays the same ticks undisturbed, or
// with a snapshot taken just before a call. A host loop rewinds the driver state after a number of
// ticks. A jingle saves the music, which saved_music_ticks then advances out of hearing until
// end_jingle restores it, and stop_music drops both the loop and the jingle.
constexpr double kHandheldFrame = 55574.528;

// Reads the half-open range from first up to but not including end, through the host's memory map;
// 0xCE00 to 0xCE60 gives 96 bytes.
std::vector<std::uint8_t> bytes(GbSoundHost& host, std::uint16_t first, std::uint16_t end) {
  std::vector<std::uint8_t> out;
  for (std::uint32_t a = first; a < end; ++a) {
    out.push_back(host.read(static_cast<std::uint16_t>(a)));
  }
  return out;
}

TEST(GbSoundHostLoops, StateComesBackEveryLoopLengthButTheSpeed) {
  // The long note's state changes every tick, so only a host loop brings one back. The song
  // starts in a frame without ticks; the driver's own speed changes after the loop's capture.
  const auto start = [](GbSoundHost& host) {
    // Speed 0 gives a frame without ticks, so the song is started but still at tick 0.
    host.write(0xFFEA, 0);
    ASSERT_TRUE(host.frame());
  };
  auto reference = started_host(kLongNote);
  start(*reference);
  reference->write(0xFFEA, 45);
  // Entry n holds the state after n ticks, with the state before any tick as entry 0.
  std::vector<std::vector<std::uint8_t>> after_ticks = {reference->driver_state()};
  for (int t = 1; t <= 100; ++t) {
    ASSERT_TRUE(reference->frame_locked(1, 1000.0));
    after_ticks.push_back(reference->driver_state());
  }

  for (std::int32_t length : {100, 0}) {
    auto host = started_host(kLongNote);
    start(*host);
    // The loop starts at tick 0, so the capture happens here, while the speed byte is still 0.
    // Writing 45 afterwards makes a written-back speed visible.
    host->set_tick_loop(0, length);
    EXPECT_EQ(host->loop_state(), host->driver_state()) << "captured at once for tick 0";
    host->write(0xFFEA, 45);
    for (int frame = 1; frame <= 150; ++frame) {
      ASSERT_TRUE(host->frame_locked(2, 1000.0));
      const int ticks = 2 * frame;
      // Written back at ticks 100, 200 and 300, each of which then plays as the first.
      const int expected = length == 0 || ticks < 100 ? ticks : ticks % 100 + 1;
      // Without a loop the ticks run on to 300, past the table's last entry. With one, tick 198
      // compares with entry 99 and tick 200 with entry 1.
      if (expected <= 100) {
        ASSERT_EQ(host->driver_state(), after_ticks[static_cast<std::size_t>(expected)])
            << "length " << length << " after " << ticks << " ticks";
      }
    }
    EXPECT_EQ(host->read(0xFFEA), 45) << "the speed byte is never written back";
    // The count does not wrap with the loop, and without a loop it stays at 0.
    EXPECT_EQ(host->tick_count(), length == 0 ? 0 : 300);
  }
}

TEST(GbSoundHostJingles, WithoutAJingleRoutineOrAJingleNothingHappens) {
  emu::GbSoundDriver no_jingles = emu::velk1_sound_driver();
  no_jingles.jingle_pc = 0;
  auto host = started_host(kMelody, no_jingles);
  ASSERT_TRUE(host->frame_dual(1, kHandheldFrame));
  EXPECT_FALSE(host->begin_jingle(kJingle));
  EXPECT_EQ(host->read(0xFFE2), 0);

  auto music = started_host(kMelody);
  ASSERT_TRUE(music->frame_dual(1, kHandheldFrame));
  const auto state = music->driver_state();
  // Unchanged cycles show that end_jingle ran no driver code.
  const std::uint64_t cycles = music->cpu.cycles;
  EXPECT_FALSE(music->end_jingle());
  EXPECT_EQ(music->driver_state(), state);
  EXPECT_EQ(music->cpu.cycles, cycles);
  EXPECT_EQ(music->trigger_counts()[0], 1);
  EXPECT_TRUE(music->saved_music_ticks(3)) << "no jingle: nothing to advance";
  EXPECT_EQ(music->driver_state(), state);
}

TEST(GbSoundHostJingles, SuspendedSongResumesWhereItWouldHaveBeen) {
  auto reference = started_host(kMelody);
  auto host = started_host(kMelody);
  for (GbSoundHost* h : {reference.get(), host.get()}) {
    ASSERT_TRUE(h->frame_dual(0, kHandheldFrame));  // the song starts
    h->set_tick_loop(0, 8);
  }
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(reference->frame_dual(1, kHandheldFrame));
    ASSERT_TRUE(host->frame_dual(1, kHandheldFrame));
  }
  ASSERT_TRUE(host->begin_jingle(kJingle));
  EXPECT_NE(host->read(0xFFE3), 0);
  EXPECT_EQ(host->loop_length(), 0) << "the music's loop is put aside";
  // Had the second begin_jingle saved again, it would have kept this 0x12 and the loop length 0 in
  // place of the music's own.
  host->write(0xFF30, 0x12);  // the jingle's own wave
  ASSERT_TRUE(host->begin_jingle(kJingle)) << "a second jingle replaces the first";
  EXPECT_NE(host->read(0xFFE3), 0);

  // The reference plays 9 more ticks aloud while the host's music advances in its saved copy. Both
  // reach tick 14, and the loop of 8 rewinds on the way, so tick 14 plays as the song's tick 7.
  // The saved music must therefore follow its own loop too.
  for (int i = 0; i < 9; ++i) {
    ASSERT_TRUE(reference->frame_dual(1, kHandheldFrame));
    ASSERT_TRUE(host->frame_dual(1, kHandheldFrame));
    const auto state = host->driver_state();
    const auto triggers = host->trigger_counts();
    // A copy by value, pending samples included. Running it beside the host's unit later also
    // exposes changes in internal state that no getter shows.
    const emu::GbApu sound = host->apu;
    const double clock = host->effect_clock();
    const double fraction = host->cycle_fraction();
    const std::uint64_t effect_frames = host->effect_frames();
    ASSERT_TRUE(host->saved_music_ticks(1));
    EXPECT_EQ(host->driver_state(), state) << "the jingle's own state";
    EXPECT_EQ(host->trigger_counts(), triggers);
    EXPECT_EQ(host->effect_clock(), clock);
    EXPECT_EQ(host->cycle_fraction(), fraction);
    EXPECT_EQ(host->effect_frames(), effect_frames);
    EXPECT_TRUE(host->saved_music_ticks(0));
    // The unit is exactly as it was: from here both copies sound the same.
    emu::GbApu before = sound;
    before.run(20000);
    host->apu.run(20000);
    ASSERT_EQ(host->apu.take(), before.take()) << "sound unit touched at jingle frame " << i;
  }

  ASSERT_TRUE(host->end_jingle());
  EXPECT_EQ(host->read(0xFFE3), 0);
  EXPECT_EQ(host->loop_length(), 8) << "the music's loop, saved only by the first jingle";
  EXPECT_EQ(host->read(0xFF30), 0xFF) << "the music's wave, saved only by the first jingle";
  EXPECT_EQ(bytes(*host, 0xCE00, 0xCE60), bytes(*reference, 0xCE00, 0xCE60));
  EXPECT_EQ(host->read(0xFFE1), kMelody);
  EXPECT_EQ(host->apu.channel(0).frequency, reference->apu.channel(0).frequency);
  EXPECT_EQ(host->apu.channel(1).frequency, reference->apu.channel(1).frequency);
  EXPECT_TRUE(host->apu.channel(0).enabled);
  EXPECT_FALSE(host->end_jingle()) << "no jingle left";
}

TEST(GbSoundHostLoops, StopMusicClearsTheRequestsAndTheLoop) {
  auto host = started_host(kMelody);
  // The loop starts at tick 4, so it has not been captured yet when the music stops.
  host->set_tick_loop(4, 8);
  ASSERT_TRUE(host->frame_dual(1, kHandheldFrame));
  ASSERT_TRUE(host->begin_jingle(kJingle));
  host->write(0xFFE2, 3);
  host->stop_music();
  EXPECT_EQ(host->read(0xFFE0), 0);
  EXPECT_EQ(host->read(0xFFE1), 0xFF);
  EXPECT_EQ(host->read(0xFFE2), 0);
  EXPECT_EQ(host->read(0xFFE3), 0);
  EXPECT_EQ(host->loop_length(), 0);
  EXPECT_EQ(host->tick_count(), 0);
  // Stopping captures afresh, so no state of the stopped song is left to be written back.
  EXPECT_EQ(host->loop_state(), host->driver_state());
  // stop_music leaves 0xFF in 0xFFE1; it takes a driver run to turn that into 0 and switch the
  // pulse DACs off.
  ASSERT_TRUE(host->frame_dual(1, kHandheldFrame));
  EXPECT_EQ(host->read(0xFFE1), 0) << "the driver started the silence";
  EXPECT_FALSE(host->apu.channel(0).dac);
  EXPECT_FALSE(host->apu.channel(1).dac);
}

}  // namespace
}  // namespace tamrok::test
