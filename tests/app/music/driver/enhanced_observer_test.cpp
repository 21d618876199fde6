// The enhanced observer on the translated sound driver: the kinds of items each slot reads, the
// shared tick clocks, a music slot under an effect, and the three hooks it hears.

#include "app/music/driver/enhanced_observer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/routines/story/sound_fixture.h"
#include "game/runtime/hooks.h"

namespace tamrok::app {
namespace {

using game::hooks::Event;
using test::sound::record;
using test::sound::SoundImage;

// The tracks sit 0x100 bytes apart so that each keeps its own address, and a slot's reported track
// can be compared with the constant directly.
constexpr std::uint16_t kSong = 0x1000;
constexpr std::uint16_t kSecond = 0x1100;
constexpr std::uint16_t kEffect = 0x1200;

// The tests drive the observer in two ways: through requests and ticks of the running driver, or
// by emitting hooks and planting slot records in RAM by hand. The second way reaches states
// without playing a track up to them.
class EnhancedObserverTest : public test::sound::SoundFixture {
 protected:
  // The image is started first because attach takes the session from the rig.
  void start_observed(SoundImage& image) {
    start(image);
    observer.attach(rig_->session());
  }
  // Ticks and takes a frame `n` times; returns the kinds slot `s` showed.
  std::string kinds(int slot, int n) {
    // One character per frame, so a position in the string is a frame number and the result is n
    // long.
    std::string seen;
    for (int i = 0; i < n; ++i) {
      tick();
      seen += observer.frame(rig_->wsc()).slots[slot].kind;
    }
    return seen;
  }
  // Emits the hook without running the driver, so no slot record changes. In the cases below, a is
  // the sound number, b is 1 for an effect and 0 for music, and c is a mask of the slots taken,
  // such as 0x03 for slots 0 and 1.
  void dispatch(int a, int b, int c) {
    auto m = machine();
    game::hooks::emit(Event::sound_dispatch, m, {a, b, c});
  }

