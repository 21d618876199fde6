// What the diagnostic logs add while they are on: formatting one frame timing row (once per
// presented frame), one scene audit row with every line of the layer capture walked (once per
// game step) and the live picture hash of a 1280x800 read-back (once per presented frame).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "app/diagnostics/frame_audit_log.h"
#include "app/diagnostics/frame_timing_log.h"
#include "app/diagnostics/live_picture_check.h"
#include "emu/display/frame_layers.h"
#include "emu/wsc/wsc.h"

namespace {

void BM_FrameTimingRow(benchmark::State& state) {
  tamrok::app::FrameTimingSample previous;
  tamrok::app::FrameTimingSample sample;
  sample.time = 1'013'250'000;
  sample.game_frame = 101;
  sample.picture_frame = 101;
  for (auto _ : state)
    benchmark::DoNotOptimize(tamrok::app::FrameTimingLog::format(sample, &previous));
}
BENCHMARK(BM_FrameTimingRow);

void BM_SceneAuditRow(benchmark::State& state) {
  std::vector<std::uint8_t> rom(0x10000, 0xFF);
  tamrok::emu::Wsc machine(rom, 0);
  machine.capture_layers(true, false);
  tamrok::emu::FrameLayers& layers = *machine.layers[tamrok::emu::kSlotMain];
  layers.line_flags.fill(1);
  for (std::size_t i = 0; i < layers.planes[tamrok::emu::kPlaneScreen1].size(); i += 3) {
    layers.planes[tamrok::emu::kPlaneScreen1][i].flags = tamrok::emu::LayerPixel::kPresent;
    layers.planes[tamrok::emu::kPlaneScreen1][i].colour = static_cast<std::uint16_t>(i);
  }
  const std::vector<std::uint32_t> picture(224 * 144, 0x102030);
  const tamrok::app::FrameAuditSample sample;
  for (auto _ : state) {
    benchmark::DoNotOptimize(tamrok::app::FrameAuditLog::format(machine, sample, picture));
  }
}
BENCHMARK(BM_SceneAuditRow);

void BM_LivePictureHash(benchmark::State& state) {
  constexpr int kWidth = 1280;
  constexpr int kHeight = 800;
  constexpr int kPitch = kWidth * 3 + 4;
  const std::vector<std::uint8_t> rows(static_cast<std::size_t>(kPitch) * kHeight, 0x5A);
  for (auto _ : state) {
    benchmark::DoNotOptimize(tamrok::app::rgb_rows_hash(rows.data(), kWidth, kHeight, kPitch));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kWidth * kHeight * 3);
}
BENCHMARK(BM_LivePictureHash);

}  // namespace
