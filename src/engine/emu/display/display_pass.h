#pragma once

// One pass of the line renderer: one line of one picture (main, underlay or second), drawn in
// the handheld's layer order: backdrop, screen 1, sprites below screen 2, screen 2, sprites
// above it, then the host's sprites. Private to the display files.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "emu/display/display.h"
#include "emu/display/frame_layers.h"
#include "emu/display/layer_digest.h"

namespace tamrok::emu {

// Display-mode bits of port 0x60.
inline constexpr std::uint8_t kModeColour = 0x80;
inline constexpr std::uint8_t kModeFourBit = 0x40;
inline constexpr std::uint8_t kModePacked = 0x20;
inline constexpr std::uint8_t kModePackedFourBit = 0xE0;  // port 0x60 at or above this

// Display-control bits of port 0x00.
inline constexpr std::uint8_t kShowScreen1 = 0x01;
inline constexpr std::uint8_t kShowScreen2 = 0x02;
inline constexpr std::uint8_t kShowSprites = 0x04;
inline constexpr std::uint8_t kSpriteWindowOn = 0x08;
inline constexpr std::uint8_t kScreen2WindowOutside = 0x10;
inline constexpr std::uint8_t kScreen2WindowOn = 0x20;

inline constexpr std::uint16_t kPaletteRam = 0xFE00;
inline constexpr int kMaxSpritesPerLine = 32;

// A monochrome shade (0-7) through the shade table of ports 0x1C-0x1F; shade level 0 is white.
inline std::uint16_t mono_shade(const std::uint8_t* ports, int shade) {
  const int level = (ports[0x1C + ((shade >> 1) & 3)] >> (4 * (shade & 1))) & 15;
  return static_cast<std::uint16_t>((15 - level) * 0x111);
}

// Tile rows decode into a 64-bit word, pixel k (0 leftmost) in bits 8k to 8k + 7.
inline int row_pixel(std::uint64_t row, int k) {
  return static_cast<int>((row >> (8 * k)) & 0xFF);
}
inline std::uint64_t mirrored(std::uint64_t row) {
  return __builtin_bswap64(row);
}
// Bit k set where pixel k of a decoded row (values 0-15) is not 0.
inline unsigned nonzero_pixels(std::uint64_t row) {
  const std::uint64_t high = (row + 0x7F7F7F7F7F7F7F7Full) & 0x8080808080808080ull;
  return static_cast<unsigned>((high * 0x0002040810204081ull) >> 56);
}
// Bits first to last (0-7) set.
inline unsigned column_bits(int first, int last) {
  return ((2u << last) - 1) & ~((1u << first) - 1);
}

// The records of one map tile's row, which differ only in the colour and the pixel value, each
// stored as two overlapping 8-byte words (bytes 0-7 and 6-13) rather than field by field.
class TileRowRecords {
 public:
  TileRowRecords(std::uint16_t tile, std::uint16_t address, std::uint8_t palette,
                 std::uint8_t flags)
      : head_(std::uint64_t{tile} << 16 | std::uint64_t{address} << 32 |
              std::uint64_t{palette} << 48),
        tail_(std::uint64_t{palette} | std::uint64_t{LayerPixel::kNoSprite} << 16 |
              std::uint64_t{flags} << 24) {}

  void store(LayerPixel* at, std::uint16_t colour, int pixel) const {
    const auto value = static_cast<std::uint64_t>(pixel);
    const std::uint64_t head = head_ | colour | value << 56;
    const std::uint64_t tail = tail_ | value << 8;
    auto* bytes = reinterpret_cast<unsigned char*>(at);
    std::memcpy(bytes + 6, &tail, 8);
    std::memcpy(bytes, &head, 8);
  }

