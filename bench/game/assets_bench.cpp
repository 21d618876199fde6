// The map data on the start-up path: a cache miss packs every supplied map twice (cells and
// attributes, 420 packs for the game's 210 maps) before the game can run; a hit must cost about
// one SHA-1 of the ROM. Also the region export the resource build runs once per cartridge.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "emu/wsc.h"
#include "game/data/data_tables.h"
#include "game/data/lz.h"
#include "game/data/maps/map_banks.h"
#include "game/data/maps/map_data.h"
#include "game/data/regions.h"

namespace {

namespace game = tamrok::game;
namespace fs = std::filesystem;
using tamrok::emu::Wsc;
using Bytes = std::vector<std::uint8_t>;

// A map laid out in runs of metatiles, as the game's maps are.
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

// A 4 MiB cartridge holding all 210 maps, each map's parts back to back from bank 0x20 on (bank
// 0x26 after its type tables), as densely as the game's own banks.
struct Cartridge {
  Bytes rom = Bytes(0x400000, 0xFF);
  std::vector<game::MapData> maps = std::vector<game::MapData>(211);
  std::vector<const game::MapData*> supplied = std::vector<const game::MapData*>(211, nullptr);

  Cartridge() {
    std::uint32_t bank = 0x20, offset = 0;
    for (std::uint32_t m = 1; m <= 210; ++m) {
      maps[m] = sample_map(m);
      supplied[m] = &maps[m];
      Bytes parts[4];
      std::uint32_t total = 0;
      for (std::uint32_t k = 0; k < 4; ++k) {
        parts[k] = game::map_part_bytes(maps[m], k);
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
    }
  }
};

void BM_LzPackMapGrid(benchmark::State& state) {
  const game::MapData map = sample_map(7);
  const Bytes cells(map.cells.begin(), map.cells.end());
  for (auto _ : state) benchmark::DoNotOptimize(game::lz_pack(cells));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * cells.size()));
}
BENCHMARK(BM_LzPackMapGrid);

void BM_LzUnpackMapGrid(benchmark::State& state) {
  const game::MapData map = sample_map(7);
  const Bytes packed = game::lz_pack(Bytes(map.cells.begin(), map.cells.end()));
  for (auto _ : state) benchmark::DoNotOptimize(game::lz_unpack(packed.data(), packed.size()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * map.cells.size()));
}
BENCHMARK(BM_LzUnpackMapGrid);

// hit = 0: the cache file is removed before every run, so all 420 packs and the placement run.
void BM_MapBanksCached(benchmark::State& state) {
  static const Cartridge cartridge;
  const bool hit = state.range(0) != 0;
  const fs::path dir =
      fs::temp_directory_path() / ("tamrok-bench-map-banks-" + std::to_string(hit));
  fs::create_directories(dir);
  const std::string cache = (dir / "map-banks.cache").string();
  fs::remove(cache);
  if (hit) {
    Wsc wsc(cartridge.rom, 0);
    game::DataTables tables;
    std::vector<std::string> messages;
    game::build_map_banks_cached(wsc, tables, cartridge.supplied, cache, &messages, nullptr);
    if (!messages.empty()) state.SkipWithError(messages.front().c_str());
  }
  Wsc wsc(cartridge.rom, 0);
  for (auto _ : state) {
    state.PauseTiming();
    if (!hit) fs::remove(cache);
    std::copy(cartridge.rom.begin(), cartridge.rom.end(), wsc.rom.begin());
    game::DataTables tables;
    state.ResumeTiming();
    bool was_hit = false;
    std::vector<std::string> messages;
    benchmark::DoNotOptimize(
        game::build_map_banks_cached(wsc, tables, cartridge.supplied, cache, &messages, &was_hit));
    if (was_hit != hit || !messages.empty()) {
      state.SkipWithError("the packing met a problem or the cache did not behave as expected");
    }
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_MapBanksCached)->Arg(0)->Arg(1)->ArgName("hit")->Unit(benchmark::kMillisecond);

void BM_ExtractAllRegions(benchmark::State& state) {
  static const Cartridge cartridge;
  const Wsc wsc(cartridge.rom, 0);
  for (auto _ : state) {
    for (const game::ResourceRegion& region : game::resource_regions()) {
      benchmark::DoNotOptimize(game::extract_region(region, wsc));
    }
  }
}
BENCHMARK(BM_ExtractAllRegions)->Unit(benchmark::kMillisecond);

}  // namespace
