// Music requests, effects and track installation: which records a request fills, what it tells
// the host, and what it leaves of the caller's registers and the other records.

#include <gtest/gtest.h>

#include <cstring>

#include "game/routines/story/sound_fixture.h"

namespace tamrok::test::sound {
namespace {

using game::hooks::Event;

// The header's last byte is 0, so the tracks ask for no voice sample, noise or sweep on their
// channels.
constexpr std::initializer_list<std::uint8_t> kHeader{0x00, 0x00, 0x0C, 0x00};
// One note of length 0x80, then the 0xFF event that ends the track. The note outlasts the single
// tick run below.
constexpr std::initializer_list<std::uint8_t> kLongNote{0x40, 0x80, 0xFF, 0x00};

// Each track entry has its own number, and a song or effect names its first entry and a count:
// effect 1 is entries 2 and 3, so it fills records 1 and 3. The header addresses differ within
// each request, which lets a test tell from a record's bytes 3 and 4 which track landed there.
SoundImage songs() {
  SoundImage s;
  s.track(0, 4, 0x00, 0x1000, kHeader, kLongNote)  // song 2: records 4 and 6
      .track(1, 6, 0x02, 0x1100, kHeader, kLongNote)
      .music(2, 0, 2)
      .track(2, 1, 0x01, 0x1200, kHeader, kLongNote)  // effect 1: records 1 and 3
      .track(3, 3, 0x03, 0x1300, kHeader, kLongNote)
      .effect(1, 2, 2)
      .track_offset(4, 51, 0x00, 0x1000)  // effect 2: an offset no record starts at
      .effect(2, 4, 1)
      .effect(3, 0, 0)  // counts that install nothing
      .effect(4, 0, 5)
      .music(5, 0, 0)
      .track_offset(5, 0, 0x00, 0x1000)  // effect 5: the first record, the eighth, past them
      .track_offset(6, 7 * 50, 0x01, 0x1100)
      .track_offset(7, 8 * 50, 0x02, 0x1200)
      .effect(5, 5, 3);
  return s;
}

class SoundRequests : public SoundFixture {
 protected:
  void SetUp() override {
    SoundImage s = songs();
    start(s);
    // The tests expect exact event counts, so anything recorded while starting is dropped first.
    hooks_->clear();
  }
};

TEST_F(SoundRequests, MusicInstallsItsTracksAndSilencesTheSongsChannels) {
  // The volume ports start nonzero so that a cleared port can be told from an untouched one.
  rig_->wsc().out8(0x88, 0x77);
  rig_->wsc().out8(0x89, 0x77);
  rig_->wsc().out8(0x8A, 0x77);
  rig_->wsc().out8(0x90, 0x4F);
  regs().cx = 0x1234;
  regs().si = 0x5678;
  regs().ds = 0x2000;
  request_music(2);
  for (int k : {4, 6}) {
    SCOPED_TRACE("record " + std::to_string(k));
    EXPECT_EQ(ram16(record(k)), 0) << "the track starts at the next tick";
    EXPECT_EQ(ram16(record(k) + 3), k == 4 ? 0x1000 : 0x1100);
    EXPECT_EQ(ram8(record(k) + 2), k == 4 ? 0x00 : 0x02);
  }
  EXPECT_EQ(ram16(record(5)), 0xFFFF) << "records the song does not use stay idle";
  // This mask counts tracks from bit 0, (1 << 2) - 1 = 0x03, while the dispatch mask below has the
  // bits of the records themselves, 1 << 4 | 1 << 6 = 0x50.
  EXPECT_EQ(ram8(0x060E), 0x03) << "a 2-track song names two music records";
  EXPECT_EQ(port(0x88), 0);
  EXPECT_EQ(port(0x89), 0);
  EXPECT_EQ(port(0x8A), 0x77) << "only the first two volume ports are cleared";
  EXPECT_EQ(port(0x90), 0x4F) << "the output comes back unmuted";
  EXPECT_EQ(ram8(0x060B), 0);
  EXPECT_EQ(regs().ax, 2);
  EXPECT_EQ(regs().cx, 0x1234);
  EXPECT_EQ(regs().si, 0x5678);
  EXPECT_EQ(regs().ds, 0x2000);
  EXPECT_NE(regs().flags & emu::V30MZ::kIF, 0);
  ASSERT_EQ(hooks_->count(Event::music_requested), 1) << hooks_->describe();
  EXPECT_EQ(hooks_->events(Event::music_requested)[0].args.a, 2);
  ASSERT_EQ(hooks_->count(Event::sound_dispatch), 1) << hooks_->describe();
  const auto dispatch = hooks_->events(Event::sound_dispatch)[0].args;
  EXPECT_EQ(dispatch.a, 2);
  // 0 marks a song here; the effect test expects 1 in the same argument.
  EXPECT_EQ(dispatch.b, 0);
  EXPECT_EQ(dispatch.c, 0x50) << "records 4 and 6";
}

TEST_F(SoundRequests, EffectInstallsAtOnceAndKeepsEveryRegister) {
  // The effect's number is in AL; 0xAB in AH is there to show that the upper half survives too.
  regs().ax = 0xAB01;
  regs().bx = 0x1111;
  regs().di = 0x2222;
  // The interrupt flag (0x0200) is clear in this value, so the comparison also requires that the
  // effect leaves interrupts off for a caller that had them off.
  regs().flags = 0xF0C3;
  const emu::V30MZRegisters before = regs();
  auto m = machine();
  game::play_sound_effect_entry_core(m);
  EXPECT_EQ(ram16(record(1) + 3), 0x1200);
  EXPECT_EQ(ram16(record(3) + 3), 0x1300);
  EXPECT_EQ(ram8(0x0627), 1);
  EXPECT_EQ(ram8(0x060E), 0) << "an effect does not change the song's records";
  EXPECT_EQ(std::memcmp(&before, &regs(), sizeof before), 0) << "a register changed";
  ASSERT_EQ(hooks_->count(Event::sound_dispatch), 1) << hooks_->describe();
  const auto dispatch = hooks_->events(Event::sound_dispatch)[0].args;
  EXPECT_EQ(dispatch.a, 1);
  EXPECT_EQ(dispatch.b, 1);
  EXPECT_EQ(dispatch.c, 0x0A) << "records 1 and 3";
}

TEST_F(SoundRequests, TrackCountsOutsideOneToFourInstallNothing) {
  for (std::uint8_t id : {3, 4}) {
    SCOPED_TRACE("effect " + std::to_string(id));
    // Cleared on each pass so that the dispatch count belongs to this effect alone.
    hooks_->clear();
    play_effect(id);
    EXPECT_EQ(ram16(record(0)), 0xFFFF);
    EXPECT_EQ(hooks_->count(Event::sound_dispatch), 0) << hooks_->describe();
  }
  rig_->wsc().out8(0x90, 0x41);
  hooks_->clear();
  request_music(5);
  // The request is still reported to the host even though the song has no tracks to dispatch.
  EXPECT_EQ(hooks_->count(Event::music_requested), 1);
  EXPECT_EQ(hooks_->count(Event::sound_dispatch), 0);
  EXPECT_EQ(port(0x90), 0x41);
}

TEST_F(SoundRequests, AnOffsetThatNamesNoRecordInstallsButAddsNoMaskBit) {
  play_effect(2);
  // Records are 50 bytes apart, so offset 51 falls on byte 1 of record 1, and the track's address
  // goes to bytes 4 and 5 of that record.
  EXPECT_EQ(ram16(record(0) + 51 + 3), 0x1000) << "installed at record offset 51";
  ASSERT_EQ(hooks_->count(Event::sound_dispatch), 1);
  EXPECT_EQ(hooks_->events(Event::sound_dispatch)[0].args.c, 0);
  // The mask has a bit for each of the eight records: the eighth's offset adds bit 7, the offset
  // one record past it (400) none, though its track is installed there all the same.
  hooks_->clear();
  play_effect(5);
  EXPECT_EQ(ram16(record(8) + 3), 0x1200) << "installed at record offset 400";
  ASSERT_EQ(hooks_->count(Event::sound_dispatch), 1);
  // Offsets 0 and 350 are records 0 and 7, giving 0x01 | 0x80; offset 400 would need a ninth bit.
  EXPECT_EQ(hooks_->events(Event::sound_dispatch)[0].args.c, 0x81) << "records 0 and 7";
}

TEST_F(SoundRequests, InstallingOverAPlayingRecordUnkeysItsChannel) {
  play_effect(1);
  tick();  // record 3 starts on channel 3 and keys it
  // Channel 3's mask is 0x11 << 3 = 0x88. Without this check the later test for 0 could pass on a
  // channel that was never keyed.
  ASSERT_EQ(ram8(0x0601) & 0x88, 0x88);
  play_effect(1);
  EXPECT_EQ(ram8(0x0601) & 0x88, 0) << "record 3's channel mask cleared from the keyed mask";
  // Position 0 means the track is waiting to start again at the next tick.
  EXPECT_EQ(ram16(record(3)), 0);
}

TEST_F(SoundRequests, MusicRequestEndsAFade) {
  regs().ax = 0x0002;
  regs().cx = 0x0101;
  auto m = machine();
  game::sound_channel_reset_core(m);
  // Confirms that a fade is running, so the 0 expected after the request is a real change.
  ASSERT_EQ(ram8(0x0624), 2);
  request_music(2);
  EXPECT_EQ(ram8(0x0624), 0);
  EXPECT_EQ(ram8(record(4) + 34), 0);
}

}  // namespace
}  // namespace tamrok::test::sound
