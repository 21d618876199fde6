// The synthesizer pool: one synthesizer's set-up and teardown, the pool's preparation, hand-out
// and loader thread.

#include "app/music/synth_pool.h"

#include <SDL3/SDL.h>

#include <cstdint>
#include <cstdio>

#include "core/debug_log.h"
#include "core/read_file.h"

namespace tamrok::app {

namespace {

constexpr int kMidiChannels = 16;

}  // namespace

// Either early return, or a failed creation, leaves `synth` null. Callers test that pointer, and
// the destructor copes with settings that exist without a synthesizer.
SynthPool::Synth::Synth(const Fluid& fluid) : api(&fluid) {
  if (!fluid.loaded) return;
  settings = fluid.new_fluid_settings();
  if (settings == nullptr) return;
  fluid.fluid_settings_setnum(settings, "synth.sample-rate", kSampleRate);
  fluid.fluid_settings_setnum(settings, "synth.gain", 0.2);
  fluid.fluid_settings_setnum(settings, "synth.reverb.room-size", 0.55);
  fluid.fluid_settings_setnum(settings, "synth.reverb.width", 0.8);
  fluid.fluid_settings_setint(settings, "synth.chorus.active", 0);
  fluid.fluid_settings_setint(settings, "synth.polyphony", 32);
  fluid.fluid_settings_setint(settings, "synth.cpu-cores", 1);
  fluid.fluid_settings_setint(settings, "synth.threadsafe-api", 0);
  // Samples are loaded in full with the soundfont and not as presets are selected, so synthesizers
  // sharing it do not trigger loading or unloading while playing.
  fluid.fluid_settings_setint(settings, "synth.dynamic-sample-loading", 0);
  synth = fluid.new_fluid_synth(settings);
}

SynthPool::Synth::~Synth() {
  if (synth != nullptr) {
    // The loader's own `sfont` stays null, so it skips the detaching and its deletion is what
    // frees the shared soundfont.
    if (sfont != nullptr) {
      // Detach the shared soundfont first: deleting a synthesizer frees its soundfonts.
      for (int channel = 0; channel < kMidiChannels; ++channel) {
        api->fluid_synth_unset_program(synth, channel);
      }
      api->fluid_synth_remove_sfont(synth, sfont);
    }
    api->delete_fluid_synth(synth);
  }
  // The settings go after the synthesizer made from them, which may still refer to them.
  if (settings != nullptr) api->delete_fluid_settings(settings);
  // `sfont_owner` goes after this body: the soundfont outlives every synthesizer that used it.
}

// The checks run from cheapest to dearest and the first failure sets the reason. An unavailable
// pool starts no thread and keeps a target of 0, and take then returns null because attach
// refuses.
SynthPool::SynthPool(const std::string& soundfont_path, int target, const Fluid& fluid)
    : fluid_(fluid), loader_(std::make_shared<Synth>(fluid)) {
  if (!fluid.loaded) {
    reason_ = "FluidSynth library unavailable";
  } else if (loader_->synth == nullptr) {
    reason_ = "FluidSynth initialization failed";
  } else if (soundfont_path.empty()) {
    reason_ = "soundfont unavailable: none is set";
  } else if (const UserFile file = read_user_file_tail(soundfont_path, UINT64_MAX, 0);
             file.state != FileRead::kRead) {
    // Checked without reading a byte and without blocking: FluidSynth would open a FIFO and wait
    // for a writer that never comes.
    reason_ = "soundfont unavailable: " + file.reason;
  } else {
    if (fluid.fluid_synth_sfload(loader_->synth, soundfont_path.c_str(), 1) >= 0) {
      // The loader holds just this one soundfont, so index 0 is the one loaded above.
      sfont_ = fluid.fluid_synth_get_sfont(loader_->synth, 0);
    }
    if (sfont_ == nullptr) {
      reason_ = "soundfont unavailable: FluidSynth cannot load " + soundfont_path +
                " (not a soundfont, or damaged)";
    }
  }
  if (sfont_ == nullptr) {
    debug_log::warnf("audio", "Enhanced music uses WSC (%s)", reason_.c_str());
    return;
  }

  // A target of zero or less keeps nothing ready, and take builds each synthesizer on demand.
  target_ = target > 0 ? static_cast<std::size_t>(target) : 0;
  // No other thread exists yet: the first synthesizers are made right here, without locks.
  while (ready_.size() < target_) {
    std::unique_ptr<Synth> synth = fresh();
    if (synth == nullptr) {
      // Makes wanted() false for good, so the loader does not retry in an endless loop. The thread
      // still starts, as it also destroys retired synthesizers.
      failed_ = true;
      break;
    }
    ready_.push_back(std::move(synth));
    ++created_;
  }
  thread_ = std::thread([this] { run_loader(); });
}

SynthPool::~SynthPool() {
  {
    // The flag is set under the lock so that the loader cannot test it, miss the change and then
    // sleep through the notification.
    std::lock_guard guard(lock_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  // The loader thread has ended and returns without draining its lists, so what is left is
  // destroyed here. Synthesizers still held outside keep the loader synthesizer alive through
  // `sfont_owner`.
  std::lock_guard guard(synth_lock_);
  while (!retired_.empty()) retired_.pop_front();
  while (!ready_.empty()) ready_.pop_back();
  loader_.reset();
}

bool SynthPool::attach(Synth& synth) {
  if (synth.synth == nullptr || sfont_ == nullptr) return false;
  if (fluid_.fluid_synth_add_sfont(synth.synth, sfont_) < 0) return false;
  // Set only after a successful attach, so the destructor does not detach a soundfont that was
  // never added.
  synth.sfont = sfont_;
  synth.sfont_owner = loader_;
  return true;
}

std::unique_ptr<SynthPool::Synth> SynthPool::fresh() {
  auto synth = std::make_unique<Synth>(fluid_);
  if (!attach(*synth)) return nullptr;
  return synth;
}

std::unique_ptr<SynthPool::Synth> SynthPool::take(int polyphony) {
  std::unique_ptr<Synth> synth;
  {
    std::lock_guard guard(lock_);
    if (!ready_.empty()) {
      synth = std::move(ready_.back());
      ready_.pop_back();
    }
  }
  if (synth != nullptr) {
    // Taking from the list leaves a gap for the loader to refill. The on-demand path below leaves
    // the list as it was and wakes nobody.
    wake_.notify_one();
  } else {
    ++on_demand_;
    synth = fresh();
  }
  if (synth != nullptr && synth->synth != nullptr) {
    // Replaces the limit of 32 set at construction, for pooled and on-demand synthesizers alike.
    fluid_.fluid_synth_set_polyphony(synth->synth, polyphony);
    // FluidSynth's reverb off on every group: the mix runs one shared reverb instead.
    fluid_.fluid_synth_reverb_on(synth->synth, -1, 0);
    fluid_.fluid_synth_set_interp_method(synth->synth, -1, kFluidInterp4th);
  }
  return synth;
}

void SynthPool::retire(std::unique_ptr<Synth> synth) {
  if (synth == nullptr) return;
  {
    std::lock_guard guard(lock_);
    retired_.push_back(std::move(synth));
  }
  wake_.notify_one();
}

void SynthPool::reserve() {
  std::lock_guard guard(lock_);
}

SynthPool::Stats SynthPool::stats() {
  std::lock_guard guard(lock_);
  return {created_.load(), on_demand_.load(), ready_.size(), target_};
}

// A pass destroys at most one retired synthesizer and builds at most one new one, taking the two
// locks in turn and never together.
void SynthPool::run_loader() {
  SDL_SetCurrentThreadPriority(SDL_THREAD_PRIORITY_LOW);
  for (;;) {
    std::unique_ptr<Synth> doomed;
    bool want = false;
    {
      std::unique_lock guard(lock_);
      wake_.wait(guard, [this] { return stopping_ || !retired_.empty() || wanted(); });
      if (stopping_) return;
      if (!retired_.empty()) {
        doomed = std::move(retired_.front());
        retired_.pop_front();
      }
      want = wanted();
    }
    if (doomed != nullptr) {
      // Destruction detaches from the shared soundfont, so it must not overlap the renderer's work
      // on it.
      std::lock_guard guard(synth_lock_);
      doomed.reset();
    }
    if (!want) continue;

    // Built without `synth_lock_`, as it does not touch the shared soundfont yet. The renderer is
    // held up only for the attach.
    auto synth = std::make_unique<Synth>(fluid_);
    bool attached = false;
    {
      std::lock_guard guard(synth_lock_);
      attached = attach(*synth);
    }
    // Declared outside the locked block so that a failed synthesizer is destroyed after `lock_` is
    // released.
    std::unique_ptr<Synth> unusable;
    {
      std::lock_guard guard(lock_);
      if (attached) {
        // `lock_` was free during the build, so the size is tested again. A surplus synthesizer is
        // queued for the next pass, since it may not be destroyed under this lock.
        if (ready_.size() < target_) {
          ready_.push_back(std::move(synth));
        } else {
          retired_.push_back(std::move(synth));
        }
        ++created_;
      } else {
        failed_ = true;
        unusable = std::move(synth);
      }
    }
  }
}

}  // namespace tamrok::app
