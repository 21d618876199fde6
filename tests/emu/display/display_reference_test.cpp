// A differential test of the line renderer: a naive renderer that draws one pixel at a time,
// straight from the display rules, against `Wsc::render_line` on random machines. Every output a
// line has is compared: the picture, the underlay picture, the picture without screen 2, the six
// capture planes, the text mask and the host-text records; and after each frame the scene the
// renderer remembered beneath the windows against the reference's own notes.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "display_test_rig.h"

namespace tamrok::test {
namespace {

using emu::CellPixels;
using emu::LayerPixel;
using emu::UiText;
using emu::Wsc;

constexpr std::uint32_t kSeed = 12345;
constexpr int kMachines = 32;
constexpr int kFrames = 2;  // the second frame draws over a scene remembered by the first
constexpr int kWidth = emu::kScreenWidth;
constexpr int kHeight = emu::kScreenHeight;

// Display ports.
constexpr int kControl = 0x00;
constexpr int kBackdrop = 0x01;
constexpr int kMapBases = 0x07;
constexpr int kScreen2Window = 0x08;  // x0, y0, x1, y1
constexpr int kSpriteWindow = 0x0C;   // x0, y0, x1, y1
constexpr int kScroll = 0x10;         // screen 1 x, y, then screen 2 x, y
constexpr int kShades = 0x1C;
constexpr int kMonoPalettes = 0x20;
constexpr int kMode = 0x60;
constexpr int kRandomPorts = 0x40;

// Bits of the control port.
constexpr std::uint8_t kScreen1On = 0x01;
constexpr std::uint8_t kScreen2On = 0x02;
constexpr std::uint8_t kSpritesOn = 0x04;
constexpr std::uint8_t kSpriteWindowOn = 0x08;
constexpr std::uint8_t kScreen2DrawsOutside = 0x10;
constexpr std::uint8_t kScreen2WindowOn = 0x20;

// Bits of the mode port.
constexpr std::uint8_t kColourMode = 0x80;
constexpr std::uint8_t kFourBits = 0x40;
constexpr std::uint8_t kPackedPixels = 0x20;

// Bits of a map entry (host sprites use the same layout).
constexpr std::uint16_t kEntryTile = 0x01FF;
constexpr std::uint16_t kEntryBank = 0x2000;
constexpr std::uint16_t kEntryHFlip = 0x4000;
constexpr std::uint16_t kEntryVFlip = 0x8000;

// Bits of a sprite's attribute byte.
constexpr int kSpriteOutside = 0x10;
constexpr int kSpriteAbove = 0x20;
constexpr int kSpriteHFlip = 0x40;
constexpr int kSpriteVFlip = 0x80;

constexpr int kTiles2Bits = 0x2000;
constexpr int kTiles4Bits = 0x4000;
constexpr int kColourPalettes = 0xFE00;
constexpr int kBankTiles = 512;
constexpr int kMapBytes = 0x800;
constexpr int kMapCells = 1024;
constexpr std::size_t kMapWords = 0x10000 / 2;  // scene-beneath records, one per word of RAM
constexpr int kSnapshotSprites = 128;
constexpr int kMaxSpritesPerLine = 32;
constexpr int kLastRecordPosition = 247;  // capture records take sprite x, y above as negative
constexpr int kLastUnderlayRow = 239;     // the underlay's sprite rule takes y above as negative
constexpr int kFirstTextTile = 256;       // host-font glyph tiles
constexpr int kLastTextTile = 468;

// Every display mode; the last two are monochrome with stray mode bits, which it ignores.
constexpr std::array<std::uint8_t, 7> kModes = {
    kMono, kColour2, kColour2Packed, kColour4, kColour4Packed, 0x60, 0x20,
};

constexpr std::array<const char*, emu::kLayerPlanes> kPlaneNames = {
    "backdrop",     "screen 1", "sprites below screen 2", "screen 2", "sprites above screen 2",
    "host sprites",
};

// One line drawn pixel by pixel from the display rules, in the order the handheld layers it.
class ReferenceLine {
 public:
  // `seen`: the reference's own record of the scene beneath the windows (one record per map
  // word, 0 or 0x10000 | entry), noted by main passes and read by underlay passes.
  ReferenceLine(const Wsc& wsc, const Wsc::GlyphOverrides& glyphs, bool underlay,
                std::vector<std::uint32_t>& seen)
      : wsc_(wsc),
        ports_(wsc.ports.data()),
        ram_(wsc.ram.data()),
        glyphs_(glyphs),
        underlay_(underlay),
        seen_(seen) {}

