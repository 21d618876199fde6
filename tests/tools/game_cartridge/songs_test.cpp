// The sample cartridge's songs and effects played by the game's sound driver on the rig, frame by
// frame as the VBlank interrupt ticks it, with the handheld's sound unit running beside it.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/game_rig.h"
#include "game/rig/hook_recorder.h"
#include "game/routines/story/sound_internal.h"
#include "game/runtime/hooks.h"
#include "songs.h"

namespace tamrok::test {
namespace {

using namespace tamrok::cartgen;
using game::hooks::Event;

constexpr int kFrameCycles = emu::Wsc::kLineCycles * 159;

struct Player {
  std::unique_ptr<GameRig> rig;
  Player() {
    std::vector<std::uint8_t> rom(kGameRomSize, 0xFF);
    write_songs(rom);
    rig = std::make_unique<GameRig>(std::span<const std::uint8_t>(rom));
    rig->start_at(0xF000, 0);
    restart();
  }
  // The driver started afresh, as `main` starts it, and the sound unit's output settled.
  void restart() {
    game::Machine m = rig->machine();
    game::sound::sound_init_body(m);
    play(10);
  }
  void request(std::uint8_t id) {
    rig->cpu().ax = id;
    game::Machine m = rig->machine();
    game::sound_request_core(m);
  }
  void effect(std::uint8_t id) {
    game::Machine m = rig->machine();
    game::play_sound_effect_core(m, id);
  }
  // `frames` ticks with the sound unit run a frame's cycles after each; the loudest sample.
  int play(int frames) {
    int loudest = 0;
    for (int f = 0; f < frames; ++f) {
      rig->cpu().ax = 0;
      rig->cpu().dx = 0;
      rig->cpu().ds = 0;
      game::Machine m = rig->machine();
      game::sound::sound_tick_body(m);
      rig->wsc().apu.run(kFrameCycles);
      for (const std::int16_t s : rig->wsc().apu.take()) loudest = std::max(loudest, std::abs(int{s}));
    }
    return loudest;
  }
  // Records (bit k = record k) still playing a track.
  int playing() const {
    int mask = 0;
    for (int k = 0; k < 8; ++k) mask |= (rig->ram16(static_cast<std::uint16_t>(0x062C + 50 * k)) != 0xFFFF) << k;
    return mask;
  }
};

TEST(SampleSongs, EachSoundPlaysOnItsRecordsAndTheShortOnesEnd) {
  struct Case {
    const char* what;
    std::uint8_t id;
    bool effect;
    int records;   // the records its tracks install (Event 23's mask)
    bool ends;     // within two seconds
  };
  const Case cases[] = {
      {"town", kTownSong, false, 0xB0, false},       {"title", kTitleSong, false, 0x30, false},
      {"opening", kIntroSong, false, 0x30, false},   {"inn", kInnJingle, false, 0x03, true},
      {"cursor", kCursorEffect, true, 0x04, true},   {"confirm", kConfirmEffect, true, 0x04, true},
      {"cancel", kCancelEffect, true, 0x04, true},   {"error", kErrorEffect, true, 0x04, true},
      {"item", kItemEffect, true, 0x03, true},       {"floor", kFloorEffect, true, 0x08, true},
  };
  Player p;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    p.restart();
    HookRecorder hooks(p.rig->session(), false);
    k.effect ? p.effect(k.id) : p.request(k.id);
    const auto installed = hooks.events(Event::sound_dispatch);
    ASSERT_EQ(installed.size(), 1u);
    EXPECT_EQ(installed[0].args.a, k.id);
    EXPECT_EQ(installed[0].args.c, k.records);
    EXPECT_GT(p.play(20), 2000) << "the sound unit stays near silence";
    // The short ones fall idle within two seconds; the songs go on.
    for (int frames = 20; k.ends && p.playing() != 0 && frames < 150; frames += 10) p.play(10);
    EXPECT_EQ(p.playing() == 0, k.ends) << "records playing: " << p.playing();
  }
}

TEST(SampleSongs, SilenceStopsTheMusic) {
  Player p;
  p.request(kTownSong);
  ASSERT_GT(p.play(30), 2000);
  p.request(kSilenceSong);
  p.play(2);
  EXPECT_EQ(p.playing(), 0);
  p.play(10);  // the sound unit's output filter settles
  EXPECT_LT(p.play(10), 200) << "the music goes quiet";
}

}  // namespace
}  // namespace tamrok::test
