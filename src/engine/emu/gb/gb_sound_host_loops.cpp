// The sound host's control over what the driver plays beyond its request bytes: host loops that
// send a song back to its state at a chosen tick, jingles that suspend the music and resume it
// where it would have been, stopping the music and cancelling the running effects.
//
// The driver keeps, besides the descriptor's addresses: the current song at 0xFFE1 (0xFF =
// none), the jingle request at 0xFFE2, a non-zero 0xFFE3 while a jingle has suspended the music,
// the three music channel records at 0xCE00, 0xCE20 and 0xCE40 (32 bytes each), the suspended
// song's records at 0xCE60-0xCEBF with its speed at 0xCEC0 and its number at 0xCEC1, the effect
// channels' step counters at 0xCEC3 and 0xCEC4 and their sequence pointers at 0xFFEB-0xFFEE.

#include <utility>

#include "emu/gb/gb_sound_host.h"

namespace tamrok::emu {

namespace {

constexpr std::uint16_t kCurrentSong = 0xFFE1;
constexpr std::uint16_t kJingleRequest = 0xFFE2;
constexpr std::uint16_t kJingleActive = 0xFFE3;
constexpr std::array<std::uint16_t, 3> kMusicRecords = {0xCE00, 0xCE20, 0xCE40};
constexpr std::uint16_t kRecords = 0xCE00;
constexpr std::uint16_t kSuspendedRecords = 0xCE60;
constexpr std::uint16_t kRecordBytes = 0x60;
constexpr std::uint16_t kSuspendedSpeed = 0xCEC0;
constexpr std::uint16_t kSuspendedSong = 0xCEC1;
constexpr std::array<std::uint16_t, 2> kEffectCounters = {0xCEC3, 0xCEC4};
constexpr std::uint16_t kEffectPointers = 0xFFEB;
constexpr std::uint16_t kWaveRam = GbApu::kWaveRam;

}  // namespace

GbSoundHost::LoopFields GbSoundHost::loop_fields() const {
  return {loop_tick_, loop_length_, tick_count_, loop_state_};
}

void GbSoundHost::set_loop_fields(LoopFields fields) {
  loop_tick_ = fields.tick;
  loop_length_ = fields.length;
  tick_count_ = fields.count;
  loop_state_ = std::move(fields.state);
}

void GbSoundHost::set_tick_loop(std::int32_t loop_tick, std::int32_t loop_length) {
  set_loop_fields({loop_tick, loop_length, 0, {}});
  if (loop_tick == 0) loop_state_ = driver_state();
}

void GbSoundHost::loop_tick() {
  ++tick_count_;
  if (tick_count_ == loop_tick_) {
    loop_state_ = driver_state();
    if (loop_state_.empty()) return;
  } else if (loop_state_.empty()) {
    return;
  }
  const std::int32_t since = tick_count_ - loop_tick_;
  if (since <= 0 || loop_length_ == 0 || since % loop_length_ != 0) return;
  // Back to the state at the loop tick, keeping the current speed and effect ownership.
  std::size_t i = 0;
  for (const GbSoundDriver::Range& range : driver.state_ranges) {
    for (std::uint32_t a = range.first; a < range.end; ++a, ++i) {
      const auto address = static_cast<std::uint16_t>(a);
      if (address == driver.speed_addr) continue;
      std::uint8_t value = loop_state_[i];
      if (address == driver.pulse_owner_addr) {
        value = static_cast<std::uint8_t>((value & ~1u) | (ram_byte(address) & 1u));
      }
      write(address, value);
    }
  }
}

bool GbSoundHost::run_jingle_routine() {
  // The jingle routine starts or ends a jingle on the music records, as the music does.
  pulse_owned_ = owner_bit(driver.pulse_owner_addr);
  shadow_mode_ = true;
  const bool result = timed_call(driver.jingle_pc, 0);
  shadow_mode_ = false;
  pulse_owned_ = false;
  saved_speed_ = read(driver.speed_addr);
  return result;
}

bool GbSoundHost::begin_jingle(std::uint8_t id) {
  if (driver.jingle_pc == 0) return false;
  if (read(kJingleActive) == 0) {
    // Entering from the music: the song is put aside with its loop and its wave.
    saved_loop_ = loop_fields();
    for (std::size_t i = 0; i < saved_wave_.size(); ++i) {
      saved_wave_[i] = apu.read(static_cast<std::uint16_t>(kWaveRam + i));
    }
  }
  write(kJingleRequest, id);
  const bool result = run_jingle_routine();
  set_loop_fields({0, 0, 0, driver_state()});
  return result;
}

bool GbSoundHost::end_jingle() {
  if (driver.jingle_pc == 0 || read(kJingleActive) == 0) return false;
  for (std::uint16_t record : kMusicRecords) {
    write(record, static_cast<std::uint8_t>(read(record) | 0x80));
  }
  const bool result = run_jingle_routine();
  set_loop_fields(std::exchange(saved_loop_, {}));

  // The resumed song's channels restart from the register copies; an effect keeps pulse 1.
  if (driver.shadow_addr != 0) {
    const bool pulse_busy = owner_bit(driver.pulse_owner_addr);
    for (int c = pulse_busy ? 1 : 0; c < 3; ++c) {
      const auto copy = static_cast<std::uint16_t>(driver.shadow_addr + 0x20 * c);
      const auto nr1 = static_cast<std::uint16_t>(0xFF11 + 5 * c);
      for (int r = 0; r < 3; ++r) {
        write(static_cast<std::uint16_t>(nr1 + r), read(static_cast<std::uint16_t>(copy + r)));
      }
      write(static_cast<std::uint16_t>(nr1 + 3),
            static_cast<std::uint8_t>(read(static_cast<std::uint16_t>(copy + 3)) | 0x80));
    }
  }
  for (std::size_t i = 0; i < saved_wave_.size(); ++i) {
    write(static_cast<std::uint16_t>(kWaveRam + i), saved_wave_[i]);
  }
  return result;
}

bool GbSoundHost::saved_music_ticks(std::int32_t ticks) {
  if (ticks == 0 || read(kJingleActive) == 0) return true;

  // The suspended song's records take the live ones' place for the run.
  const bool owned = owner_bit(driver.pulse_owner_addr);
  std::array<std::uint8_t, kRecordBytes> live{};
  for (std::uint16_t i = 0; i < kRecordBytes; ++i) {
    live[i] = read(static_cast<std::uint16_t>(kRecords + i));
    write(static_cast<std::uint16_t>(kRecords + i),
          read(static_cast<std::uint16_t>(kSuspendedRecords + i)));
  }
  const std::uint8_t first = read(kRecords);
  write(kRecords, static_cast<std::uint8_t>((first & ~1u) | (owned ? 1u : 0u)));

  const std::uint8_t request = read(driver.music_request_addr);
  const std::uint8_t song = read(kCurrentSong);
  const std::uint8_t speed = read(driver.speed_addr);
  const std::int32_t kept_saved_speed = saved_speed_;
  LoopFields kept_loop = loop_fields();
  const std::uint8_t suspended_song = read(kSuspendedSong);
  write(driver.music_request_addr, suspended_song);
  write(kCurrentSong, suspended_song);
  const std::uint8_t suspended_speed = read(kSuspendedSpeed);
  write(driver.speed_addr, suspended_speed);
  saved_speed_ = suspended_speed;
  set_loop_fields(saved_loop_);

  // Silently: the sound unit and every count a listener could see are put back afterwards.
  const GbApu sound = apu;
  const auto triggers = triggers_;
  const std::uint64_t frames = effect_frames_;
  const double clock = effect_clock_;
  const double fraction = fraction_;
  fraction_ = 0.0;
  effect_clock_ = 0.0;
  // tamrok: the suspended song plays on its own wave, not on the jingle's that the unit holds;
  // otherwise the wave saved below would be the jingle's and the song would resume with it.
  for (std::size_t i = 0; i < saved_wave_.size(); ++i) {
    apu.write(static_cast<std::uint16_t>(kWaveRam + i), saved_wave_[i]);
  }
  const bool result = frame_dual(ticks, 1.0);
  for (std::size_t i = 0; i < saved_wave_.size(); ++i) {
    saved_wave_[i] = apu.read(static_cast<std::uint16_t>(kWaveRam + i));
  }
  apu = sound;
  triggers_ = triggers;
  effect_frames_ = frames;
  effect_clock_ = clock;
  fraction_ = fraction;

  saved_loop_ = loop_fields();
  for (std::uint16_t i = 0; i < kRecordBytes; ++i) {
    write(static_cast<std::uint16_t>(kSuspendedRecords + i),
          read(static_cast<std::uint16_t>(kRecords + i)));
    write(static_cast<std::uint16_t>(kRecords + i), live[i]);
  }

  write(driver.music_request_addr, request);
  write(kCurrentSong, song);
  write(driver.speed_addr, speed);
  saved_speed_ = kept_saved_speed;
  set_loop_fields(std::move(kept_loop));
  update_gains();
  return result;
}

void GbSoundHost::stop_music() {
  write(kJingleRequest, 0);
  write(kJingleActive, 0);
  write(driver.music_request_addr, 0);
  write(kCurrentSong, 0xFF);
  set_loop_fields({0, 0, 0, driver_state()});
}

void GbSoundHost::cancel_effects() {
  if (driver.silence_addr == 0) return;
  write(driver.effect_request_addr, 0);
  const auto low = static_cast<std::uint8_t>(driver.silence_addr & 0xFF);
  const auto high = static_cast<std::uint8_t>(driver.silence_addr >> 8);
  for (std::uint16_t pointer = kEffectPointers; pointer < kEffectPointers + 4; pointer += 2) {
    write(pointer, low);
    write(static_cast<std::uint16_t>(pointer + 1), high);
  }
  for (std::uint16_t counter : kEffectCounters) write(counter, 1);
  timed_call(driver.effect_pc, 0);
}

}  // namespace tamrok::emu
