// Palette entries to the handheld's 12-bit colours (0x0RGB).
//
// Monochrome: palette p is the 16-bit word of ports 0x20 + 2p (low) and 0x21 + 2p; colour c is
// its nibble c, of which bits 0-2 pick one of the eight shades in ports 0x1C-0x1F (two 4-bit
// shades a port, low nibble first). Shade 0 is white, 15 black. Colour: 16 palettes of 16 words
// in RAM at 0xFE00, the top 4 bits of each word ignored.

#include <algorithm>

#include "emu/display/display.h"
#include "emu/display/display_pass.h"

namespace tamrok::emu {

std::uint16_t Display::lookup_colour(int palette, int colour, const std::uint8_t* video_ram,
                                     bool second, bool sprite) const {
  palette &= 15;
  colour &= 15;
  if (!machine_colour_mode()) {
    colour &= 3;  // a monochrome palette has four colours
    const int word = machine_.ports[0x20 + 2 * palette] | machine_.ports[0x21 + 2 * palette] << 8;
    return mono_shade(machine_.ports, (word >> (4 * colour)) & 7);
  }
  std::uint16_t swapped = 0;
  if (second && swapped_colour(palette, colour, sprite, &swapped)) return swapped;
  const std::uint8_t* entry = video_ram + kPaletteRam + 32 * palette + 2 * colour;
  return static_cast<std::uint16_t>(entry[0] | (entry[1] & 15) << 8);
}

std::uint16_t Display::raw_palette_color(int palette, int colour) const {
  return lookup_colour(palette, colour, palette_ram, second_pass == 1, sprite_lookup == 1);
}

std::uint16_t Display::palette_color(int palette, int colour) const {
  const std::uint16_t raw = raw_palette_color(palette, colour);
  if (second_pass == 1 && (palette & 15) >= 8 && machine_colour_mode() &&
      second_look(0).grey_high) {
    return gb_grey(raw);
  }
  return raw;
}

std::uint16_t Display::gb_grey(std::uint16_t colour) {
  const int r = (colour >> 8) & 15;
  const int g = (colour >> 4) & 15;
  const int b = colour & 15;
  const int luma = 30 * r + 59 * g + 11 * b;
  if (luma >= 1300) return 0xFFF;
  if (luma >= 800) return 0xAAA;
  if (luma >= 300) return 0x555;
  return 0x000;
}

std::uint16_t Display::faded(std::uint16_t colour, Fade fade) {
  std::uint16_t out = 0;
  for (int shift = 0; shift <= 8; shift += 4) {
    const int v = (colour >> shift) & 15;
    int c = 0;
    switch (fade.kind) {
      case 1:
        c = std::min<int>(v, fade.level);
        break;
      case 2:
        c = std::max<int>(v, fade.level);
        break;
      default:
        c = v + fade.level;
        break;
    }
    out = static_cast<std::uint16_t>(out | std::clamp(c, 0, 15) << shift);
  }
  return out;
}

std::uint16_t Display::presentation_palette_color(int palette, int colour, bool second,
                                                  bool sprite) const {
  if (second && second_ram != nullptr) {
    const std::uint16_t raw =
        lookup_colour(palette, colour, &second_ram[kSecondShadow], true, sprite);
    if ((palette & 15) >= 8 && machine_colour_mode() && second_look(0).grey_high)
      return gb_grey(raw);
    return raw;
  }
  return lookup_colour(palette, colour, machine_.ram, false, sprite);
}

}  // namespace tamrok::emu
