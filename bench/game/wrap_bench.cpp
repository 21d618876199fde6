// Breaking a battle-log paragraph into rows of the log's 216-pixel width, in sentence mode as
// the battle log calls it; each candidate row is measured from its start.

#include <benchmark/benchmark.h>

#include <string>

#include "game/text/wrap.h"

namespace {

void BM_WrapBattleLog216(benchmark::State& state) {
  const std::u32string paragraph =
      U"The golem swings its stone fist at Rin.{n}Rin takes 42 damage and staggers back, "
      U"but holds the line. The slime king oozes forward{n}and splits in two! Kaito casts "
      U"a {seal:red}fire seal{/seal} on both halves; each takes 18 damage and shrivels.";
  std::size_t rows = 0;
  for (auto _ : state) {
    const auto result = tamrok::game::wrap_text(paragraph, 216, true, false);
    rows = result.rows.size();
    benchmark::DoNotOptimize(rows);
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_WrapBattleLog216);

}  // namespace
