#pragma once

// The nuclear bomb's world: the animation world's cartridge (effect_world.h) with a wave table of
// its own at ROM 0x340CD7 (a sine of amplitude 127, so that particles start up to 63 pixels from
// the centre) and a random table at ROM 0x340BD7 chosen per test, and a way to reach into the
// animation at a chosen event 32 (to set its particle records up, or to look at them).

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "game/rig/game_rig.h"
#include "game/routines/effects/effect_world.h"
#include "game/runtime/hooks.h"

namespace tamrok::test::nuclear_world {

using namespace effect_world;

inline constexpr std::uint32_t kNuclearBomb = 0x377A6E;
inline constexpr std::uint32_t kWaveTable = 0x340CD7;
inline constexpr std::uint16_t kRecords = 0xC200;

// Events 32 before each phase's first frame: 16 of the fade, 200 converging, 1 before the
// flash's handler, 32 flashing, 150 of the blast.
inline constexpr int kConvergingEvent = 16;
inline constexpr int kBlastEvent = 16 + 200 + 1 + 32;

inline std::int16_t sine(int angle) {
  return static_cast<std::int16_t>(std::lround(127.0 * std::sin(angle * 3.14159265358979 / 128)));
}

// The world's image with the wave table and `random` (256 bytes, or one byte repeated).
inline std::vector<std::uint8_t> image(const std::vector<std::uint8_t>& random) {
  std::vector<std::uint8_t> bytes = rom();
  for (int a = 0; a < 256; ++a) {
    const auto word = static_cast<std::uint16_t>(sine(a));
    bytes[kWaveTable + 2 * a] = static_cast<std::uint8_t>(word);
    bytes[kWaveTable + 2 * a + 1] = static_cast<std::uint8_t>(word >> 8);
  }
  for (int i = 0; i < 256; ++i) {
    bytes[w::kRandomTable + i] = random.size() == 1 ? random[0] : random[i % random.size()];
  }
  return bytes;
}

// One 10-byte record.
struct Particle {
  std::uint16_t x = 0, y = 0, vx = 0, vy = 0, life = 0;
  bool operator==(const Particle&) const = default;
};

inline Particle read_particle(const emu::Wsc& wsc, int n) {
  const auto word = [&wsc, n](int offset) {
    const int at = kRecords + 10 * n + offset;
    return static_cast<std::uint16_t>(wsc.ram[at] | wsc.ram[at + 1] << 8);
  };
  return {word(0), word(2), word(4), word(6), word(8)};
}

inline void write_particle(emu::Wsc& wsc, int n, const Particle& p) {
  const std::uint16_t words[] = {p.x, p.y, p.vx, p.vy, p.life};
  for (int k = 0; k < 5; ++k) {
    const int at = kRecords + 10 * n + 2 * k;
    wsc.ram[at] = static_cast<std::uint8_t>(words[k]);
    wsc.ram[at + 1] = static_cast<std::uint8_t>(words[k] >> 8);
  }
}

// Runs `what` at event 32 number `event` (counted from 0) of the session.
class AtEvent {
 public:
  AtEvent(World& world, int event, std::function<void(emu::Wsc&)> what)
      : sub_(world.rig.session().registry.subscribe(
            game::hooks::Event::frame_wait,
            [seen = std::make_shared<int>(0), &world, event, what = std::move(what)](
                game::Machine&, const game::hooks::Args& a) {
              if (a.a != 5) return;
              if ((*seen)++ == event) what(world.wsc());
            })) {}

 private:
  game::hooks::Subscription sub_;
};

// A world for the animation on the image with `random`; the line handlers installed.
struct NuclearWorld : World {
  explicit NuclearWorld(const std::vector<std::uint8_t>& random)
      : World({w::row_at(kNuclearBomb), w::row_at(0x377EFA), w::row_at(0x377F50)},
              image(random)) {}

  // The animation entered and run until event 32 number `event` has been seen.
  ::testing::AssertionResult run_to_event(const Battle& b, int event) {
    enter(kNuclearBomb, b);
    return rig.run_until(
        [this, event] { return static_cast<int>(recorder.frames.size()) > event; }, event + 40,
        "the event");
  }
};

}  // namespace tamrok::test::nuclear_world
