// What a field-preview view costs before it is drawn: laying the map (tiles of a 512-tile
// tileset, metatile words, the screen map) and the whole preview of a fixture view, which adds
// the map's extraction, the party, the people and one or two machine frames.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/fixtures/field_preview.h"
#include "app/shell/launch_args.h"
#include "emu/wsc/wsc.h"
#include "game/data/maps/map_data.h"

namespace {

// A 4 MiB cartridge whose map 5 uses tileset 3 with the most tiles a preview takes.
std::unique_ptr<tamrok::emu::Wsc> machine() {
  std::vector<std::uint8_t> rom(tamrok::tools::kPreviewRomSize, 0);
  rom[tamrok::tools::kMapRecords + 18 * 5] = 3;
  rom[tamrok::tools::kTilesetRecords + 8 * 3] = 0x00;
  rom[tamrok::tools::kTilesetRecords + 8 * 3 + 1] = 0x02;  // 512 tiles
  for (std::size_t i = 0; i < 0x10000; ++i) rom[i] = static_cast<std::uint8_t>(i * 13);
  return std::make_unique<tamrok::emu::Wsc>(std::move(rom), 0x8000);
}

void BM_PrepareFieldPreview(benchmark::State& state) {
  auto w = machine();
  tamrok::game::MapData data;
  for (std::size_t i = 0; i < data.cells.size(); ++i) data.cells[i] = static_cast<std::uint8_t>(i);
  for (auto _ : state) {
    benchmark::DoNotOptimize(tamrok::tools::prepare_field_preview(*w, 5, data, 10, 20));
  }
}
BENCHMARK(BM_PrepareFieldPreview)->Unit(benchmark::kMicrosecond);

void BM_PrepareShotField(benchmark::State& state) {
  auto w = machine();
  tamrok::app::LaunchArgs args;
  args.shot_map = 5;
  args.shot_x = 10;
  args.shot_y = 20;
  args.shot_field_party = state.range(0) != 0;
  args.shot_field_npcs = state.range(0) != 0;
  std::string problem;
  for (auto _ : state) {
    benchmark::DoNotOptimize(tamrok::app::prepare_shot_field(*w, args, 20, &problem));
  }
}
BENCHMARK(BM_PrepareShotField)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
