#pragma once

// The drawing toolkit of the host screens: windows, fills and tiles painted into a 224×144
// picture in the game's own palettes and window art as they stand in the handheld's memory, so
// that host drawing follows the game's fades and menu colours. Every write also leaves the
// per-pixel records (emu/display/ui_records.h) through the machine's sinks `host_mask`,
// `host_fill` and `host_text`, from which the high-resolution menu passes redraw fills and tab
// corners. A screen builds one Chrome per picture and drops it afterwards.
//
// Host drawing never fails: missing window art, absent sinks, degenerate sizes and coordinates
// off the picture draw nothing there. A picture that is not 224×144 is never written.

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "emu/wsc/wsc.h"
#include "game/text/text_measure.h"
#include "game/text/token_art.h"

namespace tamrok::game {

struct ChromeRegion;

class Chrome {
 public:
  using Picture = std::vector<std::uint32_t>;
  using ColorMode = emu::ColorMode;

  static constexpr int kWidth = 224;
  static constexpr int kHeight = 144;
  static constexpr int kPixels = kWidth * kHeight;

  enum class Window : int { active = 0, inactive = 1 };

  enum class Ink : int {
    text = 0,
    shadow = 1,
    dim = 2,
    highlight = 3,
    heal = 4,
    title = 5,
    title_shadow = 6,
    story_shade = 7,
    story_accent = 8,
    story = 9,
    story_shadow = 10,
    muted = 11,
    title_fade = 12,
    title_fade_shadow = 13,
    title_dim = 14,
    better = 15,
    worse = 16,
    special_item = 17,
    seal_black = 18,
    seal_blue = 19,
    seal_white = 20,
    seal_red = 21,
    seal_fourfold = 22,
  };

  // What one drawing operation reports to the observer: kind 0 window, 1 text, 4 item icon,
  // 5 item symbol, 6 tile.
  struct Draw {
    int kind = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int limit = 0;
    bool clipped = false;
    std::u32string text;
    int x0 = 0;  // bounds of what was drawn, exclusive maximum
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
    std::vector<int> pixels;      // picture indices drawn
    std::vector<int> ink_pixels;  // ... of them, those in the main ink
    std::uint8_t name_mark = 0;
    int symbol = -1;
    bool drawn = false;
    std::uint8_t one = 1;
    int rows_cut = 0;
    std::uint8_t detail_mark = 0;
  };
  // A seam for diagnostic tools, per thread; nothing in the program installs one.
  static thread_local std::function<void(const Draw&)> observe;

  // Binds the machine and the picture, and reads the window art, the window interior and the
  // font's look from tile memory. Cheap for a font seen before on this thread.
  Chrome(emu::Wsc& wsc, Picture& picture, ColorMode mode, bool gb);

  // ---- Colours ----
  std::uint32_t color(Ink ink, Window window = Window::active) const;
  // Entry `index` of game palette `palette` as the picture shows it; `grey` asks for the Game Boy
  // look's four greys of a background palette.
  std::uint32_t rgb(int palette, int index, bool grey = false) const;
  std::uint32_t shown(std::uint16_t game_colour) const;  // 0x0RGB by the picture's mode
  int index(int tile, int x, int y) const;               // a tile pixel's colour index
  std::uint32_t title_hint_faded(std::uint32_t colour) const;
  std::uint32_t seal_ink(Ink ink, int level) const;
  void window_greys(std::uint32_t& light, std::uint32_t& second) const;
  static std::uint32_t luma(std::uint32_t colour);

  // ---- Text (chrome_text.cpp) ----
  // One line of host text with its top-left cell at (x, y): host glyphs, game glyphs, button
  // icons for tokens, seal orbs and spans, item symbols. Glyphs are drawn only while their
  // advances fit in `width`; the rest of the line is dropped at the last whole glyph.
  void text(std::u32string_view line, int x, int y, Ink ink = Ink::text, int width = kWidth,
            Window window = Window::active, bool shadow = true);
  // The one measure of a host line: its laid-out width plus 2; 0 for an empty line.
  static int text_width(std::u32string_view text) { return game::text_width(text); }
  // An item name behind its class symbol (the compact key mark for key items unless `plain`),
  // ended by the run end that gives the caller's ink back.
  static std::u32string item_run(int symbol, std::u32string_view name, bool plain);
  void item(int symbol, std::u32string_view name, int x, int y, Ink ink = Ink::text,
            int width = kWidth, Window window = Window::active);
  static bool can_draw(char32_t c);

