// The options skin's atlas: the game's menu palette and tiles read from the ROM, the Latin face
// and the white block, enlarged four times into the atlas and its silhouette copy.

#include <SDL3/SDL_render.h>

#include <algorithm>

#include "core/png.h"
#include "game/text/host_font.h"
#include "ui/skin.h"

namespace tamrok::ui {
namespace {

// Builds the two textures the options skin draws from. Skin::build passes the ROM through
// skin_art, which decodes the palette and places three variants of the 256 tiles, a white block
// and the font on one small sheet; enlarge_skin then repeats its pixels into texels. That buffer
// is uploaded as the atlas first, and only then does make_silhouette overwrite its right half for
// the second texture, so the order of these steps matters.
constexpr int kTileBytes = 32;
constexpr int kTransparent = 0;
constexpr std::uint32_t kOpaqueWhite = 0xFFFFFFFF;
constexpr std::uint32_t kTranslucentAlpha = 0xE6000000;
constexpr int kInkColour = 2;
constexpr int kShadowColour = 1;
// The white block and the font sit in the lower right quarter, which the tile variants leave
// empty. Skin::rect and glyph_rect repeat these positions as plain numbers and must change with
// them.
constexpr int kWhiteCellColumn = 16;
constexpr int kWhiteCellRow = 17;
constexpr int kWhiteBlock = 10;
constexpr int kFontCellColumn = 16;
constexpr int kFontCellRow = 20;
constexpr int kHandFirstTile = 0xFB;
constexpr int kHandSide = 16;

// Palette entries 9 to 11 are a window's background: left out of one tile variant, made
// translucent in another and recorded in the masks.
bool window_background(int index) {
  return index >= 9 && index <= 11;
}

// Four bits per pixel, four bytes per row, the left pixel in the high half: x = 5, y = 2 reads
// byte 10 of the tile and takes its low four bits.
int tile_index(std::span<const std::uint8_t> rom, int tile, int x, int y) {
  const std::uint8_t b = rom[kSkinTilesOffset + tile * kTileBytes + y * 4 + x / 2];
  return (x & 1) == 0 ? b >> 4 : b & 0x0F;
}

// Writes an 8×8 picture into a cell at (1, 1) inside a ring repeating its edge pixels.
template <typename PixelAt>
void put_tile(std::vector<std::uint32_t>& buffer, int column, int row, PixelAt&& pixel_at) {
  for (int by = 0; by < 10; ++by) {
    for (int bx = 0; bx < 10; ++bx) {
      // Clamping maps 0 and 1 to the first pixel and 8 and 9 to the last, so filtering at a tile's
      // edge meets the same colour rather than an empty gap.
      const std::uint32_t p = pixel_at(std::clamp(bx - 1, 0, 7), std::clamp(by - 1, 0, 7));
      buffer[(row * kSkinCellPixels + by) * kSkinPixels + column * kSkinCellPixels + bx] = p;
    }
  }
}

void put_font(SkinArt& art) {
  const auto face = game::m5x7_glyphs();
  const std::uint32_t ink = art.colours[kInkColour];
  const std::uint32_t shadow = art.colours[kShadowColour];
  for (std::size_t j = 0; j < face.size(); ++j) {
    const int ox = (kFontCellColumn + static_cast<int>(j) % 16) * kSkinCellPixels + 1;
    const int oy = (kFontCellRow + static_cast<int>(j) / 16) * kSkinCellPixels + 1;
    bool is_ink[10][10] = {};
    for (int r = 0; r < 9; ++r) {
      // Bit 7 of a row lands in column 1 and bit 0 in column 8, leaving row 9 and column 9 free
      // for the shadow.
      for (int c = 1; c <= 8; ++c) is_ink[r][c] = (face[j].rows[r] >> (8 - c)) & 1;
    }
    for (int r = 0; r < 10; ++r) {
      for (int c = 0; c < 10; ++c) {
        std::uint32_t p = kTransparent;
        if (is_ink[r][c]) {
          p = ink;
        } else if ((c > 0 && is_ink[r][c - 1]) || (r > 0 && is_ink[r - 1][c])) {
          p = shadow;
        }
        art.pixels[(oy + r) * kSkinPixels + ox + c] = p;
      }
    }
  }
}

}  // namespace

SkinArt skin_art(std::span<const std::uint8_t> rom) {
  SkinArt art;
  for (int i = 0; i < 16; ++i) {
    const unsigned word = rom[kSkinPaletteOffset + 2 * i] | rom[kSkinPaletteOffset + 2 * i + 1]
                                                                << 8;
    // The factor 17 stretches 0-15 to 0-255, and red goes in the low byte as the ABGR texture
    // format expects: word 0x0F80 gives 0xFF0088FF.
    const std::uint32_t blue = (word & 0xF) * 17;
    const std::uint32_t green = (word >> 4 & 0xF) * 17;
    const std::uint32_t red = (word >> 8 & 0xF) * 17;
    art.colours[i] = 0xFF000000 | blue << 16 | green << 8 | red;
  }
  art.pixels.assign(static_cast<std::size_t>(kSkinPixels) * kSkinPixels, kTransparent);
  for (int t = 0; t < 256; ++t) {
    std::uint64_t mask = 0;
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        // Bit y * 8 + x marks a background pixel; frame_gradient reads the mask in the same order.
        if (window_background(tile_index(rom, t, x, y))) mask |= std::uint64_t{1} << (y * 8 + x);
      }
    }
    art.background[t] = mask;
    const auto variant = [&](int index, char v) -> std::uint32_t {
      if (index == 0) return kTransparent;
      const std::uint32_t c = art.colours[index];
      if (!window_background(index) || v == 'A') return c;
      return v == 'B' ? kTransparent : (c & 0x00FFFFFF) | kTranslucentAlpha;
    };
    // A is the plain tile, B has no background and C a translucent one. Tile 0xD9 goes to cells
    // (9, 13), (25, 13) and (9, 29).
    for (const auto& [column, row, which] :
         {std::tuple{t % 16, t / 16, 'A'}, std::tuple{16 + t % 16, t / 16, 'B'},
          std::tuple{t % 16, 16 + t / 16, 'C'}}) {
      const char v = which;  // clang 14 cannot capture a structured binding
      put_tile(art.pixels, column, row,
               [&](int x, int y) { return variant(tile_index(rom, t, x, y), v); });
    }
  }
  for (int y = 0; y < kWhiteBlock; ++y) {
    for (int x = 0; x < kWhiteBlock; ++x) {
      art.pixels[(kWhiteCellRow * kSkinCellPixels + y) * kSkinPixels +
                 kWhiteCellColumn * kSkinCellPixels + x] = kOpaqueWhite;
    }
  }
  put_font(art);
  return art;
}

