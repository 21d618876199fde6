// The data tables on the game's inner loops: translated routines read item and monster records
// byte by byte through `table_at`, so an edited table must cost little more than the bus read.
// Also the export of every table, which the resource build runs once per cartridge.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "emu/wsc.h"
#include "game/data/reads/table_reads.h"
#include "game/data/table_export.h"
#include "game/runtime/session.h"

namespace {

namespace game = tamrok::game;
using tamrok::emu::Wsc;

// A 4 MiB cartridge whose 200 monster records (11 bytes, 2 gear ids) lie back to back behind
// their pointer table, with a session holding the given edits.
std::unique_ptr<Wsc> make_machine() {
  std::vector<std::uint8_t> rom(0x400000, 0xFF);
  const game::TableLayout& monsters = game::table_layout(game::Table::monsters);
  std::uint32_t at = monsters.data_offset;
  for (std::uint32_t i = 0; i < monsters.rows; ++i) {
    rom[monsters.rom_address + 2 * i] = static_cast<std::uint8_t>(at);
    rom[monsters.rom_address + 2 * i + 1] = static_cast<std::uint8_t>(at >> 8);
    for (std::uint32_t k = 0; k < 13; ++k) rom[0x360000 + at + k] = static_cast<std::uint8_t>(k);
    rom[0x360000 + at + 2] = 2;
    at += 13;
  }
  auto wsc = std::make_unique<Wsc>(std::move(rom), 0);
  wsc->ports[0xC0] = 0x03;
  game::Session::of(*wsc);
  return wsc;
}

void BM_TableAtEditedFixedRow(benchmark::State& state) {
  const std::unique_ptr<Wsc> wsc = make_machine();
  game::Session::of(*wsc).tables.set_row(game::Table::items, 200, std::vector<std::uint8_t>(8, 7));
  const game::Machine m = game::Machine::of(*wsc);
  const std::uint16_t row = 0x43E0 + 200 * 8;
  std::uint32_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(game::table_at(m, game::Table::items, 0x9000, row + (k++ & 7)));
  }
}
BENCHMARK(BM_TableAtEditedFixedRow);

void BM_TableAtEditedMonsterTable(benchmark::State& state) {
  const std::unique_ptr<Wsc> wsc = make_machine();
  std::vector<std::uint8_t> record(16, 1);
  record[2] = 5;
  game::Session::of(*wsc).tables.set_record(game::Table::monsters, 0, std::move(record), *wsc);
  const game::Machine m = game::Machine::of(*wsc);
  // Reads spread over the pointer table and the packed records, as a battle's setup does.
  const std::uint16_t first = 0xD1FB;
  const std::uint32_t span = 400 + 200 * 13;
  std::uint32_t k = 0;
  for (auto _ : state) {
    const auto offset = static_cast<std::uint16_t>(first + (k * 37) % span);
    benchmark::DoNotOptimize(game::table_at(m, game::Table::monsters, 0x6000, offset));
    ++k;
  }
}
BENCHMARK(BM_TableAtEditedMonsterTable);

void BM_BusReadForComparison(benchmark::State& state) {
  const std::unique_ptr<Wsc> wsc = make_machine();
  const game::Machine m = game::Machine::of(*wsc);
  std::uint32_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(m.rd8(0x6000, static_cast<std::uint16_t>(0xD1FB + (k++ * 37) % 3000)));
  }
}
BENCHMARK(BM_BusReadForComparison);

void BM_ExportAllTables(benchmark::State& state) {
  const std::unique_ptr<Wsc> wsc = make_machine();
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (const std::string& name : game::table_names())
      bytes += game::export_csv(name, *wsc).size();
  }
  benchmark::DoNotOptimize(bytes);
}
BENCHMARK(BM_ExportAllTables)->Unit(benchmark::kMillisecond);

}  // namespace
