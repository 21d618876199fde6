#pragma once

// Shared set-up of the people tests: the stand-in cartridge with its people lists (map 1: a
// mix; map 2: seventeen people; map 3: nobody), a rig whose party and progress make map 1's
// entries show, and reading a record back.

#include <cstdint>
#include <vector>

#include "emu/wsc.h"
#include "game/routines/field/field_map/field_map_cases.h"

namespace tamrok::test::people {

inline const std::vector<std::uint8_t>& standin_rom() {
  static const std::vector<std::uint8_t> assembled = load_cartridge("field_people_standins");
  return assembled;
}

inline std::uint16_t record(int i) {
  return static_cast<std::uint16_t>(0xD5AE + 20 * i);
}

// Four members, counters 2 = 1 and 3 = 2, treasure bit 9 set and 10 clear, no vehicle parked.
inline void party_and_progress(emu::Wsc& wsc) {
  for (int member = 0; member < 4; ++member) {
    wsc.ram[0xD000 + 31 * member] = 0;
    wsc.ram[0xD005 + 31 * member] = static_cast<std::uint8_t>(10 + member);
  }
  for (unsigned at = 0xD0A6; at < 0xD0AE; ++at) wsc.ram[at] = 0;
  wsc.ram[0xD0A7] = 0x12;
  wsc.ram[0xD0BC] = 0x02;
  for (int vehicle = 0; vehicle < 3; ++vehicle) wsc.ram[0xD0AF + 4 * vehicle] = 0xEE;
}

// Every record's bytes +15 and +19 marked, the rest of the block dirty.
inline void dirty_records(emu::Wsc& wsc) {
  for (unsigned at = 0xD5A1; at < 0xD6EE; ++at) wsc.ram[at] = static_cast<std::uint8_t>(at * 3);
}

// A flat map around the people: attribute 1 everywhere with flag word `word` and byte `byte`.
inline void flat_map(emu::Wsc& wsc, std::uint16_t word, std::uint8_t byte) {
  for (unsigned i = 0; i < 4096; ++i) wsc.sram[0x2100 + i] = 1;
  wsc.ram[0xD53D] = static_cast<std::uint8_t>(word);
  wsc.ram[0xD53E] = static_cast<std::uint8_t>(word >> 8);
  wsc.ram[0xD57C] = byte;
}

struct Rig : field_map::Rig {
  Rig() : field_map::Rig(standin_rom()) { party_and_progress(rig.wsc()); }
  std::vector<std::uint8_t> bytes(std::uint16_t at, int count) const {
    std::vector<std::uint8_t> out;
    for (int i = 0; i < count; ++i) out.push_back(rig.ram8(static_cast<std::uint16_t>(at + i)));
    return out;
  }
};

}  // namespace tamrok::test::people
