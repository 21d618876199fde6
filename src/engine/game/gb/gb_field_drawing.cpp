// The field in Game Boy metatiles. The game keeps drawing its own field; each frame this pass
// gives back what it owned last frame (bar the uploaded metatile set, written once per map) and
// owns again only the words, tiles and colours whose game state still matches what was
// replaced, so the game's own picture shows the moment it draws something else.

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "core/cpu_scope.h"
#include "emu/wsc/wsc.h"
#include "game/gb/gb_shadow.h"
#include "game/gb/gfx_swap.h"
#include "game/runtime/machine.h"

namespace tamrok::game {
namespace {

using gb::kFieldGreys;
using gb::kQuarterOffsets;
using gb::kScreen1End;
using gb::kScreen1Map;
using gb::kScreen2Offset;
using gb::kUpperTiles;

constexpr std::uint32_t kDefinitions = 0x11900;  // battery RAM: 256 metatiles × 4 words
constexpr int kFieldPalette = 6;
constexpr std::uint16_t kFieldPaletteAddress = 0xFEC0;
constexpr std::uint16_t kFieldWordBits = 0x2C00;  // palette 6, upper bank
constexpr int kSparkleMap = 122;
constexpr std::uint16_t kSparkleCondition = 0xD0A9;
// Game Boy greys standing for the game's sparkle pixel values 12-15.
constexpr std::array<std::uint8_t, 4> kSparkleGreys = {3, 3, 2, 1};
constexpr int kUpperBankTiles = 512;

using UsedTiles = std::bitset<kUpperBankTiles>;
constexpr std::int32_t kUnknown = -2;  // a quarter's tile not yet looked up this frame
constexpr std::int32_t kNoRoom = -1;

std::uint16_t quarter_address(std::uint16_t key, int k) {
  return static_cast<std::uint16_t>(key + kQuarterOffsets[static_cast<std::size_t>(k)]);
}

bool on_screen1(std::uint16_t address) {
  return address >= kScreen1Map && address < kScreen1End;
}

// Every upper-bank tile a word of either screen map refers to.
void mark_screen_tiles(const emu::Wsc& wsc, UsedTiles& used) {
  for (std::uint16_t a = kScreen1Map; a < 0x2000; a += 2) {
    const std::uint16_t word = gb::ram_word(wsc, a);
    if ((word & 0x2000) != 0) used.set(word & 0x1FF);
  }
}

// The lowest free tile from `from` on, or -1.
int lowest_free(const UsedTiles& used, int from = 0) {
  for (int t = std::max(from, 0); t < kUpperBankTiles; ++t) {
    if (!used.test(static_cast<std::size_t>(t))) return t;
  }
  return -1;
}

// Whether quarter k of a recorded cell, at `address`, lies on screen 1 and still shows the word
// the game drew there.
bool still_shown(const emu::Wsc& wsc, const GfxSwap::FieldCell& cell, std::uint16_t address,
                 int k) {
  return on_screen1(address) &&
         gb::ram_word(wsc, address) == cell.words[static_cast<std::size_t>(k)];
}

// The field's greys as bright as the game's fade leaves its own field: `palettes` are those the
// metatiles' words name (bits 9-12), which the greys stand in for.
std::array<std::uint16_t, 4> faded_field_greys(const emu::Wsc& wsc, std::uint16_t palettes) {
  const emu::Fade fade = gb::game_fade(wsc, palettes);
  std::array<std::uint16_t, 4> greys = kFieldGreys;
  for (std::uint16_t& grey : greys) grey = emu::Display::faded(grey, fade);
  return greys;
}

void own_field_greys(emu::Wsc& wsc, const std::array<std::uint16_t, 4>& greys) {
  for (int c = 0; c < 4; ++c) gb::own_colour(wsc, kFieldPalette, 1 + c, greys[c]);
}

using Entries = std::vector<std::pair<std::int32_t, std::int32_t>>;
static_assert(sizeof(Entries::value_type) == 8, "pairs compared as bytes");

bool same_entries(const Entries& a, const Entries& b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0);
}

std::uint16_t field_word(int tile) {
  return static_cast<std::uint16_t>(kFieldWordBits | tile);
}

}  // namespace

bool GfxSwap::in_field(const emu::Wsc& wsc, const std::vector<std::uint16_t>& definitions) const {
  if (definitions.empty()) return false;
  return shows_field(wsc, definition_bits(definitions));
}

