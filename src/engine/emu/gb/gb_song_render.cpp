// Offline song rendering: a private sound host plays the song while a hook at the driver's tick
// instruction records which frame every tick fell in and watches the driver state for the first
// repeat.

#include "emu/gb/gb_song_render.h"

#include <functional>
#include <map>

namespace tamrok::emu {

namespace {

constexpr double kRenderRate = 48000.0;

class SongRenderer {
 public:
  SongRenderer(const std::vector<std::uint8_t>& program, const GbSoundDriver& driver,
               std::uint8_t song, bool own_tempo)
      : host_(program, driver), own_tempo_(own_tempo) {
    // The driver's init must come before the writes below, because it clears work RAM and would
    // wipe a speed or song request made earlier.
    host_.init();
    if (own_tempo_) {
      host_.write(driver.speed_addr, static_cast<std::uint8_t>(driver.speed_per_tick & 0xFF));
    }
    host_.write(driver.music_request_addr, song);
    // The hook goes in after init, so the count starts with the song's own frames. It captures
    // `this`, so a renderer must not be copied or moved once built.
    host_.cpu.watch_pc = driver.tick_pc;
    host_.cpu.on_watch = [this] { tick(); };
  }

  void set_loops(std::int32_t loops) { loops_ = loops; }
  bool loop_found() const { return out_.loop_start_tick >= 0; }
  // `end_tick_` is set just for renders at the song's own tempo; a locked render ends with its
  // tick list instead.
  bool finished() const { return loop_found() && tick_count_ >= end_tick_; }

  template <class Frame>
  void run_frame(Frame frame) {
    // Stored before the frame adds its sound. Halving the size turns interleaved values into
    // stereo sample positions.
    frame_starts_.push_back(out_.pcm.size() / 2);
    frame();
    const std::vector<std::int16_t> samples = host_.apu.take();
    out_.pcm.insert(out_.pcm.end(), samples.begin(), samples.end());
    std::array<GbSongRender::ChannelFrame, GbApu::kChannels> channels{};
    for (int c = 0; c < GbApu::kChannels; ++c) {
      const auto index = static_cast<std::size_t>(c);
      const GbApu::Channel& state = host_.apu.channel(c);
      channels[index].channel_frequency =
          c == 3 ? 0 : static_cast<std::uint16_t>(state.frequency & 0x7FF);
      channels[index].channel_level = static_cast<std::uint8_t>(host_.apu.volume(c));
      channels[index].channel_on = state.enabled;
      // The host keeps running totals, so a change since the previous frame means at least one
      // trigger; several in one frame still give a single flag.
      channels[index].triggered = host_.trigger_counts()[index] != last_triggers_[index];
    }
    last_triggers_ = host_.trigger_counts();
    out_.channel_frames.push_back(channels);
    out_.frame_ticks.push_back(tick_count_);
    ++frame_index_;
  }

  GbSoundHost& host() { return host_; }
  const std::vector<std::int32_t>& tick_frames() const { return tick_frames_; }
  std::uint64_t frame_start(std::int32_t frame) const {
    return frame_starts_[static_cast<std::size_t>(frame)];
  }
  GbSongRender& result() { return out_; }

 private:
  // Runs as the hook, before the instruction at the driver's tick address. The first driver state
  // seen twice marks the loop: what lies between the two sightings is its length.
  void tick() {
    tick_frames_.push_back(frame_index_);
    ++tick_count_;
    // Ticks are still recorded once the loop is known, since `finished` and the locked render's
    // loop length depend on them.
    if (loop_found()) return;
    std::vector<std::uint8_t> state = host_.driver_state();
    const auto seen = states_.find(state);
    if (seen == states_.end()) {
      states_.emplace(std::move(state), tick_count_);
      return;
    }
    out_.loop_start_tick = seen->second;
    out_.loop_ticks = tick_count_ - seen->second;
    states_.clear();
    // In a locked render the speed byte holds the host's forced value at this point, so
    // `loop_speed` stays 0.
    if (own_tempo_) {
      out_.loop_speed = host_.read(host_.driver.speed_addr);
      // A loop starting at tick 10 and 64 ticks long, with two passes, ends at 10 + 2 * 64 = 138.
      end_tick_ = out_.loop_start_tick + loops_ * out_.loop_ticks;
    }
  }

