// The channel gains and fades read from the sound driver's records, and the driver's tick while
// the game is paused.

#include "app/music/driver/music_mix.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "game/routines/story/sound_fixture.h"

namespace tamrok::app {
namespace {

using test::sound::record;
using test::sound::SoundImage;

// Track offset shared by two tests. TerminalGain stores it at +3 of slot 4's record and writes the
// track bytes into ROM from 0x3D0000 + 0x1000 + 4; PausedTick lays out a whole track there and
// lets the driver play it.
constexpr std::uint16_t kSong = 0x1000;

// Most tests here poke the slot records by hand and call one mix function, so no driver tick runs
// in them. PausedTick is the exception: it starts its own image and really plays a song.
class MusicMixTest : public test::sound::SoundFixture {
 protected:
  void SetUp() override {
    SoundImage s;
    // The fade test writes no tables itself, so the table values in its envelope case come from
    // this image.
    s.varied_tables();
    start(s);
  }
  emu::Wsc& wsc() { return rig_->wsc(); }
  // Slot `slot` active (step 5) on `channel`.
  void active(int slot, int channel) {
    // The first word of a record decides the slot's state: 0xFFFF means idle or ended, 0 not yet
    // started, and 5 is simply some step in between. Nothing else in the record is touched, so
    // earlier writes to it stay.
    rig_->set_ram16(record(slot), 5);
    rig_->set_ram8(record(slot) + 2, static_cast<std::uint8_t>(channel));
  }
};

// The claim is settled before the skip mask is applied. With slots 0 and 2 both on channel 1, slot
// 0 owns it; skipping slot 0 removes the channel instead of handing it to slot 2. In the fourth
// skip case slots 0 and 3 remain, on channels 3 and 2, which gives 0x08 | 0x04 = 0x0C.
TEST_F(MusicMixTest, EffectChannelsGoToTheirEarliestClaimingSlot) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> slots;  // (slot, channel)
    std::uint8_t skip;
    std::uint8_t channels;
  };
  const Case cases[] = {
      {"none", {}, 0, 0},
      {"slots 0 and 2 on channel 1", {{0, 1}, {2, 1}}, 0, 0x02},
      {"skipping slot 0 leaves channel 1 out though slot 2 is not skipped",
       {{0, 1}, {2, 1}},
       0x01,
       0x00},
      {"skipping slot 2 changes nothing", {{0, 1}, {2, 1}}, 0x04, 0x02},
      {"each on its own", {{0, 3}, {1, 0}, {3, 2}}, 0x02, 0x0C},
      {"music slots hold no effect channel", {{4, 0}, {5, 1}}, 0, 0},
  };
  for (const Case& c : cases) {
    // Records persist from one case to the next, so all eight are idled before the case claims its
    // own.
    for (int s = 0; s < 8; ++s) rig_->set_ram16(record(s), 0xFFFF);
    for (const auto& [slot, channel] : c.slots) active(slot, channel);
    EXPECT_EQ(effect_channels(wsc(), c.skip), c.channels) << c.what;
    EXPECT_EQ(sfx_channels(wsc(), c.skip), c.channels) << c.what;
  }
}

TEST(SlowMusicFade, HoldsThenFallsTwentyFiveDecibelsThenToSilence) {
  // From frame 216 to frame 589 there are 373 equal factors of this size, and together they make
  // 10^-2.5 = 0.0031622776. The last three audible frames then take 3/4, 2/4 and 1/4 of that
  // floor, and frame 593 is silent.
  const float step = static_cast<float>(std::pow(10.0, -2.5 / 373.0));
  const struct {
    std::uint32_t n;
    float gain;
  } cases[] = {{0, 1.0f},
               {216, 1.0f},
               {217, step},
               {589, 0.0031622776f},
               {590, 3 * 0.0031622776f * 0.25f},
               {591, 2 * 0.0031622776f * 0.25f},
               {592, 0.0031622776f * 0.25f},
               {593, 0.0f},
               {10000, 0.0f}};
  for (const auto& c : cases) EXPECT_NEAR(SlowMusicFade::gain(c.n), c.gain, 1e-7) << c.n;

  SlowMusicFade fade;
  EXPECT_FALSE(fade.frame(2).active) << "not armed";
  fade.armed = true;
  // Call number i ramps from gain(i) to gain(i + 1). The 216th call therefore still ends at
  // gain(216) = 1, and the 217th is the first whose end falls.
  for (int i = 0; i < 216; ++i) {
    const SlowMusicFade::Step s = fade.frame(2);
    ASSERT_TRUE(s.active);
    ASSERT_EQ(s.start, 1.0f);
    ASSERT_EQ(s.end, 1.0f);
  }
  const SlowMusicFade::Step at216 = fade.frame(2);
  EXPECT_EQ(at216.start, 1.0f);
  EXPECT_NEAR(at216.end, step, 1e-7);
  // Jumps straight to the silent end. The count must stay at 593 there instead of running on.
  fade.count = 593;
  const SlowMusicFade::Step silent = fade.frame(2);
  EXPECT_TRUE(silent.active);
  EXPECT_EQ(silent.start, 0.0f);
  EXPECT_EQ(silent.end, 0.0f);
  EXPECT_EQ(fade.count, 593u);
  // Disarming also clears the count, so a fade armed later begins with the full hold again.
  const SlowMusicFade::Step other = fade.frame(1);
  EXPECT_FALSE(other.active) << "any other fade byte disarms";
  EXPECT_FALSE(fade.armed);
  EXPECT_EQ(fade.count, 0u);
}