 private:
  static_assert(std::endian::native == std::endian::little);
  static_assert(offsetof(LayerPixel, colour) == 0 && offsetof(LayerPixel, tile) == 2 &&
                offsetof(LayerPixel, address) == 4 && offsetof(LayerPixel, palette) == 6 &&
                offsetof(LayerPixel, pixel) == 7 && offsetof(LayerPixel, sprite) == 8 &&
                offsetof(LayerPixel, flags) == 9 && offsetof(LayerPixel, x) == 10 &&
                offsetof(LayerPixel, y) == 12);
  std::uint64_t head_;  // bytes 0-7 but the colour and the pixel value; x and y are 0
  std::uint64_t tail_;  // bytes 6-13 but the pixel value
};

// The bytes `decode_row` decodes row `row` of `tile` from, in the same layouts (2-bit rows in the
// low 16 bits): what a row shows is known by them and the mode alone.
inline std::uint32_t row_bytes(const std::uint8_t* video_ram, std::uint8_t mode, int tile, int row,
                               const std::uint8_t* packed_four_bit) {
  std::uint32_t bytes = 0;
  if ((mode & kModeColour) == 0) {
    std::memcpy(&bytes, video_ram + 0x2000 + (tile & 0x1FF) * 16 + row * 2, 2);
  } else if ((mode & kModeFourBit) == 0) {
    std::memcpy(&bytes, video_ram + 0x2000 + tile * 16 + row * 2, 2);
  } else if ((mode & kModePacked) == 0) {
    std::memcpy(&bytes, video_ram + 0x4000 + tile * 32 + row * 4, 4);
  } else {
    std::memcpy(&bytes, packed_four_bit + row * 4, 4);
  }
  return bytes;
}

// Decoding tables (display_tiles.cpp): bit 7 - k of a byte to byte k (planar layouts); four
// 2-bit pixels of a packed byte to bytes 0-3; two 4-bit pixels (high nibble first) to bytes 0-1.
extern const std::array<std::uint64_t, 256> kSpreadBits;
extern const std::array<std::uint32_t, 256> kSpreadPairs;
extern const std::array<std::uint16_t, 256> kSpreadNibbles;

// Row `row` (0-7, unflipped) of `tile` in the layout of display mode `mode` (port 0x60);
// `packed_four_bit` is the tile's data (or its glyph override's) in the packed 4-bit mode.
inline std::uint64_t decode_row(const std::uint8_t* video_ram, std::uint8_t mode, int tile, int row,
                                const std::uint8_t* packed_four_bit) {
  if ((mode & kModeColour) == 0) {
    const std::uint8_t* p = video_ram + 0x2000 + (tile & 0x1FF) * 16 + row * 2;
    return kSpreadBits[p[0]] | kSpreadBits[p[1]] << 1;
  }
  switch (mode & (kModeFourBit | kModePacked)) {
    case 0: {
      const std::uint8_t* p = video_ram + 0x2000 + tile * 16 + row * 2;
      return kSpreadBits[p[0]] | kSpreadBits[p[1]] << 1;
    }
    case kModePacked: {
      const std::uint8_t* p = video_ram + 0x2000 + tile * 16 + row * 2;
      return kSpreadPairs[p[0]] | std::uint64_t{kSpreadPairs[p[1]]} << 32;
    }
    case kModeFourBit: {
      const std::uint8_t* p = video_ram + 0x4000 + tile * 32 + row * 4;
      return kSpreadBits[p[0]] | kSpreadBits[p[1]] << 1 | kSpreadBits[p[2]] << 2 |
             kSpreadBits[p[3]] << 3;
    }
    default: {
      const std::uint8_t* p = packed_four_bit + row * 4;
      return kSpreadNibbles[p[0]] | std::uint64_t{kSpreadNibbles[p[1]]} << 16 |
             std::uint64_t{kSpreadNibbles[p[2]]} << 32 | std::uint64_t{kSpreadNibbles[p[3]]} << 48;
    }
  }
}

// The inputs of one line's main pass (see `LinePass::note_inputs`), appended field by field.
struct LineInputs {
  // Room for the ports, two screens of 29 tiles, 32 sprites and many host sprites.
  static constexpr std::size_t kCapacity = 1536;

  std::uint16_t size = 0;  // bytes used; 0: none
  bool full = false;       // more did not fit: the inputs are not known
  std::array<std::uint8_t, kCapacity> bytes;

