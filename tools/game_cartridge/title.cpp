#include "title.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "image.h"

namespace tamrok::cartgen {
namespace {

// ROM banks as the game selects them for segment 0x2000 (port 0xC2), masked to 4 MiB.
constexpr std::uint32_t kOpeningBank = 0x270000;   // 0xE7
constexpr std::uint32_t kPrologueBank = 0x280000;  // 0xE8
constexpr std::uint32_t kTitleBank = 0x2F0000;     // 0xEF

// Lettering on the cell grid: one character a cell, so that every letter is one tile and a
// line of text costs a tile per distinct letter.
class CellText {
 public:
  // Map words for `text`, padded with blanks to `cells`; letters get tiles from `first_tile` on.
  std::vector<std::uint16_t> line(std::string_view text, std::size_t cells, std::uint16_t first_tile,
                                  std::uint16_t attributes) {
    if (text.size() > cells) throw std::length_error("text longer than its row: " + std::string(text));
    std::vector<std::uint16_t> words;
    for (std::size_t i = 0; i < cells; ++i) {
      const char c = i < text.size() ? text[i] : ' ';
      words.push_back(static_cast<std::uint16_t>(first_tile + tile_of(c) + attributes));
    }
    return words;
  }
  // The letters' tiles in colour `ink` on colour `paper`, the first being the blank.
  std::vector<Tile> tiles(std::uint8_t ink, std::uint8_t paper) const {
    std::vector<Tile> out;
    for (const char c : letters_) {
      Bitmap cell(8, 8, paper);
      draw_text(cell, 1, 0, std::string_view(&c, 1), ink);
      out.push_back(tile_at(cell, 0, 0));
    }
    return out;
  }
  std::size_t count() const { return letters_.size(); }

