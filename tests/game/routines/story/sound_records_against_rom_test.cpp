// The frame tick's per-record routines against their stand-ins (the game's own code with
// TAMROK_TEST_ROM): the vibrato, the channel volume with its envelope, the tied note's envelope
// volume, the note's end mark and the pending tempo change, on tables whose entries all differ,
// at the edges of their tests and from random driver states.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/rig/random_states.h"
#include "game/rig/registered_rows.h"
#include "game/routines/story/sound_image.h"
#include "support/cartridge_image.h"

namespace tamrok::test {
namespace {

constexpr std::uint32_t kMarkNoteEnded = 0x3DC41A;
constexpr std::uint32_t kApplyPending = 0x3DC42F;
constexpr std::uint32_t kChannelVolume = 0x3DC466;
constexpr std::uint32_t kTiedVolume = 0x3DC55A;
constexpr std::uint32_t kVibrato = 0x3DC5AC;

// The descriptions of these five give their registers and RAM but no FLAGS, and the driver's
// tick reads none after them: the arithmetic flags are theirs to leave.
constexpr std::uint16_t kArithmeticFlags = 0x08D5;

const std::vector<std::uint8_t>& varied_rom() {
  static const std::vector<std::uint8_t> rom = [] {
    sound::SoundImage s(load_cartridge("story_rig"));
    s.varied_tables();
    return s.image().bytes();
  }();
  return rom;
}

// One record's view of the driver: record `k` at DS:SI, on channel `channel`, the tick's bytes.
struct Driver {
  int k = 4;
  std::uint8_t channel = 0;
  std::uint8_t busy = 0;        // byte 0x0600
  std::uint8_t frame = 0x23;    // byte 0x0604, the vibrato phase
  std::uint8_t voice = 0;       // byte 0x060F
  std::uint8_t setting = 0x30;  // the channel byte's vibrato setting (high nibble)
  std::uint8_t vib_count = 0;   // +20
  std::uint16_t frequency = 0x0640;
  std::uint8_t env_table = 0x20, env_length = 8, env_pos = 3, volume = 0x0A;
  std::uint8_t track_limit = 0xC7, level = 0x5A;
  std::uint8_t dh = 0;
};

void put_driver(emu::Wsc& wsc, const Driver& d) {
  const std::uint16_t r = sound::record(d.k);
  wsc.cpu.ds = 0;
  wsc.cpu.si = r;
  wsc.cpu.ax = 0x1357;
  wsc.cpu.bx = 0x2468;
  wsc.cpu.cx = 0x369C;
  wsc.cpu.dx = static_cast<std::uint16_t>(d.dh << 8 | 0x42);
  wsc.ram[0x0600] = d.busy;
  wsc.ram[0x0602] = d.channel;
  wsc.ram[0x0603] = static_cast<std::uint8_t>(0x11 << d.channel);
  wsc.ram[0x0604] = d.frame;
  wsc.ram[0x0605] = static_cast<std::uint8_t>(d.k);
  wsc.ram[0x060F] = d.voice;
  wsc.ram[r + 2] = static_cast<std::uint8_t>(d.setting | d.channel);
  wsc.ram[r + 8] = d.volume;
  wsc.ram[r + 13] = d.env_table;
  wsc.ram[r + 14] = d.env_length;
  wsc.ram[r + 15] = d.env_pos;
  wsc.ram[r + 16] = static_cast<std::uint8_t>(d.frequency);
  wsc.ram[r + 17] = static_cast<std::uint8_t>(d.frequency >> 8);
  wsc.ram[r + 18] = 0x99;
  wsc.ram[r + 20] = d.vib_count;
  wsc.ram[r + 21] = d.track_limit;
  wsc.ram[r + 40] = d.level;
}

DiffCase record_case(std::uint32_t address, const Driver& d) {
  DiffCase c = registered_case(address);
  c.rom = case_cartridge(varied_rom());
  c.undefined_flags = kArithmeticFlags;
  c.setup = [d](emu::Wsc& wsc) { put_driver(wsc, d); };
  return c;
}

// Every test's edges: the channel busy or free, the countdowns at 0 and 1, the settings at 0, 1
// and 15, the phase's low nibble at 0x0F and wrapping, the frequency 0, the envelope at its end
// (p = n), one before and past it, lengths 1 and 255, channel 1 with and without the voice.
TEST(SoundRecordsAgainstRom, EdgesOfEveryTest) {
  struct Case {
    const char* what;
    Driver d;
  };
  const auto with = [](auto change) {
    Driver d;
    change(d);
    return d;
  };
  const Case cases[] = {
      {"plain", Driver{}},
      {"busy channel", with([](Driver& d) { d.busy = 0x01; })},
      {"another channel busy", with([](Driver& d) { d.busy = 0x02; })},
      {"vibrato countdown 1", with([](Driver& d) { d.vib_count = 1; })},
      {"vibrato setting 0", with([](Driver& d) { d.setting = 0x00; })},
      {"vibrato setting 1", with([](Driver& d) { d.setting = 0x10; })},
      {"vibrato setting 15", with([](Driver& d) { d.setting = 0xF0; })},
      {"phase 0x0F", with([](Driver& d) { d.frame = 0x1F; })},
      {"phase 0x10", with([](Driver& d) { d.frame = 0x10; })},
      {"channel 3", with([](Driver& d) {
         d.channel = 3;
         d.k = 7;
       })},
      {"frequency 0", with([](Driver& d) { d.frequency = 0; })},
      {"frequency 0xFFFF", with([](Driver& d) { d.frequency = 0xFFFF; })},
      {"envelope at its end", with([](Driver& d) { d.env_pos = 8; })},
      {"envelope one before its end", with([](Driver& d) { d.env_pos = 7; })},
      {"envelope past its end", with([](Driver& d) { d.env_pos = 9; })},
      {"envelope length 1", with([](Driver& d) {
         d.env_length = 1;
         d.env_pos = 1;
       })},
      {"envelope length 255", with([](Driver& d) {
         d.env_length = 255;
         d.env_pos = 254;
       })},
      {"no envelope length", with([](Driver& d) { d.env_length = 0; })},
      {"no envelope table", with([](Driver& d) { d.env_table = 0; })},
      {"DH left over", with([](Driver& d) { d.dh = 0x0B; })},
      {"channel 1 speaking", with([](Driver& d) {
         d.channel = 1;
         d.voice = 1;
       })},
      {"channel 1 silent voice", with([](Driver& d) { d.channel = 1; })},
      {"channel 2 with the voice", with([](Driver& d) {
         d.channel = 2;
         d.voice = 1;
       })},
      {"level above the limit", with([](Driver& d) {
         d.level = 0xFF;
         d.track_limit = 0x31;
       })},
      {"limit at the level", with([](Driver& d) {
         d.level = 0x77;
         d.track_limit = 0x77;
       })},
      {"record 0", with([](Driver& d) { d.k = 0; })},
  };
  for (const std::uint32_t address : {kVibrato, kChannelVolume, kTiedVolume, kMarkNoteEnded}) {
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(k.what));
      TAMROK_EXPECT_SAME_AS_ROM(record_case(address, k.d));
    }
  }
}

