// The settings file's writer and reader over the whole table, and the debug log's answer to a
// problem reported again every frame (one map lookup, no file write).

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "core/config.h"
#include "core/debug_log.h"
#include "core/settings.h"

namespace {

void BM_SettingsWrite(benchmark::State& state) {
  tamrok::Config config;
  tamrok::Settings().register_all(config, false);
  for (auto _ : state) benchmark::DoNotOptimize(config.to_toml());
}
BENCHMARK(BM_SettingsWrite);

void BM_SettingsRead(benchmark::State& state) {
  tamrok::Config written;
  tamrok::Settings().register_all(written, false);
  const std::string text = written.to_toml();
  tamrok::Config config;
  tamrok::Settings().register_all(config, false);
  for (auto _ : state) config.from_toml(text);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SettingsRead);

void BM_RepeatedWarning(benchmark::State& state) {
  char pattern[] = "/tmp/tamrok-bench-XXXXXX";
  const char* dir = mkdtemp(pattern);
  if (dir == nullptr || !tamrok::debug_log::start(dir, "Tamrok bench", {})) {
    state.SkipWithError("cannot open a debug log");
    return;
  }
  // The console echo is part of every report; send it nowhere so the log's own cost shows.
  if (std::freopen("/dev/null", "w", stderr) == nullptr) state.SkipWithError("no /dev/null");
  for (auto _ : state) {
    tamrok::debug_log::warnf("audio", "underrun on stream %d", 2);
  }
  tamrok::debug_log::stop();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_RepeatedWarning);

}  // namespace
