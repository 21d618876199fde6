#include "app/music/enhanced_audio.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "app/music/enhanced_renderer.h"
#include "app/music/fast_forward_audio.h"
#include "core/startup_timing.h"

namespace tamrok::app {
// Named rather than anonymous: the thread's state holds these types.
namespace enhanced_thread {

// A single-producer single-consumer ring: each side reads its own index plainly and the other
// with acquire, writes its slot, then publishes its index with a release store. Full when one
// slot is left, so at most N - 1 entries wait.
template <typename T, std::uint64_t N>
class Queue {
 public:
  bool push(T&& value) {
    const std::uint64_t tail = tail_.load(std::memory_order_relaxed);
    if ((tail + 1) % N == head_.load(std::memory_order_acquire)) return false;
    Slot& slot = slots_[tail];
    slot.value = std::move(value);
    slot.full = true;
    tail_.store((tail + 1) % N, std::memory_order_release);
    return true;
  }
  bool empty() const {
    return head_.load(std::memory_order_relaxed) == tail_.load(std::memory_order_acquire);
  }
  // Entries the producer may still push; asked by the producer.
  std::uint64_t free() const {
    const std::uint64_t tail = tail_.load(std::memory_order_relaxed);
    return (head_.load(std::memory_order_acquire) + N - tail - 1) % N;
  }
  // The oldest entry moved out; the caller checked `empty` first.
  T pop() {
    const std::uint64_t head = head_.load(std::memory_order_relaxed);
    Slot& slot = slots_[head];
    T value = std::move(slot.value);
    slot.value = T{};
    slot.full = false;
    head_.store((head + 1) % N, std::memory_order_release);
    return value;
  }

 private:
  struct Slot {
    T value{};
    bool full = false;  // the slot still owns what was pushed
  };
  std::array<Slot, N> slots_{};
  std::atomic<std::uint64_t> head_{0};  // next slot to read
  std::atomic<std::uint64_t> tail_{0};  // next slot to write
};

}  // namespace enhanced_thread

RendererFactory default_renderer_factory() {
  return [](const std::string& soundfont) -> std::unique_ptr<FrameRenderer> {
    return std::make_unique<EnhancedRenderer>(soundfont);
  };
}

struct EnhancedAudio::Impl {
  static constexpr int kMaxDelay = 8;
  static constexpr std::size_t kWindow = kMaxDelay + 1;  // a frame and its lookahead

  struct Packet {
    std::uint64_t sequence = 0;  // frames received before this one
    EnhancedFrame frame;         // `samples`: the main block, or the mixed block once mixed
    bool mixed = false;
    std::uint64_t mixed_index = 0;
  };

  enhanced_thread::Queue<EnhancedFrame, 32> frames;
  enhanced_thread::Queue<std::vector<std::int16_t>, 128> blocks;
  std::atomic<bool> initialized{false};
  std::atomic<bool> available{false};
  std::atomic<bool> finishing{false};
  std::atomic<bool> stopping{false};
  std::atomic<std::uint64_t> dropped{0};
  std::atomic<std::uint64_t> last_cost{0};
  std::atomic<std::uint64_t> total_cost{0};
  std::atomic<std::uint64_t> max_cost{0};
  std::atomic<std::uint64_t> mixes{0};
  std::atomic<std::uint64_t> processed{0};
  std::atomic<std::uint64_t> played{0};
  std::atomic<std::uint64_t> pending{0};
  // Counted up after every submitted frame and every finish or stop, so that the thread sleeps
  // until there is something to do: polling the queue every millisecond woke it a thousand
  // times a second for the whole session, music or none.
  std::atomic<std::uint32_t> wakeups{0};
  std::mutex sink_lock;  // the sinks' setters against the thread's calls of them
  PlaybackSink playback_sink;
  OutputSink output_sink;
  std::thread thread;

  // The thread's own state.
  std::unique_ptr<FrameRenderer> renderer;
  std::vector<EnhancedFrame> window;
  std::deque<Packet> packets;
  std::uint64_t received = 0;
  std::uint64_t mixed_count = 0;
  FastForwardAudio fast_forward;

  void run(const std::string& soundfont, const RendererFactory& factory);
  void receive(EnhancedFrame frame);
  void mix_once();
  void emit(std::size_t length, const std::vector<std::int16_t>& effects, int speed,
            float master_gain, bool due);
  void drain();
  void wake();
  static std::int16_t saturate(float v) {
    return static_cast<std::int16_t>(std::clamp(v, -32768.0f, 32767.0f));
  }
  void finished_frame() {
    processed.store(received);
    processed.notify_all();
  }
};

void EnhancedAudio::Impl::run(const std::string& soundfont, const RendererFactory& factory) {
  {
    startup::Stage stage("soundfont/FluidSynth load (background)");
    if (factory) renderer = factory(soundfont);
  }
  available.store(renderer != nullptr && renderer->available());
  initialized.store(true);
  initialized.notify_all();
  window.reserve(kWindow + 1);
  while (!stopping.load()) {
    // Read before the queue: a frame pushed after the look finds the count changed, and the
    // wait returns at once.
    const std::uint32_t seen = wakeups.load();
    if (frames.empty()) {
      if (!finishing.load()) {
        wakeups.wait(seen);
      } else if (frames.empty()) {
        drain();
        return;
      }
      continue;
    }
    receive(frames.pop());
  }
}

void EnhancedAudio::Impl::wake() {
  wakeups.fetch_add(1);
  wakeups.notify_one();
}

void EnhancedAudio::Impl::receive(EnhancedFrame frame) {
  const auto delay = static_cast<std::size_t>(
      available.load(std::memory_order_relaxed) ? std::clamp(frame.delay_frames, 0, kMaxDelay) : 0);
  const std::vector<std::int16_t> effects = std::move(frame.effect_samples);
  frame.effect_samples = {};
  const std::size_t length = frame.samples.size();
  const int speed = frame.speed;
  const float master_gain = frame.master_gain;
  packets.push_back({received, frame, false, 0});
  window.push_back(std::move(frame));
  if (window.size() >= kWindow) mix_once();
  while (packets.size() > delay + 1) packets.pop_front();  // that music is never heard
  emit(length, effects, speed, master_gain, packets.size() > delay);
  pending.store(packets.size());
  ++received;
  finished_frame();
}

void EnhancedAudio::Impl::mix_once() {
  EnhancedFrame& oldest = window.front();
  if (renderer != nullptr) {
    const auto start = std::chrono::steady_clock::now();
    renderer->mix(oldest, std::span<const EnhancedFrame>(window).subspan(1));
    const auto ns = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                   std::chrono::steady_clock::now() - start)
                                                   .count());
    last_cost.store(ns);
    total_cost.fetch_add(ns);
    mixes.fetch_add(1);
    if (ns > max_cost.load()) max_cost.store(ns);
    for (Packet& packet : packets) {
      if (packet.sequence != mixed_count) continue;
      packet.frame.samples = std::move(oldest.samples);
      packet.mixed = true;
      packet.mixed_index = oldest.frame_index;
      break;
    }
  }
  window.erase(window.begin());
  ++mixed_count;
}

