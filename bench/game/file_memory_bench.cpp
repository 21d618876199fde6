// Peak heap memory of reading hostile user files, as a multiple of the file's size: a table or
// translation file of nothing but commas or of millions of short rows, and a save slot of one
// huge array. Each reports peak_per_input_byte (the heap's highest live bytes during the read,
// over the input's bytes); the file size caps bound the input, these bound what it costs.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "game/data/save_text.h"
#include "game/text/charset.h"
#include "game/text/csv.h"
#include "game/text/text_table.h"

namespace {

std::atomic<std::int64_t> g_live{0};
std::atomic<std::int64_t> g_peak{0};

}  // namespace

void* operator new(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  const std::int64_t live = g_live.fetch_add(static_cast<std::int64_t>(malloc_usable_size(p))) +
                            static_cast<std::int64_t>(malloc_usable_size(p));
  std::int64_t peak = g_peak.load();
  while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
  }
  return p;
}
void operator delete(void* p) noexcept {
  if (p == nullptr) return;
  g_live.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(p)));
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  operator delete(p);
}

namespace tamrok::game {
namespace {

constexpr std::size_t kInputBytes = 8 << 20;

// Runs read over the text and reports the peak heap above the start, per input byte.
template <typename Read>
void measure(benchmark::State& state, const std::string& text, Read read) {
  double worst = 0;
  for (auto _ : state) {
    const std::int64_t base = g_live.load();
    g_peak.store(base);
    read(text);
    worst = std::max(worst, static_cast<double>(g_peak.load() - base) / text.size());
  }
  state.counters["peak_per_input_byte"] = worst;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

std::string rows_of(const std::string& row) {
  std::string text = "key,text\n";
  while (text.size() + row.size() <= kInputBytes) text += row;
  return text;
}

void BM_TableOfCommas(benchmark::State& state) {
  const std::string text = "id,price\n" + std::string(kInputBytes, ',');
  measure(state, text, [](const std::string& csv) {
    std::size_t cells = 0;
    read_csv(csv, [&cells](CsvRow& row, std::size_t) { cells += row.size(); });
    benchmark::DoNotOptimize(cells);
  });
}
BENCHMARK(BM_TableOfCommas)->Unit(benchmark::kMillisecond);

// Argument 0: millions of short rows; 1: nothing but commas.
void BM_Translation(benchmark::State& state) {
  const std::string text =
      state.range(0) == 0 ? rows_of("k,v\n") : "key,text\n" + std::string(kInputBytes, ',');
  state.SetLabel(state.range(0) == 0 ? "short rows" : "commas");
  measure(state, text, [](const std::string& csv) {
    TextTable table;
    std::string error;
    std::vector<std::string> warnings;
    benchmark::DoNotOptimize(
        table.load(csv, system_charset(), &error, &warnings, nullptr, true, false));
  });
}
BENCHMARK(BM_Translation)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SlotOfOneHugeArray(benchmark::State& state) {
  std::string text = "format = 2\n[location]\nmap = [";
  while (text.size() < (4u << 20)) text += "1,";
  text += "1]\n";
  measure(state, text, [](const std::string& slot) {
    std::vector<std::uint8_t> payload;
    std::string error;
    benchmark::DoNotOptimize(save_from_text(slot, payload, &error));
  });
}
BENCHMARK(BM_SlotOfOneHugeArray)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tamrok::game
