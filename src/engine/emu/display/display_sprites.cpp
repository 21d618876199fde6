// Sprites of one line. The handheld takes the first 32 sprites of the latched table that cover
// the line, in table order (not by x), and lower indices win where they overlap. A sprite's
// attribute byte: bit 0 tile bit 8, bits 1-3 palette 8-15, bit 4 window side (0 inside the
// sprite window, 1 outside), bit 5 above screen 2, bits 6 and 7 flips. A sprite at y covers
// lines y to y + 7 modulo 256, so one at y = 250 reaches down to line 1.
//
// Second pictures complete 16×16 characters: the Game Boy edition's art draws some characters
// the game shows as a top pair of sprites only, so a group's pair grows a bottom pair there.

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "emu/display/display.h"
#include "emu/display/display_pass.h"

namespace tamrok::emu {

namespace {

struct SyntheticSprite {
  std::uint16_t entry;  // tile byte | attribute byte << 8
  int y;
  int x;
  int index;  // the group's first sprite
};

std::uint16_t entry_at(const std::uint8_t* sprite) {
  return static_cast<std::uint16_t>(sprite[0] | sprite[1] << 8);
}

bool covers(int line, int y) {
  return ((line - y) & 255) <= 7;
}

// Below 248, positions are on screen; above, they are the top-left's overhang.
std::int16_t signed_position(int v) {
  return static_cast<std::int16_t>(v > 247 ? v - 256 : v);
}

}  // namespace

void LinePass::sprites() {
  const int count = std::clamp(static_cast<int>(display_.sprite_count), 0, 128);
  std::array<bool, 128> skipped{};
  std::array<SyntheticSprite, 2 * kSpriteGroups> synthetic;
  int synthetic_count = 0;

  if (second_) {
    for (const SpriteGroup& group : display_.sprite_groups) {
      if (group.active != 1 || group.first < 0 || group.first + 1 >= count) continue;
      const std::uint8_t* s0 = sprites_ + 4 * group.first;
      const std::uint8_t* s1 = s0 + 4;
      const std::uint16_t e0 = entry_at(s0);
      if (e0 != group.entry || entry_at(s1) != static_cast<std::uint16_t>(e0 + 1) ||
          s0[2] != s1[2] || s1[3] != ((s0[3] + 8) & 255)) {
        continue;
      }
      const int y = (s0[2] + 8) & 255;
      synthetic[static_cast<std::size_t>(synthetic_count++)] = {static_cast<std::uint16_t>(e0 + 2),
                                                                y, s0[3], group.first};
      synthetic[static_cast<std::size_t>(synthetic_count++)] = {static_cast<std::uint16_t>(e0 + 3),
                                                                y, s1[3], group.first};
      // A real bottom pair that matches would be drawn twice.
      for (int k = 2; k <= 3; ++k) {
        const int j = group.first + k;
        if (j >= count) continue;
        const std::uint8_t* real = sprites_ + 4 * j;
        if (entry_at(real) == static_cast<std::uint16_t>(e0 + k) && real[2] == y) {
          skipped[static_cast<std::size_t>(j)] = true;
        }
      }
    }
  }

  // The sprites covering this line, in table order: the first 32 that are not skipped.
  const Display::SpriteLines& lines = sprite_lines(count);
  const std::uint8_t* covering = lines.sprites[static_cast<std::size_t>(line_)].data();
  const int covering_count = lines.counts[static_cast<std::size_t>(line_)];
  std::array<int, kMaxSpritesPerLine> chosen;
  int chosen_count = 0;
  for (int n = 0; n < covering_count && chosen_count < kMaxSpritesPerLine; ++n) {
    const int i = covering[n];
    if (!skipped[static_cast<std::size_t>(i)]) chosen[static_cast<std::size_t>(chosen_count++)] = i;
  }

  for (int n = chosen_count - 1; n >= 0; --n) {
    const int i = chosen[static_cast<std::size_t>(n)];
    const std::uint8_t* s = sprites_ + 4 * i;
    draw_sprite(i, entry_at(s), s[2], s[3], false);
  }
  for (int n = 0; n < synthetic_count; ++n) {
    const SyntheticSprite& s = synthetic[static_cast<std::size_t>(n)];
    if (covers(line_, s.y)) draw_sprite(s.index, s.entry, s.y, s.x, true);
  }
}

// Which sprites cover each visible line depends only on the snapshot, which changes once a
// frame: the lists are rebuilt when the snapshot differs from the one they were made from.
const Display::SpriteLines& LinePass::sprite_lines(int count) {
  Display::SpriteLines& lines = caches_.sprite_lines[second_ ? 1 : 0];
  const std::size_t bytes = static_cast<std::size_t>(4 * count);
  if (lines.count == count && std::memcmp(lines.snapshot.data(), sprites_, bytes) == 0) {
    return lines;
  }
  lines.count = count;
  std::memcpy(lines.snapshot.data(), sprites_, bytes);
  lines.counts.fill(0);
  for (int i = 0; i < count; ++i) {
    const int y = sprites_[4 * i + 2];
    for (int r = 0; r < 8; ++r) {
      const int line = (y + r) & 255;
      if (line >= kScreenHeight) continue;
      std::uint8_t& n = lines.counts[static_cast<std::size_t>(line)];
      lines.sprites[static_cast<std::size_t>(line)][n++] = static_cast<std::uint8_t>(i);
    }
  }
  return lines;
}

void LinePass::draw_sprite(int index, std::uint16_t entry, int y, int x, bool synthetic) {
  const int attributes = entry >> 8;
  const int tile = entry & 0x1FF;
  const int palette = 8 + ((attributes >> 1) & 7);

  if (underlay_) {
    const int top = y > 239 ? y - 256 : y;
    if (index < display_.underlay_sprite_limit && top >= display_.underlay_sprite_top) return;
    if (((display_.underlay_sprite_palettes >> palette) & 1) != 0 &&
        !(display_.underlay_keep_npcs == 1 && display_.field_npc_sprite(index))) {
      return;
    }
  }

  const bool hflip = (attributes & 0x40) != 0;
  const bool vflip = (attributes & 0x80) != 0;
  const int row = (line_ - y) & 7;
  std::uint64_t pixels = tile_row(tile, vflip ? 7 - row : row);
  if (hflip) pixels = mirrored(pixels);

  const bool window_on = (ports_[0x00] & kSpriteWindowOn) != 0;
  const bool floor = synthetic && floor_;
  // The pixels that may show: on screen, on the sprite's side of the window, off the floor.
  unsigned shown = 0;
  if (!window_on && !floor && x <= kScreenWidth - 8) {
    shown = 0xFF;
  } else {
    const bool outside_only = (attributes & 0x10) != 0;
    const bool rows_inside = ports_[0x0D] <= line_ && line_ <= ports_[0x0F];
    const int x0 = ports_[0x0C];
    const int x1 = ports_[0x0E];
    for (int k = 0; k < 8; ++k) {
      const int sx = (x + k) & 255;
      if (sx >= kScreenWidth) continue;
      if (window_on && (rows_inside && x0 <= sx && sx <= x1) == outside_only) continue;
      if (floor && caches_.floor_mask[static_cast<std::size_t>(sx)] != 0) continue;
      shown |= 1u << k;
    }
  }
  if (zero_transparent(palette)) shown &= nonzero_pixels(pixels);
  if (shown == 0) return;

  const bool above = (attributes & 0x20) != 0;
  const std::uint8_t state = kSpritePresent | (above ? kSpriteAbove : 0);
  (above ? sprites_above_ : sprites_below_) = true;
  const std::uint8_t flags = static_cast<std::uint8_t>(
      LayerPixel::kPresent | (hflip ? LayerPixel::kHFlip : 0) | (vflip ? LayerPixel::kVFlip : 0) |
      (window_on ? LayerPixel::kWindowed : 0));
  const std::uint16_t* palette_colours = sprite_colours_ + palette * 16;
  for (; shown != 0; shown &= shown - 1) {
    const int k = std::countr_zero(shown);
    const std::size_t sx = static_cast<std::size_t>((x + k) & 255);
    const int value = row_pixel(pixels, k);
    const std::uint16_t c = palette_colours[value];
    if (caches_.sprite_state[sx] == 0) {
      caches_.touched[static_cast<std::size_t>(touched_count_++)] = static_cast<std::uint8_t>(sx);
    }
    caches_.sprite_colour[sx] = c;
    caches_.sprite_state[sx] = state;
    if (slot_ != nullptr) {
      caches_.sprite_record[sx] = LayerPixel{c,
                                             static_cast<std::uint16_t>(tile),
                                             0,
                                             static_cast<std::uint8_t>(palette),
                                             static_cast<std::uint8_t>(value),
                                             static_cast<std::uint8_t>(index),
                                             flags,
                                             signed_position(x),
                                             signed_position(y)};
    }
  }
}

void LinePass::merge_sprites(bool above) {
  if (!(above ? sprites_above_ : sprites_below_)) return;
  // After the second merge the line buffer is left clear for the next pass.
  const bool last = above || !sprites_above_;
  const std::uint8_t want = kSpritePresent | (above ? kSpriteAbove : 0);
  LayerPixel* plane = plane_row(above ? kPlaneSpritesAbove : kPlaneSpritesBelow);
  for (int n = 0; n < touched_count_; ++n) {
    const int x = caches_.touched[static_cast<std::size_t>(n)];
    if (caches_.sprite_state[static_cast<std::size_t>(x)] != want) continue;
    const std::uint16_t c = caches_.sprite_colour[static_cast<std::size_t>(x)];
    out_[x] = c;
    reset_text(x);
    if (plane != nullptr) plane[x] = caches_.sprite_record[static_cast<std::size_t>(x)];
    if (above && keep_ != nullptr) keep_[x] = c;
  }
  if (last) {
    for (int n = 0; n < touched_count_; ++n) {
      caches_.sprite_state[caches_.touched[static_cast<std::size_t>(n)]] = 0;
    }
    touched_count_ = 0;
  }
}

}  // namespace tamrok::emu