  // ---- Numerals and bars (chrome_numerals.cpp) ----
  // Filled part, empty part, label.
  struct BarColors {
    std::uint32_t filled;
    std::uint32_t empty;
    std::uint32_t label;
  };
  static constexpr BarColors kEnemyHp = {0xAA3E2A, 0x31221F, 0x3B150E};
  static constexpr BarColors kPartyHp = {0x58883B, 0x293326, 0x1F3015};
  static constexpr std::uint32_t kNoShadow = 0xFFFFFFFF;
  // Digits and slashes in the numeral font; other characters are skipped.
  void numerals(std::string_view text, int x, int y, Ink ink);
  void numerals(std::string_view text, int x, int y, std::uint32_t main, std::uint32_t shadow);
  static int numerals_width(std::string_view text);
  void bar(int x, int y, int w, int h, int value, int max, std::string_view label,
           const BarColors& colors);
  void trend_mark(int x, int y, bool up);

  // ---- Icons, cursors and markers (chrome_icons.cpp) ----
  void button_icon(const TokenIcon& icon, int x, int y, Ink ink, Window window, bool shadow);
  void seal_orb(int q, int x, int y);
  void key_icon(int x, int y);
  void item_icon(int symbol, int x, int y);
  static int item_symbol(int item, int fallback) { return game::item_symbol(item, fallback); }
  // The Game Boy look's pattern of item glyph n (eight rows of "#", "+", "-" and "."), or null.
  static const std::array<std::string_view, 8>* gb_item_icon(int n);
  void cursor(int x, int y, bool centred, int height);
  void cursor(int x, int y, const std::array<std::uint8_t, 64>& glyph, int height);
  std::array<std::uint8_t, 64> arrow() const;  // the colour indices of the game's arrow tile
  void hand(int x, int y);
  void scroll_marker(int x, int y, bool flip, std::uint32_t colour, bool recolour);
  void more_below(int x, int y) { scroll_marker(x, y, false, 0, false); }
  void more_above(int x, int y) { scroll_marker(x, y, true, 0, false); }
  template <std::size_t Rows>
  void gb_pattern(const std::array<std::string_view, Rows>& rows, int n, int x, int y, bool flip,
                  Draw& draw);
  std::vector<int> sprite_ink(int tile, int x, int y) const;
  int tile_ink_top(std::uint16_t word, bool ignore_bank) const;

  // ---- Pixels, tiles, clipping and fills ----
  void pixel(int x, int y, std::uint32_t colour, int alpha = 100);
  void text_pixel(int x, int y, std::uint32_t colour, bool shadow_cell, bool shadow_on);
  void icon_pixel(int x, int y, int palette, int index, bool grey);
  // Narrows the clip to the rectangle while `f` runs; the clip only ever shrinks, and the old one
  // is back on every way out.
  template <typename F>
  void clip(int x, int y, int w, int h, F&& f);
  void tile(std::uint16_t word, int x, int y, bool opaque, bool sprite, bool grey);
  void tile(std::span<const std::uint8_t, 32> data, std::span<const std::uint16_t, 16> colours,
            int palette, int x, int y, bool h_flip, bool v_flip);
  int fill_owner(int y, int h, int palette, int alpha);
  void window_fill(int x, int y, int w, int h, Window window);
  void backdrop(int x, int y, int w, int h);

  // ---- Windows ----
  void window(int x, int y, int w, int h, Window style = Window::active, int transparency = 0);
  // The Game Boy look's window: `f(column, row)` gives the window art's colour index.
  template <typename F>
  void thin_window(int x, int y, int w, int h, const F& f);
  void tabbed_window(int x, int y, int w, int h, int tab_h, int tab_w, int right_front);
  void speaker_window(int x, int y, int w, int h, int name_w);

  // What construction found.
  bool art_ready() const { return art_ready_; }
  std::uint16_t window_colours() const { return window_colours_; }
  int window_ground() const { return window_ground_; }
  bool font_shadow() const { return font_shadow_; }
  bool gb() const { return gb_; }

