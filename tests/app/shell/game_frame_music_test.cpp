// The game step's music: the channel gains the volumes set on the handheld's sound, the effects
// stream the mask provider splits off, and the requests the enhanced-audio thread turns into
// output, on the translated sound driver playing a square wave while the options overlay holds
// the game.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "app/music/driver/enhanced_observer.h"
#include "app/music/enhanced_audio.h"
#include "app/music/gb/gb_music.h"
#include "app/shell/fidelity.h"
#include "app/shell/game_frame.h"
#include "core/config.h"
#include "core/settings.h"
#include "emu/gb/gb_driver_program.h"
#include "game/routines/story/sound_fixture.h"

namespace tamrok::app {
namespace {

using test::sound::SoundImage;

constexpr int kSteps = 12;

// The amplitude of the `hz` component of the left channel of interleaved stereo `samples`.
double amplitude_at(const std::vector<std::int16_t>& samples, double hz) {
  const double w = 2.0 * M_PI * hz / 24000.0;
  double re = 0;
  double im = 0;
  const std::size_t n = samples.size() / 2;
  for (std::size_t i = 0; i < n; ++i) {
    re += samples[2 * i] * std::cos(w * static_cast<double>(i));
    im += samples[2 * i] * std::sin(w * static_cast<double>(i));
  }
  return n == 0 ? 0.0 : 2.0 * std::hypot(re, im) / static_cast<double>(n);
}

double rms(const std::vector<std::int16_t>& samples) {
  double sum = 0;
  for (const std::int16_t v : samples) sum += static_cast<double>(v) * v;
  return samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

class GameFrameMusic : public test::sound::SoundFixture {
 protected:
  // Song 1 plays a square on channel 0 (record 4), effect 1 one on channel 1 (record 0), both
  // at volume 15 and for longer than the test runs.
  void SetUp() override {
    settings.register_all(config, false);
    build();
  }
  // A fresh machine and game step (the settings stay). With `game_boy`, the cartridge holds the
  // Game Boy test driver's program, whose song 2 (a 440 Hz pulse) answers handheld song 2,
  // and the step mixes the Game Boy music player in.
  void build(bool game_boy = false) {
    game.reset();
    gb = std::make_unique<GbMusic>();
    frames.clear();
    SoundImage s;
    for (int i = 0; i < 16; ++i)
      s.image().put(0x3D0000 + 0xF0 + 16 + i, {static_cast<std::uint8_t>(i < 8 ? 0xFF : 0x00)});
    s.track(0, 4, 0x00, 0x1000, {0x00, 0x01, 0x0F, 0x00}, {0x40, 0xFF, 0xFF, 0x00}).music(1, 0, 1);
    s.music(2, 0, 1);
    s.track(1, 0, 0x01, 0x1100, {0x00, 0x01, 0x0F, 0x00}, {0x30, 0xFF, 0xFF, 0x00}).effect(1, 1, 1);
    if (game_boy) {
      s.image().put(GbMusic::kProgramOffset, test::checksummed_driver_program());
    }
    start(s);
    observer.attach(rig_->session());
    if (game_boy) {
      ASSERT_TRUE(gb->load(rig_->wsc().rom));
      gb->attach(rig_->session());
    }
    request_music(game_boy ? 2 : 1);
    play_effect(1);
    game = std::make_unique<GameFrame>(GameFrame::Links{&rig_->wsc(),
                                                        &settings,
                                                        &fidelity,
                                                        {},
                                                        [this](EnhancedFrame frame) {
                                                          if (sink) sink(frame);
                                                          frames.push_back(std::move(frame));
                                                        },
                                                        nullptr,
                                                        nullptr,
                                                        &observer,
                                                        [this] { return available; },
                                                        gb.get()});
    game->clock = [] { return std::uint64_t{0}; };
    game->frozen_by_options = [] { return true; };  // the driver runs through paused ticks
    game->install_mask_provider();
  }
  // The RMS of the main and effects streams over the last half of the steps.
  std::pair<double, double> run() {
    for (int i = 0; i < kSteps; ++i) game->run_game_frame(true);
    std::vector<std::int16_t> main;
    std::vector<std::int16_t> effects;
    for (std::size_t i = frames.size() / 2; i < frames.size(); ++i) {
      main.insert(main.end(), frames[i].samples.begin(), frames[i].samples.end());
      effects.insert(effects.end(), frames[i].effect_samples.begin(),
                     frames[i].effect_samples.end());
    }
    return {rms(main), rms(effects)};
  }

  Config config;
  Settings settings;
  Fidelity fidelity{FidelityMode::kWsc, FidelityMode::kWsc};
  EnhancedObserver observer;
  std::unique_ptr<GbMusic> gb;
  std::unique_ptr<GameFrame> game;
  std::vector<EnhancedFrame> frames;
  std::function<void(EnhancedFrame&)> sink;
  bool available = false;  // the enhanced music loaded its soundfont
};

TEST_F(GameFrameMusic, HalfTheMusicVolumeHalvesTheMusicChannelsAndLeavesTheEffects) {
  const auto [music, effects] = run();
  ASSERT_GT(music, 1000.0) << "the square on channel 0 plays in the main stream";
  ASSERT_GT(effects, 1000.0) << "the effect on channel 1 plays in the effects stream";
  EXPECT_EQ(frames.back().slots[4].kind, '-') << "the song's note holds";
  EXPECT_GT(frames.back().slots[4].ticks, 0u) << "the paused ticks advance the driver";
  EXPECT_EQ(frames.back().effect_channels, 0x02);

  // The same from the start at music volume 50.
  build();
  config.set(*settings.music_volume, 50);
  const auto [half_music, same_effects] = run();
  EXPECT_NEAR(half_music / music, 0.5, 0.01);
  EXPECT_NEAR(same_effects / effects, 1.0, 0.001);
  EXPECT_EQ(rig_->wsc().apu.gains(), (std::array<float, 4>{0.5f, 1.0f, 0.5f, 0.5f}));

  build();
  config.set(*settings.music_volume, 100);
  config.set(*settings.sfx_volume, 25);
  const auto [same_music, quarter_effects] = run();
  EXPECT_NEAR(same_music / music, 1.0, 0.001);
  EXPECT_NEAR(quarter_effects / effects, 0.25, 0.01);
}

TEST_F(GameFrameMusic, AnArrangedSongAtTheEnhancedLevelReplacesTheHandheldsMusic) {
  available = true;
  fidelity = Fidelity(FidelityMode::kWsc, FidelityMode::kEnhanced);
  config.set(*settings.music_mode, static_cast<int>(FidelityMode::kEnhanced));
  config.set(*settings.music_volume, 80);
  observer.song = 150;  // an arranged song
  game->run_game_frame(true);
  EXPECT_EQ(rig_->wsc().apu.gains(), (std::array<float, 4>{0.0f, 1.0f, 0.0f, 0.0f}))
      << "the music channels silent, the effect's kept";
  EXPECT_FLOAT_EQ(frames.back().music_gain, 0.8f);
  EXPECT_EQ(frames.back().cue_gain, 0.0f);
  EXPECT_EQ(frames.back().delay_frames, 8);
  EXPECT_EQ(frames.back().song, 150);

  observer.song = 155;  // a song without an arrangement keeps the handheld's music
  game->run_game_frame(true);
  EXPECT_EQ(rig_->wsc().apu.gains(), (std::array<float, 4>{0.8f, 1.0f, 0.8f, 0.8f}));
  EXPECT_EQ(frames.back().music_gain, 0.0f);

  available = false;  // no soundfont: the Enhanced level is the handheld's
  observer.song = 150;
  game->run_game_frame(true);
  EXPECT_EQ(rig_->wsc().apu.gains()[0], 0.8f);
  EXPECT_EQ(frames.back().delay_frames, 0);
}

TEST_F(GameFrameMusic, AtTheGameBoyLevelTheGameBoySongReplacesTheHandheldsMusicAndFadesOut) {
  fidelity = Fidelity(FidelityMode::kWsc, FidelityMode::kGb);
  config.set(*settings.music_mode, static_cast<int>(FidelityMode::kGb));
  config.set(*settings.sfx_volume, 50);
  build(true);
  std::uint64_t now = 0;
  game->clock = [&now] { return now; };
  // Six steps (80 ms) a window: fine enough in frequency to tell 440 Hz from the handheld's
  // square and its harmonics.
  const auto window = [&] {
    std::vector<std::int16_t> main;
    for (int i = 0; i < 6; ++i) {
      game->run_game_frame(true);
      now += 13'250'000;
      main.insert(main.end(), frames.back().samples.begin(), frames.back().samples.end());
    }
    return main;
  };
  const double tone = 131072.0 / (2048 - 1750);  // the test driver's song 2 on pulse 1
  window();
  ASSERT_TRUE(gb->follows_song());
  EXPECT_EQ(rig_->wsc().apu.gains(), (std::array<float, 4>{0.0f, 0.5f, 0.0f, 0.0f}))
      << "the handheld's music channels silent, its effect's at the effects volume";
  const std::vector<std::int16_t> full = window();
  const double gb_full = amplitude_at(full, tone);
  EXPECT_GT(gb_full, 1000.0) << "the Game Boy song's pulse is in the main stream";
  EXPECT_LT(amplitude_at(full, tone * 1.25), gb_full / 10) << "and it is the loudest tone there";
  EXPECT_GT(rms(frames.back().effect_samples), 1000.0) << "the handheld effect plays on";

  // Back to the handheld's music: the Game Boy song fades out over 0.5 s.
  fidelity.settings(FidelityMode::kWsc, FidelityMode::kWsc, now);
  config.set(*settings.music_mode, static_cast<int>(FidelityMode::kWsc));
  std::vector<double> fading;
  std::vector<float> handheld;
  for (int w = 0; w < 8; ++w) {
    fading.push_back(amplitude_at(window(), tone) / gb_full);
    handheld.push_back(rig_->wsc().apu.gains()[0]);
  }
  for (std::size_t w = 1; w < 6; ++w) {
    EXPECT_LT(fading[w], fading[w - 1]) << "window " << w << ": the Game Boy song falls";
    EXPECT_GT(handheld[w], handheld[w - 1]) << "window " << w << ": the handheld's rises";
  }
  EXPECT_NEAR(fading[2], 1.0 - (3 * 6 - 3.5) * 13.25 / 500, 0.12) << "about half way at 0.25 s";
  EXPECT_LT(fading[7], 0.02) << "gone after 0.5 s";
  EXPECT_EQ(handheld[7], 1.0f);
}

TEST_F(GameFrameMusic, MuteIsSilentAndFastForwardKeepsAQuarterOfTheSound) {
  EnhancedAudio audio("none.sf2");
  audio.wait_initialized();
  std::uint64_t submitted = 0;
  sink = [&](EnhancedFrame& frame) {
    // The steps run far faster than real time: stay within the thread's queue of 31 frames, as
    // a paced game does, so that a busy machine cannot drop one.
    if (submitted >= 31) audio.wait_processed(submitted - 30);
    ASSERT_TRUE(audio.submit(frame));
    ++submitted;
  };
  const auto heard = [&](int steps) {
    for (int i = 0; i < steps; ++i) game->run_game_frame(true);
    audio.wait_processed(submitted);
    return audio.take();
  };
  const std::vector<std::int16_t> loud = heard(kSteps);
  EXPECT_EQ(loud.size(), kSteps * 2u * 318);
  EXPECT_GT(rms(loud), 1000.0);

  config.set(*settings.mute, 1);
  const std::vector<std::int16_t> muted = heard(kSteps);
  EXPECT_EQ(muted.size(), kSteps * 2u * 318);
  EXPECT_EQ(rms(muted), 0.0);
  EXPECT_EQ(frames.back().master_gain, 0.0f);

  config.set(*settings.mute, 0);
  game->audio_speed = 4;
  const int steps = 72;  // 22,896 stereo frames: about 5,724 at a quarter
  const std::vector<std::int16_t> fast = heard(steps);
  EXPECT_EQ(frames.back().speed, 4);
  EXPECT_NEAR(static_cast<double>(fast.size()) / 2, steps * 318 / 4.0, 1440.0)
      << "whole 60 ms grains of every 240 ms";
  EXPECT_GT(rms(fast), 1000.0);
}

}  // namespace
}  // namespace tamrok::app
