// One number for everything the handheld does with a set of cartridges: the check that a change
// made only for speed changes nothing a program, the host or a tool can tell apart. Each
// cartridge runs in four set-ups:
//   plain     keys only, `run_frame`
//   colour    colour mode, battery RAM, natives bound over the ROM (most decline, the reset
//             entry runs)
//   stepwise  the sound unit at every step, a step callback hashing the registers, `run_ticks`
//             in uneven stretches
//   traced    a bus trace hashing every access
// and after every frame the raster hash, the sound samples, cycles, line, registers, RAM and
// ports go into the digest. Printed per cartridge and set-up, then in total; compare the output
// before and after a change:
//   emu_digest <frames> <cartridge.wsc>...
// For counting host instructions per emulated instruction (valgrind --tool=callgrind), one
// cartridge in colour mode (or `mono`), frame by frame as the shell runs it, or (`count`) step
// by step, printing the number of instructions and interrupt entries it ran:
//   emu_digest profile <frames> <cartridge.wsc> [count] [mono]

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "emu/wsc/wsc.h"
#include "support/natives_everywhere.h"

namespace {

using tamrok::emu::Wsc;

struct Fnv {
  std::uint64_t value = 0xCBF29CE484222325ull;
  void byte(std::uint8_t b) {
    value ^= b;
    value *= 0x100000001B3ull;
  }
  void bytes(const void* data, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < size; ++i) byte(p[i]);
  }
  template <typename T>
  void add(const T& v) {
    bytes(&v, sizeof v);
  }
};

enum Setup { kPlain, kColour, kStepwise, kTraced, kSetups };
const char* const kSetupNames[kSetups] = {"plain", "colour", "stepwise", "traced"};

std::uint64_t run(const std::vector<std::uint8_t>& rom, Setup setup, int frames) {
  Wsc wsc(rom, setup == kColour ? 0x8000 : 0);
  Fnv steps;
  Fnv bus;
  if (setup == kColour) {
    wsc.out8(0x60, static_cast<std::uint8_t>(wsc.ports[0x60] | 0x80));
    tamrok::test::bind_natives_everywhere(wsc);
  }
  if (setup == kStepwise) {
    wsc.sound_every_step = true;
    wsc.step_callback = [&steps](Wsc& m) { steps.add(m.cpu.registers()); };
  }
  if (setup == kTraced) {
    wsc.bus_trace = [&bus](char kind, std::uint32_t address) {
      bus.add(kind);
      bus.add(address);
    };
  }
  Fnv digest;
  std::uint64_t stretch = 1;
  for (int frame = 1; frame <= frames; ++frame) {
    wsc.keys = static_cast<std::uint16_t>(frame % 4 < 2 ? Wsc::kKeyStart << (frame / 4 % 11) : 0);
    if (setup == kStepwise) {
      stretch = stretch * 7 % 1009 + 100;
      wsc.run_ticks([] { return false; }, stretch);
      wsc.run_frame();
    } else {
      wsc.run_frame();
    }
    wsc.catch_up_sound();
    digest.add(wsc.raster_hash());
    const std::vector<std::int16_t> samples = wsc.apu.take();
    digest.bytes(samples.data(), samples.size() * sizeof samples[0]);
    digest.add(wsc.cpu.cycles);
    digest.add(wsc.line);
    digest.add(wsc.line_cycles);
    digest.add(wsc.cpu.registers());
    digest.add(wsc.cpu.halted);
    digest.bytes(wsc.ram.data(), wsc.ram.size());
    digest.bytes(wsc.ports.data(), wsc.ports.size());
    digest.bytes(wsc.sram.data(), wsc.sram.size());
    digest.add(steps.value);
    digest.add(bus.value);
  }
  return digest.value;
}

}  // namespace

int profile(int frames, const std::vector<std::uint8_t>& rom, bool count, bool mono) {
  Wsc wsc(rom, 0);
  if (!mono) wsc.out8(0x60, static_cast<std::uint8_t>(wsc.ports[0x60] | 0x80));
  std::uint64_t steps = 0;
  if (count) wsc.step_callback = [&steps](Wsc&) { ++steps; };
  for (int frame = 0; frame < frames; ++frame) wsc.run_frame();
  if (count) std::printf("%llu steps\n", static_cast<unsigned long long>(steps));
  return 0;
}

// The whole file in one read: a profile counts the host's instructions, and reading a 128 KiB
// image byte by byte through a stream iterator cost as many as a few hundred thousand emulated
// instructions.
std::vector<std::uint8_t> load(const char* path) {
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) return {};
  const std::streamoff size = file.tellg();
  if (size <= 0) return {};
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  file.seekg(0);
  if (!file.read(reinterpret_cast<char*>(bytes.data()), size)) return {};
  return bytes;
}

// The machine takes a ROM of a power-of-two size from 64 KiB up (its bank arithmetic masks
// offsets with size - 1). Other files in the cartridges folder (the stand-in ROMs the routine
// rig lays out itself) would be read past their end, and their digest would vary from run to
// run, so they are left out, and said so.
bool machine_image(const std::vector<std::uint8_t>& rom) {
  return rom.size() >= 0x10000 && (rom.size() & (rom.size() - 1)) == 0;
}

int main(int argc, char** argv) {
  if (argc >= 4 && std::string(argv[1]) == "profile") {
    const std::vector<std::uint8_t> rom = load(argv[3]);
    if (!machine_image(rom)) {
      std::fprintf(stderr, "%s: not a cartridge image of a power-of-two size\n", argv[3]);
      return 1;
    }
    bool count = false;
    bool mono = false;
    for (int i = 4; i < argc; ++i) {
      count = count || std::string(argv[i]) == "count";
      mono = mono || std::string(argv[i]) == "mono";
    }
    return profile(std::atoi(argv[2]), rom, count, mono);
  }
  if (argc < 3) {
    std::fprintf(stderr, "usage: emu_digest <frames> <cartridge.wsc>...\n");
    return 2;
  }
  const int frames = std::atoi(argv[1]);
  Fnv total;
  for (int i = 2; i < argc; ++i) {
    const std::vector<std::uint8_t> rom = load(argv[i]);
    if (rom.empty()) {
      std::fprintf(stderr, "%s: cannot read\n", argv[i]);
      return 1;
    }
    if (!machine_image(rom)) {
      std::printf("skipped (%zu bytes: not a power-of-two image) %s\n", rom.size(), argv[i]);
      continue;
    }
    for (int setup = 0; setup < kSetups; ++setup) {
      const std::uint64_t value = run(rom, static_cast<Setup>(setup), frames);
      total.add(value);
      std::printf("%016llx %-8s %s\n", static_cast<unsigned long long>(value), kSetupNames[setup],
                  argv[i]);
    }
  }
  std::printf("%016llx total\n", static_cast<unsigned long long>(total.value));
  return 0;
}
