// The frame's sprites of the world model: the actors' 16x16 figures gathered from the hardware
// sprites their records drew (veiled ones half transparent below), the loose multi-tile objects
// (continued past the picture's edge when the edge cuts them), the NPC pictures of records that
// drew nothing, the joined object pieces, the drawing order and the picture cache.

#include <algorithm>
#include <deque>
#include <memory>
#include <set>
#include <tuple>

#include "emu/wsc.h"
#include "game/scene/terrain_veil.h"
#include "game/scene/world/field_actors.h"
#include "game/scene/world/mode7_building.h"

namespace tamrok::game {
namespace {

// Marks a quarter that no sprite drew. Sprite words are built from two bytes, so no real word can
// equal it.
constexpr std::uint32_t kMissing = 0xFFFFFFFF;
constexpr std::uint16_t kPriority = 0x2000;
constexpr std::uint16_t kFlipX = 0x4000;
constexpr std::uint16_t kFlipY = 0x8000;
// A size that starts a prune, not a hard limit: sprite_step lets the cache grow past it within a
// frame and then drops the pictures that frame did not use.
constexpr std::size_t kCacheKept = 256;
constexpr std::uint64_t kPrime = 0x100000001B3ull;

// One 16x16 figure, put together from up to four 8x8 sprites. The index into words is the quarter:
// 0 top left, 1 top right, 2 bottom left, 3 bottom right.
struct Actor {
  int x = 0;
  int y = 0;
  std::uint32_t owner = 0;
  bool priority = false;
  bool veiled = false;
  std::array<std::uint32_t, 4> words{kMissing, kMissing, kMissing, kMissing};
};

// Tells a sprite of the table from a copy made by extend_edges. The value goes into the picture's
// hash and picks the tile edge that draw_tile smears.
enum Extension : int { kTable = 0, kUp = 1, kDown = 2, kLeft = 3, kRight = 4 };

// One ownerless 8x8 sprite. Its label starts as its index in its list, so labels begin distinct
// and stay below the list's original length.
struct Piece {
  int x = 0;
  int y = 0;
  int word = 0;
  int label = 0;
  int slot = 0;
  int extension = kTable;
};

// A sprite table byte as a position: bytes from `limit` up are negative.
int position(std::uint8_t b, int limit) {
  // With limit 239, byte 239 stays 239 and 240 becomes -16, a 16-pixel figure just off the edge.
  // With limit 247, byte 248 becomes -8, the same for a single 8-pixel tile.
  return b > limit ? b - 256 : b;
}

// The 15 sprite colours 1-15 of palette 8 + p as the presented machine shows them.
std::uint64_t fold_colours(std::uint64_t h, const emu::Wsc& m, int p) {
  // Colour 0 is left out because draw_tile treats it as transparent, so a change of it cannot
  // alter a picture and need not cost a redraw.
  for (int c = 1; c < 16; ++c)
    h = combine_hash(h, m.presentation_palette_color(8 + p, c, false, true));
  return h;
}

// Widens a 12-bit colour to 8 bits a channel. Times 17 maps 0 to 0 and 15 to 255, so 0xF80 becomes
// 0xFF8800 below the alpha byte.
std::uint32_t argb(const emu::Wsc& m, int p, int v, std::uint32_t alpha) {
  const std::uint16_t c = m.presentation_palette_color(8 + p, v, false, true);
  return alpha << 24 | ((c >> 8) & 15u) * 17u << 16 | ((c >> 4) & 15u) * 17u << 8 | (c & 15u) * 17u;
}

// Draws the 8x8 sprite of `word` with its top-left at (left, top) of a width-wide picture;
// `fixed_column` / `fixed_row` (0-7, or -1) smear one edge column or row of the tile.
void draw_tile(const emu::Wsc& m, std::uint32_t word, int left, int top, int width,
               std::uint32_t alpha, std::vector<std::uint32_t>& pixels,
               std::vector<std::uint8_t>& indices, int fixed_column = -1, int fixed_row = -1) {
  // The word holds the tile in bits 0-8, the palette in bits 9-11 and the flips in bits 14 and 15.
  // A tile takes 32 bytes, four a row with two pixels in a byte, so tile 3 starts at 0x4060.
  const int palette = static_cast<int>((word >> 9) & 7);
  const std::size_t base = 0x4000 + 32 * static_cast<std::size_t>(word & 0x1FF);
  for (int r = 0; r < 8; ++r) {
    int row = fixed_row >= 0 ? fixed_row : r;
    // The flip comes after the fixed row or column is chosen, so the fixed edge is the one seen in
    // the picture: fixed column 0 of a mirrored tile reads stored column 7, which is what shows at
    // its left.
    if ((word & kFlipY) != 0) row = 7 - row;
    for (int c = 0; c < 8; ++c) {
      int column = fixed_column >= 0 ? fixed_column : c;
      if ((word & kFlipX) != 0) column = 7 - column;
      const std::uint8_t b = m.ram[base + static_cast<std::size_t>(4 * row + column / 2)];
      const int v = (column & 1) == 0 ? b >> 4 : b & 15;
      // Transparent pixels leave what is already there, so overlapping tiles show through each
      // other's gaps.
      if (v == 0) continue;
      // Nothing is clipped here. The caller must size the picture so that the whole 8x8 tile lies
      // inside it.
      const auto at = static_cast<std::size_t>((top + r) * width + left + c);
      pixels[at] = argb(m, palette, v, alpha);
      // Palette and colour share one byte: palette 3, colour 5 gives 0x35. The palette is stored
      // as 0-7, without the 8 that the colour lookup adds.
      indices[at] = static_cast<std::uint8_t>(palette << 4 | v);
    }
  }
}

// The anchor is the bottom row, which matches the callers' s.y, the ground position of the
// picture's lowest pixel row.
Mode7Sprite blank_picture(int width, int height) {
  Mode7Sprite s;
  s.width = width;
  s.height = height;
  s.anchor_row = height - 1;
  return s;
}

// Collects sprites with an owner into figures keyed by place and owner, applies the veil cards,
// then emits one sprite per figure. It replaces world.sprites, so it has to run before anything
// else adds to that list.
void add_actors(Mode7World& world, const emu::Wsc& m, const ActorRecords& owners,
                std::set<std::uint32_t>& actor_owners) {
  const int count = std::min(m.sprite_count, 128);
  std::map<std::tuple<int, int, std::uint32_t>, Actor> actors;
  for (int s = 0; s < count; ++s) {
    const std::uint32_t owner = owners[static_cast<std::size_t>(s)];
    // Sprites without an owner are left to gather_objects, which skips the owned ones in turn.
    if (owner == 0) continue;
    const std::uint8_t* e = &m.sprite_snapshot[4 * static_cast<std::size_t>(s)];
    const std::uint32_t w = static_cast<std::uint32_t>(e[0] | e[1] << 8);
    // The two low bits of the tile number name the quarter: bit 0 the right column, bit 1 the
    // lower row. A sprite at (100, 60) with quarter 3 belongs to the figure at (92, 52).
    const int q = static_cast<int>(w & 3);
    // The cast wraps before the sign is decided: a right quarter at byte 4 gives 252, which
    // position turns into -4, a figure partly past the left edge.
    const int x = position(static_cast<std::uint8_t>(e[3] - 8 * (q & 1)), 239);
    const int y = position(static_cast<std::uint8_t>(e[2] - 8 * (q >> 1)), 239);
    // With y first in the key the figures come out top to bottom, then left to right. With the
    // owner in it, two actors on the same spot stay two figures.
    Actor& a = actors[{y, x, owner}];
    a.x = x;
    a.y = y;
    a.owner = owner;
    // If two sprites claim the same quarter, the later table entry wins.
    a.words[static_cast<std::size_t>(q)] = w;
    // One quarter with the priority bit raises the whole figure, so it is not split between two
    // depths.
    a.priority = a.priority || (w & kPriority) != 0;
  }
  for (const VeilCard& card : veiled_terrain_cards(m)) {
    for (auto& [key, a] : actors) {
      // A card belongs to a figure when both the place and the top-left word agree. The card's
      // four words then replace the figure's, including quarters that had no sprite.
      if (a.x == card.x && a.y == card.y && a.words[0] == card.tile_words[0]) {
        a.words = card.tile_words;
        a.veiled = true;
      }
    }
  }
  // Starts the frame's list afresh from the standing landmarks, dropping last frame's sprites.
  world.sprites = world.landmarks;
  for (const auto& [key, a] : actors) {
    actor_owners.insert(a.owner);
    // The first hash value separates the kinds that share one cache: 1 plain figures, 2 veiled
    // ones, 3 joined pieces, 4 and 5 front and back objects. Veiled figures need their own because
    // the same tiles are drawn with another alpha.
    std::uint64_t h = a.veiled ? 2 : 1;
    for (const std::uint32_t w : a.words) {
      h = combine_hash(h, w);
      if (w == kMissing) continue;
      // The word alone is not enough: an animated tile keeps its number while its pixels change,
      // so the tile's content and its palette's colours are hashed too.
      h = combine_hash(h, world.tile_hashes[w & 0x1FF]);
      h = fold_colours(h, m, static_cast<int>((w >> 9) & 7));
    }
    auto cached = world.sprite_cache.find(h);
    if (cached == world.sprite_cache.end()) {
      Mode7Sprite s = blank_picture(16, 16);
      s.key = h;
      s.over_cover = true;
      std::vector<std::uint32_t> pixels(256, 0u);
      std::vector<std::uint8_t> indices(256, 0);
      for (int q = 0; q < 4; ++q) {
        const std::uint32_t w = a.words[static_cast<std::size_t>(q)];
        if (w == kMissing) continue;
        // A veiled figure's lower half shows half transparent over the terrain.
        const std::uint32_t alpha = a.veiled && q >= 2 ? 0x80 : 0xFF;
        draw_tile(m, w, 8 * (q & 1), 8 * (q >> 1), 16, alpha, pixels, indices);
      }
      s.pixels = std::make_shared<const std::vector<std::uint32_t>>(std::move(pixels));
      s.indices = std::make_shared<const std::vector<std::uint8_t>>(std::move(indices));
      cached = world.sprite_cache.emplace(h, std::move(s)).first;
    }
    // The cache holds the picture; place, owner and depth flags belong to this frame and are set
    // on a copy. The pixel vectors are shared through pointers, so the copy does not duplicate
    // them.
    Mode7Sprite s = cached->second;
    s.id = a.owner;
    // The sprite stands at its middle column and bottom row, 8 and 15 pixels from the figure's
    // corner. join_object_pieces subtracts the same 8 and 15 to get the corner back.
    s.x = world.motion[0] + static_cast<float>(a.x) + 8;
    s.y = world.motion[1] + static_cast<float>(a.y) + 15;
    s.over_cover = a.priority;
    s.translucent = a.veiled;
    world.sprites.push_back(std::move(s));
  }
}

// Labels pieces that touch (within 8 pixels both ways) with the smallest label of their
// component, in whole passes until one merges nothing.
void label_components(std::vector<Piece>& pieces) {
  // Every merge removes one label for good, so the passes must come to an end.
  for (bool merged = true; merged;) {
    merged = false;
    for (const Piece& a : pieces) {
      for (const Piece& b : pieces) {
        // Diagonal contact counts: tiles at (0, 0) and (8, 8) join, while (0, 0) and (9, 0) do
        // not.
        if (a.label == b.label || std::abs(a.x - b.x) > 8 || std::abs(a.y - b.y) > 8) continue;
        const int from = std::max(a.label, b.label);
        const int to = std::min(a.label, b.label);
        // All pieces carrying the larger label are changed, not just b, so two partly built
        // components merge whole.
        for (Piece& p : pieces) {
          if (p.label == from) p.label = to;
        }
        merged = true;
      }
    }
  }
}

// Objects cut by the picture's edge continue outside it: a run of at least three pieces along
// the edge is repeated outwards.
void extend_edges(std::vector<Piece>& pieces) {
  // The original length is kept so that copies added below are neither extended again nor counted
  // as part of a run.
  const std::size_t taken = pieces.size();
  for (std::size_t i = 0; i < taken; ++i) {
    // A copy, because push_back may move the vector's storage and would leave a reference
    // dangling.
    const Piece p = pieces[i];
    struct Direction {
      bool at_edge;
      bool along_y;
      int extension, copies, dx, dy;
    };
    // In a 224x144 picture 136 and 216 are the last whole tile positions, so only pieces flush
    // with an edge qualify. Nine copies reach 72 pixels outwards and fourteen reach 112; a corner
    // piece can extend both ways.
    for (const Direction& d :
         {Direction{p.y == 0, true, kUp, 9, 0, -8}, Direction{p.y == 136, true, kDown, 9, 0, 8},
          Direction{p.x == 0, false, kLeft, 14, -8, 0},
          Direction{p.x == 216, false, kRight, 14, 8, 0}}) {
      if (!d.at_edge) continue;
      int sharing = 0;
      for (std::size_t k = 0; k < taken; ++k) {
        const Piece& o = pieces[k];
        // For the top and bottom edges the run is the pieces in the same row, for the sides those
        // in the same column. The piece itself counts towards the three.
        if (o.label == p.label && (d.along_y ? o.y == p.y : o.x == p.x)) ++sharing;
      }
      if (sharing < 3) continue;
      for (int n = 1; n <= d.copies; ++n) {
        Piece copy = p;
        copy.x = p.x + n * d.dx;
        copy.y = p.y + n * d.dy;
        copy.extension = d.extension;
        pieces.push_back(copy);
      }
    }
  }
}

// Turns one list of loose pieces into objects: pieces that touch become one sprite with one
// picture, cached under a hash of its contents.
void add_objects(Mode7World& world, const emu::Wsc& m, std::vector<Piece>& pieces, bool front) {
  // Taken before extend_edges adds copies. Copies reuse their piece's label, so the labels still
  // lie below this count; those merged away are skipped as empty.
  const int taken = static_cast<int>(pieces.size());
  label_components(pieces);
  extend_edges(pieces);
  for (int label = 0; label < taken; ++label) {
    int left = 0x7FFFFFFF, top = 0x7FFFFFFF, right = -0x7FFFFFFF, bottom = -0x7FFFFFFF;
    int slot = 0x7FFFFFFF;
    bool priority = false;
    bool any = false;
    for (const Piece& p : pieces) {
      if (p.label != label) continue;
      any = true;
      left = std::min(left, p.x);
      top = std::min(top, p.y);
      right = std::max(right, p.x + 8);
      bottom = std::max(bottom, p.y + 8);
      slot = std::min(slot, p.slot);
      priority = priority || (p.word & kPriority) != 0;
    }
    if (!any) continue;
    std::uint64_t h = front ? 4 : 5;
    for (const Piece& p : pieces) {
      if (p.label != label) continue;
      // Positions are hashed relative to the object's corner, so an object that only moves keeps
      // its cached picture.
      h = combine_hash(h, static_cast<std::uint32_t>(p.x - left));
      h = combine_hash(h, static_cast<std::uint32_t>(p.y - top));
      h = combine_hash(h, static_cast<std::uint32_t>(p.word | p.extension << 16));
      h = combine_hash(h, world.tile_hashes[static_cast<std::size_t>(p.word & 0x1FF)]);
      h = fold_colours(h, m, (p.word >> 9) & 7);
    }
    const int width = right - left;
    const int height = bottom - top;
    auto cached = world.sprite_cache.find(h);
    if (cached == world.sprite_cache.end()) {
      Mode7Sprite s = blank_picture(width, height);
      s.key = h;
      std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width * height), 0u);
      std::vector<std::uint8_t> indices(pixels.size(), 0);
      // In reverse, so that the earliest piece wins where pieces overlap.
      for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
        if (it->label != label) continue;
        // Copies beyond the left edge repeat tile column 0 and those beyond the right repeat
        // column 7, so the object's border pixels run outwards instead of the whole tile pattern
        // repeating.
        const int column = it->extension == kLeft ? 0 : it->extension == kRight ? 7 : -1;
        const int row = it->extension == kUp ? 0 : it->extension == kDown ? 7 : -1;
        draw_tile(m, static_cast<std::uint32_t>(it->word), it->x - left, it->y - top, width, 0xFF,
                  pixels, indices, column, row);
      }
      s.pixels = std::make_shared<const std::vector<std::uint32_t>>(std::move(pixels));
      s.indices = std::make_shared<const std::vector<std::uint8_t>>(std::move(indices));
      cached = world.sprite_cache.emplace(h, std::move(s)).first;
    }
    // An object without one visible pixel gives no sprite. Its empty picture stays in the cache
    // for now, so it is not drawn again next frame just to be rejected.
    const std::vector<std::uint32_t>& shown = *cached->second.pixels;
    if (std::none_of(shown.begin(), shown.end(), [](std::uint32_t v) { return v > 0x00FFFFFFu; }))
      continue;
    Mode7Sprite s = cached->second;
    s.x = world.motion[0] + static_cast<float>(left) + static_cast<float>(width) * 0.5f;
    s.y = world.motion[1] + static_cast<float>(bottom) - 1;
    s.over_cover = priority;
    s.layer = front ? 1 : -1;
    s.sublayer = slot;
    s.id = 0;
    world.sprites.push_back(std::move(s));
  }
}