  template <typename T>
  void put(const T& value) {
    static_assert(std::is_trivially_copyable_v<T> && std::has_unique_object_representations_v<T>);
    put_bytes(&value, sizeof value);
  }
  void put_bytes(const void* from, std::size_t count) {
    if (full || size + count > kCapacity) {
      full = true;
      return;
    }
    std::memcpy(bytes.data() + size, from, count);
    size = static_cast<std::uint16_t>(size + count);
  }
  // `count` bytes to write in place, counted as used; null (and `full`) where they do not fit.
  std::uint8_t* claim(std::size_t count) {
    if (full || size + count > kCapacity) {
      full = true;
      return nullptr;
    }
    std::uint8_t* at = bytes.data() + size;
    size = static_cast<std::uint16_t>(size + count);
    return at;
  }
  // Takes `other`'s inputs: the bytes used, not the whole buffer.
  void assign(const LineInputs& other) {
    size = other.size;
    full = other.full;
    std::memcpy(bytes.data(), other.bytes.data(), size);
  }
  bool operator==(const LineInputs& other) const {
    return size == other.size && std::memcmp(bytes.data(), other.bytes.data(), size) == 0;
  }
};

// The sprites of a snapshot covering each visible line, in table order.
struct Display::SpriteLines {
  int count = -1;  // sprites in `snapshot`; -1: nothing built yet
  std::array<std::uint8_t, 512> snapshot{};
  std::array<std::uint8_t, kScreenHeight> counts{};
  std::array<std::array<std::uint8_t, 128>, kScreenHeight> sprites{};
};

struct Display::PassCaches {
  std::array<SpriteLines, 2> sprite_lines;  // main and second snapshots
  // Colours of the pass by palette × 16 + colour, resolved when the pass starts (nothing
  // changes them during a pass): for screens and the backdrop, and for sprites where a second
  // pass resolves them differently.
  std::array<std::uint16_t, 256> colours;
  std::array<std::uint16_t, 256> sprite_colours;
  // The colours of second passes, kept from line to line with everything they were resolved
  // from: swaps, fades and greys cost far more to resolve than their inputs cost to compare, and
  // those seldom change within a frame.
  struct SecondColours {
    bool valid = false;
    bool grey_high = false;
    std::array<std::uint8_t, 512> palettes{};  // the pass RAM's palette bytes
    // Per palette: the swap shown (-1: the game's colours) and, with one, its fade, its colours
    // and whether sprites take them.
    std::array<std::int8_t, 16> swaps{};
    std::array<Fade, 16> fades{};
    std::array<std::array<std::uint16_t, 16>, 16> to{};
    std::array<std::uint8_t, 16> sprites{};
    std::array<std::uint16_t, 256> colours{};
    std::array<std::uint16_t, 256> sprite_colours{};
  };
  SecondColours second_colours;
  // Sprite line buffers.
  std::array<std::uint16_t, kScreenWidth> sprite_colour;
  std::array<std::uint8_t, kScreenWidth> sprite_state{};  // kSpritePresent | kSpriteAbove;
                                                          // clear between passes
  std::array<std::uint8_t, kScreenWidth> touched;         // the x where sprite_state is set
  std::array<LayerPixel, kScreenWidth> sprite_record;
  std::array<std::uint8_t, kScreenWidth> floor_mask;  // second passes: screen 1 is floor
  // The digest of a backdrop row of 224 `digest_backdrop` records, as lines start theirs.
  bool backdrop_digest_held = false;
  LayerPixel digest_backdrop;
  LayerDigest backdrop_digest;
  // The main pass's colours as resolved from the palette RAM bytes `palette_bytes` (colour modes;
  // not while `colours_from_ram` is false), and a number that changes whenever they change.
  bool colours_from_ram = false;
  std::array<std::uint8_t, 512> palette_bytes;
  std::uint64_t colours_serial = 0;
  // Per line, everything each pass (main, second, and their underlays: `held_index`) last drew
  // it from, byte for byte (empty: not known), so that a line whose inputs are all the same
  // again stands as drawn; and the inputs of the pass under way.
  LineInputs line_inputs;
  std::array<std::vector<LineInputs>, 4> held_inputs;  // kScreenHeight lines once first drawn
  static constexpr std::size_t held_index(bool second, bool underlay) {
    return (second ? 1 : 0) + (underlay ? 2 : 0);
  }
  // The line whose main pass last stood as drawn (-1: it drew): the underlay pass after it may
  // stand only then, since a main pass that draws writes the text mask the underlay's owns.
  int main_stood_line = -1;
  std::uint64_t second_colours_serial = 0;             // renewed with `second_colours`
  // Passes run so far, and what the last main or second pass left in `line_inputs`: the
  // underlay pass right after it on the same line takes those inputs as they stand.
  std::uint64_t passes = 0;
  struct NotedPass {
    std::uint64_t pass = 0;  // its number in `passes`; 0: none
    int line = -1;
    bool second = false;
    std::uint16_t size = 0;
  } noted_pass;
};

class LinePass {
 public:
  LinePass(Display& display, int line, std::uint16_t* picture, const std::uint8_t* sprites,
           bool second);

