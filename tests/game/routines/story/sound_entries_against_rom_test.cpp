// The sound driver's small entries against their stand-ins (the game's own code with
// TAMROK_TEST_ROM): the fade step at each mode, countdown and arrival edge, the channel's
// silencing, the record's deactivation with record 7's noise, the start-up, the driver's reset,
// the record's clearing, the output's muting and the request brackets; each also from random
// driver states.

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

using game::hooks::Event;

constexpr std::uint32_t kResetPending = 0x3DC400;
constexpr std::uint32_t kRequestEnd = 0x3DC5EA;
constexpr std::uint32_t kRequestBegin = 0x3DC5F5;
constexpr std::uint32_t kInitFadeState = 0x3DC5FE;
constexpr std::uint32_t kInit = 0x3DC60C;
constexpr std::uint32_t kFadeStep = 0x3DCCFE;
constexpr std::uint32_t kSilence = 0x3DCDE3;
constexpr std::uint32_t kGuard = 0x3DCE0D;
constexpr std::uint32_t kDeactivate = 0x3DCE19;
constexpr std::uint32_t kNoiseGate = 0x3DCE3C;
constexpr std::uint32_t kResetState = 0x3DCE73;
constexpr std::uint32_t kClearSlot = 0x3DCEF4;
constexpr std::uint32_t kMute = 0x3DD050;
constexpr std::uint32_t kUnmute = 0x3DD05A;

const std::vector<std::uint8_t>& driver_rom() {
  static const std::vector<std::uint8_t> rom = [] {
    sound::SoundImage s(load_cartridge("story_rig"));
    s.varied_tables();
    return case_cartridge(s.image().bytes());
  }();
  return rom;
}

// The record being processed and the driver's bytes around it; every other byte of the driver's
// RAM and records differs from its neighbours.
struct Driver {
  int k = 5;
  std::uint8_t index = 5;      // byte 0x0605
  std::uint8_t channel = 2;    // byte 0x0602 (0x0603 its mask)
  std::uint8_t busy = 0;       // byte 0x0600
  std::uint8_t voice = 0;      // byte 0x060F
  std::uint8_t active = 0x5A;  // byte 0x0619
  std::uint8_t mode = 1;       // byte 0x0624
  std::uint8_t done = 0x12;    // byte 0x0625
  std::uint8_t song = 0x0F;    // byte 0x060E
  std::uint8_t volume = 9, step = 3, base = 13, target = 4;
  std::uint16_t period = 0x0102, countdown = 1;
  std::uint8_t noise = 1;       // record 7's +11
  std::uint8_t control = 0x4F;  // port 0x90
};

void put_driver(emu::Wsc& wsc, const Driver& d) {
  for (int a = 0x0600; a < 0x07BC; ++a) wsc.ram[a] = static_cast<std::uint8_t>(a * 13 + 7);
  for (int a = 0x0978; a < 0x0980; ++a) wsc.ram[a] = static_cast<std::uint8_t>(a * 5 + 1);
  const std::uint16_t r = sound::record(d.k);
  wsc.ram[0x0600] = d.busy;
  wsc.ram[0x0602] = d.channel;
  wsc.ram[0x0603] = static_cast<std::uint8_t>(0x11 << (d.channel & 3));
  wsc.ram[0x0605] = d.index;
  wsc.ram[0x060E] = d.song;
  wsc.ram[0x060F] = d.voice;
  wsc.ram[0x0619] = d.active;
  wsc.ram[0x0624] = d.mode;
  wsc.ram[0x0625] = d.done;
  wsc.ram[r + 8] = d.volume;
  wsc.ram[r + 34] = d.step;
  wsc.ram[r + 35] = static_cast<std::uint8_t>(d.period);
  wsc.ram[r + 36] = static_cast<std::uint8_t>(d.period >> 8);
  wsc.ram[r + 37] = static_cast<std::uint8_t>(d.countdown);
  wsc.ram[r + 38] = static_cast<std::uint8_t>(d.countdown >> 8);
  wsc.ram[r + 44] = d.base;
  wsc.ram[r + 45] = d.target;
  wsc.ram[sound::record(7) + 11] = d.noise;
  wsc.out8(0x90, d.control);
  wsc.cpu.ds = 0;
  wsc.cpu.si = r;
  wsc.cpu.ax = 0x1357;
  wsc.cpu.bx = r;
  wsc.cpu.cx = 0x369C;
  wsc.cpu.dx = 0x4BDF;
}

DiffCase entry_case(std::uint32_t address, const Driver& d) {
  DiffCase c = registered_case(address);
  c.rom = driver_rom();
  c.setup = [d](emu::Wsc& wsc) { put_driver(wsc, d); };
  if (address == kInit)
    c.hooks = {{HookRecorder::Kind::event, static_cast<int>(Event::sound_driver_init), {0, 0, 0}}};
  return c;
}

