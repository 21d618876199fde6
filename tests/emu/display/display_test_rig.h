#pragma once

// A machine for display tests: tiles, maps, palettes, sprites and ports are set up directly in
// RAM and the ports, then single lines or whole pictures are rendered without running the CPU.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "emu/wsc/wsc.h"
#include "support/cartridge_image.h"

namespace tamrok::test {

// Display modes of port 0x60.
inline constexpr std::uint8_t kMono = 0x00;
inline constexpr std::uint8_t kColour2 = 0x80;        // 2 bits planar
inline constexpr std::uint8_t kColour2Packed = 0xA0;  // 2 bits packed
inline constexpr std::uint8_t kColour4 = 0xC0;        // 4 bits planar
inline constexpr std::uint8_t kColour4Packed = 0xE0;  // 4 bits packed

// Map bases used by the rig: screen 1 at 0x0800 (port 0x07 low nibble 1), screen 2 at 0x1000.
inline constexpr int kMap1 = 0x0800;
inline constexpr int kMap2 = 0x1000;
inline constexpr int kSpriteTable = 0x0E00;  // port 0x04 = 7

using TilePixels = std::array<std::array<int, 8>, 8>;  // [row][column]

class DisplayRig;

// One step of a table of changes a test makes between pictures, named for its failures.
struct RigChange {
  const char* what;
  std::function<void(DisplayRig&)> change;
};

class DisplayRig {
 public:
  explicit DisplayRig(std::uint8_t mode = kColour4Packed)
      : wsc_(std::make_unique<emu::Wsc>(CartridgeImage().bytes(), 0)) {
    wsc().ports[0x60] = mode;
    wsc().ports[0x07] = 0x21;
    wsc().ports[0x04] = kSpriteTable >> 9;
  }

  emu::Wsc& wsc() { return *wsc_; }
  std::uint8_t* ram() { return wsc_->ram.data(); }
  std::uint8_t& port(int p) { return wsc_->ports[static_cast<std::size_t>(p)]; }

  // Colour palettes: 12-bit 0x0RGB at 0xFE00.
  void colour(int palette, int index, std::uint16_t rgb) {
    ram()[0xFE00 + 32 * palette + 2 * index] = static_cast<std::uint8_t>(rgb);
    ram()[0xFE00 + 32 * palette + 2 * index + 1] = static_cast<std::uint8_t>(rgb >> 8);
  }
  // A palette whose colour i is `base` + i (easy to tell values apart in a picture).
  void ramp(int palette, std::uint16_t base) {
    for (int i = 0; i < 16; ++i) colour(palette, i, static_cast<std::uint16_t>(base + i));
  }

  // Writes a tile in the current mode's layout, encoded here bit by bit.
  void tile(int number, const TilePixels& pixels) {
    const std::uint8_t mode = port(0x60);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        const int v = pixels[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
        if ((mode & 0x80) == 0 || (mode & 0x60) == 0) {
          std::uint8_t* row = ram() + 0x2000 + number * 16 + y * 2;
          for (int plane = 0; plane < 2; ++plane) set_bit(row[plane], 7 - x, (v >> plane) & 1);
        } else if ((mode & 0x60) == 0x20) {
          std::uint8_t& b = ram()[0x2000 + number * 16 + y * 2 + x / 4];
          b = static_cast<std::uint8_t>((b & ~(3 << (6 - 2 * (x % 4)))) | (v & 3)
                                                                              << (6 - 2 * (x % 4)));
        } else if ((mode & 0x60) == 0x40) {
          std::uint8_t* row = ram() + 0x4000 + number * 32 + y * 4;
          for (int plane = 0; plane < 4; ++plane) set_bit(row[plane], 7 - x, (v >> plane) & 1);
        } else {
          std::uint8_t& b = ram()[0x4000 + number * 32 + y * 4 + x / 2];
          const int shift = (x % 2) ? 0 : 4;
          b = static_cast<std::uint8_t>((b & ~(15 << shift)) | (v & 15) << shift);
        }
      }
    }
  }
  // A tile of one value everywhere.
  void solid_tile(int number, int value) {
    TilePixels p;
    for (auto& row : p) row.fill(value);
    tile(number, p);
  }
  // A tile whose pixel (x, y) is `first` + (x + 2y) mod `values`: neighbours differ.
  TilePixels gradient_tile(int number, int values, int first = 0) {
    TilePixels p;
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        p[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = first + (x + 2 * y) % values;
      }
    }
    tile(number, p);
    return p;
  }

  static std::uint16_t entry(int tile, int palette, bool hflip = false, bool vflip = false) {
    return static_cast<std::uint16_t>((tile & 0x1FF) | (tile & 0x200 ? 0x2000 : 0) | palette << 9 |
                                      (hflip ? 0x4000 : 0) | (vflip ? 0x8000 : 0));
  }
  // Map cell (column, row) of screen 1 or 2.
  int map_address(int screen, int column, int row) const {
    return (screen == 1 ? kMap1 : kMap2) + (row * 32 + column) * 2;
  }
  void map(int screen, int column, int row, std::uint16_t value) {
    const int a = map_address(screen, column, row);
    ram()[a] = static_cast<std::uint8_t>(value);
    ram()[a + 1] = static_cast<std::uint8_t>(value >> 8);
  }
  void fill_map(int screen, std::uint16_t value) {
    for (int r = 0; r < 32; ++r) {
      for (int c = 0; c < 32; ++c) map(screen, c, r, value);
    }
  }

  // Sprite i of the latched snapshot (the table the renderer reads).
  void sprite(int i, int tile, int attributes, int y, int x) {
    std::uint8_t* s = wsc_->sprite_snapshot.data() + 4 * i;
    s[0] = static_cast<std::uint8_t>(tile);
    s[1] = static_cast<std::uint8_t>(attributes | (tile >> 8 & 1));
    s[2] = static_cast<std::uint8_t>(y);
    s[3] = static_cast<std::uint8_t>(x);
    if (wsc_->sprite_count <= i) wsc_->sprite_count = i + 1;
  }

  void render(int line) { wsc_->render_line(line); }
  void render_all() {
    for (int line = 0; line < emu::kScreenHeight; ++line) wsc_->render_line(line);
  }
  std::uint16_t pixel(int x, int y) const {
    return wsc_->framebuffer[static_cast<std::size_t>(y * emu::kScreenWidth + x)];
  }
  std::uint16_t underlay(int x, int y) const {
    return wsc_->underlay_picture[0][static_cast<std::size_t>(y * emu::kScreenWidth + x)];
  }
  std::uint16_t no_screen2(int x, int y) const {
    return wsc_->no_screen2[0][static_cast<std::size_t>(y * emu::kScreenWidth + x)];
  }
  const emu::LayerPixel& layer(int slot, int plane, int x, int y) const {
    if (slot == emu::kSlotMainUnderlay) wsc_->settle_underlay_capture();
    return wsc_->layers[static_cast<std::size_t>(slot)]->row(plane, y)[x];
  }

 private:
  static void set_bit(std::uint8_t& byte, int bit, int value) {
    byte = static_cast<std::uint8_t>((byte & ~(1 << bit)) | (value & 1) << bit);
  }

  std::unique_ptr<emu::Wsc> wsc_;
};

inline std::string hex3(std::uint16_t colour) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%03X", colour);
  return text;
}

}  // namespace tamrok::test
