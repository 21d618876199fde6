#pragma once

// Per-pixel records of what was drawn as text, bars and window fills into the 224×144 picture,
// so that the high-resolution presentation passes can redraw those at output resolution. The
// host's drawing toolkit writes them for its own screens; the line renderer writes game-drawn
// host text into the machine's own `UiText`, and `framebuffer_rgb` publishes it to the host's.
// Every plane holds one entry per pixel, row-major (index = y × 224 + x). Colours are 0x00RRGGBB
// except in the machine's own record, which holds the renderer's RGB444 words.

#include <cstdint>
#include <vector>

#include "emu/display/display_types.h"

namespace tamrok::emu {

struct UiBars {
  struct Rect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    float fill = 0.0f;  // the bar's level / 15
  };
  struct Pixel {
    std::uint32_t bar = 0;      // 1-based index into `rects`, 0 = no bar
    std::uint32_t picture = 0;  // the picture's colour here when the bar was recorded
    std::uint32_t colour = 0;   // the colour the bar drew here
    std::uint8_t drawn = 0;     // 1 = the bar itself drew this pixel
  };

  std::vector<Rect> rects;
  std::vector<Pixel> pixels;
};

struct UiText {
  enum Kind : std::uint8_t {
    kNone = 0,
    kInk = 1,    // a glyph pixel of value 2
    kShade = 2,  // a glyph pixel of value 1, or the toolkit's other text ink
  };
  static constexpr std::uint32_t kDefaultOutlineColour = 0x111111;

  struct Pixel {
    std::uint8_t kind = kNone;
    std::uint32_t colour = 0;  // the text pixel as drawn
    std::uint32_t under = 0;   // the picture beneath it
    std::uint8_t outline = 1;  // the toolkit's text-style flag
    std::uint32_t outline_colour = kDefaultOutlineColour;
    std::uint32_t reserved32 = 0;  // written 0 by every writer
    std::uint8_t reserved8 = 0;    // written 0 by every writer

    bool operator==(const Pixel&) const = default;
  };

  // One joint of a tabbed window drawn by the toolkit.
  struct Corner {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint8_t side = 0;
    std::int32_t fill_start = 0;  // the window fill's span, light and dark colours
    std::int32_t fill_end = 0;
    std::uint32_t fill_light = 0;
    std::uint32_t fill_dark = 0;
    std::uint32_t border = 0;  // frame colours: palette 15, colours 2, 6 and 7
    std::uint32_t inner = 0;
    std::uint32_t outer = 0;
  };

  UiText();

  // Every pixel back to its default, bars and corners emptied (the bar pixels keep their count).
  void clear();

  std::vector<Pixel> pixels;
  UiBars bars;
  std::vector<Corner> corners;
  // Set by the toolkit whenever it draws; while set, `framebuffer_rgb` leaves the record alone.
  std::uint8_t host_drawn = 0;
};

struct UiFill {
  struct Window {
    std::int32_t start = 0;  // the fill's span
    std::int32_t end = 0;
    std::uint32_t light = 0;  // lightest of the window palette's colours 1-15
    std::uint32_t dark = 0;   // darkest of them, each channel × 58,986 / 65,536
    std::int32_t style = 0;

    bool operator==(const Window&) const = default;
  };

  UiFill();

  std::vector<Window> windows;
  std::vector<std::uint32_t> owner;        // 1-based window index covering the pixel, 0 = none
  std::vector<std::uint32_t> fill_colour;  // the colour the fill drew
  std::vector<std::uint32_t> under;        // written by the toolkit's text inside windows
};

}  // namespace tamrok::emu