std::vector<std::uint64_t> GfxSwap::definition_bits(const std::vector<std::uint16_t>& definitions) {
  std::vector<std::uint64_t> bits(0x10000 / 64);
  for (const std::uint16_t word : definitions) bits[word >> 6] |= std::uint64_t{1} << (word & 63);
  return bits;
}

bool GfxSwap::shows_field(const emu::Wsc& wsc, const std::vector<std::uint64_t>& bits) {
  int count = 0;
  for (std::uint16_t a = kScreen1Map; a < kScreen1End; a += 2) {
    const std::uint16_t word = gb::ram_word(wsc, a);
    count += static_cast<int>(bits[word >> 6] >> (word & 63) & 1);
  }
  return count > 511;
}

void GfxSwap::read_definitions(emu::Wsc& wsc) {
  FieldDerived& d = field_derived;
  std::array<std::uint8_t, 2048> bytes{};
  // Battery RAM as the map reads it: one block when the bank register puts all 2,048 bytes
  // in a row, which is how the game keeps them.
  const std::size_t size = wsc.sram.size();
  const std::size_t first =
      size == 0 ? 0 : ((std::size_t{wsc.ports[0xC1]} << 16) | (kDefinitions & 0xFFFF)) % size;
  if (size == 0) {
    bytes.fill(wsc.peek8(kDefinitions));  // no battery RAM: every byte reads as the open bus
  } else if (first + bytes.size() <= size) {
    std::memcpy(bytes.data(), wsc.sram.data() + first, bytes.size());
  } else {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      bytes[i] = wsc.peek8(static_cast<std::uint32_t>(kDefinitions + i));
    }
  }
  std::array<std::uint16_t, 1024> words{};
  for (std::size_t i = 0; i < words.size(); ++i) {
    words[i] = static_cast<std::uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
  }
  if (d.definitions.size() == words.size() &&
      std::equal(words.begin(), words.end(), d.definitions.begin())) {
    return;
  }
  d.definitions.assign(words.begin(), words.end());
  d.definition_bits = definition_bits(d.definitions);
  d.palettes = 0;
  for (const std::uint16_t word : d.definitions) d.palettes |= 1u << ((word >> 9) & 15);
  d.gb_words.clear();  // made again for these definitions when a map needs them
}

const std::vector<std::uint16_t>& GfxSwap::field_gb_words(const Map& map) {
  FieldDerived& d = field_derived;
  if (!d.gb_words.empty() && d.tile_lookup == map.tile_lookup) return d.gb_words;
  d.tile_lookup = map.tile_lookup;
  d.gb_words.assign(0x10000, 0);
  // Definition word -> Game Boy word; a word two metatiles share keeps the lower metatile's.
  for (int j = 0; j < 256; ++j) {
    const int g = map.tile_lookup[static_cast<std::size_t>(j)];
    if (g < 0) continue;
    for (int q = 0; q < 4; ++q) {
      std::uint16_t& entry = d.gb_words[d.definitions[static_cast<std::size_t>(4 * j + q)]];
      if (entry == 0) entry = field_word(4 * g + q);
    }
  }
  return d.gb_words;
}

std::uint64_t GfxSwap::cell_lookup_round(const Map& map) {
  CellLookups& kept = cell_lookups;
  if (kept.round == 0 || kept.tile_lookup != map.tile_lookup ||
      !same_entries(kept.cell_list, map.cell_list.entries) ||
      !same_entries(kept.variants, map.variants.entries)) {
    kept.tile_lookup = map.tile_lookup;
    kept.cell_list = map.cell_list.entries;
    kept.variants = map.variants.entries;
    ++kept.round;
  }
  return kept.round;
}

int GfxSwap::whole_set_metatile(const Map& map, const FieldCell& cell) {
  int g = map.tile_lookup[cell.metatile];
  const int variant = map.variants.find(cell.metatile * 32 + cell.attribute);
  if (variant >= 0 && cell.attribute >= 0) g = variant;
  const int listed = map.cell_list.find((cell.y & 0xFF) * 256 + (cell.x & 0xFF));
  if (listed >= 0) g = listed;
  return g;
}

