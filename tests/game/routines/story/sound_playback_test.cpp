// Playback: the tick starting tracks, timing notes, looping, ending and fading them, and the
// bound on events the decoder reads in one call.

#include <gtest/gtest.h>

#include <string>

#include "game/routines/story/sound_fixture.h"

namespace tamrok::test::sound {
namespace {

// Builds a small cartridge holding one song and one effect, runs the driver frame by frame and
// compares record bytes and output ports with hand-worked values. song() must come first, because
// it creates the machine that ticks, fades and register writes act on. It only requests the song;
// the next tick starts it, so a fade set before that tick catches the track starting. Timing
// checks therefore count ticks from the request.
constexpr std::uint16_t kSong = 0x1000;
constexpr std::uint16_t kEffect = 0x1100;

class SoundPlayback : public SoundFixture {
 protected:
  // Song 1: one track on record 4, channel 0, volume 12, with these events.
  void song(std::initializer_list<std::uint8_t> events) {
    // A fresh image and machine for each call, so cases run in a loop inherit no driver state. The
    // effect on track 1 uses record 0 and the song's channel, but sounds only if a test plays it.
    SoundImage s;
    s.track(0, 4, 0x00, kSong, {0x00, 0x00, 0x0C, 0x00}, events).music(1, 0, 1);
    s.track(1, 0, 0x00, kEffect, {0x00, 0x00, 0x08, 0x00}, {0x50, 0x02, 0xFF, 0x00})
        .effect(1, 1, 1);
    start(s);
    request_music(1);
  }
  std::uint16_t frequency_port(int channel) {
    // The shift binds tighter than the or, so only the odd port's byte moves up into the high
    // half.
    return static_cast<std::uint16_t>(port(0x80 + 2 * channel) | port(0x81 + 2 * channel) << 8);
  }
  // AL is the mode (1 in, 2 out) and AH the depth of a fade-out; CL is the volume step and CH the
  // frames between steps.
  void fade(std::uint16_t ax, std::uint16_t cx) {
    regs().ax = ax;
    regs().cx = cx;
    auto m = machine();
    game::sound_channel_reset_core(m);
  }
};

TEST_F(SoundPlayback, NotesSoundForTheirLengthThenTheTrackEndsAndFreesTheChannel) {
  song({0x40, 0x03, 0x52, 0x02, 0xFF, 0x00});
  tick();
  EXPECT_EQ(frequency_port(0), 2048 - (1024 >> 4)) << "C of octave 4";
  EXPECT_EQ(ram8(0x0601) & 0x11, 0x11) << "channel 0 keyed";
  EXPECT_EQ(port(0x90) & 0x01, 0x01) << "channel 0 enabled at the end of the tick";
  EXPECT_EQ(ram8(record(4) + 9), 3);
  tick();
  EXPECT_EQ(port(0x88), 0xCC) << "volume 12 on both sides";
  tick();
  EXPECT_EQ(frequency_port(0), 2048 - (1024 >> 4)) << "the note lasts three frames";
  tick();
  // Semitone 2 has period 1024 - 16 * 2 = 992, and 992 >> 5 = 31, so the port reads 2017.
  EXPECT_EQ(frequency_port(0), 2048 - ((1024 - 32) >> 5)) << "D of octave 5 in frame 4";
  tick(2);
  EXPECT_EQ(ram16(record(4)), 0xFFFF) << "idle after its end event";
  EXPECT_EQ(port(0x88), 0);
  EXPECT_EQ(port(0x90) & 0x01, 0);
  EXPECT_EQ(ram8(0x0601) & 0x11, 0);
  EXPECT_EQ(ram8(0x0619) & 0x10, 0) << "record 4's active bit";
}

TEST_F(SoundPlayback, AnEffectOnTheSameChannelHoldsItWhileTheMusicKeepsTime) {
  song({0x40, 0x0A, 0xFF, 0x00});
  play_effect(1);
  tick();
  EXPECT_EQ(frequency_port(0), 2048 - (1024 >> 5)) << "the effect's note, not the song's";
  EXPECT_EQ(ram16(record(4) + 16), 0) << "the song's record wrote no frequency";
  EXPECT_EQ(ram8(record(4) + 9), 10) << "but counts its note";
  // The effect's two-frame note fills ticks 1 and 2, and tick 3 reads its end event. The song's
  // counter has meanwhile gone from 10 to 8.
  tick(2);  // the effect ends
  EXPECT_EQ(ram16(record(0)), 0xFFFF);
  EXPECT_EQ(ram8(record(4) + 9), 8);
}

TEST_F(SoundPlayback, TempoSkipsFramesAndAPendingChangeLandsAtANoteEnd) {
  // Tempo 4 (event 0xAF): 4 frames in 16 are skipped, so 12 frames of note take 16 ticks.
  song({0xAF, 0x04, 0x40, 0x0C, 0x40, 0x0C, 0xFF, 0x00});
  tick(16);
  // The position counts two-byte units from the header, which takes the first two. The tempo event
  // and the first note bring it to 4, and the second note to 5.
  EXPECT_EQ(ram16(record(4)), 4) << "the first note still sounds after 15 ticks of it";
  // A change to tempo 0 for record 4, pending until one of its notes ends.
  rig_->set_ram8(0x0608, 0x10);
  // The mask 0x10 is bit 4, for record 4; the new tempo goes in the next byte.
  rig_->set_ram8(0x0609, 0x00);
  tick();
  EXPECT_EQ(ram16(record(4)), 5) << "the second note starts in tick 17";
  EXPECT_EQ(ram8(record(4) + 6) & 0x0F, 0) << "the pending tempo applied";
  EXPECT_EQ(ram8(0x0608), 0);
  tick(12);
  EXPECT_EQ(ram16(record(4)), 0xFFFF) << "12 frames at full tempo, then the end";
}

TEST_F(SoundPlayback, EventsSetTheirRecordFields) {
  struct Case {
    const char* what;
    std::initializer_list<std::uint8_t> events;
    int field;  // record offset, or -1 for the frequency ports of channel 0
    // True compares two bytes, low byte first in RAM; false compares one.
    bool word;
    std::uint16_t expected;
  };
  const Case cases[] = {
      {"0xD3 fade step", {0xD3, 0x77, 0x40, 0x05}, 34, false, 0x03},
      {"0xD3 fade period", {0xD3, 0x77, 0x40, 0x05}, 35, true, 0x0003},
      {"0xE3 fade countdown", {0xE3, 0x77, 0x40, 0x05}, 37, true, 0x00FD},
      {"0x7F explicit frequency", {0x7F, 0x04, 0x12, 0x34}, 16, true, 0x1234},
      {"0x7F takes two events", {0x7F, 0x04, 0x12, 0x34}, 0, true, 4},
      {"octave 9", {0x90, 0x04}, -1, true, 2048 - (1024 >> 9)},
      {"0x3C rests", {0x3C, 0x04}, 16, true, 0},
      {"length 0", {0x40, 0x00}, 9, false, 0},
      {"0xC2 envelope table", {0xC2, 0x09, 0x40, 0x05}, 13, false, 0x20},
      {"0xC2 envelope length", {0xC2, 0x09, 0x40, 0x05}, 14, false, 0x09},
      {"0xA3 vibrato setting", {0xA3, 0x23, 0x40, 0x05}, 2, false, 0x30},
      {"0xA3 vibrato delay", {0xA3, 0x23, 0x40, 0x05}, 19, false, 6},
      {"0xA0 outside a fade keeps the busy bits as base", {0xA0, 0x09, 0x40, 0x05}, 44, false, 0},
      {"0xA0 volume", {0xA0, 0x09, 0x40, 0x05}, 8, false, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    song(c.events);
    // One tick is enough: the decoder reads up to the first note or rest, so lists without an end
    // event do not run on.
    tick();
    std::uint16_t seen = 0;
    if (c.field < 0) {
      seen = frequency_port(0);
    } else {
      const auto at = static_cast<std::uint16_t>(record(4) + c.field);
      seen = c.word ? ram16(at) : ram8(at);
    }
    EXPECT_EQ(seen, c.expected);
  }
}

TEST_F(SoundPlayback, ALoopEndPlaysThePassageCountPlusOneTimes) {
  // 0xB2 asks for two repeats after the first pass. Each pass is a one-frame note, so the end
  // event is read in tick 4.
  song({0xFD, 0x01, 0x40, 0x01, 0xB2, 0x01, 0xFF, 0x00});
  tick(3);
  EXPECT_NE(ram16(record(4)), 0xFFFF) << "three passes take three frames";
  tick();
  EXPECT_EQ(ram16(record(4)), 0xFFFF);
}

TEST_F(SoundPlayback, ALoopWithNoStoppingEventIsCutOffWithOneWarning) {
  // No note ever ends the frame's decoding and no end event follows, so only the decoder's bound
  // can make the record idle.
  song({0xFD, 0x00, 0xA5, 0xFF, 0xB0, 0xF0});
  ::testing::internal::CaptureStderr();
  tick(3);
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(ram16(record(4)), 0xFFFF) << "the record goes idle";
  EXPECT_EQ(ram8(0x0619) & 0x10, 0);
  // The warning names the track by its header's bank offset, so this text must follow kSong.
  const auto first = log.find("0x1000");
  ASSERT_NE(first, std::string::npos) << "no warning naming the track: " << log;
  EXPECT_EQ(log.find("0x1000", first + 1), std::string::npos) << "warned twice: " << log;
}

struct FadeOutCase {
  std::uint16_t ax;
  int frames;
  std::uint8_t volume;
  std::uint8_t done;
};

TEST_F(SoundPlayback, FadeOutStepsDownToItsDepth) {
  // Depth 5 stops at 12 - 5 = 7, reached in frame 5; depth 0 goes down to silence in frame 12. Bit
  // 0 of 0x0625 is set only on arrival.
  for (const FadeOutCase c : {FadeOutCase{0x0502, 4, 8, 0x00}, FadeOutCase{0x0502, 5, 7, 0x01},
                              FadeOutCase{0x0502, 20, 7, 0x01}, FadeOutCase{0x0002, 11, 1, 0x00},
                              FadeOutCase{0x0002, 12, 0, 0x01}}) {
    SCOPED_TRACE("AX " + std::to_string(c.ax) + ", " + std::to_string(c.frames) + " frames");
    // The note of length 0 keeps the track playing through the longest fade here.
    song({0x40, 0x00, 0xFF, 0x00});
    tick();  // the note starts
    fade(c.ax, 0x0101);
    tick(c.frames);
    EXPECT_EQ(ram8(record(4) + 8), c.volume);
    EXPECT_EQ(ram8(0x0625), c.done);
    if (c.volume == 0) EXPECT_EQ(ram16(record(4) + 16), 0) << "silent at volume 0";
  }
}

TEST_F(SoundPlayback, FadeInRisesToTheBaseVolumeAndEndsTheFade) {
  song({0x40, 0x00, 0xFF, 0x00});
  fade(0x0001, 0x0105);  // step 5 every frame
  tick();
  EXPECT_EQ(ram8(record(4) + 8), 0) << "a track starting in a fade-in starts silent";
  EXPECT_EQ(ram8(record(4) + 44), 12);
  for (std::uint8_t expected : {5, 10}) {
    tick();
    EXPECT_EQ(ram8(record(4) + 8), expected);
  }
  rig_->set_ram8(record(5) + 44, 9);  // a record the song does not use gets its base back too
  // 10 + 5 = 15 passes the base of 12, so this tick ends the fade.
  tick();
  EXPECT_EQ(ram8(record(4) + 8), 12) << "the overshoot stores the base volume";
  EXPECT_EQ(ram8(record(5) + 8), 9);
  EXPECT_EQ(ram8(0x0624), 0);
  EXPECT_EQ(ram8(0x0625), 0);
}

TEST_F(SoundPlayback, APeriodOfZeroStepsOnceIn65536Frames) {
  song({0x40, 0x00, 0xFF, 0x00});
  tick();
  fade(0x0002, 0x0001);
  auto m = machine();
  // The fade step is called directly, without the tick, so SI and byte 0x0605 must name record 4
  // here.
  regs().si = record(4);
  rig_->set_ram8(0x0605, 4);
  // The countdown drops before it is tested, so 0 wraps to 0xFFFF and the step comes on call
  // 65536.
  for (int i = 0; i < 65535; ++i) game::sound::sound_advance_shared_portamento_core(m);
  EXPECT_EQ(ram8(record(4) + 8), 12);
  game::sound::sound_advance_shared_portamento_core(m);
  EXPECT_EQ(ram8(record(4) + 8), 11);
}

}  // namespace
}  // namespace tamrok::test::sound
