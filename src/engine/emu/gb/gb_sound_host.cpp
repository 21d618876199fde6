// The Game Boy sound host's memory map, driver calls and frames. A routine's sound is fitted to
// the length its frame asks for by logging its register writes, putting the sound unit back to
// where it was before the routine, and replaying the writes at scaled positions.

#include "emu/gb/gb_sound_host.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tamrok::emu {

namespace {

constexpr std::uint16_t kRomWindow = 0x4000;
constexpr std::uint16_t kBankSelect = 0x2000;
constexpr std::size_t kBankSize = 0x4000;
constexpr std::size_t kMinimumRom = 0x8000;
constexpr std::uint16_t kLy = 0xFF44;
constexpr std::uint8_t kLyValue = 0x90;  // the first line of vertical blank: drivers wait for it
constexpr std::uint16_t kHighRam = 0xFF80;
constexpr std::uint16_t kInitStack = 0xDFFF;
constexpr std::array<std::uint16_t, GbApu::kChannels> kTriggerRegisters = {0xFF14, 0xFF19, 0xFF1E,
                                                                           0xFF23};

// The offset of a channel register NR11-NR14, NR21-NR24 or NR31-NR34 among the driver's register
// copies, or -1 for any other address.
int shadow_offset(std::uint16_t address) {
  // The copies form three blocks 0x20 apart, one for each of the first three channels: 0xFF18 maps
  // to 0x22. The noise channel has none.
  if (address >= 0xFF11 && address <= 0xFF14) return address - 0xFF11;
  if (address >= 0xFF16 && address <= 0xFF19) return 0x20 + (address - 0xFF16);
  if (address >= 0xFF1B && address <= 0xFF1E) return 0x40 + (address - 0xFF1B);
  return -1;
}

// A `pc` of 0 stands for an instruction this driver does not have and matches nothing.
bool in_call(std::uint16_t address, std::uint16_t pc, int length) {
  return pc != 0 && address >= pc && address < pc + length;
}

// The whole cycles of a frame, the rest carried in `fraction`. A total within a rounding error
// below a whole number counts as that number, so that the sum of many frames of a length such as
// 55,574.528, which binary fractions cannot hold, stays exact.
std::uint64_t whole_cycles(double& fraction, double cycles) {
  const double total = fraction + cycles;
  // At 55,574.528 cycles the first frame returns 55,574 and carries 0.528; the second totals
  // 55,575.056 and returns 55,575.
  const double whole = std::floor(total + 1e-7);
  // When the tolerance rounds up, the rest is slightly negative, so it is clamped to zero.
  fraction = std::max(0.0, total - whole);
  return static_cast<std::uint64_t>(std::max(0.0, whole));
}

}  // namespace

GbSoundDriver velk1_sound_driver() {
  return GbSoundDriver{};
}

GbSoundHost::GbSoundHost(std::vector<std::uint8_t> rom, GbSoundDriver descriptor)
    : rom_(std::move(rom)), driver(std::move(descriptor)) {
  // Padding to two full banks keeps fixed-window reads inside the vector and leaves a nonzero bank
  // count for the modulo in `write`.
  if (rom_.size() < kMinimumRom) rom_.resize(kMinimumRom, 0xFF);
  // The processor holds a plain pointer to this host, so the host must stay at the same address
  // while it is in use.
  cpu.bus = this;
  cpu.A = 0x01;
  cpu.F = 0xB0;
  cpu.B = 0x00;
  cpu.C = 0x13;
  cpu.D = 0x00;
  cpu.E = 0xD8;
  cpu.H = 0x01;
  cpu.L = 0x4D;
  cpu.SP = 0xFFFE;
  cpu.PC = 0x0100;
  cpu.watch_pc = 0xFFFF;
}

std::uint8_t& GbSoundHost::ram_at(std::uint16_t address) {
  if (address >= kHighRam) return high_ram_[address - kHighRam];
  // The mask folds the echo area onto work RAM: 0xE123 and 0xC123 both reach index 0x0123. Callers
  // must pass RAM addresses, because others would be folded in as well.
  return work_ram_[address & 0x1FFF];
}