  void run();

  // Row `row` (0-7, unflipped) of `tile` (0-1023) in the pass's display mode, and the bytes it
  // is decoded from.
  std::uint64_t tile_row(int tile, int row) const {
    return decode_row(display_.palette_ram, ports_[0x60], tile, row, packed_data(tile));
  }
  std::uint32_t tile_row_bytes(int tile, int row) const {
    return row_bytes(display_.palette_ram, ports_[0x60], tile, row, packed_data(tile));
  }

 private:
  static constexpr std::uint8_t kSpritePresent = 0x01;
  static constexpr std::uint8_t kSpriteAbove = 0x02;

  void begin_text_line();
  void backdrop();
  void screen(int layer, bool windowed);
  // Screen pixels x from..to made of map tiles alone: no cell pixels, scene notes, underlay or
  // replacement (the usual case), with or without records to keep; the floor mask kept as well.
  void plain_range(int layer, int from, int to, bool windowed);
  // The same for the parts of x from..to the screen-2 window lets through when `windowed`.
  void plain_window(int layer, int from, int to, bool windowed);
  template <std::uint8_t kMode, bool kRecords>
  void plain_range_in(int layer, int from, int to, bool windowed);
  void sprites();
  const Display::SpriteLines& sprite_lines(int count);
  void draw_sprite(int index, std::uint16_t entry, int y, int x, bool synthetic);
  void merge_sprites(bool above);
  void host_sprites();

