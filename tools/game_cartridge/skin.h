#pragma once

// The sample cartridge's menu font and menu art: the 16-colour menu palette and the 256 menu tiles
// the game copies to tiles 0x100-0x1FF at boot (glyph code g draws tile 0x100 + g), which the
// options overlay's skin reads straight from the cartridge too; the dialogue prompt; the tiles
// the shops and the inn copy when they open.
//
// Tiles by code: the game's alphabet, its Latin capitals 0xA1-0xBA, digits 0xBB-0xC4 and ASCII
// punctuation drawn from the host font, its kana 0x00-0x9F and other full-width characters from
// the ROM screen's pixel font reduced to 7 x 7; the heart 0xD1, the blank 0xD9 as plain window,
// the three window frames 0xD5-0xED, the selection arrow 0xEE, the arrows 0xF0 and 0xF5-0xF6 and
// the hand cursor 0xFB-0xFE.

#include <cstdint>
#include <span>

namespace tamrok::cartgen {

// Colour indices of the menu palette, as the skin and the game's windows use them.
inline constexpr std::uint8_t kMenuShadow = 1;
inline constexpr std::uint8_t kMenuInk = 2;
inline constexpr std::uint8_t kMenuWindow = 9;  // 9-11: the window's background

// Writes the menu palette, font and art into a 4 MiB image (its own bytes only).
void write_menu_font_and_skin(std::span<std::uint8_t> rom);

}  // namespace tamrok::cartgen
