// The whole game's step on the sample cartridge: the program plays each of the sample's movies at
// the GB, WSC and Enhanced levels, one game step per view of a fixture run whose views are only
// timed (nothing is written), and its frame timing log gives every step's own time
// (`game_tick_ms`: the machine frame, the host screens, the graphics swap, the compositor and the
// description of the frame, without the drawing and presenting around it). Reported per run: the
// first step apart (the first frame's set-up), then the median, the 99th percentile and the
// worst of the rest, in milliseconds; and the median of the host's own drawing work (upload,
// description, drawing and the world view's stages).
//
// Needs a display (run it under xvfb-run) and the program and the sample cartridge built beside
// it (`tamrok`, `cartridge_game_sample`). Each run starts the program in one data folder kept for
// the whole benchmark process, so the resource archives are built once, by the first run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Columns of the frame timing log (kFrameTimingHeader).
constexpr int kRan = 2;
constexpr int kUpload = 5;
constexpr int kDescribe = 6;
constexpr int kWorldFirst = 7;  // m7_update .. m7_effects
constexpr int kWorldLast = 10;
constexpr int kDraw = 11;
constexpr int kGameTick = 13;

struct Movie {
  const char* file;
  int steps;  // the movie's length: one view each
};
constexpr Movie kMovies[] = {{"new_game.movie", 3246}, {"battle.movie", 3600},
                             {"world_map.movie", 1085}};
constexpr const char* kLevels[] = {"gb", "wsc", "enhanced"};

const fs::path& scratch() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("tamrok_whole_game_" + std::to_string(::getpid()));
    fs::create_directories(d / "home");
    return d;
  }();
  return dir;
}

std::string quoted(const std::string& text) {
  std::string out = "'";
  for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const std::size_t at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(at, values.size() - 1)];
}

std::vector<std::string> split(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  std::string field;
  while (std::getline(in, field, ',')) fields.push_back(field);
  return fields;
}

void BM_WholeGameStep(benchmark::State& state) {
  const char* level = kLevels[state.range(0)];
  const Movie& movie = kMovies[state.range(1)];
  state.SetLabel(std::string(level) + " " + movie.file);
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') {
    state.SkipWithError("no display (run under xvfb-run)");
    return;
  }
  const std::string rom = std::string(TAMROK_CARTRIDGE_DIR) + "/game_sample.wsc";
  if (!fs::exists(rom) || !fs::exists(TAMROK_BINARY)) {
    state.SkipWithError("the program or game_sample.wsc is not built");
    return;
  }
  const fs::path run = scratch() / (std::string(level) + "_" + movie.file);
  const std::string config = run.string() + ".toml";
  const std::string log = run.string() + ".csv";
  std::ofstream(config) << "[video]\nrenderer = \"legacy\"\ngraphics = \"" << level
                        << "\"\nscreen_mode = \"off\"\n[gameplay]\nskip_intro = true\n"
                           "[audio]\nsoundfont = /nonexistent/no-soundfont.sf2\n";
  const std::string command =
      "TAMROK_HOME=" + quoted((scratch() / "home").string()) + " SDL_AUDIO_DRIVER=dummy " +
      quoted(TAMROK_BINARY) + " --rom " + quoted(rom) + " --any-rom --config " + quoted(config) +
      " --inputs " + quoted(std::string(TAMROK_SOURCE_DIR) + "/tests/app/game_sample/" +
                            movie.file) +
      " --shot-overlay " + quoted(run.string()) + " --shot-run " + std::to_string(movie.steps) +
      " --shot-display-hz 60 --shot-page none --shot-size 224x144 --shot-timing-only" +
      " --frame-timing-log " + quoted(log) + " >" + quoted(run.string() + ".out") + " 2>&1";

  std::vector<double> steps;
  std::vector<double> host;
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError(("the program failed; see " + run.string() + ".out").c_str());
      return;
    }
    std::ifstream in(log);
    std::string line;
    std::getline(in, line);  // the header
    while (std::getline(in, line)) {
      const std::vector<std::string> f = split(line);
      if (f.size() <= static_cast<std::size_t>(kGameTick) || std::atof(f[kRan].c_str()) < 1) {
        continue;
      }
      steps.push_back(std::atof(f[kGameTick].c_str()));
      double work = std::atof(f[kUpload].c_str()) + std::atof(f[kDescribe].c_str()) +
                    std::atof(f[kDraw].c_str());
      for (int c = kWorldFirst; c <= kWorldLast; ++c) work += std::atof(f[c].c_str());
      host.push_back(work);
    }
  }
  if (steps.size() < 2) {
    state.SkipWithError(("no steps in " + log).c_str());
    return;
  }
  const double first = steps.front();
  steps.erase(steps.begin());
  host.erase(host.begin());
  state.counters["steps"] = static_cast<double>(steps.size());
  state.counters["first_ms"] = first;
  state.counters["median_ms"] = percentile(steps, 0.5);
  state.counters["p99_ms"] = percentile(steps, 0.99);
  state.counters["worst_ms"] = *std::max_element(steps.begin(), steps.end());
  state.counters["host_median_ms"] = percentile(host, 0.5);
}
BENCHMARK(BM_WholeGameStep)
    ->ArgsProduct({{0, 1, 2}, {0, 1, 2}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