  EnhancedObserver observer;
};

TEST_F(EnhancedObserverTest, EachItemKindShowsOnceWhenReadAndNotWhileANoteHolds) {
  SoundImage s;
  s.track(0, 4, 0x00, kSong, {0x00, 0x00, 0x0C, 0x00},
          {0x40, 0x02,              // note, 2 frames
           0x7F, 0x02, 0x03, 0x21,  // explicit frequency 0x321, 2 frames
           0xA7, 0x02,              // hold 2 frames
           0x3C, 0x02,              // rest
           0xFF, 0x00})
      .music(1, 0, 1);
  start_observed(s);
  request_music(1);
  EXPECT_EQ(observer.song, 1) << "Event 23 with a music slot is a music request";
  EXPECT_EQ(observer.frame(rig_->wsc()).slots[4].kind, '-') << "step 0: start pending";
  // Each item lasts two frames: its letter on the frame that reads it, then '-' while it holds.
  // The end item likewise shows 'E' only once.
  EXPECT_EQ(kinds(4, 10), "N-T-H-R-E-");
  // The 'T' frame's operand is the byte after 0x7F, whatever the second item holds.
  SoundImage again;
  // 0xA7 is the hold item in the track above, but here it is the high byte of a frequency and must
  // not be taken for an item.
  again.track(0, 4, 0x00, kSong, {0x00, 0x00, 0x0C, 0x00}, {0x40, 0x01, 0x7F, 0x05, 0xA7, 0x21})
      .music(1, 0, 1);
  start_observed(again);
  request_music(1);
  // Uses up the one-frame note, so the next tick reads the 0x7F item.
  kinds(4, 1);
  tick();
  const EnhancedFrame f = observer.frame(rig_->wsc());
  EXPECT_EQ(f.slots[4].kind, 'T');
  EXPECT_EQ(f.slots[4].operand, 0x05);
  // The full 16-bit value from the track, while the ports keep the low 11 bits: 0xA721 & 0x7FF =
  // 0x721.
  EXPECT_EQ(f.slots[4].note_frequency, 0xA721);
  EXPECT_EQ(f.slots[4].frequency, 0x721) << "the channel's ports, 11 bits";
  EXPECT_EQ(f.slots[4].volume, 0xCC);
  EXPECT_EQ(f.slots[4].track, kSong);
}

TEST_F(EnhancedObserverTest, GroupsShareTheClockOfTheirLowestCountingSlot) {
  SoundImage s;
  // Only slot 5 has a track, so slots 4, 6 and 7 can get their ticks only from it. The note's
  // length of 0x30 outlasts the 20 frames.
  s.track(0, 5, 0x01, kSong, {0x08, 0x00, 0x0C, 0x00}, {0x40, 0x30, 0xFF, 0x00}).music(1, 0, 1);
  start_observed(s);
  request_music(1);
  // Uneven values in slots 0-3 would expose a clock being shared across an idle group.
  observer.ticks = {3, 1, 4, 1, 0, 0, 0, 0};  // the idle effect group keeps what it had
  std::uint32_t last = 0;
  for (int i = 0; i < 20; ++i) {
    tick();
    const EnhancedFrame f = observer.frame(rig_->wsc());
    for (int slot = 4; slot < 8; ++slot) {
      EXPECT_EQ(f.slots[slot].ticks, f.slots[5].ticks) << "slot " << slot << ", frame " << i;
    }
    EXPECT_EQ(f.slots[0].ticks, 3u);
    EXPECT_EQ(f.slots[2].ticks, 4u);
    last = f.slots[5].ticks;
  }
  // Tempo 8: every other frame is skipped, so 20 frames are 10 ticks of the slot (the first
  // frame counts as one).
  EXPECT_EQ(last, 11u);
  // The shared clock is stored back in the observer too, not just copied into the frame.
  EXPECT_EQ(observer.ticks[7], last);
}

TEST_F(EnhancedObserverTest, AMusicSlotUnderAnEffectReportsItsOwnLimitedVolumeAndVibrato) {
  SoundImage s;
  s.varied_tables();
  s.track(0, 4, 0x00, kSong, {0x00, 0x00, 0x0C, 0x00},
          {0xA5, 0xAE, 0xA3, 0x10, 0x40, 0x30, 0xFF, 0x00})
      .music(1, 0, 1);
  s.track(1, 0, 0x00, kEffect, {0x00, 0x00, 0x03, 0x00}, {0x20, 0x20, 0xFF, 0x00}).effect(2, 1, 1);
  start_observed(s);
  request_music(1);
  // The music note has to be read before the effect starts, so that slot 4's record already holds
  // its volume, level and pitch.
  tick(2);
  play_effect(2);
  tick(3);
  const EnhancedFrame f = observer.frame(rig_->wsc());
  EXPECT_EQ(f.effect_channels, 0x01);
  // The expected volume below is worked out from these two bytes, so the test stops here if either
  // differs.
  ASSERT_EQ(ram8(record(4) + 0x12), 0xAE) << "the slot volume 0xA5 set";
  ASSERT_EQ(ram8(record(4) + 0x28), 0xC0) << "the level its note set";
  // Each half is limited separately to 12, the level's high nibble: 10 stays 10, and 14 is cut to
  // 12.
  EXPECT_EQ(f.slots[4].volume, 0xAC) << "min(0xA0, 0xC0) | min(14, 12), not the port";
  EXPECT_NE(port(0x88), 0xAC);
  const std::uint16_t note = ram16(record(4) + 0x10);
  // The cast makes the offset signed. With a low nibble of 0, 16 * 29 + 3 = 467, which wraps to
  // 211 and reads as -45. No tick may come between the frame and this read of 0x0604.
  const auto vibrato = static_cast<std::int8_t>((0x10 | (ram8(0x0604) & 0x0F)) * 29 + 3);
  EXPECT_EQ(f.slots[4].frequency, (note + vibrato) & 0x7FF) << "vibrato table 2";
  EXPECT_NE(f.slots[4].frequency, f.slots[0].frequency);
}

TEST_F(EnhancedObserverTest, SoundDispatchesStartAndEndCuesAndRequests) {
  SoundImage s;
  start_observed(s);
  // The word at offset 3 of a slot's record is its track. A cue copies it into cue_tracks when
  // dispatched, so it is planted beforehand.
  rig_->set_ram16(record(0) + 3, 0x2222);
  rig_->set_ram16(record(1) + 3, 0x3333);
  struct Case {
    const char* what;
    int a, b, c;
    int song, cue;
    std::uint8_t cue_slots;
    std::uint64_t song_serial, cue_serial;
  };
  // The rows build on each other and must keep their order. Cue slots 0x03 lose bit 0 to the plain
  // effect on slot 0, leaving 0x02; the music rows do not touch them. Effect 0 then clears the cue
  // whole, though its mask 0x08 names another slot.
  const Case cases[] = {
      {"effect 0 ends a cue even when none runs", 0, 1, 0x01, 0, 0, 0, 0, 1},
      {"cue 136 (effect 118) on slots 0-1", 118, 1, 0x03, 0, 136, 0x03, 0, 2},
      {"a plain effect only takes its slots", 5, 1, 0x01, 0, 136, 0x02, 0, 2},
      {"a music request", 9, 0, 0x30, 9, 136, 0x02, 1, 2},
      {"music 0 is a request too", 0, 0, 0x10, 0, 136, 0x02, 2, 2},
      {"an effect key that is no cue", 1, 1, 0x04, 0, 136, 0x02, 2, 2},
      {"effect 0 ends the cue", 0, 1, 0x08, 0, 0, 0x00, 2, 3},
  };
  for (const Case& c : cases) {
    dispatch(c.a, c.b, c.c);
    EXPECT_EQ(observer.song, c.song) << c.what;
    EXPECT_EQ(observer.cue, c.cue) << c.what;
    EXPECT_EQ(observer.cue_slots, c.cue_slots) << c.what;
    EXPECT_EQ(observer.song_serial, c.song_serial) << c.what;
    EXPECT_EQ(observer.cue_serial, c.cue_serial) << c.what;
  }
  // Slots 0-2 still hold what an effect before the cue left in them.
  for (int slot = 0; slot < 3; ++slot) {
    observer.last_step[slot] = 0x0123;
    observer.last_track[slot] = 0x4444;
    observer.ticks[slot] = 7;
    observer.last_phase[slot] = 9;
  }
  // The mask takes slots 0 and 1 but leaves slot 2, which serves as the control.
  dispatch(118, 1, 0x03);
  EXPECT_EQ(observer.cue_tracks[0], 0x2222);
  EXPECT_EQ(observer.cue_tracks[1], 0x3333);
  for (int slot = 0; slot < 2; ++slot) {
    SCOPED_TRACE("the cue's slot " + std::to_string(slot) + " starts over");
    EXPECT_EQ(observer.last_step[slot], 0xFFFF);
    EXPECT_EQ(observer.last_track[slot], 0);
    EXPECT_EQ(observer.ticks[slot], 0u);
    EXPECT_EQ(observer.last_phase[slot], 0);
  }
  EXPECT_EQ(observer.last_step[2], 0x0123) << "a slot the cue did not take keeps its place";
  EXPECT_EQ(observer.ticks[2], 7u);
}

TEST_F(EnhancedObserverTest, OwnedCueSlotsStrictAndLenient) {
  SoundImage s;
  start_observed(s);
  // Slots 0, 1 and 3. Slot 2 gets a matching track below and is still left out, because its bit is
  // clear.
  observer.cue_slots = 0x0B;
  observer.cue_tracks = {0x2222, 0x3333, 0x4444, 0x5555};
  rig_->set_ram16(record(0), 7);  // active on the cue's track
  rig_->set_ram16(record(0) + 3, 0x2222);
  rig_->set_ram16(record(1), 0xFFFF);  // ended: idle, no track
  rig_->set_ram16(record(1) + 3, 0);
  rig_->set_ram16(record(2), 7);  // not in cue_slots
  rig_->set_ram16(record(2) + 3, 0x4444);
  rig_->set_ram16(record(3), 7);  // another track now
  rig_->set_ram16(record(3) + 3, 0x1234);
  EXPECT_EQ(observer.owned_cue_slots(rig_->wsc(), true), 0x01);
  EXPECT_EQ(observer.wsc_music_slots(rig_->wsc()), 0x01);
  // Lenient also counts slot 1, which has ended, but not slot 3, which has moved to a different
  // track.
  EXPECT_EQ(observer.owned_cue_slots(rig_->wsc(), false), 0x03);
  EXPECT_FALSE(observer.cue_playing(rig_->wsc())) << "cue 0 has no arrangement";
  // The slot records stay as they were, so the cue number alone turns the answer.
  observer.cue = 152;
  EXPECT_TRUE(observer.cue_playing(rig_->wsc()));
  observer.song = 150;
  EXPECT_TRUE(observer.playing(rig_->wsc()));
  observer.song = 155;
  EXPECT_FALSE(observer.playing(rig_->wsc()));
}

TEST_F(EnhancedObserverTest, TheDriversStartAndTheClosingSceneResetAndArm) {
  SoundImage s;
  start_observed(s);
  observer.song = 140;
  observer.cue = 152;
  auto m = machine();
  game::hooks::emit(Event::intro_closing_scene, m, {1, 0, 0});
  EXPECT_TRUE(observer.fade.armed);
  // With the fade armed, this value makes the next frame report a slow fade and count it.
  rig_->set_ram8(0x0624, 2);
  EXPECT_TRUE(observer.frame(rig_->wsc()).slow_fade);
  EXPECT_EQ(observer.fade.count, 1u);
  game::hooks::emit(Event::intro_closing_scene, m, {0, 0, 0});
  EXPECT_FALSE(observer.fade.armed);
  EXPECT_EQ(observer.fade.count, 0u);
  // Armed again so that the driver's start has something to disarm.
  game::hooks::emit(Event::intro_closing_scene, m, {1, 0, 0});
  const std::uint64_t frames = observer.frame_index;
  const std::uint64_t songs = observer.song_serial;
  game::hooks::emit(Event::sound_driver_init, m, {});
  EXPECT_FALSE(observer.fade.armed);
  EXPECT_EQ(observer.song, 0);
  EXPECT_EQ(observer.cue, 0);
  // The serial rises although the song becomes 0, so a reset can be told from no change.
  EXPECT_EQ(observer.song_serial, songs + 1);
  EXPECT_EQ(observer.frame_index, frames) << "frame_index keeps counting";
  EXPECT_EQ(observer.last_step[6], 0xFFFF);
}

}  // namespace
}  // namespace tamrok::app