std::vector<std::uint32_t> enlarge_skin(const std::vector<std::uint32_t>& pixels) {
  std::vector<std::uint32_t> texels(static_cast<std::size_t>(kSkinTexels) * kSkinTexels);
  for (int y = 0; y < kSkinTexels; ++y) {
    const std::uint32_t* src = &pixels[static_cast<std::size_t>(y / kSkinTexelScale) * kSkinPixels];
    std::uint32_t* dst = &texels[static_cast<std::size_t>(y) * kSkinTexels];
    for (int x = 0; x < kSkinPixels; ++x) {
      std::fill_n(dst + x * kSkinTexelScale, kSkinTexelScale, src[x]);
    }
  }
  return texels;
}

bool make_silhouette(std::vector<std::uint32_t>& texels, std::uint32_t shadow,
                     std::span<const std::uint8_t> hand_png) {
  for (int y = 0; y < kSkinTexels; ++y) {
    std::uint32_t* row = &texels[static_cast<std::size_t>(y) * kSkinTexels];
    for (int x = kSkinTexels / 2; x < kSkinTexels; ++x) {
      // Compared by value, so a pixel with the shadow's colour goes, whichever palette entry gave
      // it. What stays is pure white and takes the vertex colour when drawn.
      row[x] = (row[x] != kTransparent && row[x] != shadow) ? kOpaqueWhite : kTransparent;
    }
  }
  // The silhouette is already finished here; false says only that the hand was not drawn, which
  // build keeps in gb_hand_.
  if (hand_png.empty()) return false;
  IndexedImage hand;
  const std::vector<std::uint32_t> palette = {0xFF00FF, 0xFFFFFF, 0xAAAAAA, 0x000000};
  if (!decode_indexed_png(hand_png, palette, &hand, kHandSide * kHandSide, nullptr, -1) ||
      hand.width != kHandSide || hand.height != kHandSide) {
    return false;
  }
  constexpr std::uint32_t kHandColours[4] = {kTransparent, kOpaqueWhite, 0xFFAAAAAA, 0xFF000000};
  // The quarters run left to right, then down, over the background-free cells of tiles 0xFB to
  // 0xFE: q = 1 takes hx = 8, hy = 0 and cell (28, 15).
  for (int q = 0; q < 4; ++q) {
    const int tile = kHandFirstTile + q;
    const int ox = (16 + tile % 16) * kSkinCellPixels;
    const int oy = (tile / 16) * kSkinCellPixels;
    const int hx = (q % 2) * 8;
    const int hy = (q / 2) * 8;
    for (int by = 0; by < 10; ++by) {
      for (int bx = 0; bx < 10; ++bx) {
        const int px = hx + std::clamp(bx - 1, 0, 7);
        const int py = hy + std::clamp(by - 1, 0, 7);
        const std::uint32_t colour = kHandColours[hand.pixels[py * kHandSide + px] & 3];
        for (int ty = 0; ty < kSkinTexelScale; ++ty) {
          std::uint32_t* dst =
              &texels[static_cast<std::size_t>((oy + by) * kSkinTexelScale + ty) * kSkinTexels +
                      (ox + bx) * kSkinTexelScale];
          std::fill_n(dst, kSkinTexelScale, colour);
        }
      }
    }
  }
  return true;
}