void gather_objects(Mode7World& world, const emu::Wsc& m, const ActorRecords& owners) {
  const int count = std::min(m.sprite_count, 128);
  // When no sprite is owned this stays at count, and all loose sprites go to the front list.
  int last_owned = count;
  for (int s = count - 1; s >= 0; --s) {
    if (owners[static_cast<std::size_t>(s)] != 0) {
      last_owned = s;
      break;
    }
  }
  std::vector<Piece> front;
  std::vector<Piece> back;
  for (int s = 0; s < count; ++s) {
    if (owners[static_cast<std::size_t>(s)] != 0) continue;
    const std::uint8_t* e = &m.sprite_snapshot[4 * static_cast<std::size_t>(s)];
    const int word = e[0] | e[1] << 8;
    const int tile = word & 0x1FF;
    // Palette 7 is the interface's, except for the scenery tiles 0x18-0x97.
    if (((word >> 9) & 7) == 7 && ((tile & 0x1F8) < 0x18 || (tile & 0x1F8) > 0x97)) continue;
    const int x = position(e[3], 247);
    const int y = position(e[2], 247);
    if (x > 223 || y > 143) continue;
    // Loose sprites before the last owned slot go in front, those after it behind. With owned
    // slots 5 and 9, slots 3 and 7 are front and slot 12 is back.
    std::vector<Piece>& list = s < last_owned ? front : back;
    list.push_back({x, y, word, static_cast<int>(list.size()), s, kTable});
  }
  add_objects(world, m, front, true);
  add_objects(world, m, back, false);
}

