#pragma once

// The soundfont synthesizers of the enhanced music, prepared ahead of need. Creating a
// FluidSynth synthesizer and attaching a soundfont costs far more than a video frame, so a
// low-priority loader thread keeps `target` of them ready and destroys the ones handed back.
// The soundfont is read from disk once, by the loader synthesizer, and shared by all others.
//
// Threads: the constructing thread, the enhanced-audio thread (take, retire, reserve, stats) and
// the loader thread. `synth_lock` serialises FluidSynth work on synthesizers that share the
// soundfont (the renderer holds it for a whole mix, its take and retire calls included); `lock`
// guards the lists. Order: `synth_lock` before `lock`; the loader thread never holds both, and no
// synthesizer is built or destroyed while `lock` is held.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/music/fluid_api.h"

namespace tamrok::app {

class SynthPool {
 public:
  // One FluidSynth instance at 24,000 Hz on one core, with FluidSynth's own locking off.
  struct Synth {
    const Fluid* api;
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    fluid_sfont_t* sfont = nullptr;  // shared soundfont attached here, null for the loader
    // The synthesizer that owns `sfont`: kept alive while this one holds the soundfont, so a
    // lane that outlives the pool never plays from freed samples.
    std::shared_ptr<Synth> sfont_owner;

    explicit Synth(const Fluid& fluid);
    ~Synth();
    Synth(const Synth&) = delete;
    Synth& operator=(const Synth&) = delete;
  };

  struct Stats {
    std::uint64_t created = 0;
    std::uint64_t on_demand = 0;
    std::size_t ready = 0;
    std::size_t target = 0;
  };

  static constexpr double kSampleRate = 24000.0;

  // Loads the soundfont and prepares `target` synthesizers before returning. Failure is never
  // fatal: the reason is printed once and the pool stays unavailable.
  SynthPool(const std::string& soundfont_path, int target, const Fluid& fluid = fluid_api());
  ~SynthPool();
  SynthPool(const SynthPool&) = delete;
  SynthPool& operator=(const SynthPool&) = delete;

  bool available() const { return sfont_ != nullptr; }
  const std::string& reason() const { return reason_; }  // empty while available
  std::mutex& synth_lock() { return synth_lock_; }

  // A configured synthesizer, from the ready list or made on the spot; null when none can be
  // made. `polyphony` is its voice limit.
  std::unique_ptr<Synth> take(int polyphony);
  // Queues a synthesizer for destruction on the loader thread; null does nothing.
  void retire(std::unique_ptr<Synth> synth);
  // Called before each mix; the target never changes after construction, so nothing to do.
  void reserve();
  Stats stats();
  // A new synthesizer with the shared soundfont attached, not configured; null when none can be
  // made. Call with `synth_lock` held once the loader thread runs.
  std::unique_ptr<Synth> fresh();
  const Fluid& fluid() const { return fluid_; }

 private:
  bool attach(Synth& synth);  // the shared soundfont, on a synthesizer without one
  bool wanted() const { return !failed_ && ready_.size() < target_; }
  void run_loader();

  const Fluid& fluid_;
  std::shared_ptr<Synth> loader_;
  fluid_sfont_t* sfont_ = nullptr;
  std::string reason_;
  std::mutex synth_lock_;
  std::mutex lock_;
  std::condition_variable wake_;
  std::vector<std::unique_ptr<Synth>> ready_;
  std::deque<std::unique_ptr<Synth>> retired_;
  std::size_t target_ = 0;
  bool stopping_ = false;
  bool failed_ = false;
  std::atomic<std::uint64_t> created_{0};
  std::atomic<std::uint64_t> on_demand_{0};
  std::thread thread_;
};

}  // namespace tamrok::app