// The note's end at record indices 7 and 8 (the byte's last bit, then none), the pending tempo
// change with masks of one record, the last, several, and none ending.
TEST(SoundRecordsAgainstRom, NoteEndsAndPendingTempo) {
  struct Case {
    const char* what;
    std::uint32_t address;
    std::uint8_t index, mask, nibble, ended;
  };
  const Case cases[] = {
      {"mark, record 7", kMarkNoteEnded, 7, 0, 0, 0x01},
      {"mark, index 8", kMarkNoteEnded, 8, 0, 0, 0x01},
      {"mark, index 9", kMarkNoteEnded, 9, 0, 0, 0x00},
      {"apply, none ended", kApplyPending, 0, 0x30, 0x05, 0x0C},
      {"apply, record 0", kApplyPending, 0, 0x01, 0x0A, 0x01},
      {"apply, record 7", kApplyPending, 0, 0x80, 0xF3, 0x80},
      {"apply, several", kApplyPending, 0, 0xA5, 0x0C, 0x04},
      {"apply, no mask", kApplyPending, 0, 0x00, 0x0C, 0xFF},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    DiffCase c = record_case(k.address, Driver{});
    const auto setup = c.setup;
    c.setup = [setup, k](emu::Wsc& wsc) {
      setup(wsc);
      wsc.ram[0x0605] = k.index;
      wsc.ram[0x0608] = k.mask;
      wsc.ram[0x0609] = k.nibble;
      wsc.ram[0x060A] = k.ended;
      for (int r = 0; r < 8; ++r) {
        wsc.ram[sound::record(r) + 6] = static_cast<std::uint8_t>(0x30 + 0x11 * r);
      }
    };
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// A few hundred driver states: any record, channel and busy bits, vibrato settings and phases,
// envelopes at every position (past their end too), volumes, limits and levels.
TEST(SoundRecordsAgainstRom, RandomDriverStates) {
  const auto draw = [](Draw& d, emu::Wsc& wsc) {
    Driver v;
    v.k = static_cast<int>(d.in(0, 7));
    v.channel = d.byte(0, 3);
    v.busy = d.chance(1, 3) ? d.byte() : 0;
    v.frame = d.byte();
    v.voice = d.chance(1, 3) ? d.byte(1, 0xFF) : 0;
    v.setting = static_cast<std::uint8_t>(d.byte(0, 15) << 4);
    v.vib_count = d.one_of<std::uint8_t>({0, 0, 1, 0xFF});
    v.frequency = d.chance(1, 4) ? 0 : d.word();
    v.env_table = d.chance(1, 4) ? 0 : static_cast<std::uint8_t>(d.byte(1, 15) << 4);
    v.env_length = d.chance(1, 5) ? 0 : d.byte(1, 0xFF);
    v.env_pos = d.chance(1, 2) ? d.byte(0, v.env_length) : d.byte();
    v.volume = d.byte(0, 15);
    v.track_limit = d.byte();
    v.level = d.byte();
    v.dh = d.chance(1, 3) ? d.byte() : 0;
    put_driver(wsc, v);
    d.registers(wsc);
    wsc.cpu.ds = 0;
    wsc.cpu.si = sound::record(v.k);
    wsc.cpu.dx = static_cast<std::uint16_t>(v.dh << 8 | (wsc.cpu.dx & 0xFF));
    wsc.ram[0x0605] = d.one_of<std::uint8_t>({0, 3, 7, 8, 9, 0xFF});
    wsc.ram[0x0608] = d.byte();
    wsc.ram[0x0609] = d.byte();
    wsc.ram[0x060A] = d.byte();
    for (int r = 0; r < 8; ++r) wsc.ram[sound::record(r) + 6] = d.byte();
  };
  for (const std::uint32_t address :
       {kVibrato, kChannelVolume, kTiedVolume, kMarkNoteEnded, kApplyPending}) {
    SCOPED_TRACE(registered_row(address).name);
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(record_case(address, Driver{}), 200, draw);
  }
}

}  // namespace
}  // namespace tamrok::test