// The fade step: records 3 and 4 and 7, modes 0 to 3, the song all arrived, the countdown at 2,
// 1 and 0 (wrapping), a step short of the base, onto it, past it and wrapping past 0xFF, the
// last record arriving (the fade ends), and fading out above, onto and past the target and to 0.
TEST(SoundEntriesAgainstRom, FadeStepAtEachEdge) {
  struct Case {
    const char* what;
    Driver d;
  };
  const auto in = [](auto change) {
    return sound::with<Driver>([change](Driver& d) {
      d.mode = 1;
      change(d);
    });
  };
  const auto out = [](auto change) {
    return sound::with<Driver>([change](Driver& d) {
      d.mode = 2;
      d.done = 0x21;
      change(d);
    });
  };
  const Case cases[] = {
      {"record 3", sound::with<Driver>([](Driver& d) { d.index = 3; })},
      {"record 4", sound::with<Driver>([](Driver& d) {
         d.k = 4;
         d.index = 4;
       })},
      {"record 7", sound::with<Driver>([](Driver& d) {
         d.k = 7;
         d.index = 7;
       })},
      {"mode 0", sound::with<Driver>([](Driver& d) { d.mode = 0; })},
      {"mode 3", sound::with<Driver>([](Driver& d) { d.mode = 3; })},
      {"in: every record arrived", in([](Driver& d) { d.done = 0xF2; })},
      {"in: countdown 2", in([](Driver& d) { d.countdown = 2; })},
      {"in: countdown 0 wraps", in([](Driver& d) { d.countdown = 0; })},
      {"in: one short of the base", in([](Driver& d) { d.volume = 9; })},
      {"in: onto the base", in([](Driver& d) { d.volume = 10; })},
      {"in: past the base", in([](Driver& d) { d.volume = 12; })},
      {"in: past 0xFF", in([](Driver& d) {
         d.volume = 0xFE;
         d.step = 5;
       })},
      {"in: the last record arrives", in([](Driver& d) {
         d.done = 0xD0;
         d.volume = 10;
       })},
      {"in: arriving, another missing", in([](Driver& d) {
         d.done = 0x90;
         d.volume = 10;
       })},
      {"out: every record done", out([](Driver& d) { d.done = 0x0F; })},
      {"out: above the target", out([](Driver& d) { d.volume = 8; })},
      {"out: onto the target", out([](Driver& d) { d.volume = 7; })},
      {"out: past the target", out([](Driver& d) { d.volume = 6; })},
      {"out: the step equal to the volume", out([](Driver& d) {
         d.volume = 3;
         d.target = 0;
       })},
      {"out: the step above the volume", out([](Driver& d) {
         d.volume = 2;
         d.target = 0;
       })},
      {"out: to 0 above a target of 0", out([](Driver& d) {
         d.volume = 2;
         d.target = 1;
       })},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TAMROK_EXPECT_SAME_AS_ROM(entry_case(kFadeStep, k.d));
  }
}