  void draw(int line) {
    backdrop();
    if (ports_[kControl] & kScreen1On) screen(line, 0, false);
    if (ports_[kControl] & kSpritesOn) sprites(line);
    merge_sprites(false, emu::kPlaneSpritesBelow);
    // The picture without screen 2 is taken before screen 2 and kept up by everything above it.
    if (!underlay_) no_screen2 = picture;
    if (ports_[kControl] & kScreen2On) {
      screen(line, 1, (ports_[kControl] & kScreen2WindowOn) != 0);
    }
    merge_sprites(true, emu::kPlaneSpritesAbove);
    host_sprites(line);
  }

  std::array<std::uint16_t, kWidth> picture{};
  std::array<std::uint16_t, kWidth> no_screen2{};
  std::array<std::array<LayerPixel, kWidth>, emu::kLayerPlanes> planes{};
  std::array<std::uint8_t, kWidth> text_mask{};
  std::array<UiText::Pixel, kWidth> text{};

 private:
  bool colour_mode() const { return (ports_[kMode] & kColourMode) != 0; }
  bool four_bits() const { return colour_mode() && (ports_[kMode] & kFourBits) != 0; }
  // Colour 0 is see-through in palettes 4-7 and 12-15, and in every palette with 4 bits a pixel.
  bool zero_clear(int palette) const { return (palette & 4) != 0 || four_bits(); }
  int bank_tile(std::uint16_t entry) const {
    return (entry & kEntryTile) + (colour_mode() && (entry & kEntryBank) ? kBankTiles : 0);
  }

  // Tile pixel: the layout follows the mode port; flips mirror the column and row first.
  int tile_pixel(int tile, int x, int y, bool hflip, bool vflip) const {
    if (hflip) x = 7 - x;
    if (vflip) y = 7 - y;
    const auto planar = [&](const std::uint8_t* row, int bits) {
      int value = 0;
      for (int plane = 0; plane < bits; ++plane) value |= ((row[plane] >> (7 - x)) & 1) << plane;
      return value;
    };
    if (!colour_mode()) return planar(ram_ + kTiles2Bits + (tile & kEntryTile) * 16 + y * 2, 2);
    switch (ports_[kMode] & (kFourBits | kPackedPixels)) {
      case 0:
        return planar(ram_ + kTiles2Bits + tile * 16 + y * 2, 2);
      case kPackedPixels:
        return (ram_[kTiles2Bits + tile * 16 + y * 2 + x / 4] >> (6 - 2 * (x % 4))) & 3;
      case kFourBits:
        return planar(ram_ + kTiles4Bits + tile * 32 + y * 4, 4);
      default: {
        // Packed 4 bits: a glyph override replaces the tile while its data is the expected one.
        const std::uint8_t* data = ram_ + kTiles4Bits + tile * 32;
        if (const auto found = glyphs_.find(tile); found != glyphs_.end()) {
          for (const emu::GlyphOverride& glyph : found->second) {
            if (std::memcmp(glyph.expected.data(), data, glyph.expected.size()) == 0) {
              data = glyph.replacement.data();
              break;
            }
          }
        }
        const std::uint8_t pair = data[y * 4 + x / 2];
        return x % 2 == 0 ? pair >> 4 : pair & 15;
      }
    }
  }

  // Monochrome: a palette's colour picks one of 8 shades, and shade n is grey 15 - n.
  std::uint16_t shade(int index) const {
    const int n = (ports_[kShades + index / 2] >> (4 * (index & 1))) & 15;
    return static_cast<std::uint16_t>((15 - n) * 0x111);
  }
  // Colour lookup: colour modes read RGB444 words from RAM, monochrome the palette ports.
  std::uint16_t colour(int palette, int value) const {
    if (!colour_mode()) {
      const int at = kMonoPalettes + 2 * palette;
      const int word = ports_[at] | ports_[at + 1] << 8;
      return shade((word >> (4 * value)) & 7);
    }
    const int at = kColourPalettes + 32 * palette + 2 * value;
    return static_cast<std::uint16_t>(ram_[at] | (ram_[at + 1] & 15) << 8);
  }

  void backdrop() {
    const std::uint8_t port = ports_[kBackdrop];
    LayerPixel record{};
    record.flags = LayerPixel::kPresent;
    if (colour_mode()) {
      record.palette = port >> 4;
      record.pixel = port & 15;
      record.colour = colour(record.palette, record.pixel);
    } else {
      record.pixel = port & 7;
      record.colour = shade(record.pixel);
    }
    picture.fill(record.colour);
    planes[emu::kPlaneBackdrop].fill(record);
  }

