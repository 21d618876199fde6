// What the Game Boy battle effects and intro captions cost: one game step's battlefield picture
// with an effect frame moving every line and a full sprite layer over three portraits; decoding
// 60 effects of 60 frames (the start-up task, and how long a battle animation right after start
// would wait for it); and one step of the intro page while a caption is typed.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/png.h"
#include "emu/wsc/wsc.h"
#include "game/gb/gfx_swap.h"
#include "game/runtime/machine.h"
#include "game/runtime/session.h"

namespace {

using tamrok::game::GbEffectFrame;
using tamrok::game::GfxSwap;
using tamrok::game::Machine;
using tamrok::game::Session;

void fill_frame(GbEffectFrame& frame, int k) {
  for (int r = 0; r < GbEffectFrame::kRows; ++r) {
    frame.rows[static_cast<std::size_t>(r)] = {(r + k) % 7 - 3, (r % 3) - 1, -1, {0, 2, 1, 3}};
  }
  for (std::size_t i = 0; i < frame.pixels.size(); ++i) {
    frame.pixels[i] = static_cast<std::uint8_t>((i * 7 + static_cast<std::size_t>(k)) % 5);
  }
}

void BM_ShadowBattlefield(benchmark::State& state) {
  tamrok::emu::Wsc wsc(std::vector<std::uint8_t>(0x10000, 0xFF), 0);
  GfxSwap swap;
  swap.in_battle = true;
  swap.battlefield_painted = true;
  for (int s = 0; s < 3; ++s) {
    GfxSwap::PortraitSlot& slot = swap.portraits[static_cast<std::size_t>(s)];
    slot.active = true;
    slot.x = 1 + 9 * s;
    slot.y = 1;
    slot.width = 8;
    slot.height = 8;
    slot.tiles.resize(64 * 32);
    for (std::size_t i = 0; i < slot.tiles.size(); ++i) {
      slot.tiles[i] = static_cast<std::uint8_t>(i * 13);
    }
  }
  auto& frames = swap.battle_effects[1].frames;
  frames.resize(8);
  for (int k = 0; k < 8; ++k) fill_frame(frames[static_cast<std::size_t>(k)], k);
  swap.action_flags[7] = 0xC0;
  swap.effect_number = 1;
  swap.effect_action = 7;
  swap.effect_frames = 64;
  for (auto _ : state) {
    swap.shadow_battlefield(wsc);
    benchmark::DoNotOptimize(wsc.scene_picture.data());
    wsc.frame_counter = (wsc.frame_counter + 1) % 64;
  }
}
BENCHMARK(BM_ShadowBattlefield)->Unit(benchmark::kMicrosecond);

// 60 effects of 60 frames, each frame with a row record for every line, and their sheets.
GfxSwap::Files effect_files() {
  GfxSwap::Files files;
  std::string actions = "action,effect,flags\n";
  std::string rows = "effect,frame,first,last,dx,dy,fill,c0,c1,c2,c3\n";
  tamrok::IndexedImage image{1792, 64 * 8, {}};
  image.pixels.resize(static_cast<std::size_t>(image.width * image.height));
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    image.pixels[i] = static_cast<std::uint8_t>(i % 224 < 100 && (i / 1792) % 64 < 40 ? i % 5 : 0);
  }
  const std::vector<std::uint32_t> palette = {0xFF00FF, 0xFFFFFF, 0xAAAAAA, 0x555555, 0x000000};
  const std::vector<std::uint8_t> sheet = tamrok::encode_indexed_png(image, palette);
  for (int e = 1; e <= 60; ++e) {
    actions += std::to_string(e) + "," + std::to_string(e) + ",128\n";
    for (int k = 0; k < 60; ++k) {
      for (int line = 0; line < 64; line += 8) {
        rows += std::to_string(e) + "," + std::to_string(k) + "," + std::to_string(line) + "," +
                std::to_string(line + 7) + ",1,-1,-1,0,1,2,3\n";
      }
    }
    files["gb/effect_" + std::to_string(e) + ".png"] = sheet;
  }
  files["gb/effect_actions.csv"] = {actions.begin(), actions.end()};
  files["gb/effect_rows.csv"] = {rows.begin(), rows.end()};
  return files;
}

const GfxSwap::Files& files() {
  static const GfxSwap::Files kFiles = effect_files();
  return kFiles;
}

GfxSwap::Reader reader() {
  return [](const std::string& name) {
    const auto at = files().find(name);
    return at != files().end() ? at->second : GfxSwap::Bytes{};
  };
}

void BM_LoadBattleEffects(benchmark::State& state) {
  for (auto _ : state) {
    GfxSwap swap;
    std::string error;
    if (!swap.load_battle_effects(reader(), &error)) state.SkipWithError(error.c_str());
  }
}
BENCHMARK(BM_LoadBattleEffects)->Unit(benchmark::kMillisecond);

// Start-up hands the files over and goes on; a battle animation at once after it waits for the
// decoding. The wait is what this measures; "handover" is what the start-up path itself spent.
void BM_FirstAnimationWaitAfterStart(benchmark::State& state) {
  double handover = 0;
  for (auto _ : state) {
    GfxSwap swap;
    GfxSwap::Files copy = files();
    const auto start = std::chrono::steady_clock::now();
    swap.preload_battle_effects(std::move(copy));
    handover +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    swap.wait_battle_effects();
  }
  state.counters["handover_ms"] = benchmark::Counter(handover, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FirstAnimationWaitAfterStart)->Unit(benchmark::kMillisecond)->UseRealTime();

// One step of a caption page being typed: the page cleared and every typed letter drawn.
void BM_GbIntroTypingPage(benchmark::State& state) {
  tamrok::emu::Wsc wsc(std::vector<std::uint8_t>(0x10000, 0xFF), 0);
  wsc.set_second(true);
  Session::of(wsc).text_table.host_texts["intro_caption_5"] =
      U"A tower once rose into the sky. It bound four worlds together, until one day its "
      U"gates were sealed and the worlds drifted apart.";
  GfxSwap swap;
  swap.intro.attach(wsc);
  Machine m = Machine::of(wsc);
  tamrok::game::hooks::emit(tamrok::game::hooks::Event::intro_scene, m, {3, 5, 400});
  std::uint64_t t = 0;
  for (auto _ : state) {
    wsc.frame_counter = t;
    swap.intro.frame(wsc, true);
    benchmark::DoNotOptimize(wsc.scene_picture.data());
    t = (t + 1) % 400;
  }
}
BENCHMARK(BM_GbIntroTypingPage)->Unit(benchmark::kMicrosecond);

}  // namespace