void GfxSwap::shadow_field(Machine& m) {
  emu::Wsc& wsc = *m.wsc;
  CpuScope scope("GfxSwap::shadow_field", wsc.frame_counter);
  // Last frame's per-cell work goes back first; what still applies is owned again below.
  for (const std::uint16_t address : field_tiles) wsc.shadow_release(address, 32);
  if (!field_tiles.empty()) wsc.shadow_release(kFieldPaletteAddress, 32);
  field_tiles.clear();
  for (const auto& [address, word] : screen_words) {
    if (gb::shown_word(wsc, address) == word.written) wsc.shadow_release(address, 2);
  }
  screen_words.clear();

  int number = wsc.ram[gb::kMapNumber];
  const bool recorded_here = drawn_cells_wsc == &wsc && !drawn_cells.empty();
  if (number != 0 && recorded_here) number = drawn_cells_map;
  const auto found = field_maps.find(number);
  const Map* map = found == field_maps.end() ? nullptr : &found->second;

  // tamrok: the definitions' word set, palettes and Game Boy words are made again only when
  // the definitions or the map's lookup changed; the same words come out of them either way.
  read_definitions(wsc);
  const FieldDerived& derived = field_derived;

  const bool portrait_shown =
      std::any_of(portraits.begin(), portraits.end(), [](const auto& p) { return p.active; });
  const bool draw =
      !portrait_shown && map != nullptr && shows_field(wsc, derived.definition_bits);
  if (!draw || uploaded_map != number) release_field_sparkle(wsc);
  const auto release_upload = [&] {
    if (uploaded_map < 0) return;
    wsc.shadow_release(kUpperTiles, uploaded_bytes);
    wsc.shadow_release(kFieldPaletteAddress, 32);
    wsc.shadow_release(kScreen1Map, 0x800);
    uploaded_map = -1;
  };
  if (!draw) {
    release_upload();
    return;
  }
  const bool cells_of_map = drawn_cells_wsc == &wsc && drawn_cells_map == number;
  const bool whole_set =
      std::any_of(map->tile_lookup.begin(), map->tile_lookup.end(), [](int g) { return g >= 0; }) ||
      !map->variants.entries.empty();

  // Owns word k of a recorded cell on screen 2 too where that screen showed the same word.
  const auto mirror_on_screen2 = [&](const FieldCell& cell, int k, std::uint16_t address,
                                     std::uint16_t word) {
    const std::uint16_t game_word = cell.words[static_cast<std::size_t>(k)];
    const auto screen2 = static_cast<std::uint16_t>(address | kScreen2Offset);
    if (cell.same[static_cast<std::size_t>(k)] == 0 || gb::ram_word(wsc, screen2) != game_word) {
      return;
    }
    gb::own_word(wsc, screen2, word);
    screen_words[screen2] = {game_word, word};
  };

  if (whole_set) {
    if (uploaded_map != number) {
      if (uploaded_map >= 0) wsc.shadow_release(kUpperTiles, uploaded_bytes);
      uploaded_bytes = 128 * static_cast<std::uint64_t>(map->metatiles.size());
      std::array<std::uint8_t, 32> packed{};
      for (std::size_t g = 0; g < map->metatiles.size(); ++g) {
        for (int q = 0; q < 4; ++q) {
          const auto pixels = gb::metatile_quarter(map->metatiles[g], q);
          gb::pack_gb_tile(pixels.data(), 1, packed.data());
          gb::own_bytes(wsc, static_cast<std::uint16_t>(kUpperTiles + 128 * g + 32 * q),
                        packed.data(), packed.size());
        }
      }
      uploaded_map = number;
    }
    // The whole palette is owned: the greys, and the game's other colours as they are now.
    const std::array<std::uint16_t, 4> greys = faded_field_greys(wsc, derived.palettes);
    for (int c = 0; c < 16; ++c) {
      const auto at = static_cast<std::uint16_t>(kFieldPaletteAddress + 2 * c);
      gb::own_word(wsc, at, c >= 1 && c <= 4 ? greys[c - 1] : gb::ram_word(wsc, at));
    }
    const std::vector<std::uint16_t>& gb_words = field_gb_words(*map);
    for (std::uint16_t a = kScreen1Map; a < kScreen1End; a += 2) {
      const std::uint16_t word = gb::ram_word(wsc, a);
      const std::uint16_t gb_word = gb_words[word];
      gb::own_word(wsc, a, gb_word != 0 ? gb_word : word);
    }
    if (cells_of_map && (!map->variants.entries.empty() || !map->cell_list.entries.empty())) {
      // tamrok: each cell's metatile is looked up again only when the cell or the map's
      // lookups changed; two searches a cell each step cost more than the rest of the loop.
      const std::uint64_t round = cell_lookup_round(*map);
      for (auto& [key, cell] : drawn_cells) {
        const std::uint64_t inputs = cell.metatile |
                                     std::uint64_t{static_cast<std::uint32_t>(cell.attribute)} << 8 |
                                     std::uint64_t{static_cast<std::uint8_t>(cell.x)} << 40 |
                                     std::uint64_t{static_cast<std::uint8_t>(cell.y)} << 48;
        if (cell.gb_round != round || cell.gb_inputs != inputs) {
          cell.gb_metatile = whole_set_metatile(*map, cell);
          cell.gb_inputs = inputs;
          cell.gb_round = round;
        }
        const int g = cell.gb_metatile;
        if (g < 0) continue;
        for (int k = 0; k < 4; ++k) {
          const std::uint16_t address = quarter_address(key, k);
          if (!still_shown(wsc, cell, address, k)) continue;
          const std::uint16_t word = field_word(4 * g + k);
          gb::own_word(wsc, address, word);
          mirror_on_screen2(cell, k, address, word);
        }
      }
    }
    draw_field_sparkle(wsc, *map, number);
    return;
  }

  // Per-cell drawing: the map's art comes as whole cells, laid into free upper-bank tiles.
  release_upload();
  UsedTiles used;
  mark_screen_tiles(wsc, used);
  own_field_greys(wsc, faded_field_greys(wsc, derived.palettes));
  if (!cells_of_map) return;
  // One tile per distinct 8 × 8 block this frame: known per metatile quarter, and across
  // quarters by the block's pixels.
  std::vector<std::int32_t> quarter_tiles(4 * map->metatiles.size(), kUnknown);
  std::map<std::array<std::uint8_t, 64>, std::int32_t> block_tiles;
  int first_free = 0;
  std::array<std::uint8_t, 32> packed{};
  for (const auto& [key, cell] : drawn_cells) {
    const int g = map->cell_list.find((cell.y & 0xFF) * 256 + (cell.x & 0xFF));
    if (g < 0) continue;
    for (int k = 0; k < 4; ++k) {
      const std::uint16_t address = quarter_address(key, k);
      if (!still_shown(wsc, cell, address, k)) continue;
      std::int32_t& tile = quarter_tiles[static_cast<std::size_t>(4 * g + k)];
      if (tile == kUnknown) {
        const auto pixels = gb::metatile_quarter(map->metatiles[static_cast<std::size_t>(g)], k);
        const auto [block, added] = block_tiles.try_emplace(pixels, kNoRoom);
        if (added) {
          first_free = lowest_free(used, first_free);
          if (first_free >= 0) {
            block->second = first_free;
            used.set(static_cast<std::size_t>(first_free));
            const auto tile_address = static_cast<std::uint16_t>(kUpperTiles + 32 * first_free);
            gb::pack_gb_tile(pixels.data(), 1, packed.data());
            gb::own_bytes(wsc, tile_address, packed.data(), packed.size());
            field_tiles.push_back(tile_address);
          } else {
            first_free = kUpperBankTiles;  // none left now, none later in the frame
          }
        }
        tile = block->second;
      }
      if (tile == kNoRoom) continue;  // this quarter stays the game's
      const std::uint16_t word = field_word(tile);
      gb::own_word(wsc, address, word);
      screen_words[address] = {cell.words[static_cast<std::size_t>(k)], word};
      mirror_on_screen2(cell, k, address, word);
    }
  }
}