  // Screen layer: the map cell under each scrolled pixel, host cell pixels over the tile where
  // the cell still holds their entry, and the screen-2 window letting pixels in or out.
  void screen(int line, int layer, bool windowed) {
    const int base_nibble = layer == 0 ? ports_[kMapBases] & 15 : ports_[kMapBases] >> 4;
    const int base = (base_nibble & (colour_mode() ? 15 : 7)) * kMapBytes;
    const int map_y = (line + ports_[kScroll + 2 * layer + 1]) & 255;
    const bool rows_inside =
        ports_[kScreen2Window + 1] <= line && line <= ports_[kScreen2Window + 3];
    const bool draw_outside = (ports_[kControl] & kScreen2DrawsOutside) != 0;
    if (!underlay_ && wsc_.underlay_skip_palettes != 0) note_columns(layer, base, map_y);
    for (int x = 0; x < kWidth; ++x) {
      if (windowed) {
        const bool inside =
            rows_inside && ports_[kScreen2Window] <= x && x <= ports_[kScreen2Window + 2];
        if (inside == draw_outside) continue;
      }
      const int map_x = (ports_[kScroll + 2 * layer] + x) & 255;
      const auto address =
          static_cast<std::uint16_t>(base + ((map_y >> 3) * 32 + (map_x >> 3)) * 2);
      auto entry = static_cast<std::uint16_t>(ram_[address] | ram_[address + 1] << 8);
      if (underlay_ && removable(entry)) {
        // A window tile: the underlay shows the scene last seen beneath it, or nothing.
        const std::uint32_t seen = seen_[address >> 1];
        const auto beneath = static_cast<std::uint16_t>(seen);
        if (wsc_.underlay_skip_palettes == 0 || seen == 0 || removable(beneath)) continue;
        // The renderer's choice: the scene entry must match the host cell pixels too, so the
        // window's text is never drawn over the scene it hides.
        entry = beneath;
      }
      const int tile = bank_tile(entry);
      const int palette = (entry >> 9) & 15;
      const CellPixels* cell = cell_at(address, entry);
      const int i = (map_y & 7) * 8 + (map_x & 7);
      std::uint8_t ink = 0;
      int value = 0;
      if (cell != nullptr) {
        ink = cell->overlay[i];
        value = ink != 0 ? ink : cell->base[i];
      } else {
        value = tile_pixel(tile, map_x & 7, map_y & 7, entry & kEntryHFlip, entry & kEntryVFlip);
      }
      if (value == 0 && zero_clear(palette)) continue;

      // Host text: glyph values 1 and 2 of a cell, where the host inked or marked them.
      const bool is_text =
          cell != nullptr && (value == 1 || value == 2) && (ink != 0 || cell->marks[i] != 0);
      text_mask[x] = is_text ? 1 : 0;
      if (!underlay_) {
        text[x] = UiText::Pixel{};
        if (is_text) {
          const int under = ink != 0 ? cell->base[i] : cell->under[i];
          text[x].kind = value == 2 ? UiText::kInk : UiText::kShadow;
          text[x].colour = colour(palette, value);
          text[x].under = under == 0 && zero_clear(palette) ? picture[x] : colour(palette, under);
        }
      }
      picture[x] = colour(palette, value);
      LayerPixel& record = planes[layer == 0 ? emu::kPlaneScreen1 : emu::kPlaneScreen2][x];
      record = LayerPixel{picture[x],
                          static_cast<std::uint16_t>(tile),
                          address,
                          static_cast<std::uint8_t>(palette),
                          static_cast<std::uint8_t>(value),
                          LayerPixel::kNoSprite,
                          static_cast<std::uint8_t>(LayerPixel::kPresent |
                                                    (cell != nullptr ? LayerPixel::kHostDrawn : 0) |
                                                    (entry & kEntryHFlip ? LayerPixel::kHFlip : 0) |
                                                    (entry & kEntryVFlip ? LayerPixel::kVFlip : 0) |
                                                    (windowed ? LayerPixel::kWindowed : 0))};
    }
  }

  // The scene beneath the windows: every tile column the line crosses, whether the window
  // shows it or not, remembered with its entry unless its palette is one the host skips.
  void note_columns(int layer, int base, int map_y) {
    for (int x = 0; x < kWidth; ++x) {
      const int map_x = (ports_[kScroll + 2 * layer] + x) & 255;
      if (x != 0 && (map_x & 7) != 0) continue;
      const auto address =
          static_cast<std::uint16_t>(base + ((map_y >> 3) * 32 + (map_x >> 3)) * 2);
      const auto entry = static_cast<std::uint16_t>(ram_[address] | ram_[address + 1] << 8);
      if ((wsc_.underlay_skip_palettes >> ((entry >> 9) & 15)) & 1) continue;
      seen_[address >> 1] = 0x10000u | entry;
    }
  }

