// Enemy group portraits and the party icons beside them in Game Boy art. A portrait is painted
// when the game draws that group's picture and stays through the battle; the game's area is
// blanked in the shadow and the Game Boy picture laid over it in upper-bank tiles of its own.

#include <algorithm>
#include <array>
#include <cstdint>

#include "emu/wsc/wsc.h"
#include "game/gb/gb_shadow.h"
#include "game/gb/gfx_swap.h"
#include "game/runtime/machine.h"

namespace tamrok::game {
namespace {

using gb::kFieldGreys;

// The battle screen draws in the map at 0x1800 (the map the game calls screen 1 there).
constexpr std::uint16_t kBattleMap = 0x1800;
constexpr std::uint16_t kGroupRecords = 0xD502;  // 12 bytes per enemy group
constexpr std::uint16_t kGroupTypes = 0xD6D5;    // 2 bytes per group
constexpr std::uint16_t kGroupCount = 0xD6D4;
constexpr std::uint16_t kMembers = 0xD000;  // 31 bytes per party member
constexpr std::uint16_t kColourSegment = 0xE000;
constexpr std::uint16_t kPortraitTiles = 0xA000;  // upper-bank tile 256: 40 tiles per slot
constexpr int kSlotTiles = 40;
constexpr std::uint16_t kBlankWord = 0x01FF;  // lower-bank tile 511, palette 0
constexpr std::uint16_t kDissolveMasks = 0x43E8;
constexpr std::array<std::uint16_t, 4> kSpriteGreys = {0x000, 0xFFF, 0xAAA, 0x000};

// The map address of (row, column), or 0 outside the 32 × 32 map.
std::uint16_t cell_address(int row, int column) {
  if (row < 0 || row >= 32 || column < 0 || column >= 32) return 0;
  return static_cast<std::uint16_t>(kBattleMap + 64 * row + 2 * column);
}

// Calls visit(address) for every cell of a slot's game area that lies in the map, in order.
template <typename Visit>
void for_area(const GfxSwap::PortraitSlot& slot, Visit visit) {
  const int row0 = slot.position >> 8;
  const int column0 = slot.position & 0xFF;
  for (int i = 0; i < slot.area_height; ++i) {
    for (int j = 0; j < slot.area_width; ++j) {
      // tamrok: the area comes from the game's record unbounded; only cells of the map count,
      // or the swap would own tile and palette bytes past it.
      const std::uint16_t address = cell_address(row0 + i, (column0 + j) & 0xFF);
      if (address != 0) visit(address);
    }
  }
}

std::uint16_t portrait_tile_address(int slot) {
  return static_cast<std::uint16_t>(kPortraitTiles + 32 * kSlotTiles * slot);
}

// tamrok: an icon's tiles are drawn in the upper bank whatever each word's bank bit (13) says,
// and are given back there: released in the bank of its own bit, a word without it would leave
// its upper-bank tile owned over the game's.
std::uint16_t icon_tile_address(std::uint16_t word) {
  return static_cast<std::uint16_t>(gb::kUpperTiles + 32 * (word & 0x1FF));
}

}  // namespace

void GfxSwap::paint_portrait(Machine& m, int slot, std::uint16_t position) {
  emu::Wsc& wsc = *m.wsc;
  release_portrait(wsc, slot);
  PortraitSlot& p = portraits[static_cast<std::size_t>(slot)];
  const auto record = static_cast<std::uint16_t>(kGroupRecords + 12 * slot);
  p.hidden = false;
  p.position = position;
  p.area_width = wsc.ram[static_cast<std::uint16_t>(record + 7)];
  p.area_height = wsc.ram[static_cast<std::uint16_t>(record + 8)];
  const int type = wsc.ram[static_cast<std::uint16_t>(kGroupTypes + 2 * slot)];
  const std::int32_t id = monster_pic_ids[static_cast<std::size_t>(type)];
  if (id < 0) return;

  const std::uint16_t base = gb::ram_word(wsc, record);
  const int palette = wsc.ram[static_cast<std::uint16_t>(record + 6)];
  for (int i = 0; i < 16; ++i) {
    const auto at = static_cast<std::uint16_t>(base + 32 * palette + 2 * i);
    const auto colour = static_cast<std::uint16_t>(
        (m.rd8(kColourSegment, at) | m.rd8(kColourSegment, static_cast<std::uint16_t>(at + 1))
                                         << 8) &
        0xFFF);
    p.swap.from[static_cast<std::size_t>(i)] = colour;
    p.swap.to[static_cast<std::size_t>(i)] =
        i >= 1 && i <= 4 ? kFieldGreys[static_cast<std::size_t>(i - 1)] : colour;
  }
  p.swap.sprites = 1;

  const auto found = monster_pics.find(id);
  if (found == monster_pics.end()) return;  // the loaders record only pictures they hold
  const Pic& pic = found->second;
  p.width = pic.width;
  const int rows_allowed = wsc.ram[kGroupCount] < 2 && slot == 0 ? 120 : 40;
  p.height = p.width == 0 ? 0 : std::min(pic.height, rows_allowed / p.width);
  const int row0 = position >> 8;
  const int column0 = position & 0xFF;
  p.x = std::max(0, std::min((p.area_width - p.width) / 2 + column0, 32 - p.width));
  p.y = std::max(0, row0 + p.area_height - p.height);

  p.saved_words.clear();
  for_area(p, [&](std::uint16_t address) {
    p.saved_words.push_back(gb::ram_word(wsc, address));
    gb::own_word(wsc, address, kBlankWord);
  });

  const int count = p.width * p.height;
  p.tiles.assign(static_cast<std::size_t>(count) * 32, 0);
  for (int t = 0; t < count; ++t) {
    const int column = t % p.width;
    const int row = pic.height - p.height + t / p.width;
    std::uint8_t* out = p.tiles.data() + 32 * t;
    for (int y = 0; y < 8; ++y) {
      const std::uint8_t* line =
          pic.pixels.data() + static_cast<std::size_t>((8 * row + y) * 8 * pic.width + 8 * column);
      for (int x = 0; x < 8; x += 2)
        *out++ = static_cast<std::uint8_t>((line[x] & 0xF) << 4 | (line[x + 1] & 0xF));
    }
    const std::uint16_t address = cell_address(p.y + t / p.width, p.x + t % p.width);
    if (address == 0) continue;
    const auto low = static_cast<std::uint8_t>((kSlotTiles * slot + t) & 0xFF);
    const auto high = static_cast<std::uint8_t>(0x20 | (8 + 2 * slot) | 1);
    gb::own_word(wsc, address, static_cast<std::uint16_t>(low | high << 8));
  }
  gb::own_bytes(wsc, portrait_tile_address(slot), p.tiles.data(), p.tiles.size());
  p.active = true;
  in_battle = true;
  battlefield_painted = true;
  shadow_battlefield(wsc);
}

void GfxSwap::release_portrait(emu::Wsc& wsc, int slot) {
  PortraitSlot& p = portraits[static_cast<std::size_t>(slot)];
  if (!p.active) return;
  for_area(p, [&](std::uint16_t address) { wsc.shadow_release(address, 2); });
  for (int i = 0; i < p.height; ++i) {
    for (int j = 0; j < p.width; ++j) {
      const std::uint16_t address = cell_address(p.y + i, p.x + j);
      if (address != 0) wsc.shadow_release(address, 2);
    }
  }
  wsc.shadow_release(portrait_tile_address(slot), p.tiles.size());
  p.active = false;
}

void GfxSwap::dissolve_step(Machine& m, int slot, int value) {
  PortraitSlot& p = portraits[static_cast<std::size_t>(slot)];
  const std::uint8_t mask =
      m.rd8(kColourSegment, static_cast<std::uint16_t>(value - kDissolveMasks));
  for (std::uint8_t& byte : p.tiles) byte &= mask;
  gb::own_bytes(*m.wsc, portrait_tile_address(slot), p.tiles.data(), p.tiles.size());
  shadow_battlefield(*m.wsc);
}

void GfxSwap::shadow_portraits(Machine& m) {
  emu::Wsc& wsc = *m.wsc;
  for (int s = 0; s < 3; ++s) {
    PortraitSlot& p = portraits[static_cast<std::size_t>(s)];
    if (!p.active) continue;
    std::size_t i = 0;
    bool changed = false;
    for_area(p, [&](std::uint16_t address) {
      if (changed) return;
      changed = i >= p.saved_words.size() || gb::ram_word(wsc, address) != p.saved_words[i];
      ++i;
    });
    if (changed && !in_battle && effect_rom == 0) release_portrait(wsc, s);
  }
  if (std::none_of(portraits.begin(), portraits.end(), [](const auto& p) { return p.active; })) {
    portrait_swaps.clear();
    return;
  }
  for (int palette = 0; palette < 4; ++palette) {
    PaletteSwapRecord swap;
    for (int i = 0; i < 16; ++i) {
      swap.from[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(
          gb::ram_word(wsc, static_cast<std::uint16_t>(0xC600 + 32 * palette + 2 * i)) & 0xFFF);
    }
    const bool known = std::any_of(portrait_swaps.begin(), portrait_swaps.end(),
                                   [&](const auto& s) { return s.from == swap.from; });
    if (known) continue;
    swap.to.fill(0xFFF);
    swap.sprites = 1;
    portrait_swaps.push_back(swap);
  }
}

void GfxSwap::shadow_party_icons(Machine& m) {
  emu::Wsc& wsc = *m.wsc;
  const bool portrait_shown =
      std::any_of(portraits.begin(), portraits.end(), [](const auto& p) { return p.active; });
  for (int member = 0; member < 4; ++member) {
    std::array<std::uint16_t, 4> words{};
    for (int j = 0; j < 4; ++j) {
      words[static_cast<std::size_t>(j)] =
          gb::ram_word(wsc, cell_address(16 + j / 2, 7 * member + 1 + j % 2));
    }
    const int h = words[0] >> 8;
    const auto record = static_cast<std::uint16_t>(kMembers + 31 * member);
    const int type = wsc.ram[static_cast<std::uint16_t>(record + 5)];
    const std::int32_t row = sprite_rows[static_cast<std::size_t>(type)];
    // A row past the sheet (a type table out of step with it) has no art to draw.
    const bool has_row = row >= 0 && 1024 * (static_cast<std::size_t>(row) + 1) <= sprites.size();
    const bool wanted = has_row && portrait_shown && (h & 0x30) == 0x30 && wsc.ram[record] != 0xFF;
    IconSlot& icon = icons[static_cast<std::size_t>(member)];
    if (icon.palette >= 0 && (!wanted || words != icon.words)) release_icon(wsc, member);
    if (!wanted || icon.palette >= 0) continue;
    const std::uint8_t* pose = sprites.data() + 1024 * static_cast<std::size_t>(row);
    for (int j = 0; j < 4; ++j) {
      const std::uint16_t word = words[static_cast<std::size_t>(j)];
      const bool mirror = (word & 0x4000) != 0;
      const bool flip = (word & 0x8000) != 0;
      std::array<std::uint8_t, 32> tile{};
      for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
          const int sy = 8 * (j / 2) + (flip ? 7 - y : y);
          const int sx = 8 * (j % 2) + (mirror ? 7 - x : x);
          const std::uint8_t value = pose[16 * sy + sx] & 0xF;
          std::uint8_t& byte = tile[static_cast<std::size_t>(4 * y + x / 2)];
          byte = static_cast<std::uint8_t>((x & 1) != 0 ? byte | value : value << 4);
        }
      }
      gb::own_bytes(wsc, icon_tile_address(word), tile.data(), tile.size());
    }
    const int palette = (h >> 1) & 0xF;
    for (int c = 0; c < 16; ++c) {
      gb::own_colour(wsc, palette, c,
                     c >= 1 && c <= 3 ? kSpriteGreys[static_cast<std::size_t>(c)] : 0xFFF);
    }
    icon.words = words;
    icon.palette = palette;
  }
}

void GfxSwap::release_icon(emu::Wsc& wsc, int slot) {
  IconSlot& icon = icons[static_cast<std::size_t>(slot)];
  if (icon.palette < 0) return;
  for (const std::uint16_t word : icon.words) wsc.shadow_release(icon_tile_address(word), 32);
  wsc.shadow_release(gb::palette_address(icon.palette), 32);
  icon.words.fill(0);
  icon.palette = -1;
}

void GfxSwap::portrait_hook(Machine& m, int slot, std::uint16_t position) {
  GfxSwap* swap = active_;
  if (swap == nullptr || !swap->enabled || slot < 0 || slot > 2 || m.wsc->second_ram == nullptr) {
    return;
  }
  swap->paint_portrait(m, slot, position);
}

void GfxSwap::dissolve_hook(Machine& m, int slot, int value) {
  GfxSwap* swap = active_;
  if (swap == nullptr || !swap->enabled || slot < 0 || slot > 2 || m.wsc->second_ram == nullptr ||
      !swap->portraits[static_cast<std::size_t>(slot)].active) {
    return;
  }
  swap->dissolve_step(m, slot, value);
}

}  // namespace tamrok::game
