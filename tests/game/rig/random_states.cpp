#include "game/rig/random_states.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <numeric>
#include <string>

#include <gtest/gtest.h>

#include "game/rig/rows_checked.h"

namespace tamrok::test {

std::vector<std::uint8_t> Draw::distinct_bytes(int count, std::uint8_t low, std::uint8_t high) {
  std::vector<std::uint8_t> pool(static_cast<std::size_t>(high - low + 1));
  std::iota(pool.begin(), pool.end(), low);
  std::shuffle(pool.begin(), pool.end(), engine_);
  pool.resize(std::min(pool.size(), static_cast<std::size_t>(count)));
  return pool;
}

void Draw::registers(emu::Wsc& wsc) {
  wsc.cpu.ax = word();
  wsc.cpu.bx = word();
  wsc.cpu.cx = word();
  wsc.cpu.dx = word();
  wsc.cpu.si = word();
  wsc.cpu.di = word();
  wsc.cpu.bp = word();
  constexpr std::uint16_t kArithmetic = 0x08D5;
  wsc.cpu.flags =
      static_cast<std::uint16_t>((wsc.cpu.flags & ~kArithmetic) | (word() & kArithmetic));
}

DiffResult run_random_differential(const DiffCase& c, int count,
                                   const std::function<void(Draw&, emu::Wsc&)>& draw,
                                   std::uint64_t seed) {
  DiffMachines machines;
  return run_random_differential(c, count, draw, machines, seed);
}

namespace {

// One line of TAMROK_DIFF_TIMES's file: "<cpu ms> <states> <address> <routine> <suite.test>".
void note_time(const DiffCase& c, std::size_t states, std::clock_t start) {
  const char* file = std::getenv("TAMROK_DIFF_TIMES");
  if (file == nullptr || *file == '\0') return;
  const double ms = 1000.0 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  char line[512];
  std::snprintf(line, sizeof line, "%.1f %zu 0x%06X %s %s.%s\n", ms, states, c.address,
                c.name.empty() ? "-" : c.name.c_str(), test ? test->test_suite_name() : "-",
                test ? test->name() : "-");
  std::ofstream(file, std::ios::app) << line;
}

}  // namespace

DiffResult run_random_differential(const DiffCase& c, int count,
                                   const std::function<void(Draw&, emu::Wsc&)>& draw,
                                   DiffMachines& machines, std::uint64_t seed) {
  const std::clock_t start = std::clock();
  // A seed from the environment comes first: the state a report named, drawn again.
  std::vector<std::uint64_t> seeds;
  if (const char* chosen = std::getenv("TAMROK_DIFF_SEED"); chosen != nullptr && *chosen) {
    seeds.push_back(std::strtoull(chosen, nullptr, 0));
  }
  // TAMROK_DIFF_STATES multiplies every test's count, for a deeper run than the suite's.
  if (const char* times = std::getenv("TAMROK_DIFF_STATES"); times != nullptr && *times) {
    count *= std::max(1, std::atoi(times));
  }
  for (int i = 0; i < count; ++i) seeds.push_back(seed * 1000003u + static_cast<std::uint64_t>(i));
  DiffResult last{DiffResult::Verdict::same, "no states drawn"};
  // The case's rows are checked once, on the first state (`rows_checked_case`).
  struct ChecksAgainLater {
    ~ChecksAgainLater() { rows_checked_case() = nullptr; }
  } checks_again_later;
  // One pair of machines for every state, and the case as it stands: only the drawn set-up,
  // run after the case's own, differs.
  for (const std::uint64_t state_seed : seeds) {
    machines.state_setup = [&draw, state_seed](emu::Wsc& wsc) {
      Draw d(state_seed);
      draw(d, wsc);
    };
    last = run_differential(c, machines);
    if (last.verdict != DiffResult::Verdict::same) {
      char seed_text[64];
      std::snprintf(seed_text, sizeof seed_text, "0x%llX",
                    static_cast<unsigned long long>(state_seed));
      last.message += std::string(" [random state, TAMROK_DIFF_SEED=") + seed_text + "]";
      break;
    }
    rows_checked_case() = &c;
  }
  machines.state_setup = nullptr;
  note_time(c, seeds.size(), start);
  return last;
}

}  // namespace tamrok::test