// The channel's shutdown: busy or free on each channel, with and without the voice; the record's
// deactivation at numbers 0, 3, 7, 8 and 11 (record 3 alone restores the noise, whether record 7
// is active and noisy or not); the noise restore itself; the guard on a free channel.
TEST(SoundEntriesAgainstRom, ChannelShutdown) {
  struct Case {
    const char* what;
    std::uint32_t address;
    Driver d;
  };
  const auto channel = [](std::uint8_t c, std::uint8_t busy, std::uint8_t voice) {
    return sound::with<Driver>([=](Driver& d) {
      d.channel = c;
      d.busy = busy;
      d.voice = voice;
    });
  };
  const auto number = [](std::uint8_t n, std::uint8_t active, std::uint8_t noise) {
    return sound::with<Driver>([=](Driver& d) {
      d.index = n;
      d.active = active;
      d.noise = noise;
    });
  };
  const Case cases[] = {
      {"silence channel 0", kSilence, channel(0, 0, 0)},
      {"silence channel 1 speaking", kSilence, channel(1, 0, 1)},
      {"silence channel 3", kSilence, channel(3, 0x77, 0)},
      {"silence a busy channel", kSilence, channel(2, 0x44, 0)},
      {"silence beside a busy one", kSilence, channel(2, 0xBB, 0)},
      {"deactivate 0", kDeactivate, number(0, 0xFF, 1)},
      {"deactivate 3, record 7 noisy", kDeactivate, number(3, 0x88, 1)},
      {"deactivate 3, record 7 quiet", kDeactivate, number(3, 0x88, 0)},
      {"deactivate 3, record 7 idle", kDeactivate, number(3, 0x7F, 1)},
      {"deactivate 7", kDeactivate, number(7, 0x80, 1)},
      {"deactivate 8", kDeactivate, number(8, 0x01, 1)},
      {"deactivate 11", kDeactivate, number(11, 0x88, 1)},
      {"noise, record 7 noisy", kNoiseGate, number(5, 0x80, 1)},
      {"noise, record 7 quiet", kNoiseGate, sound::with<Driver>([](Driver& d) {
         d.active = 0x80;
         d.noise = 0;
         d.control = 0xCF;
       })},
      {"noise, record 7 idle", kNoiseGate, number(5, 0x7F, 1)},
      {"guard, channel free", kGuard, channel(1, 0xDD, 0)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TAMROK_EXPECT_SAME_AS_ROM(entry_case(k.address, k.d));
  }
}

// The guard on a busy channel (a lower record holds it, in either of its mask's bits): it drops
// its caller's return address into AX and returns to the caller's caller.
TEST(SoundEntriesAgainstRom, GuardOnABusyChannel) {
  for (const std::uint8_t busy : {0x02, 0x20, 0xFF}) {
    SCOPED_TRACE(static_cast<int>(busy));
    Driver d;
    d.channel = 1;
    d.busy = busy;
    DiffCase c = entry_case(kGuard, d);
    c.returns_past_caller = true;
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// The entries that set the driver up or bracket a request, with the voice off and on, the
// output muted and back, a record cleared at its place and across the segment's end.
TEST(SoundEntriesAgainstRom, SetUpAndBrackets) {
  struct Case {
    const char* what;
    std::uint32_t address;
    Driver d;
    std::uint16_t bx = 0;  // 0: the record's address
  };
  const Case cases[] = {
      {"start-up", kInit, Driver{}},
      {"start-up speaking", kInit, sound::with<Driver>([](Driver& d) { d.voice = 0x40; })},
      {"reset", kResetState, Driver{}},
      {"clear a record", kClearSlot, Driver{}},
      {"clear across the segment's end", kClearSlot, Driver{}, 0xFFF0},
      {"mute", kMute, Driver{}},
      {"unmute", kUnmute, Driver{}},
      {"request begins", kRequestBegin, Driver{}},
      {"request ends", kRequestEnd, Driver{}},
      {"pending tempo", kInitFadeState, Driver{}},
      {"tempo change taken back", kResetPending, Driver{}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    DiffCase c = entry_case(k.address, k.d);
    if (k.bx != 0) {
      const auto setup = c.setup;
      c.setup = [setup, bx = k.bx](emu::Wsc& wsc) {
        setup(wsc);
        wsc.cpu.bx = bx;
      };
    }
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// A few hundred states of each: any record and number, channel and busy bits, fade mode and
// progress, song mask, volumes, steps, bases, targets and countdowns at and around their edges.
TEST(SoundEntriesAgainstRom, RandomDriverStates) {
  const auto draw = [](Draw& d, emu::Wsc& wsc) {
    Driver v;
    v.k = static_cast<int>(d.in(0, 7));
    v.index = d.one_of<std::uint8_t>({static_cast<std::uint8_t>(v.k), 3, 4, 7});
    v.channel = d.byte(0, 3);
    v.busy = d.chance(1, 2) ? 0 : d.byte();
    v.voice = d.chance(1, 2) ? 0 : d.byte();
    v.active = d.byte();
    v.mode = d.byte(0, 3);
    v.done = d.byte();
    v.song = d.one_of<std::uint8_t>({0x0F, 0x03, d.byte(0, 0x0F)});
    v.volume = d.byte(0, 15);
    v.step = d.one_of<std::uint8_t>({1, 3, 15, d.byte()});
    v.base = d.byte(0, 15);
    v.target = d.byte(0, 15);
    v.period = d.word(0, 4);
    v.countdown = d.one_of<std::uint16_t>({0, 1, 1, 2});
    v.noise = d.chance(1, 2) ? 0 : d.byte();
    v.control = d.byte();
    d.registers(wsc);
    put_driver(wsc, v);
    wsc.cpu.ax = d.word();
    wsc.cpu.cx = d.word();
  };
  for (const std::uint32_t address :
       {kFadeStep, kSilence, kDeactivate, kNoiseGate, kResetState, kInit, kMute, kUnmute,
        kRequestBegin, kRequestEnd, kInitFadeState, kResetPending}) {
    SCOPED_TRACE(registered_row(address).name);
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(entry_case(address, Driver{}), 200, draw);
  }
}

}  // namespace
}  // namespace tamrok::test
