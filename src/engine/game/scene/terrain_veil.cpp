// The terrain veil: finding the characters whose lower half the game leaves out, and mixing that
// half back into the picture over the terrain.

#include "game/scene/terrain_veil.h"

#include "emu/wsc/wsc.h"
#include "game/scene/colour12.h"

namespace tamrok::game {

namespace {

// Finds figures whose upper pair of sprites stands in the sprite snapshot, then rebuilds their
// lower two tiles from RAM and mixes them into the picture. The scan yields plain cards, which the
// blend walks pixel by pixel, taking sprite data from the presented machine when one is given but
// the layer planes from `wsc`. Those planes must be captured first: without them the picture is
// left as it is.
int signed_position(int byte) {
  // Bytes 240-255 become -16 to -1, so a figure partly past the left or top edge keeps its place:
  // 250 gives -6, while 239 stays 239.
  return byte > 239 ? byte - 256 : byte;
}

}  // namespace

std::vector<VeilCard> veiled_terrain_cards(const emu::Wsc& wsc) {
  std::vector<VeilCard> cards;
  const auto entry = [&](int s) { return &wsc.sprite_snapshot[4 * static_cast<std::size_t>(s)]; };
  const auto word = [](const std::uint8_t* e) {
    return static_cast<std::uint32_t>(e[0] | e[1] << 8);
  };
  for (const emu::SpriteGroup& group : wsc.sprite_groups) {
    const int b = group.first;
    if (group.active != 1 || b < 0) continue;
    if (b + 1 >= wsc.sprite_count || b + 1 >= 128) continue;
    const std::uint8_t* upper_left = entry(b);
    const std::uint8_t* upper_right = entry(b + 1);
    const std::uint32_t d = group.entry;
    if (word(upper_left) != d) continue;
    // Positions wrap at 256: with the left sprite at 250, the right one must be at 2.
    if (word(upper_right) != ((d + 1) & 0xFFFF) || upper_right[2] != upper_left[2] ||
        upper_right[3] != ((upper_left[3] + 8) & 0xFF)) {
      continue;
    }
    VeilCard card;
    // The lower two words are derived from the group's word, not looked up in the snapshot.
    for (std::uint32_t k = 0; k < 4; ++k) card.tile_words[k] = (d + k) & 0xFFFF;
    card.sprite = b;
    card.x = signed_position(upper_left[3]);
    card.y = signed_position(upper_left[2]);
    cards.push_back(card);
  }
  return cards;
}

void blend_terrain_veil(emu::Wsc& wsc, std::vector<std::uint32_t>& picture,
                        const std::uint8_t* mask, const emu::Wsc* presented) {
  const emu::FrameLayers* layers = wsc.layers[emu::kSlotMain].get();
  if (layers == nullptr || picture.size() != static_cast<std::size_t>(emu::kScreenPixels)) return;
  const emu::Wsc& source = presented != nullptr ? *presented : wsc;
  const auto drawn = [](const emu::LayerPixel& p) {
    return (p.flags & emu::LayerPixel::kPresent) != 0;
  };
  for (const VeilCard& card : veiled_terrain_cards(source)) {
    // Tile number divided by eight: tiles 16-23 share key 2, so any sprite pixel from the figure's
    // own block of eight tiles counts as the figure itself.
    const std::uint32_t key = card.tile_words[0] >> 3 & 0x3F;
    for (int half = 0; half < 2; ++half) {
      const std::uint32_t tile_word = card.tile_words[2 + half];
      const std::uint32_t tile = tile_word & 0x1FF;
      for (int i = 0; i < 8; ++i) {
        const int py = card.y + 8 + i;
        if (py < 0 || py >= emu::kScreenHeight || layers->line_flags[py] == 0) continue;
        const int row = (tile_word & 0x8000) != 0 ? 7 - i : i;
        for (int n = 0; n < 8; ++n) {
          const int px = card.x + 8 * half + n;
          if (px < 0 || px >= emu::kScreenWidth) continue;
          const int at = py * emu::kScreenWidth + px;
          if (mask != nullptr && mask[at] != 0) continue;
          const int column = (tile_word & 0x4000) != 0 ? 7 - n : n;
          // A tile takes 32 bytes, four to a row, with the left pixel in the high nibble. Tile 20,
          // row 3, column 5 reads the low nibble of 0x428E.
          const std::uint8_t byte = source.ram[0x4000 + 32 * tile + 4 * row + column / 2];
          const int v = (column & 1) == 0 ? byte >> 4 : byte & 0xF;
          if (v == 0) continue;
          const emu::LayerPixel& p4 = layers->planes[emu::kPlaneSpritesAbove][at];
          const emu::LayerPixel& p3 = layers->planes[emu::kPlaneScreen2][at];
          const emu::LayerPixel& p2 = layers->planes[emu::kPlaneSpritesBelow][at];
          const emu::LayerPixel& p1 = layers->planes[emu::kPlaneScreen1][at];
          const emu::LayerPixel& p0 = layers->planes[emu::kPlaneBackdrop][at];
          // The character's own sprites are looked through to the terrain beneath them.
          const emu::LayerPixel& beneath = drawn(p4) && (p4.tile >> 3) != key   ? p4
                                           : drawn(p3)                          ? p3
                                           : drawn(p2) && (p2.tile >> 3) != key ? p2
                                           : drawn(p1)                          ? p1
                                                                                : p0;
          const std::uint16_t veil = source.presentation_palette_color(
              8 + static_cast<int>(tile_word >> 9 & 7), v, false, true);
          // Halving each channel before adding keeps sums within a byte (0x7F + 0x7F = 0xFE), and
          // the mask drops bits shifted in from the neighbouring channel. The terrain comes from
          // the planes, not from `picture`, so where two cards overlap the later one replaces the
          // earlier.
          picture[static_cast<std::size_t>(at)] =
              ((widened_colour(veil) >> 1) & 0x7F7F7F) +
              ((widened_colour(beneath.colour) >> 1) & 0x7F7F7F);
        }
      }
    }
  }
}

}  // namespace tamrok::game
