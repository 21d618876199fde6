/*
 * Copies a machine's RAM with its frame number, compares two such copies byte by byte, and words
 * the differences for a test report.
 */
#include "game/rig/ram_snapshot.h"

#include <cstdio>

namespace tamrok::test {

RamSnapshot RamSnapshot::of(const emu::Wsc& wsc) {
  RamSnapshot snapshot;
  snapshot.bytes = wsc.ram;
  snapshot.frame = wsc.frame_counter;
  return snapshot;
}

std::vector<RamChange> diff_ram(const RamSnapshot& before, const RamSnapshot& after) {
  // Both ends are inclusive, so this covers all 65536 bytes.
  return diff_ram(before, after, 0x0000, 0xFFFF);
}

std::vector<RamChange> diff_ram(const RamSnapshot& before, const RamSnapshot& after,
                                std::uint16_t first, std::uint16_t last) {
  std::vector<RamChange> changes;
  // The counter is wider than an address: at 16 bits it would wrap from 0xFFFF to 0 and never pass
  // `last`.
  for (std::uint32_t address = first; address <= last; ++address) {
    if (before.bytes[address] != after.bytes[address]) {
      changes.push_back(
          {static_cast<std::uint16_t>(address), before.bytes[address], after.bytes[address]});
    }
  }
  return changes;
}

std::string describe(const std::vector<RamChange>& changes, std::size_t limit) {
  if (changes.empty()) return "no RAM changes";
  std::string text;
  char line[48];
  for (std::size_t i = 0; i < changes.size() && i < limit; ++i) {
    std::snprintf(line, sizeof line, "%sRAM 0x%04X: 0x%02X -> 0x%02X", i == 0 ? "" : ", ",
                  changes[i].address, changes[i].before, changes[i].after);
    text += line;
  }
  // With 18 changes and a limit of 16, this adds ", and 2 more".
  if (changes.size() > limit) text += ", and " + std::to_string(changes.size() - limit) + " more";
  return text;
}

}  // namespace tamrok::test