void GfxSwap::draw_field_sparkle(emu::Wsc& wsc, const Map& map, int number) {
  if (number != kSparkleMap || (wsc.ram[kSparkleCondition] >> 4) != 0xE ||
      drawn_cells_wsc != &wsc || drawn_cells_map != kSparkleMap) {
    release_field_sparkle(wsc);
    return;
  }
  if (sparkle_slots[0] < 0) {
    UsedTiles used;
    const int uploaded = std::clamp(4 * static_cast<int>(map.metatiles.size()), 1, kUpperBankTiles);
    for (int t = 0; t < uploaded; ++t) used.set(static_cast<std::size_t>(t));
    mark_screen_tiles(wsc, used);
    int found = 0;
    for (int t = kUpperBankTiles - 1; t >= 0 && found < 4; --t) {
      if (!used.test(static_cast<std::size_t>(t)))
        sparkle_slots[static_cast<std::size_t>(found++)] = t;
    }
    if (found < 4) {
      release_field_sparkle(wsc);
      return;
    }
  }
  std::array<bool, 4> composed{};
  std::array<std::uint8_t, 64> pixels{};
  std::array<std::uint8_t, 32> packed{};
  for (const auto& [key, cell] : drawn_cells) {
    const int g = map.tile_lookup[cell.metatile];
    if (g < 0) continue;
    for (int k = 0; k < 4; ++k) {
      const std::uint16_t recorded = cell.words[static_cast<std::size_t>(k)];
      const std::uint16_t address = quarter_address(key, k);
      const int animated = recorded & 0x1FF;
      if ((recorded & 0x2000) == 0 || animated > 3 || !still_shown(wsc, cell, address, k)) {
        continue;
      }
      const int slot = sparkle_slots[static_cast<std::size_t>(animated)];
      if (!composed[static_cast<std::size_t>(animated)]) {
        composed[static_cast<std::size_t>(animated)] = true;
        const auto ground = gb::metatile_quarter(map.metatiles[static_cast<std::size_t>(g)], k);
        const bool mirror = (recorded & 0x4000) != 0;
        const bool flip = (recorded & 0x8000) != 0;
        for (int y = 0; y < 8; ++y) {
          for (int x = 0; x < 8; ++x) {
            const int sy = flip ? 7 - y : y;
            const int sx = mirror ? 7 - x : x;
            const std::uint8_t byte = wsc.ram[kUpperTiles + 32 * animated + 4 * sy + sx / 2];
            const int n = (sx & 1) != 0 ? byte & 0xF : byte >> 4;
            const auto i = static_cast<std::size_t>(8 * y + x);
            pixels[i] = n >= 12 ? kSparkleGreys[static_cast<std::size_t>(n - 12)] : ground[i];
          }
        }
        gb::pack_gb_tile(pixels.data(), 1, packed.data());
        gb::own_bytes(wsc, static_cast<std::uint16_t>(kUpperTiles + 32 * slot), packed.data(),
                      packed.size());
      }
      const std::uint16_t word = field_word(slot);
      gb::own_word(wsc, address, word);
      const auto screen2 = static_cast<std::uint16_t>(address | kScreen2Offset);
      if (cell.same[static_cast<std::size_t>(k)] != 0 && gb::ram_word(wsc, screen2) == recorded) {
        gb::own_word(wsc, screen2, word);
        screen_words[screen2] = {recorded, word};
      }
    }
  }
}