std::uint8_t GbSoundHost::ram_byte(std::uint16_t address) const {
  if (address >= kHighRam) return high_ram_[address - kHighRam];
  return work_ram_[address & 0x1FFF];
}

bool GbSoundHost::owner_bit(std::uint16_t address) const {
  return address != 0 && (ram_byte(address) & 1) != 0;
}

// Blanked bytes read as 0x00, which the processor runs as NOPs. This skips a three-byte call or a
// two-byte write without altering the ROM image, and the effect lasts only while the flags are
// set.
bool GbSoundHost::blanked(std::uint16_t address) const {
  if (calls_blanked_ &&
      (in_call(address, driver.effect_call_pc, 3) || in_call(address, driver.jingle_call_pc, 3))) {
    return true;
  }
  return shadow_mode_ && pulse_owned_ && in_call(address, driver.pulse_write_pc, 2);
}

std::uint8_t GbSoundHost::read(std::uint16_t address) {
  if (address < kRomWindow) return rom_[address];
  if (address < 0x8000) {
    if (blanked(address)) return 0x00;
    // Bank 3 at 0x4010 gives 0x10 + 3 * 0x4000 = 0xC010. Offsets past the end of the image read as
    // 0xFF.
    const std::size_t offset =
        (address - kRomWindow) + static_cast<std::size_t>(rom_bank_) * kBankSize;
    return offset < rom_.size() ? rom_[offset] : 0xFF;
  }
  if (address < 0xA000) return video_ram_[address - 0x8000];
  if (address < 0xC000) return cart_ram_[address - 0xA000];
  if (address < 0xFE00) return work_ram_[address & 0x1FFF];
  if (address < 0xFF00) return 0xFF;
  if (address >= GbApu::kFirstRegister && address <= GbApu::kLastRegister) {
    // The sound unit lags behind the processor between accesses, so it must catch up before its
    // registers are read.
    sync_apu();
    return apu.read(address);
  }
  if (address == kLy) return kLyValue;
  if (address < kHighRam) return io_[address - 0xFF00];
  return high_ram_[address - kHighRam];
}

void GbSoundHost::write(std::uint16_t address, std::uint8_t value) {
  // Shadow mode (the music and jingle routines' runs): the music's channel registers also go to
  // the driver's copies, pulse channel 1 stays with an effect that owns it, and the music cannot
  // take that ownership away by rewriting the owner byte.
  if (shadow_mode_) {
    const int offset = driver.shadow_addr != 0 ? shadow_offset(address) : -1;
    if (offset >= 0) {
      // The copy is stored before the early return below, so it keeps following the music while an
      // effect holds the channel.
      ram_at(static_cast<std::uint16_t>(driver.shadow_addr + offset)) = value;
      if (address <= 0xFF14 && pulse_owned_) return;
    }
    if (address == driver.pulse_owner_addr && address != 0) {
      // Bit 0 alone is replaced; the rest of the music's value goes through. With no effect owning
      // the channel, 0x81 is stored as 0x80.
      value = static_cast<std::uint8_t>((value & ~1u) | (pulse_owned_ ? 1u : 0u));
    }
  }

  if (address < 0x8000) {
    // Writes below 0x8000 never change the ROM. In this range the low five bits choose the bank: 0
    // becomes 1, and numbers past the image wrap, so bank 6 of a four-bank image selects bank 2.
    if (address >= kBankSelect && address < kRomWindow) {
      std::int32_t bank = value & 0x1F;
      if (bank == 0) bank = 1;
      const auto banks = static_cast<std::int32_t>(rom_.size() / kBankSize);
      rom_bank_ = bank % banks;
    }
    return;
  }
  if (address < 0xA000) {
    video_ram_[address - 0x8000] = value;
  } else if (address < 0xC000) {
    cart_ram_[address - 0xA000] = value;
  } else if (address < 0xFE00) {
    work_ram_[address & 0x1FFF] = value;
  } else if (address < 0xFF00) {
    return;
  } else if (address >= GbApu::kFirstRegister && address <= GbApu::kLastRegister) {
    write_apu(address, value);
  } else if (address < kHighRam) {
    io_[address - 0xFF00] = value;
  } else {
    high_ram_[address - kHighRam] = value;
  }
  // This has to follow the store, because `update_gains` reads the owner bytes back from RAM.
  if (address != 0 && (address == driver.pulse_owner_addr || address == driver.noise_owner_addr)) {
    update_gains();
  }
}