  // Where the map of screen `layer` (0 or 1) meets the line: the address of its map row (64
  // bytes), its horizontal scroll and the map's pixel row.
  struct MapLine {
    std::uint16_t row_address;
    int scroll_x;
    int y;
  };
  MapLine map_line(int layer) const {
    const int map_bits = layer == 0 ? ports_[0x07] & 15 : ports_[0x07] >> 4;
    const int y = (line_ + ports_[0x11 + 2 * layer]) & 255;
    return {static_cast<std::uint16_t>((map_bits & (colour_mode_ ? 15 : 7)) * 0x800 + (y >> 3) * 64),
            ports_[0x10 + 2 * layer], y};
  }
  // Calls `visit(map, address)` for every map cell the line crosses on each shown screen, left
  // to right.
  template <typename Visit>
  void each_map_cell(Visit&& visit) const {
    for (int layer = 0; layer < 2; ++layer) {
      if ((ports_[0x00] & (layer == 0 ? kShowScreen1 : kShowScreen2)) == 0) continue;
      const MapLine map = map_line(layer);
      for (int x = 0; x < kScreenWidth;) {
        const int map_x = (map.scroll_x + x) & 255;
        visit(map, static_cast<std::uint16_t>(map.row_address + (map_x >> 3) * 2));
        x += 8 - (map_x & 7);
      }
    }
  }
  // The tile a map entry names (bank bit in colour modes only).
  int tile_of(std::uint16_t entry) const {
    return (entry & 0x1FF) + ((colour_mode_ && (entry & 0x2000)) ? 512 : 0);
  }
  // Whether the underlay takes `tile` of `palette` out as a window tile.
  bool underlay_takes_out(int tile, int palette) const {
    return tile >= display_.underlay_tile_threshold &&
           ((display_.underlay_tile_palettes >> palette) & 1) != 0;
  }
  // The packed 4-bit data `tile` is drawn from (its glyph override's or its own), or null in the
  // other modes.
  const std::uint8_t* packed_data(int tile) const {
    if (!packed_four_bit_) return nullptr;
    return display_.glyph_index_[static_cast<std::size_t>(tile)] < 0
               ? display_.palette_ram + 0x4000 + tile * 32
               : display_.packed_tile_data(tile);
  }
  bool zero_transparent(int palette) const { return (palette & 4) != 0 || four_bit_; }
  void resolve_colours();
  // The swap palette `p` shows in a second pass, or -1 (none, or a number past the list).
  int shown_swap(int p) const;
  bool second_colours_current() const;
  void resolve_second_colours();
  std::uint16_t colour(int palette, int value) const { return colours_[palette * 16 + value]; }
  std::uint16_t sprite_colour(int palette, int value) const {
    return sprite_colours_[palette * 16 + value];
  }
  void reset_text(int x);
  // Readies the pass's capture slot for the line: its ports noted and the rows it drew last time
  // marked for emptying; or false where the pass drew the line from these very inputs last time,
  // and the line stands as drawn.
  bool start_capture();
  // Notes the line's inputs: true where they equal those it was last drawn from and
  // `records_held` (its records were not written since), so the line stands as drawn; else the
  // pass draws it and keeps the inputs once it has.
  bool stands_as_drawn(bool records_held);
  // Writes into `caches_.line_inputs` everything the pass's picture line, records, text records
  // and text mask are made from; false where more than fits or the line is drawn every time.
  bool note_inputs();
  // What `note_inputs` notes but the underlay's own rules: the part an underlay pass takes as
  // its picture's pass left it.
  bool note_picture_inputs();
  // The second picture's own inputs, after the ones it shares with the main pass; false where
  // the line is drawn every time (under the shutter's slide).
  bool note_second_inputs();
  // The host's scene picture over the line, as `second_scene_line` lays it: false under the
  // shutter's slide.
  bool note_scene_picture();
  // The underlay pass's own inputs: its rules, and the scene noted beneath its window tiles.
  void note_underlay_inputs();
  // Notes the scene beneath windows at every map cell the line crosses, as `screen` does while
  // drawing (for a line that stands as drawn).
  void note_scene_line();
  // The row of `plane` on this line in the pass's capture slot (null without one), noted as
  // drawn so that the next pass over the line empties it; emptied first if an earlier pass
  // left records in it.
  LayerPixel* plane_row(int plane) {
    if (slot_ == nullptr) return nullptr;
    slot_->drawn_planes[static_cast<std::size_t>(line_)] |= static_cast<std::uint8_t>(1u << plane);
    if ((stale_ >> plane & 1) != 0) empty_row(plane);
    return slot_->row(plane, line_);
  }
  // For a caller about to write every record of `plane`'s row (hidden pixels as empty records):
  // whether the row holds an earlier pass's records, which then need not be emptied first.
  bool take_stale(int plane) {
    const bool stale = (stale_ >> plane & 1) != 0;
    stale_ &= static_cast<std::uint8_t>(~(1u << plane));
    return stale;
  }
  void empty_row(int plane);
  // The digest of the line's records in the pass's slot (`captured_line_digest`).
  std::uint64_t line_digest();

  Display& display_;
  Display::PassCaches& caches_;
  const std::uint8_t* ports_;
  const int line_;
  std::uint16_t* const out_;  // the line in the picture
  const std::uint8_t* const sprites_;
  const bool second_;
  const bool underlay_;
  const bool main_;  // neither underlay nor second: the pass that records host text
  const bool colour_mode_;
  const bool four_bit_;
  const bool packed_four_bit_;
  std::uint16_t* const keep_;      // the line of the pass's picture without screen 2, or null
  FrameLayers* slot_;              // the capture slot of this pass, or null
  std::uint8_t stale_ = 0;         // planes whose rows still hold the records of an earlier pass
  bool keep_inputs_ = false;       // the line's inputs are noted: kept with its records at the end
  UiText::Pixel* text_ = nullptr;  // the line's host-text records (main pass), or null
  std::uint8_t* text_mask_ = nullptr;  // the line's text mask (main and underlay), or null
  Display::SecondLook look_;
  bool floor_ = false;  // the floor mask is kept
  // Host text (a cell's glyph pixels) was drawn on this line by this pass: map tiles drawn later
  // over it must clear its records and mask.
  bool text_drawn_ = false;
  const std::uint16_t* colours_ = nullptr;
  const std::uint16_t* sprite_colours_ = nullptr;
  // Sprite pixels drawn on this line: how many x `caches_.touched` holds, and whether any lie
  // below or above screen 2.
  int touched_count_ = 0;
  bool sprites_below_ = false;
  bool sprites_above_ = false;
};

}  // namespace tamrok::emu