void GfxSwap::release_field_sparkle(emu::Wsc& wsc) {
  for (std::int32_t& slot : sparkle_slots) {
    if (slot >= 0) wsc.shadow_release(static_cast<std::uint16_t>(kUpperTiles + 32 * slot), 32);
    slot = -1;
  }
}

void GfxSwap::draw_intro_map(int number, int x, int y, std::vector<std::uint16_t>& pixels,
                             int top) const {
  const auto found = field_maps.find(number);
  if (found == field_maps.end() || found->second.cell_list.entries.empty()) return;
  const Map& map = found->second;
  pixels.resize(std::max<std::size_t>(pixels.size(), 224 * 144), 0);
  // World lines and columns can be negative (the fly-over ends above the map): floor division
  // and modulo keep every pixel inside its metatile.
  const auto floor_div = [](int a) { return a >= 0 ? a / 16 : -((15 - a) / 16); };
  for (int i = 0; i < 144; ++i) {
    int w = y - 72 + i;
    if (w < top) w = ((w - top) & 15) + top;
    const int row = floor_div(w);
    const int pixel_row = w - 16 * row;
    for (int c = 0; c < 224; ++c) {
      const int v = x - 112 + c;
      const int column = floor_div(v);
      const int g = map.cell_list.find((row & 0xFF) * 256 + (column & 0xFF));
      if (g < 0) continue;
      const std::uint8_t value =
          map.metatiles[static_cast<std::size_t>(g)]
                       [static_cast<std::size_t>(16 * pixel_row + v - 16 * column)];
      pixels[static_cast<std::size_t>(224 * i + c)] = kFieldGreys[value & 3];
    }
  }
}

}  // namespace tamrok::game
