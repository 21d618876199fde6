// The field's actor records, NPC pictures and raster scroll (see field_actors.h).

#include "game/scene/world/field_actors.h"

#include <memory>

#include "emu/wsc.h"

namespace tamrok::game {
namespace {

// Answers three separate questions about the field by reading machine state. Sprite ownership is
// found by matching the presented snapshot against the sprite groups, while NPC pictures are
// decoded from the records, graphics and palettes of `wsc` itself, so they need no sprite on
// screen. Both name an actor by the RAM address of its record, which lets a caller pair a hardware
// sprite with its picture. The scroll query stands apart and combines RAM words with the display
// ports.
constexpr std::uint64_t kPrime = 0x100000001B3ull;
constexpr std::uint16_t kRamGraphicsSets = 0xD5A6;  // graphics set per NPC graphics slot
constexpr std::uint16_t kRamNpcPhase = 0xD5A3;
constexpr std::uint16_t kRamPhaseTimer = 0xD5A4;
constexpr std::uint16_t kRamPhaseFlip = 0xC811;
constexpr std::uint16_t kRamFieldHides = 0xC80C;
constexpr std::uint16_t kRamTerrainFlags = 0xD57B;
constexpr std::uint16_t kRamScrollX = 0xD59D;
constexpr std::uint16_t kRamScrollY = 0xD59F;
constexpr std::uint16_t kRamShownScrollX = 0xD511;
constexpr std::uint16_t kRamShownScrollY = 0xD512;
constexpr std::uint32_t kTerrainMapBus = 0x12100;  // the battery RAM's terrain map
// The terrain map holds 64 x 64 bytes, so it runs from 0x2100 to 0x3100 within the battery RAM; a
// smaller RAM could not back its last cell.
constexpr std::size_t kTerrainBlockEnd = 0x3100;
constexpr std::uint32_t kGraphicsSegments = 0x93F72;
constexpr std::uint32_t kGraphicsOffsets = 0x940B0;
constexpr std::uint8_t kTranslucentBelow = 0x20;
constexpr std::uint8_t kHiddenBelow = 0x40;

std::uint16_t word_at(const std::uint8_t* entry) {
  return static_cast<std::uint16_t>(entry[0] | entry[1] << 8);
}

// Tags the 16x16 figure drawn from entry p with the mark's word w as four 8x8 sprites in
// consecutive words: top-left, top-right, bottom-left, bottom-right.
void tag_figure(const emu::Wsc& m, const emu::SpriteGroup& mark, std::uint32_t owner,
                ActorRecords& out) {
  // The cap matches the size of `ActorRecords`, so no index below `count` can leave the array.
  const int count = std::min(m.sprite_count, 128);
  const int p = mark.first;
  if (p < 0 || 4 * p + 7 >= 4 * count) return;
  const auto entry = [&](int s) { return &m.sprite_snapshot[4 * static_cast<std::size_t>(s)]; };
  const std::uint16_t w = mark.entry;
  const std::uint8_t* first = entry(p);
  // Both upper words must match before anything is tagged; this rejects a mark whose sprite index
  // no longer points at its figure. The other three sprites are then tagged one by one, each only
  // if it sits in its place.
  if (word_at(first) != w || word_at(entry(p + 1)) != static_cast<std::uint16_t>(w + 1)) return;
  const std::uint8_t y = first[2];
  const std::uint8_t x = first[3];
  const auto at = [&](int s, std::uint16_t word, std::uint8_t ey, std::uint8_t ex) {
    const std::uint8_t* e = entry(s);
    return word_at(e) == word && e[2] == ey && e[3] == ex;
  };
  out[static_cast<std::size_t>(p)] = owner;
  // The casts wrap as the sprite bytes do: x 252 puts the right half at 4.
  const std::uint8_t right = static_cast<std::uint8_t>(x + 8);
  const std::uint8_t below = static_cast<std::uint8_t>(y + 8);
  if (entry(p + 1)[2] == y && entry(p + 1)[3] == right)
    out[static_cast<std::size_t>(p + 1)] = owner;
  if (p + 2 < count && at(p + 2, static_cast<std::uint16_t>(w + 2), below, x))
    out[static_cast<std::size_t>(p + 2)] = owner;
  if (p + 3 < count && at(p + 3, static_cast<std::uint16_t>(w + 3), below, right))
    out[static_cast<std::size_t>(p + 3)] = owner;
}

}  // namespace

ActorRecords field_actor_records(emu::Wsc& wsc) {
  const emu::Wsc& m = presented_machine(wsc);
  ActorRecords out{};
  tag_figure(m, m.sprite_groups[0], kPlayerRecord, out);
  for (int i = 0; i < kNpcCount; ++i)
    tag_figure(m, m.sprite_groups[static_cast<std::size_t>(1 + i)], npc_record(i), out);
  const int count = std::min(m.sprite_count, 128);
  // Tiles 16-23 are the player's whoever's mark claimed them.
  for (int s = 0; s < count; ++s) {
    // The mask keeps tile bits 3-8 and ignores palette and flips, so word 0x4213 (tile 0x13)
    // qualifies. This must follow the tagging above, or an NPC's mark could overwrite the
    // player's.
    if ((word_at(&m.sprite_snapshot[4 * static_cast<std::size_t>(s)]) & 0x1F8) == 0x10)
      out[static_cast<std::size_t>(s)] = kPlayerRecord;
  }
  return out;
}

std::vector<Mode7Sprite> field_npc_sprites(emu::Wsc& wsc) {
  std::vector<Mode7Sprite> out;
  const auto ram = [&](std::uint32_t address) { return wsc.ram[address & 0xFFFF]; };
  const auto ram16 = [&](std::uint32_t address) {
    return static_cast<std::uint16_t>(ram(address) | ram(address + 1) << 8);
  };
  for (int i = 0; i < kNpcCount; ++i) {
    const std::uint32_t record = npc_record(i);
    const std::uint8_t graphic_byte = ram(record);
    const std::uint8_t flags = ram(record + kNpcFlags);
    if (graphic_byte == 0xFF || (flags & 0x08) != 0 ||
        ((flags & 0x20) != 0 && (ram(kRamFieldHides) & 0x08) != 0)) {
      continue;
    }
    const std::uint16_t x = ram16(record + 6);
    const std::uint16_t y = ram16(record + 8);
    // One slot number picks both the graphics set and the sprite palette, 8 to 15.
    const int slot = flags & 7;

    int tiles = 4;
    bool translucent = false;
    // Record positions are in half pixels, so 32 units make one 16-pixel cell. For x 100, y 200
    // the cell is column 3, row 6, at map offset 387. The limits keep the column within 0-63 and
    // the row within 1-62; elsewhere the figure is drawn whole.
    if ((flags & kNpcObjectPiece) == 0 && x < 0x800 && y >= 32 && y <= 2015 &&
        wsc.sram.size() >= kTerrainBlockEnd) {
      const std::uint8_t terrain =
          wsc.peek8(kTerrainMapBus + static_cast<std::uint32_t>(((y >> 5) & 63) * 64 + (x >> 5)));
      const std::uint8_t t = ram(kRamTerrainFlags + terrain);
      translucent = (t & kTranslucentBelow) != 0;
      // Translucency wins when both bits are set: all four tiles are kept. With the hiding bit
      // alone, only the upper two are drawn.
      if ((t & kHiddenBelow) != 0 && !translucent) tiles = 2;
    }

    const std::uint32_t set = ram(kRamGraphicsSets + static_cast<std::uint32_t>(slot));
    const std::uint8_t segment = wsc.peek8(kGraphicsSegments + 4 * set);
    const auto offset = static_cast<std::uint16_t>(wsc.peek8(kGraphicsOffsets + 4 * set) |
                                                   wsc.peek8(kGraphicsOffsets + 1 + 4 * set) << 8);
    int graphic = graphic_byte;
    // Bit 0x40 marks a picture that alternates with the shared phase; the mask below then drops
    // the flag bits. Byte 0x46 with phase 1 and no flip gives picture 7.
    if ((graphic_byte & 0x40) != 0) {
      const int flip = ram(kRamPhaseFlip) != 0 && ram(kRamPhaseTimer) == 0x20 ? 1 : 0;
      graphic += ram(kRamNpcPhase) ^ flip;
    }
    graphic &= 0x3F;
    std::array<std::uint8_t, 128> bytes{};
    for (std::uint32_t j = 0; j < 128; ++j) {
      // The offset wraps inside its 64 KiB segment.
      bytes[j] = wsc.peek8(static_cast<std::uint32_t>((segment & 0x0F) << 16) |
                           ((offset + static_cast<std::uint32_t>(graphic) * 128 + j) & 0xFFFF));
    }

    // Entry 0 stays zero, which makes colour index 0 transparent. The others are opaque, each
    // 4-bit channel widened by 0x11: 0xF80 becomes 0xFFFF8800.
    std::array<std::uint32_t, 16> palette{};
    for (int v = 1; v < 16; ++v) {
      const std::uint16_t c = wsc.presentation_palette_color(8 + slot, v, false, true);
      palette[static_cast<std::size_t>(v)] = 0xFF000000u | ((c >> 8) & 15u) * 0x11u << 16 |
                                             ((c >> 4) & 15u) * 0x11u << 8 | (c & 15u) * 0x11u;
    }

    // The zero fill matters when only two tiles are drawn, as the lower eight rows then stay
    // transparent.
    auto pixels = std::make_shared<std::vector<std::uint32_t>>(256, 0u);
    auto indices = std::make_shared<std::vector<std::uint8_t>>(256, std::uint8_t{0});
    for (int tile = 0; tile < tiles; ++tile) {
      for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
          const std::uint8_t b = bytes[static_cast<std::size_t>(32 * tile + 4 * r + c / 2)];
          const int v = (c & 1) == 0 ? b >> 4 : b & 15;
          const auto at = static_cast<std::size_t>((8 * (tile >> 1) + r) * 16 + 8 * (tile & 1) + c);
          std::uint32_t colour = palette[static_cast<std::size_t>(v)];
          // Lowers alpha from 0xFF to 0x80 for the bottom half only; a transparent pixel stays
          // zero.
          if (translucent && tile >= 2) colour &= 0x80FFFFFFu;
          (*pixels)[at] = colour;
          (*indices)[at] = v == 0 ? 0 : static_cast<std::uint8_t>(slot << 4 | v);
        }
      }
    }

