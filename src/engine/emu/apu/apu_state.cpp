// Power-on state and the snapshot state of the sound unit.

#include "emu/apu/apu.h"

namespace tamrok::emu {

void Apu::reset() {
  period_counter = {};
  sample_index = {};
  noise = 0;
  sweep_cycles = 0;
  sweep_steps = 0;
  sample_cycles = 0;
  out_left = 0;
  out_right = 0;
  main_filter = {};
  effects_filter = {};
  main_samples.clear();
  effect_samples.clear();
  owed_ = 0;
}

Apu::State Apu::state() const {
  State s;
  s.period_counter = period_counter;
  s.sample_index = sample_index;
  s.noise = noise;
  s.sweep_cycles = sweep_cycles;
  s.sweep_steps = sweep_steps;
  s.sample_cycles = sample_cycles;
  s.out_left = out_left;
  s.out_right = out_right;
  s.main_filter = main_filter;
  s.effects_filter = effects_filter;
  s.effect_length = effect_samples.size();
  s.main_length = main_samples.size();
  return s;
}

void Apu::set_state(const State& s) {
  period_counter = s.period_counter;
  sample_index = s.sample_index;
  noise = s.noise;
  sweep_cycles = s.sweep_cycles;
  sweep_steps = s.sweep_steps;
  sample_cycles = s.sample_cycles;
  out_left = s.out_left;
  out_right = s.out_right;
  main_filter = s.main_filter;
  effects_filter = s.effects_filter;
  // Only cut back: a buffer taken since the snapshot holds nothing of the rewound stretch.
  if (s.effect_length < effect_samples.size()) effect_samples.resize(s.effect_length);
  if (s.main_length < main_samples.size()) main_samples.resize(s.main_length);
  owed_ = 0;
}

}  // namespace tamrok::emu