  // Open to callers.
  int opacity = 100;     // percent; every write mixes by it, 0 writes nothing
  int hint_fade = 100;   // percent; fades the title menu's hint inks
  std::uint8_t name_mark = 0;
  std::uint8_t detail_mark = 0;
  std::uint32_t text_shadow = emu::UiText::kDefaultShadowColour;

  // Windows larger than this in either direction are refused (they would only ever show a part
  // of the picture, and their layout tables would grow without bound).
  static constexpr int kMaxWindowSide = 1024;
  // Windows placed further off the picture than this are refused likewise (their edges would
  // not even be representable).
  static constexpr int kMaxWindowOffset = 1 << 24;

 private:
  friend struct ChromeRegion;

  // A tiny non-owning view of a (column, row) → colour index function.
  struct CellIndex {
    const void* object;
    int (*call)(const void*, int, int);
    int operator()(int c, int r) const { return call(object, c, r); }
  };
  static bool placeable(int x, int y, int w, int h) {
    return w >= 1 && h >= 1 && w <= kMaxWindowSide && h <= kMaxWindowSide &&
           x >= -kMaxWindowOffset && x <= kMaxWindowOffset && y >= -kMaxWindowOffset &&
           y <= kMaxWindowOffset;
  }
  void thin_window_cells(int x, int y, int w, int h, CellIndex f);
  void gb_rows(const std::string_view* rows, int n, int x, int y, bool flip, Draw& draw);
  // The steps of `text` (chrome_text.cpp): tokens with icons, marks, and the plain glyphs.
  void icon_tokens(std::u32string_view line, int x, int y, Ink ink, int width, Window window,
                   bool shadow);
  void marked_line(std::u32string_view line, int x, int y, Ink ink, int width, Window window,
                   bool shadow);
  void plain_text(std::u32string_view line, int x, int y, Ink ink, int width, Window window,
                  bool shadow);
  // Walks a tile's 8×8 pixels (flipped as asked), hands each to `draw_pixel` (index 0 only when
  // `opaque`) and reports the tile to the observer.
  template <typename IndexAt, typename DrawPixel>
  void walk_tile(int x, int y, bool h_flip, bool v_flip, bool opaque, IndexAt&& index_at,
                 DrawPixel&& draw_pixel);
  bool tabbed(int x, int y, int w, int h, int tab_h, int tab_w, int right_front);
  void tab_corner(const ChromeRegion& before_tabs, int cx, int cy, int window_y, bool mirrored);
  // The number of an equal fill window, or of a new one appended.
  int intern(const emu::UiFill::Window& window);

  // The part of a rectangle inside the clip: columns [x0, x1), rows [y0, y1).
  struct Area {
    int x0, y0, x1, y1;
  };
  Area visible(int x, int y, int w, int h) const;
  bool inside(int x, int y) const {
    return x >= clip_x0_ && x < clip_x1_ && y >= clip_y0_ && y < clip_y1_;
  }
  // Where a write lands: the picture and the planes of the sinks (record planes null where
  // absent and in the Game Boy look, which records nothing but the mask).
  struct Target {
    std::uint32_t* picture;
    std::uint8_t* mask;
    std::uint32_t* owner;
    emu::UiText::Pixel* text;
    emu::UiBars::Pixel* bars;
    emu::UiText* layer;
  };
  Target target() const;
  // The plain host pixel's rule at a picture index inside the clip: mask, records, then the
  // colour mixed by a = opacity × alpha. Inline: windows and fills call it for every pixel.
  static void write(const Target& t, int p, std::uint32_t colour, long long a);
  void put(int p, std::uint32_t colour, int alpha) {
    write(target(), p, colour, static_cast<long long>(opacity) * alpha);
  }
  static std::uint32_t mix(std::uint32_t colour, std::uint32_t old, int f);
  // `colour` written over `old` at a = opacity × alpha: mixed below 10,000, else itself.
  static std::uint32_t over(std::uint32_t colour, std::uint32_t old, long long a) {
    return a <= 9999 ? mix(colour, old, static_cast<int>(std::clamp<long long>(a / 100, 0, 100)))
                     : colour;
  }
  std::uint32_t tile_row_bytes(int tile, int row) const;  // 4 bytes of one tile row
  bool observing_now() const { return observing_ && static_cast<bool>(observe); }
  const std::uint8_t* nine_patch() const { return tiles_ + 0x7AA0; }

