// The saves on the game step: the save writer runs after every step, comparing the battery
// RAM's 6,499-byte save area with the copy it last wrote, so an idle step must cost a few
// hundred nanoseconds at most. Also a slot's text written and read, which happens at every save
// and at start for ten slots.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "emu/wsc/wsc.h"
#include "game/data/reads/save_writer.h"
#include "game/data/save_flusher.h"
#include "game/data/save_sram.h"
#include "game/data/save_text.h"
#include "game/runtime/session.h"

namespace {

namespace game = tamrok::game;

bool no_write(const std::string&, std::span<const std::uint8_t>, std::string*) {
  return true;
}

std::vector<std::uint8_t> busy_payload() {
  std::vector<std::uint8_t> payload(game::kSavePayloadBytes);
  for (std::size_t i = 0; i < payload.size(); ++i) {
    payload[i] = static_cast<std::uint8_t>(i * 37 + (i >> 8));
  }
  return payload;
}

// An idle step of the battery-RAM watcher: the save area equals what was written.
void BM_FlusherIdleFrame(benchmark::State& state) {
  std::vector<std::uint8_t> sram(0x8000, 0x5A);
  tamrok::SaveFlusher flusher("bench.sav", game::kSramLastSlot, game::kSramSaveEnd, 30, &no_write);
  flusher.reset(sram);
  std::string error;
  for (auto _ : state) {
    benchmark::DoNotOptimize(flusher.frame(sram, &error));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FlusherIdleFrame);

// The whole writer step in store mode with nothing to write, as the shell runs it.
void BM_SaveWriterIdleFrame(benchmark::State& state) {
  std::vector<std::uint8_t> rom(0x10000, 0xFF);
  tamrok::emu::Wsc wsc(rom, 0x8000);
  game::Session::of(wsc);
  tamrok::app::SaveWriter writer;
  tamrok::app::SaveLaunch launch;
  launch.no_save = true;
  writer.open(&wsc, launch, true, "");
  for (auto _ : state) {
    writer.frame(&wsc, 9);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SaveWriterIdleFrame);

void BM_SaveToText(benchmark::State& state) {
  const std::vector<std::uint8_t> payload = busy_payload();
  const game::HostNames names{"Ilse", "", "Rin", ""};
  for (auto _ : state) benchmark::DoNotOptimize(game::save_to_text(payload, &names));
}
BENCHMARK(BM_SaveToText);

void BM_SaveFromText(benchmark::State& state) {
  const game::HostNames names{"Ilse", "", "Rin", ""};
  const std::string text = game::save_to_text(busy_payload(), &names);
  std::vector<std::uint8_t> payload;
  game::HostNames read;
  for (auto _ : state) {
    benchmark::DoNotOptimize(game::save_from_text(text, payload, nullptr, &read));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SaveFromText);

}  // namespace
