// What the Game Boy art costs at start: 211 synthetic field maps of 64 metatiles, a full lookup,
// 300 cells and 20 hidden cells each, rebuilt and written to the cache on the first start and
// read back on every later one; then the sheet loaders on sheets of the extraction's sizes, and the
// swap's pass of one game step.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "core/png.h"
#include "emu/wsc/wsc.h"
#include "game/gb/gfx_swap.h"
#include "game/runtime/machine.h"
#include "game/runtime/session_parts.h"

namespace {

using tamrok::IndexedImage;
using tamrok::game::GfxSwap;

std::vector<std::uint8_t> sheet(int width, int height, int entries, int seed) {
  IndexedImage image{width, height, {}};
  image.pixels.resize(static_cast<std::size_t>(width * height));
  for (int i = 0; i < width * height; ++i) {
    const int x = i % width;
    const int y = i / width;
    image.pixels[static_cast<std::size_t>(i)] =
        static_cast<std::uint8_t>((x * 5 + y * 3 + (x / 8) * (y / 8) + seed) % entries);
  }
  std::vector<std::uint32_t> palette;
  for (int i = 0; i < entries; ++i) palette.push_back(0x3F3F3Fu * static_cast<std::uint32_t>(i));
  return tamrok::encode_indexed_png(image, palette);
}

std::vector<std::uint8_t> bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

GfxSwap::Files field_map_files() {
  GfxSwap::Files files;
  for (int m = 0; m < GfxSwap::kFieldMaps; ++m) {
    const auto names = GfxSwap::field_map_files(m);
    files[names[0]] = sheet(16 * 64, 16, 4, m);
    std::string lookup = "wsc,gb,type\n";
    for (int w = 0; w < 256; ++w) {
      lookup += std::to_string(w) + "," + std::to_string((w + m) % 64) + "," +
                (w % 16 == 0 ? std::to_string(w % 32) : "") + "\n";
    }
    files[names[1]] = bytes(lookup);
    std::string cells = "x,y,gb\n";
    for (int i = 0; i < 300; ++i) {
      cells += std::to_string(i % 80 - 8) + "," + std::to_string(i / 80 * 7 + m % 7 - 8) + "," +
               std::to_string(i % 64) + "\n";
    }
    files[names[2]] = bytes(cells);
    std::string hidden = "x,y\n";
    for (int i = 0; i < 20; ++i) hidden += std::to_string(i * 3) + ",60\n";
    files[names[3]] = bytes(hidden);
  }
  return files;
}

const GfxSwap::Files& files() {
  static const GfxSwap::Files kFiles = field_map_files();
  return kFiles;
}

std::string cache_path() {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("tamrok-gfx-swap-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return (dir / "gb-field-maps.cache").string();
}

void BM_FieldMapsCold(benchmark::State& state) {
  const std::string path = cache_path();
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(path);
    GfxSwap swap;
    state.ResumeTiming();
    benchmark::DoNotOptimize(swap.load_field_maps_cached(files(), path, nullptr));
  }
  std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}
BENCHMARK(BM_FieldMapsCold)->Unit(benchmark::kMillisecond);

void BM_FieldMapsWarm(benchmark::State& state) {
  const std::string path = cache_path();
  GfxSwap().load_field_maps_cached(files(), path, nullptr);
  for (auto _ : state) {
    GfxSwap swap;
    if (!swap.load_field_maps_cached(files(), path, nullptr)) state.SkipWithError("cache missed");
  }
  std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}
BENCHMARK(BM_FieldMapsWarm)->Unit(benchmark::kMillisecond);

// Every sheet loader, with the warm field maps before them as at start.
void BM_GbLoadersAtStart(benchmark::State& state) {
  const std::string path = cache_path();
  GfxSwap().load_field_maps_cached(files(), path, nullptr);
  std::string sprite_types = "type,gb\n";
  std::string monster_types = "type,pic\n";
  std::string pics = "pic,width,height\n";
  for (int t = 0; t < 200; ++t) {
    sprite_types += std::to_string(t) + "," + std::to_string(t % 21) + "\n";
    monster_types += std::to_string(t) + "," + std::to_string(t % 80) + "\n";
  }
  for (int p = 0; p < 80; ++p) pics += std::to_string(p) + ",8,8\n";
  std::string object_sets = "set,row,poses\n";
  for (int s = 0; s < 40; ++s) object_sets += std::to_string(s) + "," + std::to_string(s) + ",8\n";
  const auto sprites = sheet(64, 336, 4, 1);
  const auto objects = sheet(128, 640, 4, 2);
  const auto single = sheet(16, 16, 4, 3);
  const auto font = sheet(128, 112, 5, 4);
  const auto monsters = sheet(512, 640, 5, 5);
  const auto title = sheet(224, 144, 4, 6);
  std::string error;
  for (auto _ : state) {
    GfxSwap swap;
    bool ok = swap.load_field_maps_cached(files(), path, nullptr);
    ok = swap.add_sprites(sprites, sprite_types, &error) && ok;
    ok = swap.add_corpse(single, &error) && ok;
    ok = swap.add_hand(single, &error) && ok;
    ok = swap.add_objects(objects, object_sets, &error) && ok;
    ok = swap.add_font(font, &error) && ok;
    ok = swap.add_monsters(monsters, pics, monster_types, &error) && ok;
    ok = swap.add_title(title, &error) && ok;
    if (!ok) state.SkipWithError(error.empty() ? "cache missed" : error.c_str());
  }
  std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}
BENCHMARK(BM_GbLoadersAtStart)->Unit(benchmark::kMillisecond);

// The swap's pass of one game step while the game shows nothing new: on, a second picture, no
// animation holding it, the same generation as last time.
void BM_GfxSwapFrameUnchanged(benchmark::State& state) {
  tamrok::emu::Wsc wsc(std::vector<std::uint8_t>(0x10000, 0xFF), 0);
  GfxSwap swap;
  swap.corpse_loaded = true;
  swap.set_enabled(wsc, true);
  for (auto _ : state) {
    swap.frame(wsc);
    ++wsc.frame_counter;
  }
}
BENCHMARK(BM_GfxSwapFrameUnchanged)->Unit(benchmark::kMicrosecond);

// The field words the session takes at every frame's start while the swap is on: the 256 cells
// of the screen-1 map recorded as drawn, with their second-bank words, 192 of them within the
// world's window. `Map`: an ordered map made afresh (the form the world view reads); `Into`: the
// pairs into a buffer kept from frame to frame (the form the session takes every frame).
void field_world_words(benchmark::State& state, bool into) {
  tamrok::emu::Wsc wsc(std::vector<std::uint8_t>(0x10000, 0xFF), 0);
  GfxSwap swap;
  swap.serve(wsc);
  swap.install_hooks();
  tamrok::game::Machine m = tamrok::game::Machine::of(wsc);
  for (int row = 0; row < 16; ++row) {
    for (int column = 0; column < 16; ++column) {
      const auto address = static_cast<std::uint16_t>(0x1000 + 128 * row + 4 * column);
      for (const int offset : {0, 2, 0x40, 0x42}) {
        const auto word = static_cast<std::uint16_t>(0x2000 + row * 64 + column * 4 + offset / 2);
        wsc.ram[static_cast<std::uint16_t>(address + offset)] = static_cast<std::uint8_t>(word);
        wsc.ram[static_cast<std::uint16_t>(address + offset + 1)] =
            static_cast<std::uint8_t>(word >> 8);
      }
      GfxSwap::field_cell_hook(m, address, 1, 0, column * 2 + (row % 4 == 3 ? 80 : 0), row * 2);
    }
  }
  tamrok::game::FieldWords words;
  std::size_t shown = 0;
  for (auto _ : state) {
    if (into) {
      GfxSwap::field_world_words_into(wsc, words);
      shown = words.size();
    } else {
      shown = GfxSwap::field_world_words(wsc).size();
    }
    benchmark::DoNotOptimize(shown);
  }
  state.counters["shown"] = static_cast<double>(shown);
}
void BM_FieldWorldWordsMap(benchmark::State& state) {
  field_world_words(state, false);
}
void BM_FieldWorldWordsInto(benchmark::State& state) {
  field_world_words(state, true);
}
BENCHMARK(BM_FieldWorldWordsMap)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FieldWorldWordsInto)->Unit(benchmark::kMicrosecond);

}  // namespace
