#pragma once

// A FluidSynth stand-in for the pool tests: a `Fluid` table whose entry points count what they
// are asked to do, fail on request, and record which thread destroyed each synthesizer.

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/music/fluid_api.h"

namespace tamrok::test {

// One MIDI message or render call a synthesizer received: `op` is "noteon", "noteoff", "cc",
// "program", "bend", "sens", "off" (all sounds off), "poly", "reverb", "interp" or "write";
// `a` and `b` are its values after the channel (a write's `a` is its pair count).
struct FakeCall {
  app::fluid_synth_t* synth = nullptr;
  std::string op;
  int channel = 0;
  int a = 0;
  int b = 0;
};

struct FakeFluidLog {
  std::atomic<int> settings_made{0}, settings_deleted{0};
  std::atomic<int> synths_made{0}, synths_deleted{0};
  std::atomic<int> sfloads{0}, adds{0}, removes{0}, unsets{0};
  std::atomic<int> polyphony{0}, reverb_calls{0}, interp_calls{0};
  std::atomic<int> last_reverb_group{99}, last_reverb_on{99};
  std::atomic<int> last_interp_channel{99}, last_interp_method{99};
  // Failure switches: synthesizer creation, soundfont loading, and attaching after N successes.
  std::atomic<bool> fail_synth{false}, fail_sfload{false};
  std::atomic<int> adds_allowed{1 << 30};

  std::atomic<int> noteon_result{0};     // what note-ons return
  std::atomic<float> write_value{0.0f};  // every sample a write renders

  std::mutex mutex;  // guards the lists below
  std::vector<app::fluid_synth_t*> made_order;
  std::vector<app::fluid_synth_t*> deleted_order;
  std::vector<std::thread::id> deleted_on;
  std::vector<FakeCall> calls;  // MIDI and render calls, in order
  std::map<app::fluid_synth_t*, std::vector<std::pair<int, int>>> sounding;  // channel, key

  // The calls of `op` (every call when empty) on `synth` (any when null).
  std::vector<FakeCall> of(const std::string& op, app::fluid_synth_t* synth = nullptr);
  void clear_calls();
};

// Points `fluid` at the fake entry points, all logging into `log` (one log per process at a
// time: the entry points are plain functions).
void install_fake_fluid(app::Fluid& fluid, FakeFluidLog& log);

}  // namespace tamrok::test
