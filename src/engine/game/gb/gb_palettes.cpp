// The font, the hand cursor and the colours in Game Boy art. Glyph and hand tiles are owned
// while the game's tiles still hold the glyphs they replace; colours that cannot be owned byte by
// byte (windows, the title, the battle screen's faded palettes) go through the second picture's
// palette-swap list, rebuilt from scratch every frame. The greys the swap owns outright (the
// field's, the figures') learn here how far the game has faded the palettes they stand in.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

#include "emu/wsc/wsc.h"
#include "game/gb/gb_shadow.h"
#include "game/gb/gfx_swap.h"
#include "game/runtime/machine.h"
#include "game/text/text_table.h"

namespace tamrok::game {
namespace {

constexpr std::uint16_t kTextSegment = 0x9000;
constexpr std::uint16_t kGameGlyphs = 0x0080;  // in the text segment: code c at + 32c
constexpr std::uint16_t kGameHand = 0x2000;    // its four cursor tiles
constexpr std::uint16_t kGlyphTiles = 0x6000;  // lower-bank tile 256 + c holds code c's glyph
constexpr std::uint16_t kHandTiles = 0x7F60;   // lower-bank tiles 507-510
constexpr int kGlyphs = 224;

constexpr std::array<std::uint16_t, 16> kWindowGreys = {0x000, 0xFFF, 0x000, 0x555, 0x555, 0xAAA,
                                                        0x000, 0x555, 0xAAA, 0xFFF, 0xFFF, 0xFFF,
                                                        0xAAA, 0xAAA, 0x555, 0x555};
// The title's two palettes in the cartridge: one kept as it is, one turned into greys.
constexpr std::uint32_t kTitleKeptPalette = 0x2F6050;
constexpr std::uint32_t kTitleGreyPalette = 0x2F7A08;
// Screen 2's tiles of palettes 0-2 are hidden over the title picture, which stands for them too.
constexpr std::uint16_t kTitleHiddenScreen2 = 0x0007;

// The grey a title colour becomes by its green level.
std::uint16_t green_level_grey(std::uint16_t colour) {
  const int green = (colour >> 4) & 0xF;
  if (green <= 4) return 0xFFF;
  if (green <= 8) return 0xAAA;
  if (green <= 12) return 0x555;
  return 0x000;
}

std::array<std::uint16_t, 16> rom_palette(const emu::Wsc& wsc, std::uint32_t offset) {
  std::array<std::uint16_t, 16> colours{};
  const std::size_t mask = wsc.rom.size() - 1;  // the image size is a power of two
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const std::uint8_t low = wsc.rom[(offset + 2 * i) & mask];
    const std::uint8_t high = wsc.rom[(offset + 2 * i + 1) & mask];
    colours[i] = static_cast<std::uint16_t>((low | high << 8) & 0xFFF);
  }
  return colours;
}

// The `count` bytes the game reads from `offset` of the text segment on, as one block of ROM,
// when reading them one by one would only read that block: no read watch or bus trace to tell,
// no translated record among them, and the bank registers mapping them onto consecutive bytes.
// Null otherwise.
const std::uint8_t* text_segment_block(const Machine& m, std::uint16_t offset, std::size_t count) {
  const emu::Wsc& wsc = *m.wsc;
  const std::size_t last = offset + count - 1;
  if ((m.hooks != nullptr && m.hooks->read_watch != nullptr) || wsc.bus_trace ||
      last > 0xFFFF || last >= kDescriptions) {
    return nullptr;
  }
  const std::uint32_t first = wsc.rom_offset_of(Machine::linear(kTextSegment, offset));
  const std::uint32_t end =
      wsc.rom_offset_of(Machine::linear(kTextSegment, static_cast<std::uint16_t>(last)));
  if (first == emu::Wsc::kNoRomOffset || end != first + count - 1 || end >= wsc.rom.size()) {
    return nullptr;
  }
  return wsc.rom.data() + first;
}

// Whether the 32 RAM bytes at `tile` equal the game's tile at `offset` of the text segment;
// `block`, when not null, holds the game's tile as text_segment_block gives it.
bool game_tile_shown(Machine& m, std::uint16_t tile, std::uint16_t offset,
                     const std::uint8_t* block = nullptr) {
  if (block != nullptr) return std::memcmp(&m.wsc->ram[tile], block, 32) == 0;
  for (int i = 0; i < 32; ++i) {
    if (m.wsc->ram[static_cast<std::uint16_t>(tile + i)] !=
        m.rd8(kTextSegment, static_cast<std::uint16_t>(offset + i))) {
      return false;
    }
  }
  return true;
}

// The 16 colours of the palette at `address` of the game's RAM.
emu::Display::PaletteColours game_palette(const emu::Wsc& wsc, std::uint16_t address) {
  emu::Display::PaletteColours colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) {
    colours[i] = gb::ram_word(wsc, static_cast<std::uint16_t>(address + 2 * i)) & 0xFFF;
  }
  return colours;
}

}  // namespace

