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
    std::int32_t x = 0;  // the bar's body, without its one-pixel drop shadow
    std::int32_t y = 0;
    std::int32_t w = 0;
    std::int32_t h = 0;
    float shadow = 0.0f;  // strength of the blurred shadow: the window palette's brightest channel / 15
  };
  struct Pixel {
    std::uint32_t bar = 0;     // 1-based index into `rects`, 0 = no bar
    std::uint32_t colour = 0;  // the picture colour after the bar was drawn
    std::uint32_t under = 0;   // drop-shadow pixels: the colour before the shadow; else `colour`
    bool shadow = false;       // this pixel is the bar's one-pixel drop shadow
  };

  UiBars() = default;
  UiBars(const UiBars&) = default;
  UiBars(UiBars&&) = default;
  UiBars& operator=(UiBars&&) = default;
  // A copy; the pixel plane is left alone while neither side has a bar (both hold defaults).
  UiBars& operator=(const UiBars& other);

  std::vector<Rect> rects;
  // A pixel is set only together with its bar's rect: while `rects` is empty every pixel is the
  // default, which spares emptying and copying the plane on the many frames without bars.
  std::vector<Pixel> pixels;
};

struct UiText {
  enum Kind : std::uint8_t {
    kNone = 0,
    kInk = 1,     // an ink pixel of a glyph
    kShadow = 2,  // a shadow pixel of a glyph
    kCorner = 3,  // a pixel of a curved tab corner
  };
  static constexpr std::uint32_t kDefaultShadowColour = 0x111111;

  // The words first and the bytes last: 20 bytes a pixel rather than 28 with padding between.
  // The planes are emptied, drawn over and copied whole several times a step.
  struct Pixel {
    std::uint32_t colour = 0;  // the colour written into the picture
    std::uint32_t under = 0;   // the picture colour just before it was written (0 for corners)
    std::uint32_t shadow_colour = kDefaultShadowColour;
    std::uint32_t corner = 0;   // corners: 1-based index into `corners`, else 0
    std::uint8_t kind = kNone;
    bool shadow = true;         // ink: a blurred shadow is laid under it at high resolution
    bool corner_under = false;  // corners: inside the curve shows `under`, not the window

    bool operator==(const Pixel&) const = default;
  };

  // The curved corner where a tabbed window's front tab meets its body: an 8×8 cell.
  struct Corner {
    std::int32_t x = 0;  // the cell's top-left
    std::int32_t y = 0;
    bool mirrored = false;         // the tab lies on the other side
    std::int32_t band_top = 0;     // the window gradient's rows ...
    std::int32_t band_bottom = 0;  // ... (the row after the band)
    std::uint32_t top_colour = 0;
    std::uint32_t bottom_colour = 0;
    std::uint32_t outline_colour = 0;      // window palette colour 2
    std::uint32_t bevel_colour = 0;        // window palette colour 6
    std::uint32_t inner_bevel_colour = 0;  // window palette colour 7
  };

  UiText();

  // Every pixel back to its default, bars and corners emptied (the bar pixels keep their count).
  void clear();

  std::vector<Pixel> pixels;
  UiBars bars;
  std::vector<Corner> corners;
  // Set by every write that clears a pixel's records; while set, `framebuffer_rgb` leaves the
  // record alone.
  bool touched = false;
};

// Whether `count` (at most a picture row) records in a row all hold their defaults, compared byte
// for byte with defaults made afresh: a record whose padding differs reads as not empty.
bool records_empty(const UiText::Pixel* records, std::size_t count);
bool records_empty(const UiBars::Pixel* records, std::size_t count);

struct UiFill {
  // A window's interior as a vertical gradient.
  struct Window {
    std::int32_t top = 0;     // the band's first row ...
    std::int32_t bottom = 0;  // ... and the row after it
    std::uint32_t top_colour = 0;     // brightest of the interior's colours
    std::uint32_t bottom_colour = 0;  // darkest of them, each channel × 58,986 / 65,536
    std::int32_t alpha = 0;           // percent

    bool operator==(const Window&) const = default;
  };

  UiFill();

  std::vector<Window> windows;
  std::vector<std::uint32_t> owner;    // 1-based window index covering the pixel, 0 = none
  std::vector<std::uint32_t> colour;   // the picture colour right after the fill was painted
  std::vector<std::uint32_t> backing;  // what lay under a window interior pixel before it
};

}  // namespace tamrok::emu