void GbSoundHost::write_apu(std::uint16_t address, std::uint8_t value) {
  // The sound up to this cycle must be produced with the old register values before the new one
  // takes effect.
  sync_apu();
  if (log_ != nullptr) {
    // Gains and mask are logged with the write because ownership can change in the middle of a
    // routine, and the replay needs the values that held at this moment.
    log_->push_back({cpu.cycles, address, value, apu.channel_gain, apu.effect_mask});
  }
  apu.write(address, value);
  // Triggers are counted here and not in `refit`, which writes to the sound unit directly, so a
  // replayed write is not counted twice.
  for (int c = 0; c < GbApu::kChannels; ++c) {
    if (address == kTriggerRegisters[static_cast<std::size_t>(c)] && (value & 0x80) != 0) {
      ++triggers_[static_cast<std::size_t>(c)];
    }
  }
}

void GbSoundHost::sync_apu() {
  // The test also guards the unsigned subtraction, which would wrap if the sound clock were ahead.
  if (sound_clock_ < cpu.cycles) {
    apu.run(static_cast<std::int64_t>(cpu.cycles - sound_clock_));
    sound_clock_ = cpu.cycles;
  }
}

// Returns false if the driver's init routine halts or uses up its budget. Clearing `loop_length_`
// also turns off the host's own tick hook.
bool GbSoundHost::init() {
  work_ram_.fill(0);
  high_ram_.fill(0);
  effect_clock_ = 0.0;
  effect_frames_ = 0;
  saved_speed_ = -1;
  loop_tick_ = loop_length_ = tick_count_ = 0;
  loop_state_ = driver_state();
  apu.reset();
  cpu.SP = kInitStack;
  select_bank();
  const bool result = cpu.call(driver.init_pc, kCallBudget);
  if (driver.pulse_owner_addr != 0) {
    // Going through `write` rather than changing the byte directly also refreshes the gains, so
    // pulse channel 1 starts out belonging to the music.
    write(driver.pulse_owner_addr, static_cast<std::uint8_t>(read(driver.pulse_owner_addr) & ~1u));
  }
  sync_apu();
  return result;
}

bool GbSoundHost::frame() {
  const std::uint64_t start = cpu.cycles;
  select_bank();
  const bool result = cpu.call(driver.play_pc, kGbFrameCycles);
  // A routine that returns early is padded to a full frame. One that overran on its last
  // instruction keeps its later time, so the clock never moves backwards.
  cpu.cycles = std::max<std::uint64_t>(cpu.cycles, start + kGbFrameCycles);
  sync_apu();
  return result;
}

// Rebuilds the sound since `origin` so that it takes exactly `length` cycles. `before` must be the
// sound unit as it stood at `origin`, and the log must be in cycle order, or the steps between
// writes would turn negative.
void GbSoundHost::refit(const GbApu& before, const std::vector<ApuWrite>& log, std::uint64_t origin,
                        std::int64_t length) {
  // Restoring `before` and replaying the log both overwrite the gains, so the current ones are set
  // aside and put back at the end.
  const auto gains = apu.channel_gain;
  const std::uint8_t mask = apu.effect_mask;
  const auto span = static_cast<std::int64_t>(cpu.cycles - origin);
  apu = before;
  std::int64_t position = 0;
  for (const ApuWrite& record : log) {
    const auto offset = static_cast<std::int64_t>(record.cycle - origin);
    // Positions are squeezed but never stretched: with a span of 60,000 and a length of 55,574, a
    // write at 30,000 lands at 27,787. A length of 0 puts all writes at position 0.
    const std::int64_t at = span > length ? offset * length / span : offset;
    apu.run(at - position);
    position = at;
    apu.channel_gain = record.gains;
    apu.effect_mask = record.effect_mask;
    apu.write(record.address, record.value);
  }
  if (length > position) apu.run(length - position);
  apu.channel_gain = gains;
  apu.effect_mask = mask;
  // The routine's whole span counts as sounded, even if it was squeezed; otherwise the next
  // `sync_apu` would play the excess again.
  sound_clock_ = cpu.cycles;
}