// True for a 16x16 picture whose id is the exact start of a record in the NPC table and whose
// record has the object flag. The lower bound is tested first because the unsigned subtraction
// would wrap.
bool object_piece(const emu::Wsc& m, const Mode7Sprite& s) {
  if (s.standing || s.width != 16 || s.height != 16 || s.id < kNpcRecords) return false;
  const std::uint32_t k = s.id - kNpcRecords;
  return k % kNpcRecordBytes == 0 && k / kNpcRecordBytes < kNpcCount &&
         (m.ram[(s.id + kNpcFlags) & 0xFFFF] & kNpcObjectPiece) != 0;
}

// Pieces join side by side, one above the other or corner to corner, at exactly 16 pixels. A piece
// that is even a fraction out of step stays separate.
bool neighbours(const Mode7Sprite& a, const Mode7Sprite& b) {
  const float dx = std::abs(a.x - b.x);
  const float dy = std::abs(a.y - b.y);
  return (dx == 16 && dy == 0) || (dy == 16 && (dx == 0 || dx == 16));
}

}  // namespace

// Replaces each group of adjoining object pieces with one sprite, so the group is placed and
// sorted as a whole. Groups grow by flood fill over the candidates; other sprites pass through
// unchanged.
void join_object_pieces(emu::Wsc& wsc, std::vector<Mode7Sprite>& sprites,
                        std::map<std::uint64_t, Mode7Sprite>& cache) {
  std::vector<std::size_t> candidates;
  for (std::size_t i = 0; i < sprites.size(); ++i) {
    if (object_piece(wsc, sprites[i])) candidates.push_back(i);
  }
  if (candidates.size() < 2) return;
  std::vector<bool> grouped(candidates.size(), false);
  std::vector<bool> member(sprites.size(), false);
  std::vector<Mode7Sprite> joined;
  for (std::size_t start = 0; start < candidates.size(); ++start) {
    if (grouped[start]) continue;
    grouped[start] = true;
    std::vector<std::size_t> group{candidates[start]};
    // The group grows while it is walked, so the loop goes by index: the pieces found here have
    // their own neighbours searched in later rounds.
    for (std::size_t at = 0; at < group.size(); ++at) {
      for (std::size_t k = 0; k < candidates.size(); ++k) {
        if (grouped[k] || !neighbours(sprites[group[at]], sprites[candidates[k]])) continue;
        grouped[k] = true;
        group.push_back(candidates[k]);
      }
    }
    // A lone piece is not marked as a member and keeps its own sprite.
    if (group.size() < 2) continue;
    float left = 1e30f, top = 1e30f, right = -1e30f, bottom = -1e30f;
    for (const std::size_t i : group) {
      const Mode7Sprite& s = sprites[i];
      // A piece at (108, 115) covers 100 to 116 both ways; right and bottom are exclusive.
      left = std::min(left, s.x - 8);
      top = std::min(top, s.y - 15);
      right = std::max(right, s.x + 8);
      bottom = std::max(bottom, s.y + 1);
    }
    std::uint64_t key = 3;
    for (const std::size_t i : group) {
      const Mode7Sprite& s = sprites[i];
      // The piece's key stands for its pixels, and the offsets from the group's corner for the
      // layout, so a moving group finds the same picture.
      key = (key ^ s.key) * kPrime;
      key = (key ^ static_cast<std::uint32_t>(static_cast<int>(s.x - left))) * kPrime;
      key = (key ^ static_cast<std::uint32_t>(static_cast<int>(s.y - top))) * kPrime;
    }
    // Fields not set below keep the type's defaults: the pieces' id, layer and cover flag are not
    // carried over.
    Mode7Sprite out;
    out.key = key;
    out.width = static_cast<int>(right - left);
    out.height = static_cast<int>(bottom - top);
    out.anchor_row = out.height - 1;
    out.x = (left + right) / 2;
    out.y = bottom - 1;
    if (const auto kept = cache.find(key); kept != cache.end()) {
      out.pixels = kept->second.pixels;
      out.indices = kept->second.indices;
    } else {
      const auto size = static_cast<std::size_t>(out.width * out.height);
      std::vector<std::uint32_t> pixels(size, 0u);
      std::vector<std::uint8_t> indices(size, 0);
      // The index plane is given only when all pieces have one, since a partial plane would
      // disagree with the pixels.
      bool all_indices = true;
      for (const std::size_t i : group) {
        const Mode7Sprite& s = sprites[i];
        all_indices = all_indices && s.indices != nullptr;
        if (s.pixels == nullptr || s.pixels->size() < 256) continue;
        const int ox = static_cast<int>(s.x - 8 - left);
        const int oy = static_cast<int>(s.y - 15 - top);
        for (int r = 0; r < 16; ++r) {
          for (int c = 0; c < 16; ++c) {
            const auto from = static_cast<std::size_t>(16 * r + c);
            const std::uint32_t v = (*s.pixels)[from];
            if (v <= 0x00FFFFFFu) continue;
            const auto to = static_cast<std::size_t>((oy + r) * out.width + ox + c);
            pixels[to] = v;
            if (s.indices != nullptr && s.indices->size() > from) indices[to] = (*s.indices)[from];
          }
        }
      }
      out.pixels = std::make_shared<const std::vector<std::uint32_t>>(std::move(pixels));
      if (all_indices)
        out.indices = std::make_shared<const std::vector<std::uint8_t>>(std::move(indices));
      cache.emplace(key, out);
    }
    for (const std::size_t i : group) member[i] = true;
    joined.push_back(std::move(out));
  }
  std::vector<Mode7Sprite> result;
  result.reserve(sprites.size());
  for (std::size_t i = 0; i < sprites.size(); ++i) {
    if (!member[i]) result.push_back(std::move(sprites[i]));
  }
  // Joined sprites go to the end of the list whatever their depth, so the caller has to sort
  // afterwards.
  for (Mode7Sprite& s : joined) result.push_back(std::move(s));
  sprites = std::move(result);
}

