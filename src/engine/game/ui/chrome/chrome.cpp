// Construction of a Chrome (what the game's window art and font look like right now), the colour
// cache, and the inks: each ink names a colour of the game's window palette or a fixed colour, so
// that host lettering matches the game's own menus in every palette and fade.

#include "game/ui/chrome/chrome.h"
#include "game/ui/chrome/chrome_colour.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>

namespace tamrok::game {

namespace {

using chrome_colour::channel;
using chrome_colour::pack;
using chrome_colour::per_channel;

constexpr std::uint32_t kTileBase = 0x4000;
constexpr std::uint32_t kCornerTile = 0x7AA0;    // tile 469, the window's top-left corner
constexpr std::uint32_t kInteriorTile = 0x7B20;  // tile 473, the window's interior
constexpr std::uint32_t kFontStart = 0x6160;     // tiles 267-351, the game's font
constexpr std::size_t kFontBytes = 2720;
constexpr std::size_t kFontCacheSize = 8;

// The fonts met on this thread and whether each draws its letters with a shadow: counting 5,440
// pixels at every construction would cost more than everything else a Chrome does.
struct FontLook {
  std::array<std::uint8_t, kFontBytes> key;
  bool shadow;
};
thread_local std::deque<FontLook> font_looks;

bool font_has_shadow(const std::uint8_t* tiles) {
  std::array<std::uint8_t, kFontBytes> key;
  for (std::size_t i = 0; i < kFontBytes; ++i) key[i] = tiles[(kFontStart + i) & 0xFFFF];
  for (const FontLook& look : font_looks) {
    if (look.key == key) return look.shadow;
  }
  int ones = 0;
  int twos = 0;
  for (const std::uint8_t byte : key) {
    for (const int nibble : {byte >> 4, byte & 15}) {
      ones += nibble == 1;
      twos += nibble == 2;
    }
  }
  const bool shadow = twos < 2 * ones;
  if (font_looks.size() == kFontCacheSize) font_looks.pop_front();
  font_looks.push_back({key, shadow});
  return shadow;
}

}  // namespace

thread_local std::function<void(const Chrome::Draw&)> Chrome::observe;

Chrome::Chrome(emu::Wsc& wsc, Picture& picture, ColorMode mode, bool gb)
    : picture_(&picture), wsc_(wsc), mode_(mode), gb_(gb) {
  tiles_ = gb && wsc.second_ram != nullptr ? wsc.second_ram.get() + emu::Display::kSecondShadow
                                           : wsc.ram.data();
  if (picture.size() != static_cast<std::size_t>(kPixels)) {
    // Not a picture this toolkit draws: an empty clip keeps every write out of it.
    clip_x1_ = 0;
    clip_y1_ = 0;
  }
  mask_ = wsc.host_mask;
  if (wsc.host_fill != nullptr && wsc.host_fill->owner.size() == kPixels &&
      wsc.host_fill->colour.size() == kPixels && wsc.host_fill->backing.size() == kPixels) {
    fill_ = wsc.host_fill;
  }
  if (wsc.host_text != nullptr && wsc.host_text->pixels.size() == kPixels &&
      wsc.host_text->bars.pixels.size() == kPixels) {
    text_ = wsc.host_text;
    // It may write records without marking them drawn on (at no opacity, say).
    if (wsc.host_text_emptied == text_) wsc.host_text_emptied = nullptr;
  }

  for (std::uint32_t i = 0; i < 32; ++i) art_ready_ = art_ready_ || tiles_[kCornerTile + i] != 0;

  std::array<int, 16> counts{};
  for (std::uint32_t i = 0; i < 32; ++i) {
    const std::uint8_t byte = tiles_[kInteriorTile + i];
    ++counts[byte >> 4];
    ++counts[byte & 15];
  }
  for (int k = 1; k < 16; ++k) {
    if (counts[k] != 0) window_colours_ = static_cast<std::uint16_t>(window_colours_ | 1 << k);
  }
  window_ground_ = static_cast<std::uint8_t>(std::max_element(counts.begin(), counts.end()) -
                                             counts.begin());
  font_shadow_ = font_has_shadow(tiles_);
}

std::uint32_t Chrome::luma(std::uint32_t colour) {
  return (30 * channel(colour, 16) + 59 * channel(colour, 8) + 11 * channel(colour, 0)) / 100;
}

std::uint32_t Chrome::shown(std::uint16_t game_colour) const {
  const std::uint32_t r = (game_colour >> 8) & 15;
  const std::uint32_t g = (game_colour >> 4) & 15;
  const std::uint32_t b = game_colour & 15;
  if (mode_ == emu::kColorCorrected) return pack(13 * r + 2 * g + b, 12 * g + 4 * b, 11 * b + 2 * g + 3 * r);
  return pack(r * 17, g * 17, b * 17);
}

std::uint32_t Chrome::rgb(int palette, int index, bool grey) const {
  palette &= 15;
  index &= 15;
  const int entry = palette * 16 + index + (grey ? 256 : 0);
  if (known_[entry]) return colours_[entry];
  std::uint16_t colour = wsc_.presentation_palette_color(palette, index, gb_, grey);
  if (gb_ && grey && palette < 8) colour = emu::Display::gb_grey(colour);
  colours_[entry] = shown(colour);
  known_.set(entry);
  return colours_[entry];
}

int Chrome::index(int tile, int x, int y) const {
  const std::uint32_t address =
      (32u * static_cast<std::uint32_t>(tile) + static_cast<std::uint32_t>(x) / 2 +
       4u * static_cast<std::uint32_t>(y) + kTileBase) & 0xFFFF;
  const std::uint8_t byte = tiles_[address];
  return (x & 1) == 0 ? byte >> 4 : byte & 15;
}

std::uint32_t Chrome::title_hint_faded(std::uint32_t colour) const {
  if (hint_fade > 99) return colour;
  if (!gb_) {
    const auto fade = static_cast<std::uint32_t>(std::max(hint_fade, 0));
    return per_channel(colour, [fade](std::uint32_t c) { return c * fade / 100; });
  }
  static constexpr std::uint16_t kGreys[] = {0xFFF, 0xAAA, 0x555, 0x000};
  const int step = hint_fade < -24 ? 0 : hint_fade / 25;
  const std::uint32_t grey = shown(kGreys[step]);
  return pack(std::max(channel(colour, 16), channel(grey, 16)),
              std::max(channel(colour, 8), channel(grey, 8)),
              std::max(channel(colour, 0), channel(grey, 0)));
}

std::uint32_t Chrome::seal_ink(Ink ink, int level) const {
  if (gb_) return 0xA0A0A0;
  if (ink != Ink::seal_fourfold) return color(ink);
  // The fourfold seal warms from pale gold to red as its level rises; halves go to the even
  // neighbour.
  const int k = std::clamp(level, 0, 6);
  const auto blend = [k](int a, int b) {
    return chrome_colour::rounded(static_cast<std::uint32_t>(a * k + b * (6 - k)), 6);
  };
  return pack(blend(232, 255), blend(160, 246), blend(40, 196));
}

void Chrome::window_greys(std::uint32_t& light, std::uint32_t& second) const {
  light = 0;
  second = 0;
  for (int k = 0; k < 16; ++k) {
    const std::uint32_t c = rgb(15, k);
    if (luma(c) > luma(light)) light = c;
  }
  for (int k = 0; k < 16; ++k) {
    const std::uint32_t c = rgb(15, k);
    if (luma(c) < luma(light) && luma(c) > luma(second)) second = c;
  }
}

std::uint32_t Chrome::color(Ink ink, Window window) const {
  const int w = window == Window::inactive ? 7 : 15;
  // Dim, highlight and heal fall back to the text colour where they would not stand out from
  // the window's ground.
  const auto contrasted = [&](int k) {
    const std::uint32_t c = rgb(w, k);
    const std::uint32_t ground = rgb(w, window_ground_);
    const int difference = static_cast<int>(luma(c)) - static_cast<int>(luma(ground));
    return std::abs(difference) <= 95 ? rgb(w, 2) : c;
  };
  switch (ink) {
    case Ink::text:
      return rgb(w, 2);
    case Ink::shadow:
      return rgb(w, 1);
    case Ink::dim:
      return contrasted(7);
    case Ink::highlight:
      return contrasted(12);
    case Ink::heal:
      return contrasted(15);
    case Ink::title:
      return rgb(14, 5);
    case Ink::title_shadow:
      return rgb(14, 1);
    case Ink::story_shade:
    case Ink::story_shadow:
      return rgb(4, 1);
    case Ink::story_accent:
      return rgb(4, 15);
    case Ink::story:
      return rgb(4, 2);
    case Ink::muted: {
      const std::uint32_t a = rgb(w, 2);
      const std::uint32_t b = gb_ ? rgb(w, window_ground_) : rgb(w, 1);
      return pack((2 * channel(a, 16) + channel(b, 16)) / 3, (2 * channel(a, 8) + channel(b, 8)) / 3,
                  (2 * channel(a, 0) + channel(b, 0)) / 3);
    }
    case Ink::title_fade:
      return title_hint_faded(rgb(14, 5));
    case Ink::title_fade_shadow:
      return title_hint_faded(rgb(14, 1));
    case Ink::title_dim: {
      const std::uint32_t title = rgb(14, 5);
      if (!gb_) return per_channel(title, [](std::uint32_t c) { return c * 128 / 255; });
      const std::uint32_t floor = mode_ == emu::kColorCorrected ? 0x50 : 0x55;
      return per_channel(title, [floor](std::uint32_t c) { return std::max(c, floor); });
    }
    case Ink::better:
      return gb_ ? rgb(w, 2) : 0x91E061;
    case Ink::worse:
      return gb_ ? rgb(w, 2) : 0xFF7860;
    case Ink::special_item:
      return gb_ ? 0x505050 : 0xFFD664;
    case Ink::seal_black:
      return gb_ ? 0xA0A0A0 : 0x9696A8;
    case Ink::seal_blue:
      return gb_ ? 0xA0A0A0 : 0x78B8FF;
    case Ink::seal_white:
      return gb_ ? 0xA0A0A0 : 0xFFEEC8;
    case Ink::seal_red:
      return gb_ ? 0xA0A0A0 : 0xE83830;
    case Ink::seal_fourfold:
      return gb_ ? 0xA0A0A0 : 0xFFF6C4;
  }
  return rgb(w, 2);
}

}  // namespace tamrok::game