bool GbSoundHost::timed_call(std::uint16_t address, std::int32_t cycles) {
  const std::uint64_t start = cpu.cycles;
  const GbApu before = apu;
  std::vector<ApuWrite> log;
  // `log_` points at a local vector, so it must be cleared before this function returns.
  log_ = &log;
  select_bank();
  const bool result = cpu.call(address, kCallBudget);
  sync_apu();  // the live unit's own run over the routine is thrown away by the refit
  log_ = nullptr;
  refit(before, log, start, cycles);
  return result;
}

std::uint8_t GbSoundHost::lock_speed(std::int32_t ticks) {
  // -1 means that no speed has been saved yet. Later frames keep the saved value, which
  // `restore_speed` replaces when the song changes its tempo.
  if (saved_speed_ == -1) saved_speed_ = read(driver.speed_addr);
  const auto value = static_cast<std::uint8_t>((driver.speed_per_tick * ticks) & 0xFF);
  // Clearing the phase keeps a remainder from the previous frame from shifting this frame's ticks.
  write(driver.speed_phase_addr, 0);
  write(driver.speed_addr, value);
  return value;
}

void GbSoundHost::restore_speed(std::uint8_t locked) {
  const std::uint8_t now = read(driver.speed_addr);
  if (now == locked) {
    write(driver.speed_addr, static_cast<std::uint8_t>(saved_speed_));
  } else {
    saved_speed_ = now;  // the song set a speed of its own during the frame: keep it
    write(driver.speed_addr, now);
  }
}

// Puts the host's `loop_tick` on the driver's tick address for one run, then restores the caller's
// hook. With no loop length set, the caller's hook stays in place untouched.
template <class Run>
bool GbSoundHost::with_tick_hook(Run run) {
  std::function<void()> kept = cpu.on_watch;
  const std::uint16_t kept_pc = cpu.watch_pc;
  if (loop_length_ > 0) {
    // The processor has a single watch address, so the caller's hook can be passed on only if it
    // watches the same one.
    const bool chain = kept && kept_pc == driver.tick_pc;
    cpu.watch_pc = driver.tick_pc;
    cpu.on_watch = [this, chain, &kept] {
      loop_tick();
      if (chain) kept();
    };
  }
  const bool result = run();
  cpu.on_watch = std::move(kept);
  cpu.watch_pc = kept_pc;
  return result;
}

bool GbSoundHost::frame_locked(std::int32_t ticks, double cycles) {
  const std::uint8_t locked = lock_speed(ticks);
  const std::uint64_t start = cpu.cycles;
  const std::uint64_t s0 = sound_clock_;
  const GbApu before = apu;
  std::vector<ApuWrite> log;
  log_ = &log;
  select_bank();
  const bool result = with_tick_hook([&] { return cpu.call(driver.play_pc, kCallBudget); });
  log_ = nullptr;
  restore_speed(locked);

  const std::uint64_t n = whole_cycles(fraction_, cycles);
  if (s0 + n < cpu.cycles) {
    // The routine ran longer than the frame: its sound is squeezed into the frame.
    refit(before, log, s0, static_cast<std::int64_t>(n));
  } else {
    // The routine fitted, so the clock moves to the frame's end and the sound unit plays out the
    // rest: a 20,000-cycle routine in a frame of 55,574 leaves 35,574.
    cpu.cycles = start + n;
    sync_apu();
  }
  return result;
}