namespace {

bool ensure_texture(SDL_Renderer* renderer, SDL_Texture** texture) {
  if (*texture != nullptr) return true;
  *texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC,
                               kSkinTexels, kSkinTexels);
  if (*texture == nullptr) return false;
  SDL_SetTextureBlendMode(*texture, SDL_BLENDMODE_BLEND);
  return true;
}

bool upload(SDL_Texture* texture, const std::vector<std::uint32_t>& texels) {
  return SDL_UpdateTexture(texture, nullptr, texels.data(),
                           kSkinTexels * static_cast<int>(sizeof(std::uint32_t)));
}

}  // namespace

Skin::~Skin() {
  release();
}

bool Skin::build(SDL_Renderer* renderer, std::span<const std::uint8_t> rom,
                 std::span<const std::uint8_t> hand_png) {
  // skin_art and tile_index index the ROM without checks and rely on this one.
  if (rom.size() < kSkinRomBytes) return false;
  SkinArt art = skin_art(rom);
  colours_ = art.colours;
  background_ = art.background;
  std::vector<std::uint32_t> texels = enlarge_skin(art.pixels);
  if (!ensure_texture(renderer, &atlas_) || !upload(atlas_, texels)) return false;
  gb_hand_ = make_silhouette(texels, colours_[kShadowColour], hand_png);
  if (!ensure_texture(renderer, &silhouette_)) return false;
  return upload(silhouette_, texels);
}

// Clearing the pointers lets a second call do nothing and a later build create new textures. Call
// it while the renderer exists, because SDL frees a renderer's textures along with it.
void Skin::release() {
  if (atlas_ != nullptr) SDL_DestroyTexture(atlas_);
  if (silhouette_ != nullptr) SDL_DestroyTexture(silhouette_);
  atlas_ = nullptr;
  silhouette_ = nullptr;
}

}  // namespace tamrok::ui
