// The resource stage of the start on a 4 MiB cartridge holding all 210 maps, without archives
// (every resource produced from the ROM) and with a mod that edits one metatile of every map, so
// that all of them go to the map-bank packer: cold (the cache removed before every run) and warm.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/resources/game_resources.h"
#include "app/shell/launch_args.h"
#include "emu/wsc/wsc.h"
#include "game/data/maps/map_banks.h"
#include "game/data/maps/map_data.h"

namespace {

namespace fs = std::filesystem;
namespace game = tamrok::game;
using Bytes = std::vector<std::uint8_t>;

game::MapData sample_map(std::uint32_t seed) {
  game::MapData map;
  for (std::uint32_t i = 0; i < map.cells.size(); ++i) {
    map.cells[i] = static_cast<std::uint8_t>((i / 80 / 4 * 7 + i % 80 / 5 + seed) % 40);
  }
  for (std::uint32_t i = 0; i < map.attributes.size(); ++i) {
    map.attributes[i] = static_cast<std::uint8_t>((i % 64 / 8 + i / 64 / 16 + seed) % 4);
  }
  for (std::uint32_t k = 0; k < 256; ++k) {
    map.tile[k] = static_cast<std::uint8_t>(k * 3 + seed);
    map.mirror[k] = static_cast<std::uint8_t>((k + seed) % 4);
  }
  return map;
}

// Every map's parts back to back from bank 0x20 on, as densely as the game's own banks; the
// mod folder holds each map's metatiles file with metatile 0 drawing another graphic.
struct Setup {
  Bytes rom = Bytes(0x400000, 0xFF);
  fs::path dir;

  explicit Setup(const fs::path& where) : dir(where) {
    fs::create_directories(dir / "mods" / "edits" / "maps");
    std::uint32_t bank = 0x20, offset = 0;
    for (std::uint32_t m = 1; m <= 210; ++m) {
      game::MapData map = sample_map(m);
      Bytes parts[4];
      std::uint32_t total = 0;
      for (std::uint32_t k = 0; k < 4; ++k) {
        parts[k] = game::map_part_bytes(map, k);
        total += static_cast<std::uint32_t>(parts[k].size());
      }
      if (offset + total > 0x10000) {
        ++bank;
        offset = bank == 0x26 ? 0x4F00 : 0;
      }
      const std::uint32_t record = 0x35A830 + 18 * m;
      rom[record + 1] = static_cast<std::uint8_t>(bank);
      for (std::uint32_t k = 0; k < 4; ++k) {
        rom[record + 2 + 2 * k] = static_cast<std::uint8_t>(offset);
        rom[record + 3 + 2 * k] = static_cast<std::uint8_t>(offset >> 8);
        std::copy(parts[k].begin(), parts[k].end(), rom.begin() + (bank << 16 | offset));
        offset += static_cast<std::uint32_t>(parts[k].size());
      }
      map.tile[0] ^= 0x40;
      std::ofstream(dir / "mods" / "edits" / game::map_file_names(m)[2])
          << game::map_metatiles_csv(map);
    }
  }
};

void BM_ResourceStage(benchmark::State& state) {
  const bool warm = state.range(0) != 0;
  const Setup setup(fs::temp_directory_path() / ("tamrok-bench-resources-" + std::to_string(warm)));
  const std::string data_dir = setup.dir.string() + "/";
  const std::string cache = data_dir + "map-banks.cache";
  fs::remove(cache);
  const tamrok::app::LaunchArgs args;
  // The stage's lines on standard error would swamp the figures.
  std::FILE* quiet = std::freopen("/dev/null", "w", stderr);
  for (auto _ : state) {
    state.PauseTiming();
    if (!warm) fs::remove(cache);
    tamrok::emu::Wsc wsc(setup.rom, 0);
    std::string japanese, english;
    Bytes hand;
    state.ResumeTiming();
    tamrok::app::load_game_resources(wsc, args, nullptr, nullptr, japanese, english, hand,
                                     {data_dir, std::string(40, '0'), ""});
    benchmark::DoNotOptimize(wsc.rom.data());
  }
  (void)quiet;
  fs::remove_all(setup.dir);
}
BENCHMARK(BM_ResourceStage)->Arg(0)->Arg(1)->ArgName("warm")->Unit(benchmark::kMillisecond);

}  // namespace
