// The touch controls' costs: the art is drawn when the renderer first shows the controls (and
// after a device reset), the layout runs for every event and every presented frame, and each
// touch event runs the finger rules and the virtual pad's outputs.

#include <benchmark/benchmark.h>

#include "ui/touch_art.h"
#include "ui/touch_layout.h"
#include "ui/touch_state.h"

namespace {

using tamrok::ui::TouchControl;
using tamrok::ui::TouchLayout;
using tamrok::ui::TouchState;

void BM_TouchArt(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(tamrok::ui::draw_touch_art());
}
BENCHMARK(BM_TouchArt)->Unit(benchmark::kMillisecond);

void BM_TouchLayout(benchmark::State& state) {
  // A safe area short enough that the pads' size search runs its 32 halvings.
  const SDL_FRect safe{60, 40, 2440, 700};
  for (auto _ : state) {
    benchmark::DoNotOptimize(TouchLayout::make(2560, 1080, 1680, safe, 0.475f));
  }
}
BENCHMARK(BM_TouchLayout);

void BM_TouchFinger(benchmark::State& state) {
  TouchState touch;
  touch.layout = TouchLayout::make(2560, 1080, 1680, {0, 0, 2560, 1080}, 0.475f);
  int held = 0;
  for (auto _ : state) {
    touch.down(1, 220, 800, false);
    touch.move(1, 400, 790);
    for (const int dir :
         {TouchState::kUp, TouchState::kDown, TouchState::kLeft, TouchState::kRight}) {
      held += touch.held(TouchControl::x_pad, dir) ? 1 : 0;
    }
    held += touch.held(TouchControl::a) ? 1 : 0;
    touch.up(1);
  }
  benchmark::DoNotOptimize(held);
}
BENCHMARK(BM_TouchFinger);

}  // namespace