  GbSoundHost host_;
  bool own_tempo_;
  std::int32_t loops_ = 0;
  std::int32_t end_tick_ = 0;
  std::int32_t tick_count_ = 0;
  std::int32_t frame_index_ = 0;
  std::map<std::vector<std::uint8_t>, std::int32_t> states_;
  std::vector<std::int32_t> tick_frames_;
  std::vector<std::uint64_t> frame_starts_;
  std::array<std::int32_t, GbApu::kChannels> last_triggers_{};
  GbSongRender out_;
};

}  // namespace

GbSongRender render_gb_song(const std::vector<std::uint8_t>& program, const GbSoundDriver& driver,
                            std::uint8_t song, std::int32_t loops, std::int32_t max_frames) {
  SongRenderer renderer(program, driver, song, true);
  renderer.set_loops(loops);
  // The end is tested between frames, so the last frame is rendered whole and may run past
  // `end_tick_`.
  for (std::int32_t frame = 0; frame < max_frames && !renderer.finished(); ++frame) {
    renderer.run_frame([&] { renderer.host().frame(); });
  }
  GbSongRender& out = renderer.result();
  if (out.loop_start_tick >= 0 && out.loop_speed >= 1) {
    out.loop_start_frame = renderer.tick_frames()[static_cast<std::size_t>(out.loop_start_tick)];
    // `loop_speed / speed_per_tick` is the number of ticks in a frame. At half a tick a frame, 100
    // ticks last 200 frames. The test for a speed of at least 1 keeps the division from meeting
    // zero.
    out.loop_frames = static_cast<double>(out.loop_ticks) * driver.speed_per_tick / out.loop_speed;
    out.loop_start_sample = renderer.frame_start(out.loop_start_frame);
    // Adding 0.5 rounds to the nearest sample: 100 frames of 70,224 cycles at 4,194,304 Hz come to
    // 80,364.99 samples, stored as 80,365.
    out.loop_samples = static_cast<std::uint64_t>(
        out.loop_frames * GbSoundHost::kGbFrameCycles * kRenderRate / GbApu::kClock + 0.5);
  }
  // `out` is a reference into the renderer, so without the move the whole sample buffer would be
  // copied.
  return std::move(out);
}

GbSongRender render_gb_song_locked(const std::vector<std::uint8_t>& program,
                                   const GbSoundDriver& driver, std::uint8_t song,
                                   const std::vector<std::uint8_t>& ticks_per_frame,
                                   double cycles) {
  SongRenderer renderer(program, driver, song, false);
  for (std::uint8_t ticks : ticks_per_frame) {
    renderer.run_frame([&] { renderer.host().frame_locked(ticks, cycles); });
  }
  GbSongRender& out = renderer.result();
  const auto& ticks = renderer.tick_frames();
  // The tick that closes the loop must have been recorded as well; otherwise the frame and sample
  // fields keep their defaults, although the loop's ticks are known.
  if (out.loop_start_tick >= 0 &&
      static_cast<std::size_t>(out.loop_start_tick + out.loop_ticks) < ticks.size()) {
    out.loop_start_frame = ticks[static_cast<std::size_t>(out.loop_start_tick)];
    // Counted from the recorded ticks, since the number of ticks may differ from frame to frame.
    out.loop_frames = ticks[static_cast<std::size_t>(out.loop_start_tick + out.loop_ticks)] -
                      out.loop_start_frame;
    out.loop_start_sample = renderer.frame_start(out.loop_start_frame);
  }
  return std::move(out);
}

}  // namespace tamrok::emu