void EnhancedAudio::Impl::emit(std::size_t length, const std::vector<std::int16_t>& effects,
                               int speed, float master_gain, bool due) {
  std::vector<std::int16_t> block;
  if (due) {
    Packet& packet = packets.front();
    block = std::move(packet.frame.samples);
    std::lock_guard lock(sink_lock);
    if (playback_sink) {
      playback_sink({packet.frame.frame_index, packet.mixed_index, block.size() / 2, packet.mixed});
    }
    packets.pop_front();
    played.fetch_add(1);
  } else {
    block.assign(length, 0);
  }
  const std::size_t shared = std::min(block.size(), effects.size());
  for (std::size_t i = 0; i < shared; ++i) {
    block[i] = static_cast<std::int16_t>(std::clamp(block[i] + effects[i], -32768, 32767));
  }
  block = fast_forward.process(std::move(block), speed);
  if (master_gain != 1.0f) {
    for (std::int16_t& sample : block) sample = saturate(static_cast<float>(sample) * master_gain);
  }
  std::lock_guard lock(sink_lock);
  if (output_sink) {
    output_sink(std::move(block));
  } else if (!blocks.push(std::move(block))) {
    dropped.fetch_add(1);
  }
}

void EnhancedAudio::Impl::drain() {
  while (!window.empty()) mix_once();  // the last frames see fewer lookahead frames
  while (!packets.empty()) {
    const EnhancedFrame& frame = packets.front().frame;
    emit(frame.samples.size(), {}, frame.speed, frame.master_gain, true);
  }
  pending.store(0);
  finished_frame();
}

EnhancedAudio::EnhancedAudio(const std::string& soundfont, RendererFactory factory)
    : impl_(std::make_unique<Impl>()) {
  impl_->thread = std::thread([impl = impl_.get(), soundfont, factory = std::move(factory)] {
    impl->run(soundfont, factory);
  });
}

EnhancedAudio::~EnhancedAudio() {
  impl_->stopping.store(true);
  impl_->wake();
  if (impl_->thread.joinable()) impl_->thread.join();
}

bool EnhancedAudio::submit(EnhancedFrame frame) {
  if (impl_->frames.push(std::move(frame))) {
    impl_->wake();
    return true;
  }
  impl_->dropped.fetch_add(1);
  return false;
}

std::size_t EnhancedAudio::free_slots() const {
  return static_cast<std::size_t>(impl_->frames.free());
}

std::vector<std::int16_t> EnhancedAudio::take() {
  std::vector<std::int16_t> out;
  while (!impl_->blocks.empty()) {
    const std::vector<std::int16_t> block = impl_->blocks.pop();
    out.insert(out.end(), block.begin(), block.end());
  }
  return out;
}

void EnhancedAudio::set_output_sink(OutputSink sink) {
  std::lock_guard lock(impl_->sink_lock);
  impl_->output_sink = std::move(sink);
}

void EnhancedAudio::set_playback_sink(PlaybackSink sink) {
  std::lock_guard lock(impl_->sink_lock);
  impl_->playback_sink = std::move(sink);
}

bool EnhancedAudio::initialized() const {
  return impl_->initialized.load();
}

bool EnhancedAudio::available() const {
  return impl_->available.load();
}

void EnhancedAudio::wait_initialized() const {
  impl_->initialized.wait(false);
}

void EnhancedAudio::wait_processed(std::uint64_t count) const {
  for (std::uint64_t seen = impl_->processed.load(); seen < count; seen = impl_->processed.load()) {
    impl_->processed.wait(seen);
  }
}

EnhancedAudio::Playback EnhancedAudio::playback() const {
  return {impl_->processed.load(), impl_->played.load(), impl_->pending.load()};
}

void EnhancedAudio::finish() {
  impl_->finishing.store(true);
  impl_->wake();
  if (impl_->thread.joinable()) impl_->thread.join();
}

double EnhancedAudio::cost_ms() const {
  return static_cast<double>(impl_->last_cost.load()) / 1'000'000.0;
}

EnhancedAudio::Cost EnhancedAudio::cost() const {
  return {impl_->mixes.load(), impl_->total_cost.load(), impl_->max_cost.load()};
}

std::uint64_t EnhancedAudio::dropped() const {
  return impl_->dropped.load();
}

}  // namespace tamrok::app
