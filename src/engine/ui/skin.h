#pragma once

// The options overlay's look, taken from the handheld game's own menus: the game's 16-colour
// menu palette and its 256 menu tiles come straight out of the cartridge ROM, with the Latin
// pixel face `kM5x7` and a white block for flat colours, packed into one texture atlas (each
// skin pixel a 4×4 block of texels). A silhouette copy of the atlas serves the Game Boy look and
// black text. The skin draws frames, the hand cursor, segmented bars, button icons, tiles, flat
// rectangles and text as textured quads into a Dear ImGui draw list.
//
// Colours are Dear ImGui's, 0xAABBGGRR; quads multiply their texels by their colour.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "ui/button_icons.h"

struct ImDrawList;
struct SDL_Renderer;
struct SDL_Texture;

namespace tamrok::ui {

// ROM layout of the game's menu art.
inline constexpr std::size_t kSkinPaletteOffset = 0x390000;
inline constexpr std::size_t kSkinTilesOffset = 0x390080;
inline constexpr std::size_t kSkinRomBytes = 0x392080;  // the end of the 256 tiles

// The atlas: 32×32 cells of 12×12 skin pixels, stored 4 times enlarged.
inline constexpr int kSkinCells = 32;
inline constexpr int kSkinCellPixels = 12;
inline constexpr int kSkinPixels = kSkinCells * kSkinCellPixels;  // 384
inline constexpr int kSkinTexelScale = 4;
inline constexpr int kSkinTexels = kSkinPixels * kSkinTexelScale;  // 1536

// What `Skin::build` makes of the ROM before anything touches a renderer.
struct SkinArt {
  std::array<std::uint32_t, 16> colours{};      // skin colours 0-15
  std::array<std::uint64_t, 256> background{};  // per tile: bit row×8+column for indices 9-11
  std::vector<std::uint32_t> pixels;            // kSkinPixels², row-major
};

// The skin art of a ROM image of at least kSkinRomBytes bytes.
SkinArt skin_art(std::span<const std::uint8_t> rom);
// The 4× enlargement of a kSkinPixels² buffer.
std::vector<std::uint32_t> enlarge_skin(const std::vector<std::uint32_t>& pixels);
// Turns the right half of an enlarged atlas into white silhouettes (skin colour 1, the shadow,
// and transparency become transparent); then, when the hand picture decodes as 16×16, puts the
// Game Boy hand into the cells of tiles 0xFB-0xFE. Returns whether the hand went in.
bool make_silhouette(std::vector<std::uint32_t>& texels, std::uint32_t shadow,
                     std::span<const std::uint8_t> hand_png);

class Skin {
 public:
  enum class Frame : int { white = 0, orange = 1, grey = 2 };

  Skin() = default;
  ~Skin();
  Skin(const Skin&) = delete;
  Skin& operator=(const Skin&) = delete;

  // Builds (or refills) both textures on `renderer` from the ROM's palette and tiles and the
  // Game Boy hand picture (a PNG, possibly empty). False when the ROM is too short or a texture
  // cannot be made or filled; textures made before a failure stay until release().
  bool build(SDL_Renderer* renderer, std::span<const std::uint8_t> rom,
             std::span<const std::uint8_t> hand_png);
  void release();
  bool built() const { return atlas_ != nullptr; }

  void rect(ImDrawList* list, float x, float y, float w, float h, std::uint32_t colour) const;
  void tile(ImDrawList* list, float x, float y, int column, int row, float scale,
            std::uint32_t colour, bool styled) const;
  void glyph_tile(ImDrawList* list, float x, float y, int rom_tile, std::uint32_t colour,
                  float scale) const;
  void hand(ImDrawList* list, float x, float y, float scale) const;
  void frame(ImDrawList* list, float x, float y, int w, int h, Frame style, bool translucent) const;
  void bar(ImDrawList* list, float x, float y, int segments, int filled, bool highlighted,
           int pitch, int height) const;
  float icon(ImDrawList* list, float x, float y, const ButtonIcon& icon, std::uint32_t colour,
             float scale, std::string_view label) const;

  // Text with button tokens, top-left at (x, y).
  void text(ImDrawList* list, float x, float y, std::string_view text, std::uint32_t colour,
            float scale) const;
  // The width text() advances; needs no built skin.
  static float text_width(std::string_view text, float scale);
  // Text straight through the renderer, without tokens: black silhouettes when `black`.
  void text_sdl(SDL_Renderer* renderer, float x, float y, std::string_view text, float scale,
                float alpha, bool black) const;

  std::uint32_t colour(int index) const { return colours_[index & 15]; }
  std::uint64_t background_mask(int tile) const { return background_[tile & 0xFF]; }
  SDL_Texture* atlas() const { return atlas_; }
  SDL_Texture* silhouette_atlas() const { return silhouette_; }
  bool gb_hand() const { return gb_hand_; }

  bool gb_look = false;        // the Game Boy graphics level is showing
  bool enhanced_look = false;  // the Enhanced level: frames drawn with a gradient background

 private:
  SDL_Texture* styled_texture() const;
  std::uint32_t styled_colour(std::uint32_t colour) const;
  void quad(ImDrawList* list, SDL_Texture* texture, float x, float y, float w, float h, float u0,
            float v0, float texels, std::uint32_t colour) const;
  void frame_gradient(ImDrawList* list, float x, float y, int w, int h,
                      const std::array<int, 9>& tiles, bool translucent) const;

  SDL_Texture* atlas_ = nullptr;
  SDL_Texture* silhouette_ = nullptr;
  bool gb_hand_ = false;
  std::array<std::uint64_t, 256> background_{};
  std::array<std::uint32_t, 16> colours_{};
};

}  // namespace tamrok::ui