  bool removable(std::uint16_t entry) const {
    return bank_tile(entry) >= wsc_.underlay_tile_threshold &&
           ((wsc_.underlay_tile_palettes >> ((entry >> 9) & 15)) & 1) != 0;
  }
  const CellPixels* cell_at(std::uint16_t address, std::uint16_t entry) const {
    const auto found = wsc_.cell_pixels.find(address);
    return found != wsc_.cell_pixels.end() && found->second.entry == entry ? &found->second
                                                                           : nullptr;
  }

  // Sprites: the first 32 of the table covering the line, drawn last to first so the lowest
  // index wins; the sprite window keeps each sprite on its side.
  void sprites(int line) {
    const std::uint8_t* table = wsc_.sprite_snapshot.data();
    std::array<int, kMaxSpritesPerLine> chosen{};
    int count = 0;
    for (int i = 0; i < wsc_.sprite_count && count < kMaxSpritesPerLine; ++i) {
      if (((line - table[4 * i + 2]) & 255) <= 7) chosen[count++] = i;
    }
    for (int n = count - 1; n >= 0; --n) {
      const int index = chosen[n];
      const std::uint8_t* sprite = table + 4 * index;
      const int attributes = sprite[1];
      const int tile = sprite[0] | (attributes & 1) << 8;
      const int palette = 8 + ((attributes >> 1) & 7);
      const int y = sprite[2];
      const int x = sprite[3];
      if (underlay_ && underlay_removes_sprite(index, y, palette)) continue;
      const bool window_on = (ports_[kControl] & kSpriteWindowOn) != 0;
      for (int k = 0; k < 8; ++k) {
        const int px = (x + k) & 255;
        if (px >= kWidth) continue;
        if (window_on) {
          const bool inside = ports_[kSpriteWindow + 1] <= line &&
                              line <= ports_[kSpriteWindow + 3] && ports_[kSpriteWindow] <= px &&
                              px <= ports_[kSpriteWindow + 2];
          if (inside == ((attributes & kSpriteOutside) != 0)) continue;
        }
        const int value = tile_pixel(tile, k, (line - y) & 7, attributes & kSpriteHFlip,
                                     attributes & kSpriteVFlip);
        if (value == 0 && zero_clear(palette)) continue;
        sprite_above_[px] = (attributes & kSpriteAbove) != 0;
        sprite_pixels_[px] = LayerPixel{
            colour(palette, value),
            static_cast<std::uint16_t>(tile),
            0,
            static_cast<std::uint8_t>(palette),
            static_cast<std::uint8_t>(value),
            static_cast<std::uint8_t>(index),
            static_cast<std::uint8_t>(LayerPixel::kPresent |
                                      (attributes & kSpriteHFlip ? LayerPixel::kHFlip : 0) |
                                      (attributes & kSpriteVFlip ? LayerPixel::kVFlip : 0) |
                                      (window_on ? LayerPixel::kWindowed : 0)),
            static_cast<std::int16_t>(x > kLastRecordPosition ? x - 256 : x),
            static_cast<std::int16_t>(y > kLastRecordPosition ? y - 256 : y)};
      }
    }
  }

  // Underlay rules for sprites: low indices at or below a line go (y above 239 counts as above
  // the screen), and so do the listed palettes unless field NPCs are kept.
  bool underlay_removes_sprite(int index, int y, int palette) const {
    const int top = y > kLastUnderlayRow ? y - 256 : y;
    if (index < wsc_.underlay_sprite_limit && top >= wsc_.underlay_sprite_top) return true;
    return ((wsc_.underlay_sprite_palettes >> palette) & 1) != 0 &&
           !(wsc_.underlay_keep_npcs == 1 && wsc_.field_npc_sprite(index));
  }

  void merge_sprites(bool above, int plane) {
    for (int x = 0; x < kWidth; ++x) {
      if (sprite_pixels_[x].flags == 0 || sprite_above_[x] != above) continue;
      picture[x] = sprite_pixels_[x].colour;
      planes[plane][x] = sprite_pixels_[x];
      if (!underlay_) {
        text[x] = UiText::Pixel{};
        if (above) no_screen2[x] = picture[x];
      }
    }
  }

