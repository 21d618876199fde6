#pragma once

// Runs the Game Boy edition's own sound driver on the Game Boy processor and feeds its register
// writes to the Game Boy sound unit. The host is the processor's whole memory: the program's ROM
// with a bank switch, three 8 KiB RAMs, the I/O page and high RAM.
//
// Around the bare calling of the driver's play routine it adds what the music player needs to
// follow the handheld game: frames of any length in cycles whose sound is fitted to that length,
// a tempo set per frame in driver ticks, host loops at a chosen tick, an effect routine kept at
// the Game Boy's 59.73 Hz while the music follows the host's frames, jingles that suspend the
// music and resume it where it would have been, and per-channel gains.
//
// The driver lives in the user's cartridge data; the host relies on nothing of it beyond the
// addresses of `GbSoundDriver` and the fixed addresses named in gb_sound_host_loops.cpp.
//
// Files: gb_sound_host.cpp (memory map, calls and frames), gb_sound_host_loops.cpp (host loops,
// jingles, stopping music and cancelling effects).

#include <array>
#include <cstdint>
#include <vector>

#include "emu/gb/gb_apu.h"
#include "emu/gb/gb_bus.h"
#include "emu/gb/gb_cpu.h"

namespace tamrok::emu {

// Where the host finds the driver's routines and state (Game Boy addresses).
struct GbSoundDriver {
  struct Range {
    std::uint16_t first = 0;
    std::uint16_t end = 0;  // one past the last byte
  };
  std::uint8_t bank = 7;
  std::uint16_t init_pc = 0x4000;
  std::uint16_t play_pc = 0x4003;
  std::uint16_t music_request_addr = 0xFFE0;
  std::uint16_t tick_pc = 0x404B;
  std::uint16_t speed_addr = 0xFFEA;
  std::uint16_t speed_phase_addr = 0xCEC2;
  std::int32_t speed_per_tick = 60;
  std::uint16_t effect_call_pc = 0x404D;
  std::uint16_t effect_pc = 0x6AA8;
  std::uint16_t jingle_call_pc = 0x4034;
  std::uint16_t jingle_pc = 0x6A44;
  std::uint16_t effect_request_addr = 0xFFE4;
  std::uint16_t pulse_owner_addr = 0xCE00;
  std::uint16_t noise_owner_addr = 0xCEC7;
  std::uint16_t pulse_write_pc = 0x43E2;
  std::uint16_t shadow_addr = 0xCE18;
  std::uint16_t silence_addr = 0x6C57;
  std::vector<Range> state_ranges = {{0xCE00, 0xCE60}, {0xFFE0, 0xFFE2}, {0xFFEA, 0xFFEB}};
};

// The descriptor of the Game Boy edition's driver.
GbSoundDriver velk1_sound_driver();

class GbSoundHost : public GbBus {
 public:
  // A sound-register write as the processor made it, with the unit's gains at that moment.
  struct ApuWrite {
    std::uint64_t cycle = 0;
    std::uint16_t address = 0;
    std::uint8_t value = 0;
    std::array<float, GbApu::kChannels> gains{};
    std::uint8_t effect_mask = 0;
  };

  static constexpr std::int32_t kGbFrameCycles = 70224;
  static constexpr std::uint64_t kCallBudget = 10'000'000;

  GbSoundHost(std::vector<std::uint8_t> rom, GbSoundDriver driver);
  ~GbSoundHost() override = default;
  GbSoundHost(const GbSoundHost&) = delete;
  GbSoundHost& operator=(const GbSoundHost&) = delete;

  std::uint8_t read(std::uint16_t address) override;
  void write(std::uint16_t address, std::uint8_t value) override;

  bool init();
  // One Game Boy video frame at the driver's own tempo.
  bool frame();
  // One host frame of `cycles` cycles that advances the music by `ticks` driver ticks.
  bool frame_locked(std::int32_t ticks, double cycles);
  // As `frame_locked`, with the effect routine run every 70,224 cycles of sound time.
  bool frame_dual(std::int32_t ticks, double cycles);
  // Runs a driver routine and fits its sound into exactly `cycles` cycles.
  bool timed_call(std::uint16_t address, std::int32_t cycles);