 private:
  std::uint16_t tile_of(char c) {
    const std::size_t at = letters_.find(c);
    if (at != std::string::npos) return static_cast<std::uint16_t>(at);
    letters_.push_back(c);
    return static_cast<std::uint16_t>(letters_.size() - 1);
  }
  std::string letters_ = " ";
};

void put_words(std::span<std::uint8_t> rom, std::uint32_t at, const std::vector<std::uint16_t>& words) {
  put_map(rom, at, words);
}

}  // namespace

// The opening still: its palettes at the bank's start, tiles from offset 0x20 (so tiles 0-2
// share their bytes with palettes 1-3 and are never placed), the 28 x 18 map at 0x340.
void write_opening(std::span<std::uint8_t> rom) {
  Palette palette{};
  palette[0] = rgb(0, 0, 0);
  palette[1] = rgb(15, 15, 15);
  palette[2] = rgb(6, 10, 15);
  for (std::uint32_t p = 0; p < 4; ++p) put_palette(rom, kOpeningBank + 32 * p, palette);

  CellText text;
  std::vector<std::uint16_t> map(28 * 18, 0);
  const std::vector<std::uint16_t> top = text.line("TAMROK", 6, 3, 0);
  const std::vector<std::uint16_t> bottom = text.line("SAMPLE CARTRIDGE", 16, 3, 0);
  for (std::size_t i = 0; i < 28 * 18; ++i) map[i] = 3;  // the blank
  std::copy(top.begin(), top.end(), map.begin() + 7 * 28 + 11);
  std::copy(bottom.begin(), bottom.end(), map.begin() + 10 * 28 + 6);
  const std::vector<Tile> tiles = text.tiles(1, 0);
  if (tiles.size() > 22) throw std::length_error("the opening has room for 22 tiles");
  put_tiles(rom, kOpeningBank + 0x20 + 32 * 3, tiles);
  put_words(rom, kOpeningBank + 0x340, map);
}

void write_title(std::span<std::uint8_t> rom) {
  // Palettes 0-2 of the picture: a night sky with a band of hills and the golden lettering.
  Palette sky{};
  sky[0] = kTitleSky;
  sky[1] = kTitleLettering;
  sky[2] = rgb(9, 5, 1);
  sky[3] = rgb(2, 6, 3);
  sky[4] = rgb(12, 13, 15);
  sky[5] = kTitleNight;
  for (std::uint32_t p = 0; p < 3; ++p) put_palette(rom, kTitleBank + 0x6030 + 32 * p, sky);

  // The logo area (columns 24-199, rows 0-95) holds the name on the night's black, as the
  // game's own title does: the Enhanced level covers that area with the name rebuilt at eight
  // times the size on black, so a lit sky or a star inside it would turn into a black panel and
  // rebuilt dots. Below it the sky shows the screen's backdrop (colour 0), where the stars of
  // the logo's columns go.
  Bitmap picture(224, 144, 0);
  picture.fill(0, 0, 224, 96, 5);
  // Stars on a fixed pattern, hills along the bottom, the name in large letters with a shadow.
  for (int i = 0; i < 40; ++i) {
    const int x = (i * 53 + 11) % 224;
    const bool beside_the_logo = x < 24 || x >= 200;
    picture.set(x, beside_the_logo ? (i * 29 + 5) % 64 : 98 + (i * 7) % 20, 4);
  }
  for (int x = 0; x < 224; ++x) {
    const int top = 120 + ((x / 16) % 2 == 0 ? 0 : 8);
    picture.fill(x, top, 1, 144 - top, 3);
  }
  const int scale = 3;
  const int left = (224 - text_width("TAMROK", scale)) / 2;
  draw_text(picture, left + 2, 34, "TAMROK", 2, scale);
  draw_text(picture, left, 32, "TAMROK", 1, scale);
  const TiledPicture tiled = tile_picture(picture, 131, 0, 0);
  put_tiles(rom, kTitleBank + 0x6090, tiled.tiles);
  put_words(rom, kTitleBank + 0x70F0, tiled.map);

  // The 18 x 2 subtitle under the name: tiles 131-166 (the game adds 0x83 to each cell).
  // On the night's black, painted: the menu shows the screen's backdrop through its colour 0.
  Bitmap subtitle(144, 16, 5);
  draw_text(subtitle, (144 - text_width("SAMPLE CARTRIDGE")) / 2, 4, "SAMPLE CARTRIDGE", 4);
  const TiledPicture sub = tile_picture(subtitle, 36, 0, 0);
  put_tiles(rom, kTitleBank + 0x7540, sub.tiles);
  put_words(rom, kTitleBank + 0x79C0, sub.map);

  // The rows of text: tiles 512-550 (bank bit set in the words), palette 14 or 13 added by the
  // game. Colour 0 is transparent over screen 1. The letters are colour 5 and colour 1 is their
  // shadow, as in the game's palette: the host's title lettering draws with those two.
  Palette menu{};
  menu[1] = kTitleMenuShadow;
  menu[2] = rgb(4, 4, 8);
  menu[5] = kTitleMenuText;
  put_palette(rom, kTitleBank + 0x7A08, menu);
  CellText text;
  constexpr std::uint16_t kBank1 = 0x2000;
  const char* entries[3] = {"NEW GAME", "CONTINUE", "EXTRA"};
  for (std::uint32_t e = 0; e < 3; ++e) {
    put_words(rom, kTitleBank + 0x7F08 + 52 * e, text.line(entries[e], 26, 0, kBank1));
  }
  put_words(rom, kTitleBank + 0x7FA4, text.line("  MADE BY OUR GENERATOR", 26, 0, kBank1));
  put_words(rom, kTitleBank + 0x7FD8, text.line("  FOR TRYING IT", 18, 0, kBank1));
  put_words(rom, kTitleBank + 0x800C, text.line("  PRESS START", 15, 0, kBank1));
  const std::vector<Tile> tiles = text.tiles(5, 0);
  if (tiles.size() > 39) throw std::length_error("the title's rows have room for 39 tiles");
  put_tiles(rom, kTitleBank + 0x7A28, tiles);
}

// The prologue: a back layer of sky bands (tiles 0-503, palettes 0-3) and a front layer of text
// (tiles 512-599 with palette 4, its tile 512 the transparent blank the game fills screen 2 with).
void write_prologue(std::span<std::uint8_t> rom) {
  Palette back{};
  back[0] = rgb(0, 0, 2);
  back[1] = rgb(1, 1, 5);
  back[2] = rgb(2, 3, 8);
  back[3] = rgb(4, 5, 11);
  for (std::uint32_t p = 0; p < 4; ++p) put_palette(rom, kPrologueBank + 0x8440 + 32 * p, back);
  Bitmap sky(224, 144, 0);
  for (int band = 0; band < 4; ++band) sky.fill(0, 96 + band * 12, 224, 12, static_cast<std::uint8_t>(band));
  const TiledPicture tiled = tile_picture(sky, 504, 0, 0);
  put_tiles(rom, kPrologueBank + 0x84C0, tiled.tiles);
  put_words(rom, kPrologueBank + 0xC3C0, tiled.map);

  // The text in colour 2 over its shadow's colour 1, which the host's lettering of the prologue
  // takes as the story's ink and shadow.
  Palette front{};
  front[1] = rgb(1, 1, 3);
  front[2] = rgb(15, 15, 15);
  for (std::uint32_t p = 0; p < 4; ++p) put_palette(rom, kPrologueBank + 0xC7B0 + 32 * p, front);
  CellText text;
  constexpr std::uint16_t kFront = 0x2000 | 4 << 9;
  std::vector<std::uint16_t> map(28 * 18, kFront);
  const char* lines[3] = {"LONG AGO, A HERO SET OUT", "FROM A SMALL TOWN...", "THIS IS THEIR STORY."};
  for (std::size_t l = 0; l < 3; ++l) {
    const std::vector<std::uint16_t> row = text.line(lines[l], 24, 0, kFront);
    std::copy(row.begin(), row.end(), map.begin() + static_cast<std::ptrdiff_t>((4 + 2 * l) * 28 + 2));
  }
  const std::vector<Tile> tiles = text.tiles(2, 0);
  if (tiles.size() > 88) throw std::length_error("the prologue's text has room for 88 tiles");
  put_tiles(rom, kPrologueBank + 0xC830, tiles);
  put_words(rom, kPrologueBank + 0xD330, map);
}

}  // namespace tamrok::cartgen
