#pragma once

// Characters that stand in terrain covering their feet: the game draws only the upper two 8x8
// sprites of their 16x16 picture. The Enhanced level shows the lower half again, half
// transparent over the terrain, so the character looks veiled rather than cut off.

#include <array>
#include <cstdint>
#include <vector>

namespace tamrok::emu {
class Wsc;
}  // namespace tamrok::emu

namespace tamrok::game {

struct VeilCard {
  // Upper left, upper right, lower left, lower right: tile in bits 0-8, palette in 9-11,
  // horizontal flip bit 14, vertical flip bit 15.
  std::array<std::uint32_t, 4> tile_words{};
  std::int32_t sprite = 0;  // the sprite of the upper left tile
  std::int32_t x = 0;       // the upper left sprite's position, signed picture pixels
  std::int32_t y = 0;

  bool operator==(const VeilCard&) const = default;
};

// The characters drawn by their upper two sprites alone, in the order of the character records.
std::vector<VeilCard> veiled_terrain_cards(const emu::Wsc& wsc);

// Mixes the veiled lower halves evenly into `picture` (224x144 words 0x00RRGGBB), except under
// the host UI mask's set bytes. Reads `presented` when given, else `wsc`; needs `wsc`'s
// captured layer set 0.
void blend_terrain_veil(emu::Wsc& wsc, std::vector<std::uint32_t>& picture,
                        const std::uint8_t* mask = nullptr, const emu::Wsc* presented = nullptr);

}  // namespace tamrok::game
