// The world's light chunks: the lights of light-tagged tiles anywhere on the world map, not only
// inside the handheld's window. The scene's light finder works on one screen of layer records,
// so the world is cut into 54 screens; each chunk's light-tagged pixels are drawn into a scratch
// frame, the finder reads it, and the lights are kept in world pixels until the chunk's content
// changes. Relighting is bounded: chunks near the view first, at most three further ones per
// update, and none once the pixels processed reach the world's budget.

#include <algorithm>
#include <memory>
#include <tuple>

#include "emu/wsc.h"
#include "game/scene/light_tags.h"
#include "game/scene/world/mode7_building.h"
#include "game/scene/world/world_sampler.h"

namespace tamrok::game {
namespace {

using world_detail::tile_id;

// A world row has 80 cells and five chunks cover only 70 of them, so a sixth holds the last 10 and
// leaves the rest of its screen empty.
constexpr int kChunkCellColumns = 14;
constexpr int kChunkCellRows = 9;
// 14 cells of 16 pixels make 224 and 9 make 144, so every position inside a chunk fits the
// one-byte coordinates that scan stores.
constexpr int kChunkWidth = 224;
constexpr int kChunkHeight = 144;
constexpr int kViewMargin = 64;  // chunks this close to the view count as on screen
constexpr int kOffScreenPerUpdate = 3;
constexpr std::uint16_t kTileBank1 = 0x8000;

// The thread's scratch frame and the records it wrote last time.
struct LightScratch {
  std::unique_ptr<emu::FrameLayers> frame;
  // Indices into the one plane that light draws; they let it erase just those records instead of
  // the whole frame.
  std::vector<std::size_t> written;
};

// Each thread builds its frame once and gets the same one back on later calls, still holding the
// last chunk's records. light must therefore erase them before it draws.
LightScratch& scratch() {
  thread_local LightScratch s;
  if (s.frame == nullptr) {
    s.frame = std::make_unique<emu::FrameLayers>();
    emu::LayerPixel empty;
    for (auto& plane : s.frame->planes) plane.fill(empty);
    s.frame->line_flags.fill(1);
  }
  return s;
}

const std::vector<std::uint32_t>& no_mask() {
  static const std::vector<std::uint32_t> zeros(emu::kScreenPixels, 0u);
  return zeros;
}

// Appends to chunk.pixels without clearing it, so light_step empties the list first. A pixel keeps
// the address of its tile data, not a colour; when only tile data or palettes change, light can
// redraw from the same list.
void scan(Mode7World::LightChunk& chunk, int g, const Mode7World& world,
          const world_detail::World& sampler) {
  const int column = g % kLightChunkColumns;
  const int row = g / kLightChunkColumns;
  // The clamp to 79 cuts the chunks at the right and bottom edge: column 5 starts at cell 70 and
  // would otherwise run to 83, past the end of the row.
  for (int r = kChunkCellRows * row; r <= std::min(kChunkCellRows * row + 8, 79); ++r) {
    for (int c = kChunkCellColumns * column; c <= std::min(kChunkCellColumns * column + 13, 79);
         ++c) {
      const int cell = r * kWorldCells + c;
      const auto swapped = world.swap_words.find(cell);
      const CellWords words =
          swapped != world.swap_words.end()
              ? swapped->second
              : sampler.definitions(world.map_block[static_cast<std::size_t>(cell)]);
      for (int q = 0; q < 4; ++q) {
        const std::uint16_t w = words[static_cast<std::size_t>(q)];
        const int palette = (w >> 9) & 15;
        // Only bank-1 tiles in palettes 0 to 3 can give light here; the other quadrants add no
        // pixels and cost no budget.
        if ((w & 0x2000) == 0 || palette > 3) continue;
        const LightTag* tag = sampler.tags.find(world.tileset, (w & 0x1FF) / 4, w >> 14);
        if (tag == nullptr || !tag->enabled) continue;
        for (int y = 0; y < 8; ++y) {
          for (int x = 0; x < 8; ++x) {
            // x and y are places on the screen, so a flipped tile is read backwards: with bit 14
            // set, x = 0 reads source column 7, the low nibble of the row's fourth byte.
            const int source_row = (w & 0x8000) != 0 ? 7 - y : y;
            const int source_column = (w & 0x4000) != 0 ? 7 - x : x;
            Mode7World::LightChunk::Pixel p;
            p.x =
                static_cast<std::uint8_t>(16 * (c - kChunkCellColumns * column) + 8 * (q & 1) + x);
            p.y = static_cast<std::uint8_t>(16 * (r - kChunkCellRows * row) + 8 * (q >> 1) + y);
            p.tile = static_cast<std::uint16_t>(tile_id(w));
            p.address = static_cast<std::uint16_t>(kTileBank1 + 32 * (w & 0x1FF) + 4 * source_row +
                                                   source_column / 2);
            p.palette = static_cast<std::uint8_t>(palette);
            p.mirror = static_cast<std::uint8_t>(w >> 14);
            p.low_nibble = static_cast<std::uint8_t>(source_column & 1);
            chunk.pixels.push_back(p);
          }
        }
      }
    }
  }
}

void light(Mode7World::LightChunk& chunk, int g, const world_detail::World& sampler) {
  LightScratch& s = scratch();
  const emu::LayerPixel empty;
  emu::FrameLayers::Plane& plane = s.frame->planes[emu::kPlaneScreen1];
  // Without this reset, the finder would take the previous chunk's pixels for lights of this one.
  for (const std::size_t i : s.written) plane[i] = empty;
  s.written.clear();
  const int left = kChunkWidth * (g % kLightChunkColumns) + kWorldOrigin;
  const int top = kChunkHeight * (g / kLightChunkColumns) + kWorldOrigin;
  for (auto& ports : s.frame->line_ports) {
    // A port holds one byte, so the finder sees the chunk's origin modulo 256: a left edge at 320
    // is written as 64.
    ports[0x10] = static_cast<std::uint8_t>(left & 0xFF);
    ports[0x11] = static_cast<std::uint8_t>(top & 0xFF);
  }
  for (const Mode7World::LightChunk::Pixel& p : chunk.pixels) {
    const std::uint8_t byte = sampler.presented.ram[p.address];
    const int v = p.low_nibble != 0 ? byte & 15 : byte >> 4;
    const std::uint32_t rgb = sampler.palettes[static_cast<std::size_t>(16 * p.palette + v)];
    const std::uint32_t r = (rgb >> 16) & 0xFF;
    const std::uint32_t gr = (rgb >> 8) & 0xFF;
    const std::uint32_t b = rgb & 0xFF;
    const std::size_t at = static_cast<std::size_t>(p.y) * emu::kScreenWidth + p.x;
    emu::LayerPixel& record = plane[at];
    // Multiplying by 241 and shifting by 12 brings an 8-bit channel down to 4 bits: 255 gives
    // 61455 >> 12 = 15, and 17 gives 4097 >> 12 = 1.
    record.colour = static_cast<std::uint16_t>(((r * 241) >> 12) << 8 | ((gr * 241) >> 12) << 4 |
                                               (b * 241) >> 12);
    record.tile = p.tile;
    record.palette = p.palette;
    record.flags = static_cast<std::uint8_t>(emu::LayerPixel::kPresent | p.mirror << 2);
    s.written.push_back(at);
  }
  chunk.lights = sampler.tags.visible(*s.frame, no_mask().data(), sampler.tileset, 0);
  // The finder answers in screen pixels; adding the chunk's origin turns them into the world
  // pixels that project expects.
  for (PointLight& l : chunk.lights) {
    l.x += static_cast<float>(left);
    l.y += static_cast<float>(top);
    // Stored at the animation's rest so that any frame's animation applies on projection.
    l.intensity /= LightTags::animation(l.kind, 0);
  }
}

}  // namespace

namespace world_detail {

void light_step(Mode7World& world, const World& sampler,
                const std::array<std::uint64_t, 16>& palette_hashes, bool fresh) {
  std::array<std::uint64_t, kLightChunks> hashes{};
  for (int g = 0; g < kLightChunks; ++g) {
    std::uint64_t h = combine_hash(1, world.source_revision);
    // The words come from the last ground_pass. Hashing their tiles and palettes makes a chunk
    // stale when its graphics or colours change, even if the map does not.
    for (const std::uint16_t w : world.light_words[static_cast<std::size_t>(g)]) {
      h = combine_hash(h, world.tile_hashes[static_cast<std::size_t>(tile_id(w))]);
      h = combine_hash(h, palette_hashes[(w >> 9) & 15]);
    }
    hashes[static_cast<std::size_t>(g)] = h;
  }
  const std::uint64_t epoch = ++world.light_epoch;
  // Being one higher, k is 1 at source revision 0 and so differs from a chunk revision of 0.
  const std::uint64_t k = world.source_revision + 1;
  const float mx = world.motion[0];
  const float my = world.motion[1];
  std::vector<std::tuple<float, std::uint64_t, int>> stale;
  for (int g = 0; g < kLightChunks; ++g) {
    Mode7World::LightChunk& chunk = world.light_chunks[static_cast<std::size_t>(g)];
    if (chunk.hash == hashes[static_cast<std::size_t>(g)] && chunk.revision == k) {
      chunk.stale_since = 0;
      continue;
    }
    // Zero means not waiting. The epoch of the first stale update is kept through later ones, so a
    // chunk that is passed over gains rank among equally distant ones.
    if (chunk.stale_since == 0) chunk.stale_since = epoch;
    const auto left = static_cast<float>(kChunkWidth * (g % kLightChunkColumns) + kWorldOrigin);
    const auto top = static_cast<float>(kChunkHeight * (g / kLightChunkColumns) + kWorldOrigin);
    // The gap between the chunk and the view widened by the margin, or 0 where they meet. With mx
    // = 0, a chunk at left = 320 gives 320 - (224 + 64) = 32.
    const float dx = std::max(
        {0.0f, (mx - kViewMargin) - (left + kChunkWidth), left - (mx + kChunkWidth + kViewMargin)});
    const float dy = std::max(
        {0.0f, (my - kViewMargin) - (top + kChunkHeight), top - (my + kChunkHeight + kViewMargin)});
    stale.emplace_back(dx * dx + dy * dy, chunk.stale_since, g);
  }
  // Nearest first, then longest waiting, then lowest index. The breaks below rely on this order:
  // once one chunk is off screen, all later ones are too.
  std::sort(stale.begin(), stale.end());
  std::uint64_t spent = 0;
  int off_screen = 0;
  for (const auto& [d2, since, g] : stale) {
    if (!fresh) {
      if (d2 > 0) {
        if (off_screen == kOffScreenPerUpdate) break;
        ++off_screen;
      }
      // Tested before a chunk starts, so the one that crosses the budget is still finished and at
      // least one chunk is done per update. A budget of 0 sets no limit, and a fresh world skips
      // both bounds.
      if (world.light_budget != 0 && spent >= world.light_budget) break;
    }
    Mode7World::LightChunk& chunk = world.light_chunks[static_cast<std::size_t>(g)];
    const bool empty_group = world.light_words[static_cast<std::size_t>(g)].empty();
    chunk.hash = hashes[static_cast<std::size_t>(g)];
    chunk.stale_since = 0;
    chunk.lights.clear();
    // A changed hash under the same revision means only tile data or palettes differ, so the pixel
    // list is kept and just the drawing is repeated.
    if (chunk.revision != k || empty_group) {
      chunk.revision = k;
      chunk.pixels.clear();
      if (!empty_group) scan(chunk, g, world, sampler);
    }
    if (!chunk.pixels.empty()) light(chunk, g, sampler);
    spent += chunk.pixels.size();
  }
}

}  // namespace world_detail
}  // namespace tamrok::game
