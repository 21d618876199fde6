// The text code on the game's inner loops: every byte of every text the game draws passes
// through the machine's read of segment 0x0FFF (the blob) or 0x9000 (item descriptions), and a
// text site asks for its far pointer. Also the host UI's measure of a 40-character line.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "emu/wsc.h"
#include "game/runtime/machine.h"
#include "game/runtime/session.h"
#include "game/text/reads/text_reads.h"
#include "game/text/text_measure.h"

namespace {

namespace game = tamrok::game;
using tamrok::emu::Wsc;

// A 4 MiB cartridge with a session whose table holds a 40 KiB blob, every key translated and
// every item description replaced, as after an English load.
std::unique_ptr<Wsc> make_machine() {
  auto wsc = std::make_unique<Wsc>(std::vector<std::uint8_t>(0x400000, 0xFF), 0);
  wsc->ports[0xC0] = 0x03;
  game::TextTable& table = game::Session::of(*wsc).text_table;
  table.blob.resize(40 * 1024);
  for (std::size_t i = 0; i < table.blob.size(); ++i) {
    table.blob[i] = static_cast<std::uint8_t>(i % 0xD9);
  }
  table.key_offsets.assign(game::kTextKeyCount, 0);
  for (int id = 0; id < game::kDescriptionCount; ++id) {
    table.description_offsets[static_cast<std::uint8_t>(id)] = id * game::kDescriptionSize;
  }
  table.original_description_offsets = table.description_offsets;
  return wsc;
}

void BM_BlobSegmentRead(benchmark::State& state) {
  auto wsc = make_machine();
  const game::Machine m = game::Machine::of(*wsc);
  std::uint16_t offset = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(m.rd8(game::kTextBlobSegment, offset));
    offset = static_cast<std::uint16_t>(offset + 97);  // in and past the blob
  }
}
BENCHMARK(BM_BlobSegmentRead);

void BM_DescriptionSegmentRead(benchmark::State& state) {
  auto wsc = make_machine();
  game::Machine m = game::Machine::of(*wsc);
  m.text_mode = static_cast<std::uint8_t>(state.range(0));
  std::uint16_t offset = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        m.rd8(game::kRecordSegment, static_cast<std::uint16_t>(game::kDescriptions + offset)));
    offset = static_cast<std::uint16_t>((offset + 31) % (game::kDescriptionSize * 256));
  }
}
BENCHMARK(BM_DescriptionSegmentRead)->Arg(0)->Arg(1);

// A bus read of segment 0x9000 outside the descriptions, for comparison: the table says no.
void BM_RecordSegmentFallThrough(benchmark::State& state) {
  auto wsc = make_machine();
  const game::Machine m = game::Machine::of(*wsc);
  std::uint16_t offset = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(m.rd8(game::kRecordSegment, offset));
    offset = static_cast<std::uint16_t>((offset + 1) & 0x3FFF);
  }
}
BENCHMARK(BM_RecordSegmentFallThrough);

void BM_TextKeyPointer(benchmark::State& state) {
  auto wsc = make_machine();
  game::Machine m = game::Machine::of(*wsc);
  game::TextKey key = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(game::text(m, key));
    game::text_done(m, key);
    key = static_cast<game::TextKey>((key + 1) % game::kTextKeyCount);
  }
}
BENCHMARK(BM_TextKeyPointer);

void BM_TextWidth40(benchmark::State& state) {
  const std::u32string line = U"The party rests at the inn for 40 gold.";
  static_assert(sizeof(U"The party rests at the inn for 40 gold.") / sizeof(char32_t) - 1 == 39);
  const std::u32string forty = line + U"!";
  for (auto _ : state) benchmark::DoNotOptimize(game::text_width(forty));
}
BENCHMARK(BM_TextWidth40);

}  // namespace
