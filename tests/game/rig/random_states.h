#pragma once

// Seeded random comparisons: a routine against its stand-in from a few hundred starting states
// drawn from the ranges it reads. Hand-picked cases test what their author thought of; drawn ones
// reach the slot always left empty, the table entry never different from its neighbour, the
// callback never set. The first failing state's seed is in the report, and running with
// TAMROK_DIFF_SEED set to it draws that state first; TAMROK_DIFF_STATES=n draws n times as many
// states as the tests name, for a deeper run than the suite's. TAMROK_DIFF_TIMES=<file> appends
// a line per random comparison to that file: its CPU milliseconds, its states, the routine's ROM
// address and name, and the test; what a state costs is what sets a comparison's count.
//
//   DiffCase c = inventory_case(kCountItems, {}, {});
//   TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 300, [](Draw& d, emu::Wsc& wsc) {
//     for (int slot = 0; slot < 8; ++slot) put_item(wsc, slot, d.chance(1, 2) ? d.byte(1, 40) : 0);
//   });

#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "emu/wsc.h"
#include "game/rig/differential.h"

namespace tamrok::test {

// Values for one starting state, from one seed.
class Draw {
 public:
  explicit Draw(std::uint64_t seed) : engine_(seed) {}

  // A value from `low` to `high`, both included.
  std::uint32_t in(std::uint32_t low, std::uint32_t high) {
    return std::uniform_int_distribution<std::uint32_t>(low, high)(engine_);
  }
  std::uint8_t byte(std::uint8_t low = 0, std::uint8_t high = 0xFF) {
    return static_cast<std::uint8_t>(in(low, high));
  }
  std::uint16_t word(std::uint16_t low = 0, std::uint16_t high = 0xFFFF) {
    return static_cast<std::uint16_t>(in(low, high));
  }
  // True `in_every` times out of `every`.
  bool chance(std::uint32_t in_every, std::uint32_t every) { return in(1, every) <= in_every; }
  // One of `values`; edge values listed beside ordinary ones come up as often as any.
  template <typename T>
  T one_of(std::initializer_list<T> values) {
    return *(values.begin() + in(0, static_cast<std::uint32_t>(values.size() - 1)));
  }
  // `count` different bytes from `low` to `high`, in random order: a table whose entries differ,
  // so a wrong index always shows.
  std::vector<std::uint8_t> distinct_bytes(int count, std::uint8_t low = 0,
                                           std::uint8_t high = 0xFF);
  // Every register but the segments and SP, and the arithmetic flags, at random.
  void registers(emu::Wsc& wsc);

 private:
  std::mt19937_64 engine_;
};

// The case from `count` starting states: for each, the case's own set-up, then `draw` with a
// generator seeded for that state. The first difference names the state's seed.
DiffResult run_random_differential(const DiffCase& c, int count,
                                   const std::function<void(Draw&, emu::Wsc&)>& draw,
                                   std::uint64_t seed = 0x62);
// The same on machines the caller keeps: the routines of one family, their cases differing only
// in the row and the set-up, drawn one after another on one pair of machines built once.
DiffResult run_random_differential(const DiffCase& c, int count,
                                   const std::function<void(Draw&, emu::Wsc&)>& draw,
                                   DiffMachines& machines, std::uint64_t seed = 0x62);

}  // namespace tamrok::test

#define TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(differential_case, count, draw)        \
  do {                                                                            \
    const ::tamrok::test::DiffResult tamrok_result_ =                             \
        ::tamrok::test::run_random_differential(differential_case, count, draw);  \
    if (tamrok_result_.verdict == ::tamrok::test::DiffResult::Verdict::skipped) { \
      GTEST_SKIP() << tamrok_result_.message;                                     \
    }                                                                             \
    EXPECT_EQ(tamrok_result_.verdict, ::tamrok::test::DiffResult::Verdict::same)  \
        << tamrok_result_.message;                                                \
  } while (false)