// Runs the music at the caller's tempo and the effects at the Game Boy's own frame rate. The music
// routine runs once, with its effect and jingle calls blanked, while the effect routine runs
// whenever `effect_clock_` completes a Game Boy frame.
bool GbSoundHost::frame_dual(std::int32_t ticks, double cycles) {
  if (driver.effect_pc == 0) return frame_locked(ticks, cycles);
  auto n = static_cast<std::int64_t>(whole_cycles(fraction_, cycles));
  // Under one whole cycle no routine runs; the length is still carried over in `fraction_`.
  if (n < 1) return true;

  bool result = true;
  bool first = true;
  while (n > 0) {
    // Each chunk stops where the next effect run is due. With the clock at 60,000 and 55,574
    // cycles to fill, the first chunk is 10,224; the effects then run, and 45,350 cycles follow.
    const std::int64_t chunk =
        std::min<std::int64_t>(n, kGbFrameCycles - static_cast<std::int64_t>(effect_clock_));
    calls_blanked_ = true;
    // Read again for each chunk, since the effect routine may have taken or released the channel
    // in between.
    pulse_owned_ = owner_bit(driver.pulse_owner_addr);
    shadow_mode_ = true;
    if (first) {
      const std::uint8_t locked = lock_speed(ticks);
      result = with_tick_hook(
                   [&] { return timed_call(driver.play_pc, static_cast<std::int32_t>(chunk)); }) &&
               result;
      restore_speed(locked);
      first = false;
    } else {
      // The music has already run, so the sound unit simply plays on; the processor's clock stands
      // still.
      apu.run(chunk);
    }
    calls_blanked_ = false;
    shadow_mode_ = false;

    effect_clock_ += static_cast<double>(chunk);
    if (effect_clock_ >= kGbFrameCycles) {
      effect_clock_ -= kGbFrameCycles;
      // A length of 0 applies the effect's writes without adding sound time, so the chunks still
      // add up to the frame. The call stands before `&&` so that an earlier failure does not skip
      // it.
      result = timed_call(driver.effect_pc, 0) && result;
      ++effect_frames_;
    }
    n -= chunk;
  }
  pulse_owned_ = false;
  return result;
}

std::vector<std::uint8_t> GbSoundHost::driver_state() const {
  std::vector<std::uint8_t> state;
  for (const GbSoundDriver::Range& range : driver.state_ranges) {
    // The 32-bit counter lets a range end at 0x10000, where a 16-bit one would wrap and never
    // finish.
    for (std::uint32_t a = range.first; a < range.end; ++a) {
      state.push_back(ram_byte(static_cast<std::uint16_t>(a)));
    }
  }
  return state;
}

std::uint8_t GbSoundHost::effect_owners() const {
  // The bits match the channel numbers, bit 0 for pulse channel 1 and bit 3 for noise, as
  // `update_gains` expects.
  return static_cast<std::uint8_t>((owner_bit(driver.pulse_owner_addr) ? 0x01 : 0) |
                                   (owner_bit(driver.noise_owner_addr) ? 0x08 : 0));
}

void GbSoundHost::gains(float music, float effects, std::uint8_t mutes,
                        const std::array<float, 3>& channel_gains) {
  // The settings are kept because `update_gains` also runs whenever an owner byte is written, and
  // must then work out the mix again.
  music_gain_ = music;
  effect_gain_ = effects;
  mute_mask_ = mutes;
  channel_gains_ = channel_gains;
  update_gains();
}

void GbSoundHost::update_gains() {
  const std::uint8_t owners = effect_owners();
  apu.effect_mask = owners;
  const auto music = [&](int c) {
    return (mute_mask_ >> c) & 1 ? 0.0f : music_gain_ * channel_gains_[static_cast<std::size_t>(c)];
  };
  // An effect that owns the channel uses the effect gain alone, so the music's mutes and
  // per-channel gains do not silence it.
  apu.channel_gain[0] = (owners & 0x01) != 0 ? effect_gain_ : music(0);
  apu.channel_gain[1] = music(1);
  apu.channel_gain[2] = music(2);
  // The music's own noise channel is never heard.
  apu.channel_gain[3] = (owners & 0x08) != 0 ? effect_gain_ : 0.0f;
}

}  // namespace tamrok::emu
