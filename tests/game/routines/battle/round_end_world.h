#pragma once

// What the tests of the end of a round and of a victory share: the battle world with the engine's
// rows installed, and a random table scripted draw by draw.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "game/routines/battle/battle_world.h"

namespace tamrok::test::round_end {

namespace w = battle_world;

// The byte of the random table that makes `random_range`(low, high) return `value`.
inline std::uint8_t raw_for(int low, int high, int value) {
  for (int r = 0; r < 256; ++r) {
    if (low + (((high - low) & 0xFF) * r + 128) / 256 == value) return static_cast<std::uint8_t>(r);
  }
  ADD_FAILURE() << "no byte draws " << value << " from " << low << "-" << high;
  return 0;
}

struct Draw {
  int low, high, value;
};

// A random table whose first bytes give `draws` in order, the rest `filler`.
inline std::vector<std::uint8_t> random_bytes(const std::vector<Draw>& draws,
                                              std::uint8_t filler = 0x80) {
  std::vector<std::uint8_t> table(256, filler);
  for (std::size_t i = 0; i < draws.size(); ++i) {
    table[i] = raw_for(draws[i].low, draws[i].high, draws[i].value);
  }
  return table;
}

// Draws start at table entry 0: the counter one before it, no VBlank counted.
inline void first_draw_at_zero(emu::Wsc& wsc) {
  wsc.ram[0xC80A] = 0xFF;
  wsc.ram[0xC80B] = 0xFF;
  wsc.ram[0xC80C] = 0;
  wsc.ram[0xC80D] = 0;
}

inline int draws_made(const emu::Wsc& wsc) {
  return static_cast<std::uint16_t>(w::ram16(wsc, 0xC80A) + 1);
}

// The engine's rows of the end of a round and of a victory, with the knock-out check they call.
inline std::vector<game::Routine> engine_rows() {
  std::vector<game::Routine> rows;
  for (const std::uint32_t address :
       {0x360CB7, 0x360CE2, 0x3638A6, 0x3638F5, 0x36392C, 0x363963, 0x3639D2,
        0x363B61, 0x364DCE, 0x364E40, 0x36A907, 0x36BD14, 0x36BDB4, 0x36BE54,
        0x36BEF4, 0x36BF94, 0x36C034, 0x36C0CF, 0x36C1AD, 0x36C24C}) {
    rows.push_back(w::row_at(address));
  }
  return rows;
}

// A world shared by the cases of a test: each case starts from the RAM the world started with
// and its own random table, written into the machine's copy of the cartridge.
class SharedWorld {
 public:
  explicit SharedWorld(const w::Cartridge& cartridge)
      : world(cartridge, engine_rows()), fresh_(world.wsc().ram.begin(), world.wsc().ram.end()) {}

  w::World& next(const std::vector<Draw>& draws = {}, std::uint8_t filler = 0x80) {
    emu::Wsc& wsc = world.wsc();
    std::copy(fresh_.begin(), fresh_.end(), wsc.ram.begin());
    const std::vector<std::uint8_t> table = random_bytes(draws, filler);
    std::copy(table.begin(), table.end(), wsc.rom.begin() + w::kRandomTable);
    return world;
  }

  w::World world;

 private:
  std::vector<std::uint8_t> fresh_;
};

}  // namespace tamrok::test::round_end
