// What an input movie adds to each game step: the replayed buttons of a long movie, recording
// the buttons (a line written and flushed at each change, every 30 steps here), and the
// game-option refresh the frame loop runs every host frame.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "app/game_options/game_options.h"
#include "app/game_options/input_movie.h"
#include "app/shell/launch_args.h"
#include "core/config.h"
#include "core/settings.h"
#include "emu/wsc.h"

namespace {

void BM_MovieReplayStep(benchmark::State& state) {
  tamrok::app::InputMovie movie;
  for (std::uint64_t frame = 0; frame < 100'000; frame += 7) {
    movie.entries.push_back({frame, static_cast<std::uint16_t>((frame * 13) & 0x0FFE)});
  }
  std::uint64_t frame = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(movie.held(frame, 0));
    if (++frame == 100'000) {  // start over rather than hold the last mask
      frame = 0;
      movie.next = 0;
    }
  }
}

void BM_MovieRecordStep(benchmark::State& state) {
  const std::string path =
      (std::filesystem::temp_directory_path() / "tamrok_bench_movie.txt").string();
  tamrok::app::LaunchArgs args;
  args.record = path;
  std::uint64_t frame = 0;
  {
    tamrok::app::InputMovie movie;
    movie.open(args, true, "0000000000000000000000000000000000000000");
    for (auto _ : state) {
      movie.record(frame, static_cast<std::uint16_t>(((frame / 30) & 1) != 0 ? 0x0024 : 0x0004));
      ++frame;
    }
    movie.finish();
  }
  std::filesystem::remove(path);
}

void BM_GameOptionsRefresh(benchmark::State& state) {
  tamrok::Config config;
  tamrok::Settings settings;
  settings.register_all(config, false);
  tamrok::emu::Wsc machine(std::vector<std::uint8_t>(0x10000, 0xF4), 0);
  tamrok::app::GameOptions options;
  options.install(machine);
  for (auto _ : state) options.refresh(machine, settings, true);
}

BENCHMARK(BM_MovieReplayStep);
BENCHMARK(BM_MovieRecordStep);
BENCHMARK(BM_GameOptionsRefresh);

}  // namespace