TEST_F(MusicMixTest, DriverMusicFadeFollowsTheFadeByte) {
  // Slot 4: volume 0xCA, limit 3 (slot byte +0x28 = 0x30).
  active(4, 0);
  rig_->set_ram8(record(4) + 0x12, 0xCA);
  rig_->set_ram8(record(4) + 0x28, 0x30);
  rig_->set_ram8(record(4) + 0x2C, 5);
  // With slots 5 to 7 idle, slot 4 is the one music slot that counts, which is why the overall
  // level below equals its gain of 0.6.
  for (int s = 5; s < 8; ++s) rig_->set_ram16(record(s), 0xFFFF);
  rig_->set_ram8(0x0624, 0);
  const DriverFade none = driver_music_fade(wsc());
  EXPECT_FALSE(none.active);
  EXPECT_EQ(none.level, 1.0f);
  EXPECT_EQ(none.gains, (std::array<float, 8>{1, 1, 1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(none.volumes, (std::array<std::uint8_t, 8>{}));
  for (const std::uint8_t byte : {1, 2}) {
    rig_->set_ram8(0x0624, byte);
    const DriverFade fade = driver_music_fade(wsc());
    EXPECT_TRUE(fade.active) << int{byte};
    // No envelope: the level is the note's, 5. A = B = 5; sqrt((3² + 3²) / 50) = 0.6.
    EXPECT_EQ(fade.volumes[4], 0x55);
    EXPECT_NEAR(fade.gains[4], 0.6f, 1e-6);
    EXPECT_EQ(fade.gains[5], 0.0f) << "an idle slot";
    EXPECT_EQ(fade.gains[0], 1.0f) << "effect slots are not faded";
    EXPECT_NEAR(fade.level, 0.6f, 1e-6);
  }
  // An envelope (table 0x20, length 4, position 2): q = 4, e = table[0x24] & 0xF0 = 0x30,
  // level = volume table[0x35] >> 4 = 2. A = B = 2; sqrt((3² + 3²) / 8) caps at 1.
  rig_->set_ram8(record(4) + 0x0D, 0x20);
  rig_->set_ram8(record(4) + 0x0E, 4);
  rig_->set_ram8(record(4) + 0x0F, 2);
  // The fade byte is still 2 from the loop. Uncapped, the ratio would be sqrt(18 / 8) = 1.5; the
  // cap means a fade can lower a note but not raise it above its own volume.
  const DriverFade enveloped = driver_music_fade(wsc());
  EXPECT_EQ(enveloped.volumes[4], 0x22);
  EXPECT_EQ(enveloped.gains[4], 1.0f);
}

TEST_F(MusicMixTest, TerminalGainIsTheEndVolumeRatioWhenOnlyRestsAndCommandsRemain) {
  // Slot 4 has read two items of the track at kSong; volume 0xCA, level byte 5, limit 3.
  active(4, 0);
  rig_->set_ram16(record(4), 2);
  rig_->set_ram16(record(4) + 3, kSong);
  rig_->set_ram8(record(4) + 0x12, 0xCA);
  rig_->set_ram8(record(4) + 0x08, 5);
  rig_->set_ram8(record(4) + 0x28, 0x30);
  // Two items of two bytes are already read, so the list starts at kSong + 4. Each call overwrites
  // from the same address, and bytes left by a longer list lie behind the new 0xFF item.
  const auto items = [&](std::initializer_list<std::uint8_t> bytes) {
    std::uint32_t a = 0x3D0000 + kSong + 4;
    for (const std::uint8_t b : bytes) wsc().rom[a++] = b;
  };
  items({0x3C, 0, 0xA0, 3, 0xC1, 0, 0xFD, 0, 0xFF, 0});
  EXPECT_NEAR(driver_terminal_music_gain(wsc(), 4), 0.6f, 1e-6);
  items({0x3C, 0, 0x40, 3, 0xFF, 0});
  EXPECT_EQ(driver_terminal_music_gain(wsc(), 4), 1.0f) << "a note before the end";
  items({0x3C, 0, 0xB2, 3, 0xFF, 0});
  EXPECT_EQ(driver_terminal_music_gain(wsc(), 4), 1.0f) << "a repeat";
  items({0x7F, 0, 0xFF, 0});
  EXPECT_EQ(driver_terminal_music_gain(wsc(), 4), 1.0f) << "an explicit-frequency note";
  rig_->set_ram16(record(4), 0xFFFF);
  EXPECT_EQ(driver_terminal_music_gain(wsc(), 4), 0.0f) << "ended";
  rig_->set_ram16(record(4), 0);
  EXPECT_EQ(driver_terminal_music_gain(wsc(), 4), 1.0f) << "not started";
  // Slot 8 lies past the eight records and gets the neutral gain.
  EXPECT_EQ(driver_terminal_music_gain(wsc(), 8), 1.0f);
}

TEST_F(MusicMixTest, ChannelGainsSplitMusicEffectsAndTheGameBoyCrossFade) {
  for (int s = 0; s < 8; ++s) rig_->set_ram16(record(s), 0xFFFF);
  active(0, 1);  // an effect on channel 1
  active(1, 2);  // a cue on channel 2
  active(4, 0);  // music on 0
  active(5, 1);  // music under the effect
  struct Case {
    std::uint8_t replaced, mapped;
    float cross_fade;
    std::array<float, 4> gains;
  };
  // Music gain is 0.5 and effect gain 0.8. Channel 1 is claimed by both slot 0 and slot 5, and the
  // effect wins. Replacing slot 1 (0x02) gives channel 2 back to the music gain. Mapping slot 0
  // with a cross fade of 0.25 gives 0.8 * (1 - 0.25) = 0.6, while mapping slot 5 changes nothing
  // because it does not own the channel.
  const Case cases[] = {
      {0x00, 0x00, 0.0f, {0.5f, 0.8f, 0.8f, 0.5f}},
      {0x02, 0x00, 0.0f, {0.5f, 0.8f, 0.5f, 0.5f}},
      {0x00, 0x01, 0.25f, {0.5f, 0.6f, 0.8f, 0.5f}},
      {0x00, 0x20, 0.25f, {0.5f, 0.8f, 0.8f, 0.5f}},
  };
  for (const Case& c : cases) {
    // The cases share one sound unit, so each call has to set all four gains afresh rather than
    // scale what the last one left.
    apply_channel_gains(wsc(), 0.5f, 0.8f, c.replaced, c.mapped, c.cross_fade);
    for (int ch = 0; ch < 4; ++ch) {
      EXPECT_FLOAT_EQ(wsc().apu.gains()[ch], c.gains[ch])
          << "channel " << ch << ", replaced " << int{c.replaced} << ", mapped " << int{c.mapped};
    }
  }
  apply_cue_gain(wsc(), 0x02, 0.1f);
  EXPECT_EQ(wsc().apu.gains(), (std::array<float, 4>{0.5f, 0.8f, 0.1f, 0.5f}))
      << "only slot 1's channel";
  apply_cue_gain(wsc(), 0x20, 0.3f);
  EXPECT_EQ(wsc().apu.gains()[1], 0.8f) << "channel 1 is claimed by slot 0, not slot 5";
}

TEST_F(MusicMixTest, PausedTickRunsOneDriverTickAndLeavesTheCpuAsItWas) {
  SoundImage s;
  s.track(0, 4, 0x00, kSong, {0x00, 0x00, 0x0C, 0x00}, {0x40, 0x05, 0xFF, 0x00}).music(1, 0, 1);
  start(s);
  request_music(1);
  tick();
  ASSERT_EQ(ram8(record(4) + 9), 5);
  emu::V30MZRegisters& r = regs();
  r.ax = 0x1111;
  r.bx = 0x2222;
  r.cx = 0x3333;
  r.dx = 0x4444;
  r.si = 0x5555;
  r.di = 0x6666;
  r.bp = 0x7777;
  // With ss = 0, the four bytes from 0x1EFC lie directly below the stack pointer, where a far call
  // would push its return address. They get a known pattern so that the test can see them put
  // back.
  r.sp = 0x1F00;
  r.cs = 0x4000;
  r.ip = 0x0123;
  r.ds = 0x0100;
  r.es = 0x0200;
  r.ss = 0x0000;
  r.flags = 0xF2D7 & emu::V30MZ::kFlagsMask;
  const emu::V30MZRegisters before = r;
  for (int i = 0; i < 4; ++i) rig_->set_ram8(static_cast<std::uint16_t>(0x1EFC + i), 0xA0 + i);
  // Discards the samples made so far, so the count below covers the paused tick alone.
  rig_->wsc().apu.take();
  paused_tick(rig_->wsc());
  EXPECT_EQ(ram8(record(4) + 9), 4) << "the note is one tick shorter";
  EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0) << "every register restored";
  for (int i = 0; i < 4; ++i) EXPECT_EQ(ram8(0x1EFC + i), 0xA0 + i) << "stack byte " << i;
  EXPECT_EQ(rig_->wsc().apu.take().size(), 2u * 318) << "one frame of the sound unit";
}

}  // namespace
}  // namespace tamrok::app