  // Host sprites: map-entry tiles over everything, in every picture; glyph tiles among them
  // are host text.
  void host_sprites(int line) {
    for (const emu::HostSprite& sprite : wsc_.host_sprites) {
      if (line < sprite.y || line >= sprite.y + 8) continue;
      const int tile = bank_tile(sprite.entry);
      const int palette = (sprite.entry >> 9) & 15;
      for (int k = 0; k < 8; ++k) {
        const int x = sprite.x + k;
        if (x < 0 || x >= kWidth) continue;
        const int value = tile_pixel(tile, k, line - sprite.y, sprite.entry & kEntryHFlip,
                                     sprite.entry & kEntryVFlip);
        if (value == 0 && zero_clear(palette)) continue;
        const bool is_text =
            tile >= kFirstTextTile && tile <= kLastTextTile && (value == 1 || value == 2);
        text_mask[x] = is_text ? 1 : 0;
        const std::uint16_t drawn = colour(palette, value);
        if (!underlay_) {
          text[x] = UiText::Pixel{};
          if (is_text) {
            text[x].kind = value == 2 ? UiText::kInk : UiText::kShadow;
            text[x].colour = drawn;
            text[x].under = picture[x];
          }
          no_screen2[x] = drawn;
        }
        picture[x] = drawn;
        planes[emu::kPlaneHostSprites][x] =
            LayerPixel{drawn,
                       static_cast<std::uint16_t>(tile),
                       0,
                       static_cast<std::uint8_t>(palette),
                       static_cast<std::uint8_t>(value),
                       LayerPixel::kNoSprite,
                       LayerPixel::kPresent | LayerPixel::kHostDrawn};
      }
    }
  }

  const Wsc& wsc_;
  const std::uint8_t* ports_;
  const std::uint8_t* ram_;
  const Wsc::GlyphOverrides& glyphs_;
  const bool underlay_;
  std::vector<std::uint32_t>& seen_;
  std::array<LayerPixel, kWidth> sprite_pixels_{};  // flags 0: no sprite pixel here
  std::array<bool, kWidth> sprite_above_{};
};

// Random numbers for machine states.
class Dice {
 public:
  explicit Dice(std::uint32_t seed) : rng_(seed) {}
  int below(int n) { return static_cast<int>(rng_() % static_cast<std::uint32_t>(n)); }
  bool coin() { return below(2) == 0; }
  std::uint8_t byte() { return static_cast<std::uint8_t>(rng_()); }
  std::uint16_t word() { return static_cast<std::uint16_t>(rng_()); }

