// The options skin's text: UTF-8 with button tokens drawn as icons, its measurement, and plain
// text straight through the renderer for the host's notice boxes.

#include <SDL3/SDL_render.h>

#include "game/text/text_token.h"
#include "ui/skin.h"
#include "ui/skin_glyphs.h"

namespace tamrok::ui {
namespace {

// Measures and draws text by moving a pen across it. walk() splits the string into tokens and
// glyphs, and text_width, text and text_sdl supply what happens to each; the first two accept
// tokens and must advance alike, or a measured width would not match what is drawn. glyph_rect
// finds a glyph's texels in either texture.
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kBlack = 0xFF000000;

struct GlyphRect {
  float u, v, texels, size;  // texel rectangle and the quad's side at scale 1
};

// Mirrors the layout of skin_atlas.cpp, 48 texels to a cell: record 33 starts at (820, 1060). The
// font's 40 texels take in the shadow, a tile's 32 leave out the ring.
GlyphRect glyph_rect(const SkinGlyph& g) {
  if (g.font) {
    return {48.0f * (16 + g.index % 16) + 4, 48.0f * (20 + g.index / 16) + 4, 40.0f, 10.0f};
  }
  return {48.0f * (16 + g.index % 16) + 4, 48.0f * (g.index / 16) + 4, 32.0f, 8.0f};
}

// Walks the text: each token (when `tokens`) or code point once, in order.
template <typename OnToken, typename OnGlyph>
void walk(std::string_view text, bool tokens, OnToken&& on_token, OnGlyph&& on_glyph) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    TextToken token;
    // A brace that opens no token falls through and is drawn as a character. token.length must be
    // above zero or the loop would not move on.
    if (tokens && text[pos] == '{' && text_token_at(text.substr(pos), &token)) {
      on_token(token);
      pos += token.length;
      continue;
    }
    on_glyph(skin_glyph(next_code_point(text, &pos)));
  }
}

float plain_width(std::string_view text) {
  float width = 0;
  walk(
      text, false, [](const TextToken&) {}, [&](const SkinGlyph& g) { width += g.advance; });
  return width;
}

}  // namespace

float Skin::text_width(std::string_view text, float scale) {
  float width = 0;
  walk(
      text, true,
      [&](const TextToken& token) {
        const ButtonIcon icon = text_token_icon(token);
        // A token without a picture counts as its text, walked with tokens off, so a brace in it
        // is not expanded again.
        width += icon.has_pixels() ? static_cast<float>(icon.width + 2)
                                   : plain_width(text_token_text(token));
      },
      [&](const SkinGlyph& g) { width += g.advance; });
  return width * scale;
}

void Skin::text(ImDrawList* list, float x, float y, std::string_view text, std::uint32_t colour,
                float scale) const {
  SDL_Texture* texture = styled_texture();
  const std::uint32_t glyph_colour = gb_look && colour == kWhite ? kBlack : colour;
  float pen = x;
  const auto draw_glyph = [&](const SkinGlyph& g) {
    const GlyphRect r = glyph_rect(g);
    quad(list, texture, pen, y, r.size * scale, r.size * scale, r.u, r.v, r.texels, glyph_colour);
    pen += g.advance * scale;
  };
  walk(
      text, true,
      [&](const TextToken& token) {
        const ButtonIcon icon = text_token_icon(token);
        if (icon.has_pixels()) {
          // The icon sits one scaled pixel above the text, and its return value moves the pen.
          pen += this->icon(list, pen, y - scale, icon, colour, scale, {});
        } else {
          walk(
              text_token_text(token), false, [](const TextToken&) {}, draw_glyph);
        }
      },
      draw_glyph);
}

void Skin::text_sdl(SDL_Renderer* renderer, float x, float y, std::string_view text, float scale,
                    float alpha, bool black) const {
  // The silhouette's glyphs are white without shadow, so a zero colour modulation leaves plain
  // black letters.
  SDL_Texture* texture = black ? silhouette_ : atlas_;
  if (texture == nullptr) return;
  if (black) SDL_SetTextureColorMod(texture, 0, 0, 0);
  SDL_SetTextureAlphaModFloat(texture, alpha);
  float pen = x;
  walk(
      text, false, [](const TextToken&) {},
      [&](const SkinGlyph& g) {
        const GlyphRect r = glyph_rect(g);
        const SDL_FRect src{r.u, r.v, r.texels, r.texels};
        const SDL_FRect dst{pen, y, r.size * scale, r.size * scale};
        SDL_RenderTexture(renderer, texture, &src, &dst);
        pen += g.advance * scale;
      });
  // Modulation stays with the texture after the call, so it is reset or the next use would inherit
  // it.
  SDL_SetTextureAlphaModFloat(texture, 1.0f);
  SDL_SetTextureColorMod(texture, 255, 255, 255);
}

}  // namespace tamrok::ui
