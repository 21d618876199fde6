#include "intro.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "image.h"
#include "layout.h"

namespace tamrok::cartgen {
namespace {

// ROM banks as the game selects them for segment 0x2000 (port 0xC2), masked to 4 MiB.
constexpr std::uint32_t kOpeningBank = 0x270000;     // 0xE7: captions and the panels' colours
constexpr std::uint32_t kBackgroundBank = 0x2A0000;  // 0xEA: the sky behind the captions
constexpr std::uint8_t kPanelPort = 0xEB;            // the panels, in the core's own bank
constexpr std::uint32_t kPanelBank = kCoreSpace.begin;

// The background: target palettes 0-3, 512 tiles, then its 32 x 18 map.
constexpr std::uint16_t kBackgroundPalettes = 0x4E40;
constexpr std::uint16_t kBackgroundTiles = 0x4EC0;
constexpr std::uint16_t kBackgroundMap = 0x8EC0;

// In the intro's code bank 0x3C: the eight caption records and the panels' descriptors (scene
// index k = 0 to 3, the top panel first).
constexpr std::uint32_t kCaptionRecords = 0x3C46C0;
constexpr std::uint32_t kPanelDescriptors = 0x3C4872;

// In the opening's bank: the panels' target palettes 0-3 after the opening still's map, the
// caption colours (working palette 4), and the captions' tiles and maps in between.
constexpr std::uint16_t kPanelPalettes = 0x0730;
constexpr std::uint16_t kCaptionsStart = 0x0800;
constexpr std::uint16_t kCaptionPalette = 0xCE00;

// The captions, in the order of the game's records, with the screen column the intro places
// each at (its records' BX), so that each keeps within the 28 cells of the screen.
struct Caption {
  std::string_view text;
  int column;
  bool second;  // the second caption of its scene, whose tiles must not overwrite the first's
};
constexpr Caption kCaptions[8] = {
    {"A SMALL TOWN WAKES AT DAWN", 2, false}, {"ITS PEOPLE GO ABOUT THEIR DAY", 2, false},
    {"A ROAD RUNS EAST FROM IT", 3, false},   {"ONE MORNING,", 7, false},
    {"SOMEONE WILL TAKE THAT ROAD", 1, true}, {"PAST THE MEADOW", 4, false},
    {"TO THE WIDE WORLD", 8, true},           {"TAMROK SAMPLE", 4, false}};

// The caption strip uncovers map word w of its first row as source tiles (w & 0x3F) and
// (w & 0x3F) + 2 into tiles 512 + (w & 0xFF) and two above it: every pair of cells is a group
// of four tiles, top left, top right, bottom left, bottom right.
void write_caption(std::span<std::uint8_t> rom, int number, const Caption& caption,
                   std::uint16_t& free) {
  const int width = (text_width(caption.text) + 2 + 7) / 8;
  if (width + caption.column > 28 || width > 32) {
    throw std::length_error("caption too wide: " + std::string(caption.text));
  }
  Bitmap strip(((width + 1) / 2) * 16, 16, 0);
  draw_text(strip, 3, 5, caption.text, 2);
  draw_text(strip, 2, 4, caption.text, 1);
  std::vector<Tile> tiles;
  for (int group = 0; group < (width + 1) / 2; ++group) {
    for (int row = 0; row < 2; ++row) {
      for (int half = 0; half < 2; ++half) tiles.push_back(tile_at(strip, 2 * group + half, row));
    }
  }
  // Palette 4 (the caption colours); a second caption's tiles lie 64 numbers on.
  const std::uint16_t attributes = static_cast<std::uint16_t>(4 << 9 | (caption.second ? 0x40 : 0));
  std::vector<std::uint16_t> map(static_cast<std::size_t>(2 * width));
  for (int column = 0; column < width; ++column) {
    const auto w = static_cast<std::uint16_t>(attributes + 4 * (column / 2) + (column & 1));
    map[static_cast<std::size_t>(column)] = w;
    map[static_cast<std::size_t>(width + column)] = static_cast<std::uint16_t>(w + 2);
  }
  const std::uint16_t tiles_at = free;
  const auto map_at = static_cast<std::uint16_t>(tiles_at + 32 * tiles.size());
  free = static_cast<std::uint16_t>(map_at + 2 * map.size());
  if (free > kCaptionPalette) throw std::length_error("the captions outgrow their room");
  put_tiles(rom, kOpeningBank + tiles_at, tiles);
  put_map(rom, kOpeningBank + map_at, map);
  const std::uint32_t record = kCaptionRecords + 8u * static_cast<std::uint32_t>(number);
  put16(rom, record, tiles_at);
  put16(rom, record + 2, map_at);
  put16(rom, record + 4, static_cast<std::uint16_t>(width));  // cells uncovered: the first row
  put16(rom, record + 6, 2);                                  // rows
}

// Palette 0 of the caption scenes: a dawn sky in bands over two ranges of hills.
void write_background(std::span<std::uint8_t> rom) {
  // Colour 0 lets the screen's backdrop through: the picture paints every pixel.
  Palette sky{};
  sky[7] = rgb(1, 2, 6);
  sky[1] = rgb(3, 3, 8);
  sky[2] = rgb(7, 4, 8);
  sky[3] = rgb(13, 7, 5);
  sky[4] = rgb(4, 4, 7);
  sky[5] = rgb(2, 5, 3);
  sky[6] = rgb(14, 14, 15);
  for (std::uint32_t p = 0; p < 4; ++p) put_palette(rom, kBackgroundBank + kBackgroundPalettes + 32 * p, sky);

  // 256 pixels wide, as the screen map wraps: the background scrolls sideways without a seam.
  Bitmap picture(256, 144, 7);
  picture.fill(0, 56, 256, 24, 1);
  picture.fill(0, 80, 256, 16, 2);
  picture.fill(0, 96, 256, 48, 3);
  for (int i = 0; i < 24; ++i) picture.set((i * 83 + 13) % 256, 4 + (i * 37) % 44, 6);
  constexpr double kTurn = 6.283185307179586;
  for (int x = 0; x < 256; ++x) {
    const int far = 98 - static_cast<int>(std::lround(9 * std::sin(kTurn * x / 128) + 4 * std::sin(kTurn * x / 32)));
    picture.fill(x, far, 1, 144 - far, 4);
    const int near = 120 - static_cast<int>(std::lround(7 * std::sin(kTurn * (x + 40) / 64)));
    picture.fill(x, near, 1, 144 - near, 5);
  }
  const TiledPicture tiled = tile_picture(picture, 512, 0, 0);
  put_tiles(rom, kBackgroundBank + kBackgroundTiles, tiled.tiles);
  put_map(rom, kBackgroundBank + kBackgroundMap, tiled.map);
}

// The panels form one painting four screens tall that the view climbs: the town at the bottom
// (scene index 3, shown first), the meadow, the mountains and the night sky at the top. Each
// panel has its own palette; the odd ones' tiles are loaded from tile 512.
Bitmap painting() {
  // Colour 0 lets the screen's backdrop through: every pixel is painted.
  Bitmap p(224, 4 * 144, 3);
  constexpr double kTurn = 6.283185307179586;
  // The sky (colours of palette 0): night with stars and the moon.
  for (int i = 0; i < 60; ++i) p.set((i * 97 + 31) % 224, (i * 53 + 7) % 130, 1);
  for (int y = -12; y <= 12; ++y) {
    for (int x = -12; x <= 12; ++x) {
      if (x * x + y * y <= 144 && (x - 5) * (x - 5) + (y + 3) * (y + 3) > 100) p.set(160 + x, 50 + y, 2);
    }
  }
  // The mountains (palette 1): dawn sky, grey peaks with snow.
  p.fill(0, 144, 224, 144, 1);
  p.fill(0, 144 + 60, 224, 84, 2);
  for (int x = 0; x < 224; ++x) {
    const int peak = 144 + 70 - static_cast<int>(std::lround(45 * std::abs(std::sin(kTurn * x / 150))));
    p.fill(x, peak, 1, 288 - peak, 3);
    p.fill(x, peak, 1, std::min(8, 288 - peak), 4);
  }
  // The meadow (palette 2): green hills and the road winding up them.
  p.fill(0, 288, 224, 144, 1);
  for (int y = 288; y < 432; ++y) {
    const int road = 112 + static_cast<int>(std::lround(40 * std::sin(kTurn * y / 144)));
    p.fill(road - 6, y, 12, 1, 2);
  }
  for (int i = 0; i < 40; ++i) p.set((i * 61 + 17) % 224, 288 + (i * 29 + 3) % 144, 3);
  // The town (palette 3): houses with red roofs on the grass, the road leaving at the top.
  p.fill(0, 432, 224, 144, 1);
  p.fill(106, 432, 12, 40, 2);
  for (int h = 0; h < 5; ++h) {
    const int left = 8 + h * 44;
    const int top = 480 + (h % 2) * 30;
    p.fill(left, top + 14, 32, 22, 3);
    for (int r = 0; r < 14; ++r) p.fill(left + 14 - r, top + r, 4 + 2 * r, 1, 4);
    p.fill(left + 12, top + 26, 8, 10, 5);
  }
  return p;
}

void write_panels(std::span<std::uint8_t> rom) {
  const Palette colours[4] = {
      {rgb(0, 0, 3), rgb(14, 14, 15), rgb(15, 14, 9), rgb(1, 1, 4)},
      {rgb(0, 0, 3), rgb(4, 3, 9), rgb(12, 7, 6), rgb(6, 6, 8), rgb(15, 15, 15)},
      {rgb(0, 0, 3), rgb(4, 10, 3), rgb(12, 11, 7), rgb(11, 13, 4)},
      {rgb(0, 0, 3), rgb(4, 10, 3), rgb(12, 11, 7), rgb(13, 12, 10), rgb(11, 3, 2), rgb(5, 3, 2)}};
  for (std::uint32_t k = 0; k < 4; ++k) {
    put_palette(rom, kOpeningBank + kPanelPalettes + 32 * k, colours[k]);
  }
  const Bitmap whole = painting();
  std::uint32_t free = 0;
  for (std::uint16_t k = 0; k < 4; ++k) {
    Bitmap panel(224, 144, 0);
    for (int y = 0; y < 144; ++y) {
      for (int x = 0; x < 224; ++x) panel.set(x, y, whole.at(x, k * 144 + y));
    }
    const auto attributes = static_cast<std::uint16_t>(k << 9 | ((k & 1) != 0 ? 0x2000 : 0));
    const TiledPicture tiled = tile_picture(panel, 504, 0, attributes);
    const std::uint32_t tiles_at = free;
    const std::uint32_t map_at = tiles_at + 32 * static_cast<std::uint32_t>(tiled.tiles.size());
    free = map_at + 2 * static_cast<std::uint32_t>(tiled.map.size());
    if (!kCoreSpace.holds(kPanelBank, free)) throw std::length_error("the intro's panels outgrow their bank");
    put_tiles(rom, kPanelBank + tiles_at, tiled.tiles);
    put_map(rom, kPanelBank + map_at, tiled.map);
    const std::uint32_t descriptor = kPanelDescriptors + 8u * k;
    put16(rom, descriptor, kPanelPort);
    put16(rom, descriptor + 2, static_cast<std::uint16_t>(tiles_at));
    put16(rom, descriptor + 4, static_cast<std::uint16_t>(map_at));
    put16(rom, descriptor + 6, 0);
  }
}

}  // namespace

void write_intro(std::span<std::uint8_t> rom) {
  write_background(rom);
  // The caption colours: the strips draw in colour 1 over a shadow in colour 2; the host's
  // lettering of the captions takes colour 1 for the story's captions and colour 15, the
  // accent, for the closing one.
  Palette ink{};
  ink[1] = rgb(15, 15, 14);
  ink[2] = rgb(2, 2, 5);
  ink[15] = rgb(15, 13, 8);
  put_palette(rom, kOpeningBank + kCaptionPalette, ink);
  std::uint16_t free = kCaptionsStart;
  for (int c = 0; c < 8; ++c) write_caption(rom, c, kCaptions[c], free);
  write_panels(rom);
}

}  // namespace tamrok::cartgen