namespace world_detail {

// Builds the frame's sprite list in a fixed order: actors, loose objects, NPC pictures, joining,
// sorting, then the cache prune.
void sprite_step(Mode7World& world, emu::Wsc& presented, bool npc_sprites) {
  const ActorRecords owners = field_actor_records(presented);
  std::set<std::uint32_t> actor_owners;
  add_actors(world, presented, owners, actor_owners);
  gather_objects(world, presented, owners);
  if (npc_sprites) {
    for (Mode7Sprite& npc : field_npc_sprites(presented)) {
      // An NPC whose record already drew hardware sprites is in the list from add_actors, and a
      // second picture of it would double the figure.
      if (actor_owners.count(npc.id) == 0) world.sprites.push_back(std::move(npc));
    }
  }
  join_object_pieces(presented, world.sprites, world.sprite_cache);
  // Stable, so sprites of equal depth keep the order in which they were gathered and do not swap
  // from frame to frame.
  std::stable_sort(world.sprites.begin(), world.sprites.end(), mode7_depth_less);
  if (world.sprite_cache.size() > kCacheKept) {
    std::set<std::uint64_t> used;
    for (const Mode7Sprite& s : world.sprites) {
      // Landmarks keep their pictures outside this cache, so their keys are not needed here.
      // Erasing an entry cannot hurt a listed sprite, which holds its own shared pointer to the
      // pixels.
      if (!s.standing) used.insert(s.key);
    }
    std::erase_if(world.sprite_cache,
                  [&](const auto& entry) { return used.count(entry.first) == 0; });
  }
}

}  // namespace world_detail
}  // namespace tamrok::game
