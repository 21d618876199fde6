// The Game Boy music player on the Game Boy test driver (tests/emu/gb/code/sound_driver.s) in a
// 4 MiB cartridge: one game frame of `GbMusic::frame` following a song (the player's bookkeeping,
// the driver's frame and both mixing passes), the host's frame alone for the same song (so the
// player's own share is the difference), and `load` (the appends, the host's construction and
// the driver's init). The budgets: the player's own work 20 us a frame, with the host 0.3 ms;
// `load` 10 ms.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/music/gb/gb_music.h"
#include "emu/wsc/wsc.h"
#include "game/runtime/machine.h"

namespace {

using tamrok::app::GbMusic;

constexpr std::uint16_t kSlot4 = 0x062C + 4 * 50;

// The cartridge: the driver as bank 7 of the Game Boy program at 0x320000, with a valid header
// checksum. Empty when the assembled driver is missing.
std::vector<std::uint8_t> cartridge() {
  std::ifstream file(std::string(TAMROK_GB_CODE_DIR) + "/sound_driver.gb", std::ios::binary);
  const std::vector<std::uint8_t> driver((std::istreambuf_iterator<char>(file)), {});
  if (driver.size() < 0x8000) return {};
  std::vector<std::uint8_t> image(0x400000, 0xFF);
  std::copy(driver.begin() + 0x4000, driver.begin() + 0x8000,
            image.begin() + GbMusic::kProgramOffset + 0x1C000);
  std::uint8_t sum = 0;
  for (std::size_t i = 0x134; i <= 0x14C; ++i) {
    sum = static_cast<std::uint8_t>(sum - image[GbMusic::kProgramOffset + i] - 1);
  }
  image[GbMusic::kProgramOffset + 0x14D] = sum;
  return image;
}

void BM_GbMusicFrame(benchmark::State& state) {
  const std::vector<std::uint8_t> image = cartridge();
  if (image.empty()) return state.SkipWithError("the assembled test driver is missing");
  tamrok::emu::Wsc wsc(image, 0);
  GbMusic player;
  if (!player.load(image)) return state.SkipWithError("load failed");
  // Handheld song 2 (Game Boy song 2, a steady pulse) requested on slot 4, which sounds.
  for (int k = 0; k < 8; ++k) wsc.ram[0x062C + 50 * k] = wsc.ram[0x062D + 50 * k] = 0xFF;
  tamrok::game::Machine m = tamrok::game::Machine::of(wsc);
  player.accepted(m, {2, 0, 0x10});
  wsc.ram[kSlot4] = 0x34;
  wsc.ram[kSlot4 + 1] = 0x12;
  std::vector<std::int16_t> main(636);
  std::vector<std::int16_t> effects(636);
  for (auto _ : state) {
    ++wsc.ram[kSlot4 + 7];  // the slot's step counter: one game tick a frame
    player.frame(wsc, main, 1.0f, 1.0f, std::span<std::int16_t>(effects));
    benchmark::DoNotOptimize(main.data());
  }
  if (!player.follows_song()) state.SkipWithError("the player did not follow the song");
}
BENCHMARK(BM_GbMusicFrame)->Unit(benchmark::kMicrosecond);

void BM_GbHostFrameAlone(benchmark::State& state) {
  const std::vector<std::uint8_t> image = cartridge();
  if (image.empty()) return state.SkipWithError("the assembled test driver is missing");
  tamrok::emu::GbSoundHost host(
      std::vector<std::uint8_t>(image.begin() + GbMusic::kProgramOffset,
                                image.begin() + GbMusic::kProgramOffset + GbMusic::kProgramBytes),
      tamrok::emu::velk1_sound_driver());
  host.apu.set_sample_rate(24000);
  if (!host.init()) return state.SkipWithError("init failed");
  host.write(host.driver.music_request_addr, 2);
  for (auto _ : state) {
    host.frame_dual(1, GbMusic::kFrameCycles);
    benchmark::DoNotOptimize(host.apu.take());
    benchmark::DoNotOptimize(host.apu.take_effects());
  }
}
BENCHMARK(BM_GbHostFrameAlone)->Unit(benchmark::kMicrosecond);

void BM_GbMusicLoad(benchmark::State& state) {
  const std::vector<std::uint8_t> image = cartridge();
  if (image.empty()) return state.SkipWithError("the assembled test driver is missing");
  for (auto _ : state) {
    GbMusic player;
    benchmark::DoNotOptimize(player.load(image));
  }
}
BENCHMARK(BM_GbMusicLoad)->Unit(benchmark::kMillisecond);

}  // namespace