    // The key covers the drawing mode, tile bytes and colours but not the position, so a walking
    // NPC keeps its key until its picture changes.
    std::uint64_t key =
        (static_cast<std::uint64_t>(translucent ? 2 : 1) ^ static_cast<std::uint64_t>(tiles)) *
        kPrime;
    for (const std::uint8_t b : bytes) key = (key ^ b) * kPrime;
    for (int v = 1; v < 16; ++v) key = (key ^ palette[static_cast<std::size_t>(v)]) * kPrime;

    Mode7Sprite s;
    s.key = key;
    s.id = record;
    // Halves the units to world pixels and moves from the top left corner to the middle of the
    // bottom row, matching `anchor_row`: x 100, y 200 gives 58, 115.
    s.x = static_cast<float>(x) / 2 + 8;
    s.y = static_cast<float>(y) / 2 + 15;
    s.width = 16;
    s.height = 16;
    s.anchor_row = 15;
    s.translucent = translucent;
    s.pixels = std::move(pixels);
    s.indices = std::move(indices);
    out.push_back(std::move(s));
  }
  return out;
}

std::array<float, 2> field_raster_scroll(const emu::Wsc& wsc) {
  const auto word = [&](std::uint16_t a) {
    return static_cast<std::int16_t>(wsc.ram[a] | wsc.ram[a + 1] << 8);
  };
  // The signed byte cast takes the short way round a wrap: port 0x02 against a RAM copy of 0xFE
  // counts as +4, not -252.
  const auto shown_x = static_cast<std::int8_t>(wsc.ports[0x10] - wsc.ram[kRamShownScrollX]);
  const auto shown_y = static_cast<std::int8_t>(wsc.ports[0x11] - wsc.ram[kRamShownScrollY]);
  return {static_cast<float>(word(kRamScrollX) + shown_x),
          static_cast<float>(word(kRamScrollY) + shown_y)};
}

}  // namespace tamrok::game