  // Host loops, jingles and effect control (gb_sound_host_loops.cpp).
  void set_tick_loop(std::int32_t loop_tick, std::int32_t loop_length);
  void loop_tick();
  bool begin_jingle(std::uint8_t id);
  bool end_jingle();
  bool saved_music_ticks(std::int32_t ticks);
  void stop_music();
  void cancel_effects();

  std::vector<std::uint8_t> driver_state() const;
  std::uint8_t effect_owners() const;
  void gains(float music, float effects, std::uint8_t mutes,
             const std::array<float, 3>& channel_gains);
  void update_gains();
  void sync_apu();

  GbCpu cpu;
  GbApu apu;

  const std::array<std::int32_t, GbApu::kChannels>& trigger_counts() const { return triggers_; }
  std::int32_t rom_bank() const { return rom_bank_; }
  std::uint64_t sound_clock() const { return sound_clock_; }
  double cycle_fraction() const { return fraction_; }
  std::int32_t saved_speed() const { return saved_speed_; }
  double effect_clock() const { return effect_clock_; }
  std::uint64_t effect_frames() const { return effect_frames_; }
  std::int32_t tick_count() const { return tick_count_; }
  std::int32_t loop_length() const { return loop_length_; }
  const std::vector<std::uint8_t>& loop_state() const { return loop_state_; }
  bool calls_blanked() const { return calls_blanked_; }
  bool shadow_mode() const { return shadow_mode_; }

 private:
  std::array<std::int32_t, GbApu::kChannels> triggers_{};
  std::vector<std::uint8_t> rom_;

 public:
  GbSoundDriver driver;

 private:
  struct LoopFields {
    std::int32_t tick = 0;
    std::int32_t length = 0;
    std::int32_t count = 0;
    std::vector<std::uint8_t> state;
  };

  std::uint8_t& ram_at(std::uint16_t address);
  std::uint8_t ram_byte(std::uint16_t address) const;
  bool owner_bit(std::uint16_t address) const;
  void select_bank() { write(0x2000, driver.bank); }
  void write_apu(std::uint16_t address, std::uint8_t value);
  bool blanked(std::uint16_t address) const;
  // The speed byte of a tick-locked call: the driver's own is kept aside first.
  std::uint8_t lock_speed(std::int32_t ticks);
  void restore_speed(std::uint8_t locked);
  // Runs the per-frame routine with `loop_tick` at every tick while a host loop is set.
  template <class Run>
  bool with_tick_hook(Run run);
  // Replaces the unit by `before` and replays `log` so that the sound since `origin` spans
  // exactly `length` cycles, squeezed proportionally when the CPU ran longer; the unit's gains
  // stay as they are now and the sound clock joins the CPU's.
  void refit(const GbApu& before, const std::vector<ApuWrite>& log, std::uint64_t origin,
             std::int64_t length);
  bool run_jingle_routine();
  LoopFields loop_fields() const;
  void set_loop_fields(LoopFields fields);

  std::array<std::uint8_t, 0x2000> work_ram_{};
  std::array<std::uint8_t, 0x2000> cart_ram_{};
  std::array<std::uint8_t, 0x2000> video_ram_{};
  std::array<std::uint8_t, 0x80> high_ram_{};
  std::array<std::uint8_t, 0x80> io_{};
  std::int32_t rom_bank_ = 1;
  std::uint64_t sound_clock_ = 0;
  double fraction_ = 0.0;
  std::int32_t saved_speed_ = -1;
  std::vector<ApuWrite>* log_ = nullptr;
  std::int32_t loop_tick_ = 0;
  std::int32_t loop_length_ = 0;
  std::int32_t tick_count_ = 0;
  std::vector<std::uint8_t> loop_state_;
  LoopFields saved_loop_;
  std::array<std::uint8_t, 16> saved_wave_{};
  double effect_clock_ = 0.0;
  std::uint64_t effect_frames_ = 0;
  bool calls_blanked_ = false;
  bool shadow_mode_ = false;
  bool pulse_owned_ = false;
  std::uint8_t mute_mask_ = 0;
  float music_gain_ = 1.0f;
  float effect_gain_ = 1.0f;
  std::array<float, 3> channel_gains_{1.0f, 1.0f, 1.0f};
};

}  // namespace tamrok::emu
