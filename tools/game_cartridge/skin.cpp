#include "skin.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "game/text/charset.h"
#include "game/text/host_font.h"
#include "game/text/utf.h"
#include "glyph_body.h"
#include "image.h"
#include "tile_art.h"

namespace tamrok::cartgen {
namespace {

constexpr std::uint32_t kMenuPalette = 0x390000;  // 0x9000:0x0000, 16 colours
constexpr std::uint32_t kMenuTiles = 0x390080;    // 0x9000:0x0080, 256 tiles
constexpr std::uint32_t kPromptTiles = 0x393418;  // 0x9000:0x3418, the key wait's two frames
constexpr std::uint32_t kShopPictures = 0x392480;  // 0x9000:0x2480, 32 tiles to tile 0x80
constexpr std::uint32_t kShopPanels = 0x392AC0;    // 0x9000:0x2AC0, 44 tiles to tile 0xA0
constexpr std::uint32_t kStockArrows = 0x34C85B;   // 0x4000:0xC85B, 2 tiles to tile 0x1F5
constexpr std::uint32_t kServiceTiles = 0x34C89B;  // 0x4000:0xC89B, 12 tiles to tile 0xE4

// The menu palette (12-bit 0x0RGB). 1 shadow, 2 ink, 3-5 the white frame, 6 an empty bar,
// 7-8 the orange frame, 9-11 the window's blues, 12 highlight, 13-14 the grey frame.
constexpr std::array<std::uint16_t, 16> kMenuColours = {
    0x000, 0x112, 0xFFF, 0xDDE, 0x99A, 0x556, 0x557, 0xF93,
    0xA52, 0x237, 0x248, 0x259, 0xFD4, 0xAAA, 0x666, 0xE33};

constexpr std::uint8_t kBlank = 0xD9;
// The game clears whole screens with these glyphs' cells (screen 1 behind a picture with code
// 0xEF, screen 2 and the field's empty cells with 0xFF) and draws the picture or the field
// through them, so they must be all colour 0: see-through on screen 2, the backdrop on screen 1.
constexpr std::array<std::uint8_t, 2> kClearCodes = {0xEF, 0xFF};

// A glyph of the game's alphabet, ink with a shadow to the right and below, on the window: the
// host font's letter where it has the code's character (the full-width Latin letters, digits and
// punctuation map to ASCII), otherwise (kana, the long-vowel mark, brackets, marks) the pixel
// font's full-width glyph reduced to the same body.
PackedTile glyph_tile(std::uint8_t code) {
  static const game::Charset charset = game::Charset::system();
  const std::u32string text = game::utf8_to_u32(charset.decode(code));
  const char32_t c = text.size() == 1 ? text[0] : U'?';
  const char32_t host = c == 0x3002 ? U'.' : c == 0x3001 ? U',' : c;
  // The body's seven rows fill tile rows 0-6 (a host letter's first descender row tile row 7);
  // body column 0 is tile column 1, leaving a gap to the left.
  std::array<std::array<bool, 7>, 8> body{};
  if (game::font_has(host)) {
    const game::Glyph& glyph = game::font_glyph(host);
    for (std::size_t y = 0; y < 8; ++y) {
      for (std::size_t x = 0; x < 7; ++x) body[y][x] = (glyph.rows[y] & (0x80 >> x)) != 0;
    }
  } else {
    const tamrok_tools::Bitmap wide = pixel_glyph_body(c);
    for (std::size_t y = 0; y < 7; ++y) {
      for (std::size_t x = 0; x < 7; ++x) body[y][x] = wide[y][x] != 0;
    }
  }
  const auto ink = [&body](int x, int y) {
    if (x < 1 || x > 7 || y < 0 || y > 7) return false;
    return body[static_cast<std::size_t>(y)][static_cast<std::size_t>(x - 1)];
  };
  return pack_tile([&ink](int x, int y) -> int {
    if (ink(x, y)) return kMenuInk;
    if (ink(x - 1, y) || ink(x, y - 1)) return kMenuShadow;
    return kMenuWindow;
  });
}

// The nine tiles of a window frame (top-left, top, top-right, left, centre, right, bottom-left,
// bottom, bottom-right): a two-pixel border of `outer` and `inner` around the window's blue.
PackedTile frame_tile(int place, std::uint8_t outer, std::uint8_t inner) {
  const int column = place % 3, row = place / 3;
  return pack_tile([=](int x, int y) -> int {
    const int from_left = column == 0 ? x : 99, from_right = column == 2 ? 7 - x : 99;
    const int from_top = row == 0 ? y : 99, from_bottom = row == 2 ? 7 - y : 99;
    const int edge = std::min(std::min(from_left, from_right), std::min(from_top, from_bottom));
    if (edge == 0) return outer;
    if (edge == 1) return inner;
    return kMenuWindow + (y >= 5 ? 1 : 0);
  });
}

// The host screens draw three of the game's symbols from the menu tiles: the heart before a
// member's hearts (glyph 0xD1, in the menu palette's red, on the window like a letter), the
// selection arrow that is also the cursor and, turned, the scroll markers (0xEE, a sprite tile:
// colour 0 around it), and the up arrow of their lists (0xF0).
constexpr std::uint8_t kHeartCode = 0xD1;
constexpr std::uint8_t kSelectionArrowCode = 0xEE;
constexpr std::uint8_t kUpArrowCode = 0xF0;
constexpr std::uint8_t kMenuRed = 15;
constexpr std::array<const char*, 8> kHeartPicture = {
    "........", ".oo.oo..", "ooooooo.", "ooooooo.", ".ooooo..", "..ooo...", "...o....", "........"};
constexpr std::array<const char*, 8> kSelectionArrowPicture = {
    ".o......", ".oo.....", ".ooo....", ".oooo...", ".ooo....", ".oo.....", ".o......", "........"};

// A small picture's ink `ink` with the shadow to the right and below, on `ground`.
int shaded_pixel(const std::array<const char*, 8>& picture, int x, int y, int ink, int ground) {
  const auto inked = [&picture](int px, int py) {
    return px >= 0 && py >= 0 && picture[static_cast<std::size_t>(py)][px] == 'o';
  };
  if (inked(x, y)) return ink;
  if (inked(x - 1, y) || inked(x, y - 1)) return kMenuShadow;
  return ground;
}

// The hand cursor, a 16 x 16 picture: a pointing white hand outlined in the shadow colour.
int hand_pixel(int x, int y) {
  const char c = kHandPicture[static_cast<std::size_t>(y)][x];
  return c == '#' ? kMenuShadow : c == 'o' ? kMenuInk : 0;
}

// An arrow (up when `up`) on the window, for lists that scroll and the key wait's prompt.
int arrow_pixel(int x, int y, bool up) {
  const int row = up ? 7 - y : y;
  const int half = 4 - row;
  return (row >= 1 && row <= 4 && x >= 4 - half && x < 4 + half) ? kMenuInk : kMenuWindow;
}

void put_tile(std::span<std::uint8_t> rom, std::uint32_t at, const PackedTile& tile) { put(rom, at, tile); }

}  // namespace

void write_menu_font_and_skin(std::span<std::uint8_t> rom) {
  for (std::uint32_t i = 0; i < kMenuColours.size(); ++i) put16(rom, kMenuPalette + 2 * i, kMenuColours[i]);

  const auto menu_tile = [&rom](int t, const PackedTile& tile) {
    put_tile(rom, kMenuTiles + 32u * static_cast<std::uint32_t>(t), tile);
  };
  for (int code = 0; code < 256; ++code) menu_tile(code, glyph_tile(static_cast<std::uint8_t>(code)));
  menu_tile(kBlank, pack_tile([](int, int y) { return kMenuWindow + (y >= 5 ? 1 : 0); }));
  for (const std::uint8_t code : kClearCodes) menu_tile(code, pack_tile([](int, int) { return 0; }));
  // Frames: white 0xD5-0xDD, orange 0xDE-0xE5, grey 0xE6-0xED; all share the centre 0xD9.
  for (int place = 0; place < 9; ++place) {
    if (place == 4) continue;
    menu_tile(0xD5 + place, frame_tile(place, 3, 4));
    const int skip = place > 4 ? 1 : 0;
    menu_tile(0xDE + place - skip, frame_tile(place, 7, 8));
    menu_tile(0xE6 + place - skip, frame_tile(place, 13, 14));
  }
  menu_tile(kHeartCode, pack_tile([](int x, int y) {
              return shaded_pixel(kHeartPicture, x, y, kMenuRed, kMenuWindow + (y >= 5 ? 1 : 0));
            }));
  menu_tile(kSelectionArrowCode, pack_tile([](int x, int y) {
              return shaded_pixel(kSelectionArrowPicture, x, y, kMenuInk, 0);
            }));
  menu_tile(kUpArrowCode, pack_tile([](int x, int y) { return arrow_pixel(x, y, true); }));
  menu_tile(0xF5, pack_tile([](int x, int y) { return arrow_pixel(x, y, true); }));
  menu_tile(0xF6, pack_tile([](int x, int y) { return arrow_pixel(x, y, false); }));
  for (int j = 0; j < 4; ++j) menu_tile(0xFB + j, pack_quarter(hand_pixel, j));

  // The key wait's prompt: a down arrow, then the same one pixel lower (it bobs as it blinks).
  for (int frame = 0; frame < 2; ++frame) {
    for (int j = 0; j < 4; ++j) {
      const auto prompt = [frame](int x, int y) {
        const int row = y - 4 - frame, half = 6 - row;
        return (row >= 0 && row < 6 && x >= 8 - half && x < 8 + half) ? int{kMenuInk} : 0;
      };
      put_tile(rom, kPromptTiles + 32u * static_cast<std::uint32_t>(4 * frame + j), pack_quarter(prompt, j));
    }
  }

  // The shops' and the inn's own tiles: panels in the window's blues with a fine border, the
  // list's arrows, and the services' frame tiles.
  for (std::uint32_t t = 0; t < 32 + 44; ++t) {
    const std::uint32_t at = t < 32 ? kShopPictures + 32 * t : kShopPanels + 32 * (t - 32);
    put_tile(rom, at, pack_tile([t](int x, int y) {
               return ((x + y + static_cast<int>(t)) % 7 == 0) ? 12 : kMenuWindow + (y >= 5 ? 1 : 0);
             }));
  }
  put_tile(rom, kStockArrows, pack_tile([](int x, int y) { return arrow_pixel(x, y, true); }));
  put_tile(rom, kStockArrows + 32, pack_tile([](int x, int y) { return arrow_pixel(x, y, false); }));
  for (std::uint32_t t = 0; t < 12; ++t) {
    put_tile(rom, kServiceTiles + 32 * t, frame_tile(static_cast<int>(t % 9), 3, 4));
  }
}

}  // namespace tamrok::cartgen