 private:
  std::mt19937 rng_;
};

int map_base(const Wsc& w, int layer) {
  const int nibble = layer == 0 ? w.ports[kMapBases] & 15 : w.ports[kMapBases] >> 4;
  return (nibble & ((w.ports[kMode] & kColourMode) ? 15 : 7)) * kMapBytes;
}

std::uint16_t random_cell_address(const Wsc& w, Dice& dice, int layer) {
  return static_cast<std::uint16_t>(map_base(w, layer) + dice.below(kMapCells) * 2);
}
std::uint16_t map_entry(const Wsc& w, std::uint16_t address) {
  return static_cast<std::uint16_t>(w.ram[address] | w.ram[address + 1] << 8);
}

// Host cell pixels at `address`, applying while the map holds `entry` there.
void add_cell(Wsc& w, Dice& dice, std::uint16_t address, std::uint16_t entry) {
  const int values = (w.ports[kMode] & kColourMode) ? 16 : 4;
  CellPixels cell;
  cell.entry = entry;
  for (int i = 0; i < 64; ++i) {
    cell.base[i] = static_cast<std::uint8_t>(dice.coin() ? dice.below(values) : 0);
    cell.overlay[i] = static_cast<std::uint8_t>(dice.below(3) == 0 ? dice.below(4) : 0);
    cell.under[i] = static_cast<std::uint8_t>(dice.below(4));
    cell.marks[i] = static_cast<std::uint8_t>(dice.below(2));
  }
  w.cell_pixels[address] = cell;
}

void randomise_machine(Wsc& w, Dice& dice, Wsc::GlyphOverrides& glyphs) {
  for (int p = 0; p < kRandomPorts; ++p) w.ports[p] = dice.byte();
  w.ports[kMode] = kModes[dice.below(kModes.size())];
  // Windows small enough to lie on the screen often.
  for (const int window : {kScreen2Window, kSpriteWindow}) {
    if (!dice.coin()) continue;
    w.ports[window] = dice.below(240);
    w.ports[window + 1] = dice.below(150);
    w.ports[window + 2] = dice.below(240);
    w.ports[window + 3] = dice.below(150);
  }
  for (std::uint8_t& b : w.ram) b = dice.byte();

  w.sprite_count = dice.below(kSnapshotSprites + 1);
  for (std::uint8_t& b : w.sprite_snapshot) b = dice.byte();
  if (dice.coin()) {
    // Crowd the top lines (some sprites wrapping from below) past the per-line limit.
    for (int i = 0; i < w.sprite_count; ++i) {
      w.sprite_snapshot[4 * i + 2] =
          static_cast<std::uint8_t>(dice.below(20) + (dice.coin() ? 0 : 240));
    }
  }
  for (int n = dice.below(4); n > 0; --n) {
    w.host_sprites.push_back({static_cast<std::int16_t>(dice.below(240) - 8),
                              static_cast<std::int16_t>(dice.below(160) - 8), dice.word()});
  }
  if (dice.coin()) {
    // Host text on screen 1; some cells have changed since it was drawn.
    for (int n = dice.below(30); n > 0; --n) {
      const std::uint16_t address = random_cell_address(w, dice, 0);
      const int stale = dice.below(5) == 0 ? 1 : 0;
      add_cell(w, dice, address, static_cast<std::uint16_t>(map_entry(w, address) + stale));
    }
  }

  if (dice.below(3) == 0) {
    for (int n = 0; n < 5; ++n) {
      const int tile = dice.below(2 * kBankTiles);
      emu::GlyphOverride glyph;
      std::memcpy(glyph.expected.data(), &w.ram[kTiles4Bits + tile * 32], glyph.expected.size());
      if (dice.below(3) == 0) glyph.expected[dice.below(32)] ^= 1;  // never applies
      for (std::uint8_t& b : glyph.replacement) b = dice.byte();
      glyphs[tile].push_back(glyph);
    }
    w.set_glyph_overrides(glyphs);
  }

  if (dice.coin()) {
    w.underlay_tile_palettes = dice.word();
    w.underlay_tile_threshold = static_cast<std::uint16_t>(dice.below(2 * kBankTiles));
    w.underlay_skip_palettes = dice.below(3) != 0 ? dice.word() : 0;
    w.underlay_sprite_limit = static_cast<std::uint8_t>(dice.below(3) != 0 ? dice.below(128) : 0);
    w.underlay_sprite_top = dice.byte();
    w.underlay_sprite_palettes = dice.coin() ? dice.word() : 0;
    w.underlay_keep_npcs = static_cast<std::uint8_t>(dice.below(2));
    for (int g = 1; g < emu::kSpriteGroups; ++g) {
      w.sprite_groups[g].first = dice.below(3) != 0 ? -1 : dice.below(kSnapshotSprites);
    }
  }
}

// The scene changes under the one remembered beneath the windows: new map entries on both
// screens, some with host cell pixels for the new entry and some for the entry it replaced.
void change_scene(Wsc& w, Dice& dice) {
  for (int n = 0; n < 150; ++n) {
    const std::uint16_t address = random_cell_address(w, dice, dice.below(2));
    const std::uint16_t before = map_entry(w, address);
    const std::uint16_t after = dice.word();
    w.ram[address] = static_cast<std::uint8_t>(after);
    w.ram[address + 1] = static_cast<std::uint8_t>(after >> 8);
    if (dice.below(4) == 0) add_cell(w, dice, address, dice.coin() ? after : before);
  }
}

std::string hex(unsigned value, int digits = 3) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*X", digits, value);
  return text;
}
std::string describe(const LayerPixel& p) {
  if (p.flags == 0) return "nothing";
  std::string text = "colour " + hex(p.colour) + " tile " + hex(p.tile) + " address " +
                     hex(p.address, 4) + " palette " + std::to_string(p.palette) + " pixel " +
                     std::to_string(p.pixel) + " flags " + hex(p.flags, 2);
  if (p.sprite != LayerPixel::kNoSprite) {
    text += " sprite " + std::to_string(p.sprite) + " at (" + std::to_string(p.x) + ", " +
            std::to_string(p.y) + ")";
  }
  return text;
}
std::string describe(const UiText::Pixel& p) {
  return "kind " + std::to_string(p.kind) + " colour " + hex(p.colour) + " under " + hex(p.under) +
         " shadow " + std::to_string(p.shadow) + "/" + hex(p.shadow_colour);
}

// The first output of `line` where the renderer differs from the reference, or "".
std::string first_difference(const ReferenceLine& expected, const Wsc& w, int line, bool underlay) {
  const int slot = underlay ? emu::kSlotMainUnderlay : emu::kSlotMain;
  const std::uint16_t* picture = (underlay ? w.underlay_picture[0] : w.framebuffer).data();
  const bool underlay_active = w.underlay_active();
  const std::string pass = underlay ? "underlay " : "";
  for (int x = 0; x < kWidth; ++x) {
    const int at = line * kWidth + x;
    const auto where = [&] {
      return " at (" + std::to_string(x) + ", " + std::to_string(line) + "): ";
    };
    if (expected.picture[x] != picture[at]) {
      return pass + "picture" + where() + "expected " + hex(expected.picture[x]) + ", seen " +
             hex(picture[at]);
    }
    if (!underlay && expected.no_screen2[x] != w.no_screen2[0][at]) {
      return "picture without screen 2" + where() + "expected " + hex(expected.no_screen2[x]) +
             ", seen " + hex(w.no_screen2[0][at]);
    }
    for (int plane = 0; plane < emu::kLayerPlanes; ++plane) {
      const LayerPixel& seen = w.layers[slot]->row(plane, line)[x];
      if (!(expected.planes[plane][x] == seen)) {
        return pass + "capture plane " + kPlaneNames[plane] + where() + "expected " +
               describe(expected.planes[plane][x]) + ", seen " + describe(seen);
      }
    }
    // The underlay pass writes the text mask after the main pass, when it runs.
    if (underlay == underlay_active && expected.text_mask[x] != w.text_mask[at]) {
      return pass + "text mask" + where() + "expected " + std::to_string(expected.text_mask[x]) +
             ", seen " + std::to_string(w.text_mask[at]);
    }
    if (!underlay && !(expected.text[x] == w.ui_text->pixels[at])) {
      return "host-text record" + where() + "expected " + describe(expected.text[x]) + ", seen " +
             describe(w.ui_text->pixels[at]);
    }
  }
  return "";
}

// The first map word whose remembered scene differs from the reference's notes, or "".
std::string first_noting_difference(const std::vector<std::uint32_t>& seen, const Wsc& w,
                                    int frame) {
  const std::vector<std::uint32_t>& noted = w.scene_underlay[0];
  for (std::size_t word = 0; word < seen.size(); ++word) {
    const std::uint32_t got = noted.empty() ? 0 : noted[word];
    if (got == seen[word]) continue;
    const auto record = [](std::uint32_t r) {
      return r == 0 ? std::string("nothing") : "entry " + hex(r & 0xFFFF, 4);
    };
    return "frame " + std::to_string(frame) + ": scene beneath map word " +
           hex(static_cast<unsigned>(word * 2), 4) + " expected " + record(seen[word]) +
           ", noted " + record(got);
  }
  return "";
}

// Draws `machines` random machines of `seed` for `frames` frames each, `change` made between
// frames, and fails where a line (of the underlay too, when on) or the scene noted beneath
// windows differs from the naive renderer's.
using Change = void (*)(Wsc&, Dice&, std::vector<std::uint32_t>& seen);
void expect_drawn_like_the_reference(std::uint32_t seed, int machines, int frames, Change change) {
  Dice dice(seed);
  int failing = 0;
  for (int machine = 0; machine < machines && failing < 3; ++machine) {
    Wsc w(CartridgeImage().bytes(), 0);
    w.capture_layers(true, false);
    Wsc::GlyphOverrides glyphs;
    randomise_machine(w, dice, glyphs);
    std::vector<std::uint32_t> seen(kMapWords, 0);
    std::string difference;
    for (int frame = 0; frame < frames && difference.empty(); ++frame) {
      if (frame > 0) change(w, dice, seen);
      const bool underlay = w.underlay_active();
      for (int line = 0; line < kHeight && difference.empty(); ++line) {
        w.render_line(line);
        ReferenceLine drawn(w, glyphs, false, seen);
        drawn.draw(line);
        difference = first_difference(drawn, w, line, false);
        if (difference.empty() && underlay) {
          ReferenceLine beneath(w, glyphs, true, seen);
          beneath.draw(line);
          difference = first_difference(beneath, w, line, true);
        }
        if (!difference.empty()) {
          difference = "frame " + std::to_string(frame) + ", " + difference;
        }
      }
      if (difference.empty()) difference = first_noting_difference(seen, w, frame);
    }
    if (!difference.empty()) {
      ++failing;
      ADD_FAILURE() << "machine " << machine << " of seed " << seed << " (mode "
                    << hex(w.ports[kMode], 2) << ", control " << hex(w.ports[kControl], 2)
                    << (w.underlay_active() ? ", underlay on" : "") << "): " << difference;
    }
  }
}

TEST(DisplayReference, RandomMachinesDrawLikeTheNaiveRenderer) {
  expect_drawn_like_the_reference(kSeed, kMachines, kFrames,
                                  [](Wsc& w, Dice& dice, std::vector<std::uint32_t>&) {
                                    change_scene(w, dice);
                                  });
}

// Frame after frame with small changes (or none) between them, the records a line keeps and the
// ones it makes again both match the naive renderer's: a change to any one input of a line, a tile's
// pixels, a colour, a map cell, a port, a sprite, a host sprite, a cell's host pixels or one of
// the underlay's rules, shows on the next frame, in the underlay too; the scene beneath windows
// is noted on every line all the same.
void change_a_little(Wsc& w, Dice& dice, std::vector<std::uint32_t>& seen) {
  switch (dice.below(11)) {
    case 0:
      return;  // nothing
    case 1:
      for (int n = 0; n < 16; ++n) w.ram[0x2000 + dice.below(0xFE00 - 0x2000)] = dice.byte();
      return;
    case 2:
      w.ram[0xFE00 + dice.below(0x200)] = dice.byte();
      return;
    case 3: {
      const std::uint16_t address = random_cell_address(w, dice, dice.below(2));
      w.ram[address + dice.below(2)] = dice.byte();
      return;
    }
    case 4:
      // Often the monochrome shades and palettes, which only the colours show.
      w.ports[dice.coin() ? kShades + dice.below(kRandomPorts - kShades)
                          : dice.below(kRandomPorts)] = dice.byte();
      return;
    case 5:
      if (w.sprite_count > 0) {
        const int i = dice.below(w.sprite_count);
        if (dice.coin()) {
          w.sprite_snapshot[4 * i + dice.below(4)] = dice.byte();
        } else {
          // The sprite's pixels, in each layout's tile data.
          const int tile = w.sprite_snapshot[4 * i] | (w.sprite_snapshot[4 * i + 1] & 1) << 8;
          w.ram[0x2000 + tile * 16 + dice.below(16)] = dice.byte();
          w.ram[0x4000 + tile * 32 + dice.below(32)] = dice.byte();
        }
      }
      return;
    case 6:
      if (!w.host_sprites.empty()) {
        emu::HostSprite& sprite = w.host_sprites[dice.below(static_cast<int>(w.host_sprites.size()))];
        if (dice.coin()) {
          sprite.entry = dice.word();
        } else {
          sprite.x = static_cast<std::int16_t>(sprite.x + dice.below(5) - 2);
        }
      }
      return;
    case 8:
      // The host forgets the scene beneath windows: the next frame notes it afresh.
      w.reset_scene_underlay();
      std::fill(seen.begin(), seen.end(), 0);
      if (dice.coin()) w.underlay_skip_palettes = dice.word();
      return;
    case 9:
      // One of the underlay's rules, which may turn it on or off.
      switch (dice.below(6)) {
        case 0: w.underlay_tile_palettes = dice.coin() ? 0 : dice.word(); break;
        case 1: w.underlay_tile_threshold = static_cast<std::uint16_t>(dice.below(2 * kBankTiles)); break;
        case 2: w.underlay_sprite_limit = static_cast<std::uint8_t>(dice.below(128)); break;
        case 3: w.underlay_sprite_top = dice.byte(); break;
        case 4: w.underlay_sprite_palettes = dice.coin() ? 0 : dice.word(); break;
        default:
          w.underlay_keep_npcs = static_cast<std::uint8_t>(dice.below(2));
          w.sprite_groups[1 + dice.below(emu::kSpriteGroups - 1)].first =
              dice.below(kSnapshotSprites);
          break;
      }
      return;
    case 7: {
      // Host pixels for a cell on screen 1, for the entry it holds.
      const std::uint16_t address = random_cell_address(w, dice, 0);
      add_cell(w, dice, address, map_entry(w, address));
      return;
    }
    default:
      w.ports[kScroll + dice.below(4)] += static_cast<std::uint8_t>(1 + dice.below(8));
      return;
  }
}

TEST(DisplayReference, FrameAfterFrameLinesStandOnlyWhileTheirInputsHold) {
  constexpr int kChangedMachines = 12;
  constexpr int kChangedFrames = 8;
  expect_drawn_like_the_reference(kSeed + 1, kChangedMachines, kChangedFrames, change_a_little);
}

}  // namespace
}  // namespace tamrok::test