emu::Fade gb::game_fade(const emu::Wsc& wsc, std::uint16_t palettes) {
  std::array<emu::Display::PaletteColours, 16> now{};
  std::array<emu::Display::PaletteColours, 16> targets{};
  std::size_t count = 0;
  bool black = true;
  bool white = true;
  for (int p = 0; p < 16; ++p) {
    if ((palettes >> p & 1) == 0) continue;
    targets[count] = game_palette(wsc, static_cast<std::uint16_t>(kFadeTargets + 32 * p));
    // A black copy is none the game made for this palette (a fade toward black steps every
    // channel on its own, which no single fade explains anyway): it tells nothing.
    if (std::all_of(targets[count].begin() + 1, targets[count].end(),
                    [](std::uint16_t c) { return c == 0; })) {
      continue;
    }
    now[count] = game_palette(wsc, palette_address(p));
    for (std::size_t c = 1; c < 16; ++c) {
      black = black && now[count][c] == 0x000;
      white = white && now[count][c] == 0xFFF;
    }
    ++count;
  }
  const std::optional<emu::Fade> fade =
      emu::Display::fade_between(std::span(now.data(), count), std::span(targets.data(), count));
  if (!fade) return {};
  // Of the fades that darken a palette to black the least is told, which would leave a grey
  // brighter than the palette's brightest channel was still lit.
  if (fade->kind == 0 && fade->level < 0 && black) return {0, -15};
  if (fade->kind == 0 && fade->level > 0 && white) return {0, 15};
  return *fade;
}

void GfxSwap::shadow_font(Machine& m) {
  if (!font_loaded) return;
  emu::Wsc& wsc = *m.wsc;
  // The game's glyphs compared as one block of ROM where that reads the same bytes: byte by
  // byte through the machine, 7,168 reads a step cost more than the rest of the pass.
  const std::uint8_t* glyphs = text_segment_block(m, kGameGlyphs, 32 * kGlyphs);
  for (int c = 0; c < kGlyphs; ++c) {
    if (!font_glyphs[static_cast<std::size_t>(c)]) continue;
    const auto tile = static_cast<std::uint16_t>(kGlyphTiles + 32 * c);
    const bool shown = game_tile_shown(m, tile, static_cast<std::uint16_t>(kGameGlyphs + 32 * c),
                                       glyphs == nullptr ? nullptr : glyphs + 32 * c);
    if (shown && !gb::owned(wsc, tile)) {
      gb::own_bytes(wsc, tile, font_tiles.data() + 32 * c, 32);
    } else if (!shown && gb::owned(wsc, tile)) {
      wsc.shadow_release(tile, 32);
    }
  }
}

void GfxSwap::shadow_hand(Machine& m) {
  if (!hand_loaded) return;
  emu::Wsc& wsc = *m.wsc;
  const std::uint8_t* hand = text_segment_block(m, kGameHand, 128);
  for (int k = 0; k < 4; ++k) {
    const auto tile = static_cast<std::uint16_t>(kHandTiles + 32 * k);
    if (game_tile_shown(m, tile, static_cast<std::uint16_t>(kGameHand + 32 * k),
                        hand == nullptr ? nullptr : hand + 32 * k)) {
      gb::own_bytes(wsc, tile, hand_tiles.data() + 32 * k, 32);
    } else {
      wsc.shadow_release(tile, 32);
    }
  }
}

void GfxSwap::update_palette_swaps(Machine& m) {
  emu::Wsc& wsc = *m.wsc;
  std::vector<PaletteSwapRecord>& swaps = wsc.palette_swaps;
  swaps.clear();
  // The swaps also match the game's copy of its palettes before a fade. (No alternate line
  // source to clear: the second picture never takes its rows from anywhere but its shadow.)
  wsc.alt_palette_address = gb::kFadeTargets;
  wsc.grey_high_palettes = 1;
  if (font_loaded) {
    for (int w = 0; w < 4; ++w) {
      PaletteSwapRecord swap;
      for (int i = 0; i < 16; ++i) {
        const auto at = static_cast<std::uint16_t>(32 * w + 2 * i);
        swap.from[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(
            (m.rd8(kTextSegment, at) | m.rd8(kTextSegment, static_cast<std::uint16_t>(at + 1))
                                           << 8) &
            0xFFF);
      }
      swap.to = kWindowGreys;
      swap.to[0] = swap.from[0];
      swap.to[1] = 0xFFF;
      swap.to[2] = w < 2 ? 0x000 : 0x555;
      if (w == 1 || w == 3) std::fill(swap.to.begin() + 9, swap.to.begin() + 12, 0xAAA);
      swap.sprites = 0;
      swaps.push_back(swap);
    }
  }
  for (const PortraitSlot& slot : portraits) {
    if (slot.active) swaps.push_back(slot.swap);
  }
  // The list is rebuilt every frame, so the title swap's number is found anew each time.
  wsc.screen1_swap = -1;
  if (!title_picture.empty()) {
    // The title's logo palette keeps its colours: its swap only marks the palette whose screen-1
    // tiles the Game Boy title picture stands in for, faded as the game fades that palette.
    wsc.screen1_swap = static_cast<std::int32_t>(swaps.size());
    if (wsc.screen1_picture.size() != title_picture.size()) wsc.screen1_picture = title_picture;
    wsc.screen2_hidden_palettes = kTitleHiddenScreen2;
    PaletteSwapRecord kept;
    kept.from = rom_palette(wsc, kTitleKeptPalette);
    kept.to = kept.from;
    kept.sprites = 1;
    swaps.push_back(kept);
    PaletteSwapRecord greys;
    greys.from = rom_palette(wsc, kTitleGreyPalette);
    greys.to[0] = greys.from[0];
    for (std::size_t i = 1; i < 16; ++i) greys.to[i] = green_level_grey(greys.from[i]);
    greys.sprites = 1;
    swaps.push_back(greys);
  }
  swaps.insert(swaps.end(), portrait_swaps.begin(), portrait_swaps.end());
}

}  // namespace tamrok::game