  std::vector<std::uint32_t>* picture_;
  emu::Wsc& wsc_;
  ColorMode mode_;
  bool gb_;
  const std::uint8_t* tiles_;  // 64 KiB of tile memory
  mutable std::array<std::uint32_t, 512> colours_{};
  mutable std::bitset<512> known_;
  bool art_ready_ = false;
  bool observing_ = true;
  bool observe_tiles_ = true;
  std::uint16_t window_colours_ = 0;
  std::uint8_t window_ground_ = 0;
  bool in_tab_ = false;
  int tab_x_ = 0;
  int tab_body_top_ = 0;
  int tab_top_ = 0;
  int tab_bottom_ = 0;
  bool font_shadow_ = false;
  int clip_x0_ = 0;
  int clip_y0_ = 0;
  int clip_x1_ = kWidth;
  int clip_y1_ = kHeight;
  // The sinks as they were at construction, null when absent or not of the picture's size.
  std::uint8_t* mask_ = nullptr;
  emu::UiFill* fill_ = nullptr;
  emu::UiText* text_ = nullptr;
};

inline std::uint32_t Chrome::mix(std::uint32_t colour, std::uint32_t old, int f) {
  std::uint32_t out = 0;
  for (const int shift : {16, 8, 0}) {
    const auto n = static_cast<int>((colour >> shift) & 0xFF);
    const auto o = static_cast<int>((old >> shift) & 0xFF);
    out |= static_cast<std::uint32_t>((n * f + o * (100 - f)) / 100) << shift;
  }
  return out;
}

inline Chrome::Target Chrome::target() const {
  const bool records = !gb_;
  return {picture_->data(),
          mask_,
          records && fill_ != nullptr ? fill_->owner.data() : nullptr,
          records && text_ != nullptr ? text_->pixels.data() : nullptr,
          records && text_ != nullptr ? text_->bars.pixels.data() : nullptr,
          records ? text_ : nullptr};
}

inline void Chrome::write(const Target& t, int p, std::uint32_t colour, long long a) {
  if (t.mask != nullptr) t.mask[p] = 255;
  if (t.owner != nullptr) t.owner[p] = 0;
  if (t.layer != nullptr) {
    // Layers are cleared before a screen draws, so most records are clear already: reading
    // them spares the stores.
    emu::UiText::Pixel& text = t.text[p];
    if (!(text == emu::UiText::Pixel{})) text = emu::UiText::Pixel{};
    emu::UiBars::Pixel& bar = t.bars[p];
    if (bar.bar != 0 || bar.colour != 0 || bar.under != 0 || bar.shadow) bar = emu::UiBars::Pixel{};
    t.layer->touched = true;
  }
  std::uint32_t& at = t.picture[p];
  at = over(colour, at, a);
}

template <typename F>
void Chrome::clip(int x, int y, int w, int h, F&& f) {
  struct Restore {
    Chrome& c;
    int x0, y0, x1, y1;
    ~Restore() {
      c.clip_x0_ = x0;
      c.clip_y0_ = y0;
      c.clip_x1_ = x1;
      c.clip_y1_ = y1;
    }
  } restore{*this, clip_x0_, clip_y0_, clip_x1_, clip_y1_};
  const auto right = static_cast<long long>(x) + std::max(w, 0);
  const auto bottom = static_cast<long long>(y) + std::max(h, 0);
  clip_x0_ = std::max(clip_x0_, x);
  clip_y0_ = std::max(clip_y0_, y);
  clip_x1_ = static_cast<int>(std::min<long long>(clip_x1_, right));
  clip_y1_ = static_cast<int>(std::min<long long>(clip_y1_, bottom));
  f();
}

template <std::size_t Rows>
void Chrome::gb_pattern(const std::array<std::string_view, Rows>& rows, int n, int x, int y,
                        bool flip, Draw& draw) {
  gb_rows(rows.data(), std::clamp(n, 0, static_cast<int>(Rows)), x, y, flip, draw);
}

template <typename F>
void Chrome::thin_window(int x, int y, int w, int h, const F& f) {
  thin_window_cells(x, y, w, h,
                    {&f, [](const void* o, int c, int r) { return (*static_cast<const F*>(o))(c, r); }});
}

}  // namespace tamrok::game
